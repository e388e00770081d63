#pragma once
// What the run's components ask of the enemy's body as a whole: whether she lies knocked out, and
// hiding her for practice.
#include "engine/engine.h"

namespace game {

/// Knocked out: an arrow, a shot, the car or the sauna has put her down and she has not returned
/// yet. False for an object without the enemy's component.
bool knockedOut(const eng::SceneObject& vorla);

/// Hides the enemy whole, as practice does: the collision volumes on her root off, every renderer
/// of her body (all of `vorla`'s descendants) off, and `bone` (her bone root) switched off.
void hideEnemyWhole(const eng::Ref<eng::SceneObject>& vorla, const eng::Ref<eng::SceneObject>& bone);

}  // namespace game

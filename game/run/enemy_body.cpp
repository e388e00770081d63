/*
 * Two helpers through which other components read the enemy's knocked-out state and take her body
 * out of sight and collision.
 */
#include "run/enemy_body.h"

#include "enemy/EnemyAIVorla.h"
#include "engine/mesh_renderer.h"
#include "engine/physics.h"

using namespace eng;

namespace game {

bool knockedOut(const SceneObject& vorla) {
    const auto* ai = vorla.getComponent<EnemyAIVorla>();
    // One raised flag is enough.
    return ai && (ai->hitByArrow || ai->hitByGun || ai->hitByCar || ai->bastuKilled || ai->ragdollSpawn);
}

void hideEnemyWhole(const Ref<SceneObject>& vorla, const Ref<SceneObject>& bone) {
    if (vorla) {
        // Components are disabled here, not the object, so her root stays as active as it was.
        for (Collider* c : vorla->getComponents<Collider>()) c->setEnabled(false);
        for (MeshRenderer* r : vorla->getComponentsInChildren<MeshRenderer>(true)) r->setEnabled(false);
    }
    if (bone) bone->setActive(false);
}

}  // namespace game

#pragma once
// The enemy's eye (on her `vorlaEye`): every frame it decides whether she sees the player. The
// player (his middle or his eyes, her `playerPos`) must be inside the view of the eye's camera,
// within a range that shrinks when he crouches or hides and depends on the level, and nothing may
// stand between eye and player. A line of sight that hits nothing, or a player out of range, keeps
// the previous answer.
#include "engine/camera.h"
#include "engine/engine.h"

class EnemyEye : public eng::Behaviour {
    ENGINE_COMPONENT(EnemyEye)
public:
    int layerMask = -1025;                    // every layer but 10
    eng::Ref<eng::SceneObject> myTransform;   // start of the sight line
    eng::Ref<eng::SceneObject> target;        // the player
    eng::Ref<eng::Camera> cam;                // its view is her field of view
    eng::Ref<eng::SceneObject> vorla;         // has EnemyAIVorla
    float seeRange = 200;                     // squared sight distance
    eng::Ref<eng::SceneObject> playerCrouch;  // has playerCrawl

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    /// The squared sight distance for a stored "DiffData" value and the player's state.
    static float rangeFor(int diffData, bool crouching, bool hidden);
    /// Her eye at `eye` is pressed into or through something solid on `layerMask` that belongs
    /// neither to her (`self`, whose position is on her axis) nor to `target`: the eye lies inside a
    /// shut door leaf she stands against, or that leaf lies between her axis and the eye. A cast
    /// ignores what contains its origin, so a sight line from such an eye would pass the leaf.
    static bool eyeBlocked(eng::Engine& e, const eng::Vec3& eye, const eng::SceneObject* self,
                           const eng::SceneObject* target, int layerMask);
    /// Her eye sees `target`'s point `to` along an open line: the eye is not inside anything solid
    /// and nothing solid (trigger volumes aside) stands between them but `target` itself.
    static bool lineClear(eng::Engine& e, const eng::Vec3& from, const eng::Vec3& to, const eng::SceneObject* self,
                          const eng::SceneObject& target, int layerMask);
};

#pragma once
// The jump out of / into the house through a window: the player is hidden while a camera clip
// plays, then appears on the other side.
#include "engine/engine.h"

class PlayerWindowController : public eng::Behaviour {
    ENGINE_COMPONENT(PlayerWindowController)
public:
    eng::Ref<eng::SceneObject> player;
    eng::Ref<eng::SceneObject> vorla;  // has EnemyAIVorla
    eng::Ref<eng::SceneObject> camIndoor;
    eng::Ref<eng::SceneObject> camOutdoor;
    eng::Ref<eng::SceneObject> holeCollider;
    eng::Ref<eng::SceneObject> window;  // has the "WindowOpenClose" clip
    eng::Ref<eng::SceneObject> SoundOut;
    eng::Ref<eng::SceneObject> SoundIn;
    eng::Ref<eng::SceneObject> PlayerOutPos;
    eng::Ref<eng::SceneObject> PlayerInPos;
    eng::Ref<eng::SceneObject> crouchButton;

    void describe(eng::Fields& f) override;
    void jumpOut();
    void jumpIn();
    eng::Routine playerSpawnOutside();
    eng::Routine playerSpawnInside();

private:
    void jump(eng::Ref<eng::SceneObject> cam, const char* camClip, eng::Ref<eng::SceneObject> down,
              eng::Ref<eng::SceneObject> up);
};

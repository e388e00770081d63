#pragma once
// The attic spider. Its hunt and bite arrive with the spider's own work; the end of a day already
// sends it back to its start with `vorlaCaughtPlayerReset`.
#include "engine/engine.h"

class spiderControll : public eng::Behaviour {
    ENGINE_COMPONENT(spiderControll)
public:
    eng::Ref<eng::SceneObject> spiderParent;
    eng::Ref<eng::SceneObject> spiderStartPosition;
    bool playerCaught = false;
    bool huntPlayer = false;

    void describe(eng::Fields& f) override;
    /// Back to its start after the player was caught.
    void vorlaCaughtPlayerReset();
    /// The enemy struck the player: the spider stands still.
    void vorlaCaughtPlayer();
};

#pragma once
// The hiding places' parts that the end of a day puts back: the bed views that swing to the
// enemy peering under a bed, and the hide buttons with their `PlayerHiding` flag. Hiding in and
// leaving them arrive with the hiding places' own work.
#include "engine/engine.h"

class CameraFollowExample;

/// The view from under bed 1 (`bedEyes2`, `bedEyes3` for beds 2 and 3).
class bedEyes : public eng::Behaviour {
    ENGINE_COMPONENT(bedEyes)
public:
    bool lookAtVorla = false;
    eng::Ref<eng::SceneObject> vorla;
    float speed = 0;
    eng::Ref<CameraFollowExample> playerStopscript;  // the bed view's look control
    eng::Ref<eng::SceneObject> playerStop;

    void describe(eng::Fields& f) override;
};

class bedEyes2 : public bedEyes {
    ENGINE_COMPONENT(bedEyes2)
};

class bedEyes3 : public bedEyes {
    ENGINE_COMPONENT(bedEyes3)
};

/// A hide button: `PlayerHiding` is set while the player is inside.
class bedButton : public eng::Behaviour {
    ENGINE_COMPONENT(bedButton)
public:
    bool PlayerHiding = false;

    void describe(eng::Fields& f) override;
};

class bedButton2 : public bedButton {
    ENGINE_COMPONENT(bedButton2)
};

class bedButton3 : public bedButton {
    ENGINE_COMPONENT(bedButton3)
};

class coffinButton : public bedButton {
    ENGINE_COMPONENT(coffinButton)
};

class coffinButtonBackyard : public bedButton {
    ENGINE_COMPONENT(coffinButtonBackyard)
};

class insideCarButton : public bedButton {
    ENGINE_COMPONENT(insideCarButton)
};

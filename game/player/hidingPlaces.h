#pragma once
// The hide buttons of the hiding places, with their `PlayerHiding` flag that the end of a day
// puts back; the bed views are in player/bedEyes.h.
#include "engine/engine.h"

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

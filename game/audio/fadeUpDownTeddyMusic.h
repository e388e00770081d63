#pragma once
// The teddy alarm music fader: `startFade` is held true by the enemy while the alarm is on. The
// fading itself arrives with the music's work.
#include "engine/engine.h"

class fadeUpDownTeddyMusic : public eng::Behaviour {
    ENGINE_COMPONENT(fadeUpDownTeddyMusic)
public:
    bool startFade = false;

    void describe(eng::Fields& f) override;
};

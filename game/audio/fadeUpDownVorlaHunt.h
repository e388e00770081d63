#pragma once
// The hunt music fader. The enemy raises `startFade` when a hunt starts and lowers it when the
// hunt ends (nightmare mode only); knock-outs and captures set their own flags. The fading
// itself arrives with the music's work.
#include "engine/engine.h"

class fadeUpDownVorlaHunt : public eng::Behaviour {
    ENGINE_COMPONENT(fadeUpDownVorlaHunt)
public:
    bool startFade = false;
    bool vorlaDead = false;
    bool playerCaught = false;
    bool vorlaSmackPlayer = false;

    void describe(eng::Fields& f) override;
};

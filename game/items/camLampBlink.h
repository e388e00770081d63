#pragma once
// The surveillance camera's lamp. Its blinking arrives with the mechanisms; this holds the flag
// that silences its beep.
#include "engine/engine.h"

class camLampBlink : public eng::Behaviour {
    ENGINE_COMPONENT(camLampBlink)
public:
    bool soundOff = false;

    void describe(eng::Fields& f) override { f.field("soundOff", soundOff); }
};

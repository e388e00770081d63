#pragma once
#include <string>

#include "engine/engine.h"

/// Plays the day-image sound on its own source.
class SoundEffectsPlayerInBed : public eng::Behaviour {
    ENGINE_COMPONENT(SoundEffectsPlayerInBed)
public:
    std::string startText;  // clip name

    void describe(eng::Fields& f) override;
    void startTextSound();
};

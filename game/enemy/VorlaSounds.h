#pragma once
// Her voice (on `vorlaSounds`): a random mutter after a search, or a laugh when the player is
// shut in the prison cell. Clip fields hold clip names.
#include <string>
#include <vector>

#include "engine/engine.h"

class VorlaSounds : public eng::Behaviour {
    ENGINE_COMPONENT(VorlaSounds)
public:
    std::vector<std::string> Glaugh;
    std::string skratt;

    void describe(eng::Fields& f) override;
    /// A random entry of Glaugh becomes its audio source's clip and plays.
    void startVorlaSound();
    /// The laugh, once at full volume, as a positional sound where she stands.
    void vorlaSkrattar();
};

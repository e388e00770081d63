#pragma once
// Faders on looping sources that move their own source's volume every frame toward a target,
// driven by flags other components set: the hunt and teddy music, the night ambience, the
// crickets, and the pair that ducks the main music under a second one.
#include <string>

#include "engine/engine.h"

/// The hunt music: rises to 0.7 while a hunt runs, fades after it, and fades out on a capture
/// (fast after a blow) or a knock-out.
class fadeUpDownVorlaHunt : public eng::Behaviour {
    ENGINE_COMPONENT(fadeUpDownVorlaHunt)
public:
    bool playerCaught = false;
    bool vorlaSmackPlayer = false;
    bool vorlaDead = false;
    bool startFade = false;
    bool musicOn = false;
    bool startMusic = false;
    void describe(eng::Fields& f) override;
    void update() override;
};

/// The teddy alarm music: the hunt music's rules without the knock-out and the fast fade.
class fadeUpDownTeddyMusic : public eng::Behaviour {
    ENGINE_COMPONENT(fadeUpDownTeddyMusic)
public:
    bool playerCaught = false;
    bool startFade = false;
    bool musicOn = false;
    bool startMusic = false;
    void describe(eng::Fields& f) override;
    void update() override;
};

/// The night ambience outside: between 0.15 and 0.4, fading in from silence at the start.
class FadeNightSound : public eng::Behaviour {
    ENGINE_COMPONENT(FadeNightSound)
public:
    bool soundLow = false;
    bool soundHigh = false;
    bool gameStart = false;
    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    void fadeUp() { soundHigh = true; }
    void fadeDown() { soundLow = true; }
    void stopAudio();
};

/// Crickets: 7 s after the start, they grow louder every frame.
class fadecrickers : public eng::Behaviour {
    ENGINE_COMPONENT(fadecrickers)
public:
    bool startFade = false;
    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    eng::Routine StartLater();
};

/// The main music, ducked out while a second music plays.
class fadeMusic : public eng::Behaviour {
    ENGINE_COMPONENT(fadeMusic)
public:
    bool playMusic = false;
    bool musicOn = false;
    bool momHunting = false;
    bool stopFade = false;
    void describe(eng::Fields& f) override;
    void update() override;
};

/// The second music that ducks the main one while `momHunt` is set.
class FadeHuntMusic : public eng::Behaviour {
    ENGINE_COMPONENT(FadeHuntMusic)
public:
    std::string huntingMusic, fightIlvaneMusic, headHuntMusic, bookMusic;  // clip names
    bool playMusic = false;
    bool musicOn = false;
    bool momHunt = false;
    bool stopFade = false;
    eng::Ref<eng::SceneObject> musicHolder;  // has fadeMusic
    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    void fightIlvane();
    void NotfightIlvane();
    void headHuntStarts();
    void bookMusicStarts();
};

#pragma once
// The escapes' endings and the small cinematic helpers around them: the end scene after the main
// door ("EndScene", with the teddy variant when the teddy was laid in the cradle), the car
// ending's text, the slow-motion and trailer cameras, the end music and the keeper of the films.
// Every ending leaves for "Menu" at time scale 1.
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

/// "EndScene": she (or, with the teddy laid in the cradle, the ghost) watches the player go; fog
/// closes in, the screen goes black and the menu follows. On practice she stays at home.
class startEndScene : public eng::Behaviour {
    ENGINE_COMPONENT(startEndScene)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    eng::Ref<eng::Image> blackScreen;
    bool fog = false;  // the fog is closing in
    Obj vorla1, vorla1Anim, vorla2, vorla2Gone, vorla3Home, VorlaGoneTeddy, teddy, cam1, cam2, vorlaAnim;
    Obj soundEffects;   // switched on for her last sound
    Obj ilvaneTexture;  // the ghost: every renderer under it fades
    float fadeSpeed = 1;
    bool ilvaneFade = false;
    Obj theEndText1, theEndText2;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    eng::Routine startTheEnd1();
    eng::Routine startTheEnd2();
    void readyToMainMenu();

private:
    void blackTo(float alpha, float seconds);
};

/// The car ending: `time` seconds after its object is switched on the end text shows, `time2`
/// seconds later the run returns to the menu.
class theEndCarEscape : public eng::Behaviour {
    ENGINE_COMPONENT(theEndCarEscape)
public:
    eng::Ref<eng::SceneObject> GameController;  // FetchAds
    eng::Ref<eng::SceneObject> theEndText;
    eng::Ref<eng::Image> theEndTexture;
    float fadeTextSpeed = 1;
    float time = 2;
    float time2 = 5;

    void describe(eng::Fields& f) override;
    void start() override;
    eng::Routine carEnding();
};

/// Slow motion from the moment its object starts (the next ending or menu sets time back to 1).
class SlowMotion : public eng::Behaviour {
    ENGINE_COMPONENT(SlowMotion)
public:
    void start() override;
};

/// A trailer shot: time runs at 0.13 for five game seconds from `Cam1`, then at 1 from `Cam2`.
class StartTrailer : public eng::Behaviour {
    ENGINE_COMPONENT(StartTrailer)
public:
    eng::Ref<eng::SceneObject> Cam1, Cam2;

    void describe(eng::Fields& f) override;
    void start() override;
    eng::Routine cut();
};

/// Plays its object's sound on `play` (bound in the scene, e.g. by a clip event).
class playEndMusic : public eng::Behaviour {
    ENGINE_COMPONENT(playEndMusic)
public:
    void describe(eng::Fields& f) override;
    void play();
};

/// Keeps its object alive across scene loads; a second copy (the scene loaded again) removes
/// itself, so there is only ever one.
class gameOverScenes : public eng::Behaviour {
    ENGINE_COMPONENT(gameOverScenes)
public:
    void awake() override;
};

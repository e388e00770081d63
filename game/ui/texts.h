#pragma once
// Texts and pictures of the screens that appear, fade and go away: the menu's play picture, a
// picture that fades out once, texts and objects removed after a while, the book counter and
// its sign, and the options screen's difficulty caption.
#include "engine/engine.h"
#include "engine/ui.h"
#include "ui/menu.h"

/// The menu's play picture: fades in, then a finger lifted on it opens the difficulty page.
class fadeText : public eng::Behaviour {
    ENGINE_COMPONENT(fadeText)
public:
    eng::Ref<eng::Image> text;
    float fadeTextSpeed = 1;
    bool buttonReady = false;
    eng::Ref<eng::SceneObject> ljudHolder;  // carries soundEffectsMenu
    eng::Ref<eng::SceneObject> difficultyMenu, Menu, helpButton, quitButton, moreGamesButton;
    bool scriptReady = false;  // asks for a new fade-in

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    eng::Routine StartFade();
    /// Alpha from a toward b; ends once t reaches 0.5, so it stops just under half way.
    eng::Routine Fade(float startLevel, float endLevel, float duration);

    void onEnable() override;

private:
    eng::Routine fadeIn(float lastWait);
    eng::RoutineHandle m_fade;
    TouchOnRect m_touch;
};

/// A picture that fades out once, two seconds after the scene opens.
class fadeText1 : public eng::Behaviour {
    ENGINE_COMPONENT(fadeText1)
public:
    eng::Ref<eng::Image> text;
    float fadeTextSpeed = 1;

    void describe(eng::Fields& f) override;
    void start() override;
    eng::Routine Fade(float startLevel, float endLevel, float duration);

private:
    eng::Routine fadeOutLater();
};

/// Removes its own object three seconds after it starts.
class DestroyText : public eng::Behaviour {
    ENGINE_COMPONENT(DestroyText)
public:
    void start() override;

protected:
    virtual float seconds() const { return 3.0f; }

private:
    eng::Routine removeLater();
};

/// The same after 1.3 s.
class destroyInSeconds : public DestroyText {
    ENGINE_COMPONENT(destroyInSeconds)
protected:
    float seconds() const override { return 1.3f; }
};

/// Removes `object` `timer` seconds after its own object starts.
class destroyObjects : public eng::Behaviour {
    ENGINE_COMPONENT(destroyObjects)
public:
    eng::Ref<eng::SceneObject> object;
    float timer = 0;

    void describe(eng::Fields& f) override;
    void start() override;

private:
    eng::Routine removeLater();
};

/// Counts the books found; the eighth shows the sign, once per scene load.
class CountBooks : public eng::Behaviour {
    ENGINE_COMPONENT(CountBooks)
public:
    int books = 0;
    bool findAllBooks = false;
    eng::Ref<eng::SceneObject> allaBooksSkylt;  // carries TextInactivate

    void describe(eng::Fields& f) override;
    void update() override;
    void countUpBooks();

private:
    int m_logged = 0;
};

/// When the main menu page shows again (back from another page), asks the play picture to fade
/// in again.
class checkIfEnabled : public eng::Behaviour {
    ENGINE_COMPONENT(checkIfEnabled)
public:
    eng::Ref<eng::SceneObject> Menu;
    eng::Ref<eng::SceneObject> playButton;  // carries fadeText

    void describe(eng::Fields& f) override;
    void update() override;

private:
    bool m_wasShown = true;  // the page shows when the scene opens; the fade-in is the play picture's own
};

/// The options screen's caption for the stored difficulty; extreme forces the fog and extra-lock
/// toggles on and locks them.
class DiffEasyTextCheck : public eng::Behaviour {
    ENGINE_COMPONENT(DiffEasyTextCheck)
public:
    eng::Ref<eng::SceneObject> diffEasyText, diffHardText, diffNormalText, diffExtremeText, diffPractiseText;
    eng::Ref<eng::Toggle> darkerToggle, extraLockToggle;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

private:
    void lockToggles(bool locked);
};

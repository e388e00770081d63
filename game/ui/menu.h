#pragma once
// The screens outside the house: the splash, the main menu's buttons and panels, the privacy
// dialog and the click sounds. Panels are plain object activations that the scene assigns.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui.h"

/// Plays a click at its own position (the menu's shared sound holder).
class ButtonClicks : public eng::Behaviour {
    ENGINE_COMPONENT(ButtonClicks)
public:
    std::string buttonclick;  // clip names
    std::string bearTrap;

    void describe(eng::Fields& f) override;
    void clickButton();
    void beartrap();
};

/// The menu's own click; starting it puts time, sound and volume back to normal, whatever the
/// scene before left them at.
class soundEffectsMenu : public eng::Behaviour {
    ENGINE_COMPONENT(soundEffectsMenu)
public:
    std::string knappLjud;

    void describe(eng::Fields& f) override;
    void start() override;
    void buttonClick();
};

/// Time scale 1 and full volume when its object starts.
class backToMenu : public eng::Behaviour {
    ENGINE_COMPONENT(backToMenu)
public:
    void start() override;
};

/// The maker's logo: a sound, a smear of the picture, then the main menu.
class splashScreenStart : public eng::Behaviour {
    ENGINE_COMPONENT(splashScreenStart)
public:
    std::string sound, sound2;                 // clips; sound2 plays with the smear
    std::string qorvexVanlig, qorvexUtsmetad;  // sprites: the logo, the smeared logo
    eng::Ref<eng::Image> qorvex;

    void describe(eng::Fields& f) override;
    void start() override;
    eng::Routine logoSequence();
};

/// Shows the menu's buttons when the menu opens.
class StartTheApp : public eng::Behaviour {
    ENGINE_COMPONENT(StartTheApp)
public:
    eng::Ref<eng::SceneObject> menuButtons;
    void describe(eng::Fields& f) override;
    void start() override;
};

/// Play: swaps the menu's buttons and background for the options page, once per scene load.
class ClickPlayButton : public eng::Behaviour {
    ENGINE_COMPONENT(ClickPlayButton)
public:
    eng::Ref<eng::SceneObject> allButtons, ljudHolder, OptionButtons, Menubackground, optionbackground;
    bool buttonPressed = false;
    eng::Ref<eng::Button> btn1;

    void describe(eng::Fields& f) override;
    void start() override;
    void press();
};

/// Continue: loads the house behind the loading screen, once per scene load.
class ClickContinueButton : public eng::Behaviour {
    ENGINE_COMPONENT(ClickContinueButton)
public:
    eng::Ref<eng::SceneObject> LoadingScreen, ljudHolder, button;
    bool buttonPressed = false;
    eng::Ref<eng::Button> btn1;

    void describe(eng::Fields& f) override;
    void start() override;
    void press();
};

/// The options button with a pressed look: it sinks while a finger is on it and opens the
/// options panel when released.
class ClickOptionButton : public eng::Behaviour {
    ENGINE_COMPONENT(ClickOptionButton)
public:
    eng::Ref<eng::SceneObject> ljudHolder, OptionsMenu, MenuButtons;
    bool buttonPressed = false;
    bool buttonsounds = false;

    static constexpr eng::Vec3 kRest{-0.28f, -0.04f, 2};
    static constexpr eng::Vec3 kPressed{-0.25f, -0.04f, 2};

    void describe(eng::Fields& f) override;
    void update() override;
};

/// Fingers that landed on an object's on-screen rectangle while it showed. A finger lifted on it
/// counts only if it also landed there, so the lift of the press that opened a page never
/// presses a button that page shows at the same spot.
class TouchOnRect {
public:
    /// Call once per frame: true when a finger that landed here is lifted here this frame.
    bool lifted(const eng::Input& in, const eng::SceneObject& obj);
    void clear() { m_down.clear(); }

private:
    std::vector<int> m_down;
};

/// Base of the touch buttons: a finger lifted on this object's on-screen rectangle is a press
/// (`onLanding`: a finger landing on it).
class TouchPress : public eng::Behaviour {
public:
    void update() override;
    void onEnable() override { m_touch.clear(); }

protected:
    virtual void pressed() = 0;
    virtual bool onLanding() const { return false; }

private:
    TouchOnRect m_touch;
};

/// Back from the difficulty page to the menu.
class ClickBackButton : public TouchPress {
    ENGINE_COMPONENT(ClickBackButton)
public:
    eng::Ref<eng::SceneObject> Menu, difficultyMenu, ljudHolder;
    void describe(eng::Fields& f) override;

protected:
    void pressed() override;
};

/// Closes the options panel as soon as the finger lands.
class ClickCloseButton : public TouchPress {
    ENGINE_COMPONENT(ClickCloseButton)
public:
    eng::Ref<eng::SceneObject> OptionsMenu, MenuButtons, ljudHolder;
    void describe(eng::Fields& f) override;

protected:
    void pressed() override;
    bool onLanding() const override { return true; }
};

/// The help page's three buttons share their fields.
class HelpTouchButton : public TouchPress {
public:
    eng::Ref<eng::SceneObject> HelpMenu, playButton, quitButton, helpButton, ljudHolder;

protected:
    void describeHelp(eng::Fields& f);
    void click();
};

class pressHelpButton : public HelpTouchButton {
    ENGINE_COMPONENT(pressHelpButton)
public:
    void describe(eng::Fields& f) override { describeHelp(f); }

protected:
    void pressed() override;
};

class pressBackButtonHelpmenu : public HelpTouchButton {
    ENGINE_COMPONENT(pressBackButtonHelpmenu)
public:
    void describe(eng::Fields& f) override { describeHelp(f); }

protected:
    void pressed() override;
};

/// Closes the help page and has the play picture fade in again.
class PressCloseButton : public HelpTouchButton {
    ENGINE_COMPONENT(PressCloseButton)
public:
    eng::Ref<eng::SceneObject> moreGamesButton;
    void describe(eng::Fields& f) override;

protected:
    void pressed() override;
};

/// Opens the privacy dialog.
class clickPrivacyOption : public eng::Behaviour {
    ENGINE_COMPONENT(clickPrivacyOption)
public:
    eng::Ref<eng::SceneObject> GDPRmenu, menuButtons;
    eng::Ref<eng::Button> btn1;
    void describe(eng::Fields& f) override;
    void start() override;
    void press();
};

/// The privacy dialog's two answers: either closes it and stores that it was answered.
class CheckingGDPRoption : public eng::Behaviour {
    ENGINE_COMPONENT(CheckingGDPRoption)
public:
    eng::Ref<eng::SceneObject> GDPRmenu, menuButtons;
    void describe(eng::Fields& f) override;
    void AcceptGdprButton();
    void RejectGdprButton();

private:
    void answered();
};

/// The menu's bear trap: snaps shut once when pressed.
class clickBeartrapMenu : public eng::Behaviour {
    ENGINE_COMPONENT(clickBeartrapMenu)
public:
    eng::Ref<eng::SceneObject> beartrapOpen, beartrapClose, SoundHolder;
    bool beartrapOK = false;
    eng::Ref<eng::Button> btn1;
    void describe(eng::Fields& f) override;
    void start() override;
    void press();
};

/// A stand-in screen of the publisher's flow: goes on to `next` after `delay` seconds (a
/// negative delay waits for `Next`, bound to a button).
class PlaceholderScreen : public eng::Behaviour {
    ENGINE_COMPONENT(PlaceholderScreen)
public:
    std::string next;
    float delay = -1;
    void describe(eng::Fields& f) override;
    void start() override;
    void Next();

private:
    eng::Routine goOnLater();
};

namespace game {
/// Asks the publisher for its custom advert (menu and option presses do so before they act).
void requestCustomAd(eng::Engine& e);
/// Loads a scene with time running: a load from the paused game must not carry the pause over.
void loadSceneUnpaused(eng::Engine& e, std::string_view name);
}  // namespace game

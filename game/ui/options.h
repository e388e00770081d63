#pragma once
// The option controls of the menu (difficulty, quality, the four toggles, music, look
// sensitivity) and the options panel that pauses the game in the house.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/key_bindings.h"
#include "engine/ui.h"

/// The difficulty drop-down. Its entries, top to bottom: extreme, hard, normal, easy, practice.
class dropDownOptions : public eng::Behaviour {
    ENGINE_COMPONENT(dropDownOptions)
public:
    bool easyModeOn = false, normalModeOn = false, hardModeOn = false, extremeModeOn = false, practiseModeOn = false;
    eng::Ref<eng::Dropdown> dropdownOptions;

    void describe(eng::Fields& f) override;
    void start() override;
    /// Bound to the drop-down: stores the level of the chosen entry (and whether it is extreme).
    void diffOptions(int entry);
};

/// The graphics-quality drop-down, its performance warnings and the stored choice.
class graphicsSettings : public eng::Behaviour {
    ENGINE_COMPONENT(graphicsSettings)
public:
    eng::Ref<eng::Dropdown> dropdownOptions;
    eng::Ref<eng::SceneObject> varningTextHigh, varningTextMedium;

    void describe(eng::Fields& f) override;
    void start() override;
    /// Bound to the drop-down: applies quality level `level` and stores it.
    void SetQuality(int level);
};

/// Applies the stored quality when its object starts.
class setGameQuality : public eng::Behaviour {
    ENGINE_COMPONENT(setGameQuality)
public:
    void start() override;
};

/// A toggle kept in step with one stored key. Switching it on stores nothing while the
/// difficulty is extreme (which forces it on); switching it off always stores 0.
class LockedOptionToggle : public eng::Behaviour {
public:
    eng::Ref<eng::Toggle> m_Toggle;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

protected:
    virtual const char* key() const = 0;

private:
    void changed(bool on);
};

class FogOnOff : public LockedOptionToggle {
    ENGINE_COMPONENT(FogOnOff)
protected:
    const char* key() const override;
};

class LocksOnOff : public LockedOptionToggle {
    ENGINE_COMPONENT(LocksOnOff)
protected:
    const char* key() const override;
};

/// Nightmare mode, with its warning text.
class nightmareOnOff : public eng::Behaviour {
    ENGINE_COMPONENT(nightmareOnOff)
public:
    eng::Ref<eng::Toggle> m_Toggle;
    eng::Ref<eng::SceneObject> extraScaryText;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
};

/// The music toggle; the stored key is inverted (0 music on).
class ClickOnOffMusic : public eng::Behaviour {
    ENGINE_COMPONENT(ClickOnOffMusic)
public:
    eng::Ref<eng::Toggle> m_Toggle;
    eng::Ref<eng::SceneObject> musicHolder;

    void describe(eng::Fields& f) override;
    void start() override;
};

/// The look-sensitivity slider: stored as its value × 300, truncated.
class SensitivitySlider : public eng::Behaviour {
    ENGINE_COMPONENT(SensitivitySlider)
public:
    eng::Ref<eng::Slider> slider;
    eng::Ref<eng::SceneObject> savedValue;  // carries saveSensitivityData
    eng::Ref<eng::SceneObject> scriptC;     // the same

    void describe(eng::Fields& f) override;
    void start() override;

private:
    void changed(float v);
};

// --- the paused game ------------------------------------------------------------------------

/// Opens the options panel in the house: time stops and the play controls go away.
class clickOptionButtonIG : public eng::Behaviour {
    ENGINE_COMPONENT(clickOptionButtonIG)
public:
    eng::Ref<eng::SceneObject> optionMenu, optionButton, joystick, crouchButton, bedButtons, carControls, diffButtons,
        soundHolder;
    eng::Ref<eng::Button> btn1;

    void describe(eng::Fields& f) override;
    void start() override;
    void press();
    /// The controls this pause hid (those that were showing), for the resume to give back.
    const std::vector<eng::Ref<eng::SceneObject>>& hidden() const { return m_hidden; }
    void forgetHidden() { m_hidden.clear(); }

private:
    std::vector<eng::Ref<eng::SceneObject>> m_hidden;
};

/// Closes the options panel: time runs again and the controls the pause hid come back.
/// `BackHome` leaves for the menu.
class closeOptionMenuIG : public eng::Behaviour {
    ENGINE_COMPONENT(closeOptionMenuIG)
public:
    eng::Ref<eng::SceneObject> optionMenu, optionButton, joystick, crouchButton, bedButtons, carControls, diffButtons,
        soundHolder, savedValue;
    eng::Ref<eng::SceneObject> opener;  // carries the clickOptionButtonIG that paused
    eng::Ref<eng::Button> btn1;

    void describe(eng::Fields& f) override;
    void start() override;
    void press();
    void BackHome();
};

/// The return to the menu from the house (black screen, panel and enemy off, then "Menu").
class FetchAds : public eng::Behaviour {
    ENGINE_COMPONENT(FetchAds)
public:
    eng::Ref<eng::SceneObject> blackScreen, optionMenu, vorla;

    void describe(eng::Fields& f) override;
    void toMainMenu();
    void readyToMainMenu();
};

/// The return-to-menu button of the paused game.
class BackToMenu : public eng::Behaviour {
    ENGINE_COMPONENT(BackToMenu)
public:
    eng::Ref<eng::SceneObject> soundHolder, gameController;
    eng::Ref<eng::Button> btn1;

    void describe(eng::Fields& f) override;
    void start() override;
    void press();
};

/// The controls page of the options: one row per on-screen control with its key and controller
/// button as the settings store has them. `Toggle` (a button's click) opens and closes `page`.
/// A click on a row (`controlKeyRow.Pick`) waits for the next key: that key becomes the
/// control's (a control that had it takes the old one) and is stored; Escape keeps the old key.
class controlsPage : public eng::Behaviour {
    ENGINE_COMPONENT(controlsPage)
public:
    eng::Ref<eng::SceneObject> page;
    eng::Ref<eng::Text> list;  // the lines below the rows: walking and looking
    /// The control waiting for its new key; empty when none.
    std::string waitingFor;

    void describe(eng::Fields& f) override;
    void update() override;
    void Toggle();
    /// Starts waiting for `control`'s new key.
    void pick(const std::string& control);
    /// Every row's text from the stored keys.
    void refresh();
    /// A row's text for one control.
    static std::string rowText(const eng::KeyBinding& b);
};

/// One row of the controls page: its control, its text, and the page it belongs to.
class controlKeyRow : public eng::Behaviour {
    ENGINE_COMPONENT(controlKeyRow)
public:
    std::string control;
    eng::Ref<eng::Text> label;
    eng::Ref<eng::SceneObject> pageHolder;  // carries controlsPage

    void describe(eng::Fields& f) override;
    void Pick();
};

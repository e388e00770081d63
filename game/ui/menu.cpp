/*
 * Drives the menu screens by switching panel objects on and off and loading scenes by name. Input
 * arrives in two ways: some components bind a press method to a Button in start(), while others
 * poll the touch list each frame. Most polling buttons derive from TouchPress, which decides when
 * a touch is a press and calls pressed(). Click sounds go through a holder object that carries
 * either ButtonClicks or soundEffectsMenu. Flags such as buttonPressed and beartrapOK make some
 * presses act once.
 */
#include "ui/menu.h"

#include <algorithm>

#include "core/press.h"
#include "core/refs.h"
#include "core/settings_keys.h"
#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/input.h"
#include "engine/settings_store.h"
#include "publisher/ADSS.h"
#include "ui/texts.h"

using namespace eng;

namespace game {

void requestCustomAd(Engine& e) { ADSS::instance(e).ShowCustomAd(); }

void loadSceneUnpaused(Engine& e, std::string_view name) {
    e.setTimeScale(1);
    e.loadScene(name);
}

}  // namespace game

namespace {

// Plays at the component's position without needing an AudioSource on its object. An empty name,
// or one the audio module has no clip for, plays nothing.
void playAt(Component& c, const std::string& clipName, float volume = 1) {
    if (clipName.empty()) return;
    AudioModule& a = *c.engine().module<AudioModule>();
    if (auto clip = a.clip(clipName)) a.playClipAtPoint(clip, c.object().position(), volume);
}

// Works only with a holder that carries ButtonClicks; the helper below needs soundEffectsMenu
// instead. A holder of the other kind stays silent, so check which helper a button uses before
// assigning its ljudHolder.
void clickOn(const Ref<SceneObject>& holder) {
    if (auto* b = game::on<ButtonClicks>(holder)) b->clickButton();
}

void menuClickOn(const Ref<SceneObject>& holder) {
    if (auto* s = game::on<soundEffectsMenu>(holder)) s->buttonClick();
}

}  // namespace

// --- sounds -------------------------------------------------------------------------------------

void ButtonClicks::describe(Fields& f) {
    f.field("buttonclick", buttonclick);
    f.field("bearTrap", bearTrap);
    f.op("clickButton", &ButtonClicks::clickButton);
    f.op("beartrap", &ButtonClicks::beartrap);
}
void ButtonClicks::clickButton() { playAt(*this, buttonclick); }
void ButtonClicks::beartrap() { playAt(*this, bearTrap); }

void soundEffectsMenu::describe(Fields& f) {
    f.field("knappLjud", knappLjud);
    f.op("buttonClick", &soundEffectsMenu::buttonClick);
}
void soundEffectsMenu::start() {
    engine().setTimeScale(1);
    AudioModule& a = *engine().module<AudioModule>();
    a.setPaused(false);
    a.setMasterVolume(1);
}
void soundEffectsMenu::buttonClick() { playAt(*this, knappLjud, 1); }

// Unlike soundEffectsMenu::start(), this does not touch the audio pause state.
void backToMenu::start() {
    engine().setTimeScale(1);
    engine().module<AudioModule>()->setMasterVolume(1);
}

// --- splash -------------------------------------------------------------------------------------

void splashScreenStart::describe(Fields& f) {
    f.field("sound", sound);
    f.field("sound2", sound2);
    f.field("qorvexVanlig", qorvexVanlig);
    f.field("qorvexUtsmetad", qorvexUtsmetad);
    f.field("qorvex", qorvex);
}

void splashScreenStart::start() { startRoutine(logoSequence()); }

// The waits add up: sound2 at 3.4 s, the smeared sprite at 5.4 s, the plain one again at 5.45 s,
// and the menu at 10.45 s. Changing one wait shifts every later step.
Routine splashScreenStart::logoSequence() {
    co_await wait(3.4f);
    if (auto* src = getComponent<AudioSource>(); src && !sound2.empty())
        if (auto clip = engine().module<AudioModule>()->clip(sound2)) src->playOneShot(clip);
    co_await wait(2.0f);
    if (qorvex) qorvex->sprite = qorvexUtsmetad;
    co_await wait(0.05f);
    if (qorvex) qorvex->sprite = qorvexVanlig;
    co_await wait(5.0f);
    engine().loadScene("Menu");
}

void StartTheApp::describe(Fields& f) { f.field("menuButtons", menuButtons); }
void StartTheApp::start() { game::setActive(menuButtons, true); }

// --- menu buttons -------------------------------------------------------------------------------

void ClickPlayButton::describe(Fields& f) {
    f.field("allButtons", allButtons);
    f.field("ljudHolder", ljudHolder);
    f.field("OptionButtons", OptionButtons);
    f.field("Menubackground", Menubackground);
    f.field("optionbackground", optionbackground);
    f.field("buttonPressed", buttonPressed);
    f.field("btn1", btn1);
}
void ClickPlayButton::start() { game::onPress(btn1.get(), this, &ClickPlayButton::press); }
void ClickPlayButton::press() {
    game::requestCustomAd(engine());
    // The advert request stands above this check, so repeated presses still ask for one, while the
    // page swap happens once. Nothing in this class clears the flag.
    if (buttonPressed) return;
    buttonPressed = true;
    game::setActive(Menubackground, false);
    game::setActive(optionbackground, true);
    game::setActive(allButtons, false);
    game::setActive(OptionButtons, true);
    clickOn(ljudHolder);
}

void ClickContinueButton::describe(Fields& f) {
    f.field("LoadingScreen", LoadingScreen);
    f.field("ljudHolder", ljudHolder);
    f.field("button", button);
    f.field("buttonPressed", buttonPressed);
    f.field("btn1", btn1);
}
void ClickContinueButton::start() { game::onPress(btn1.get(), this, &ClickContinueButton::press); }
void ClickContinueButton::press() {
    game::requestCustomAd(engine());
    if (buttonPressed) return;
    buttonPressed = true;
    // The lines below still use this scene's objects, so they count on loadScene returning before
    // the scene is replaced.
    game::loadSceneUnpaused(engine(), "Scene");
    game::setActive(LoadingScreen, true);
    clickOn(ljudHolder);
    game::setActive(button, false);
}

void ClickOptionButton::describe(Fields& f) {
    f.field("ljudHolder", ljudHolder);
    f.field("OptionsMenu", OptionsMenu);
    f.field("MenuButtons", MenuButtons);
    f.field("buttonPressed", buttonPressed);
    f.field("buttonsounds", buttonsounds);
}

// Polls the touches itself instead of using TouchPress. buttonPressed remembers that the last
// frame with touches had one on the button, and the panel opens on the first frame with none. A
// finger that slides off first clears the flag, so lifting it elsewhere opens nothing.
void ClickOptionButton::update() {
    const Input* in = engine().module<Input>();
    if (!in) return;
    if (in->touchCount() == 0) {
        if (!buttonPressed) return;
        object().setLocalPosition(kRest);
        buttonPressed = false;
        game::setActive(OptionsMenu, true);
        game::setActive(MenuButtons, false);
        return;
    }
    // A finger lifted this frame still counts as on the button; the panel opens on the frame
    // after, once no finger is left.
    if (touchOnRect(*in, object(), in->touches().front().phase, true)) {
        buttonPressed = true;
        object().setLocalPosition(kPressed);
        // Keeps the click from sounding again on every frame the finger stays down.
        if (!buttonsounds) {
            clickOn(ljudHolder);
            buttonsounds = true;
        }
    } else {
        object().setLocalPosition(kRest);
        buttonPressed = false;
        buttonsounds = false;
    }
}

// --- touch buttons ------------------------------------------------------------------------------

bool TouchOnRect::lifted(const Input& in, const SceneObject& obj) {
    // m_down holds the ids of fingers that landed inside and have not been lifted yet. Finger 2
    // landing inside is added; if it slides out and back and lifts inside, that is a press, and if
    // it lifts outside it is only forgotten.
    const UiRect* rect = obj.getComponent<UiRect>();
    if (!rect) return false;
    const UiBox box = rect->screenRect();
    bool press = false;
    // The loop runs through the whole list even after a press is found, so that other fingers
    // landing or lifting in the same frame are still recorded in m_down.
    for (const Touch& t : in.touches()) {
        const bool inside = box.contains(t.position);
        const auto at = std::find(m_down.begin(), m_down.end(), t.fingerId);
        if (t.phase == TouchPhase::Began) {
            if (inside && at == m_down.end()) m_down.push_back(t.fingerId);
        } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            // A finger that did not land here is ignored, even when it lifts inside the rectangle.
            if (at == m_down.end()) continue;
            m_down.erase(at);
            // A cancelled touch is removed from the list like a lifted one but does not count as a
            // press.
            press = press || (inside && t.phase == TouchPhase::Ended);
        }
    }
    return press;
}

void TouchPress::update() {
    const Input* in = engine().module<Input>();
    if (!in) return;
    // Landing buttons test for a touch that began this frame and leave m_touch unused. The others
    // need lifted() called every frame, since a skipped frame could miss the landing that a later
    // lift depends on.
    if (onLanding() ? touchOnRect(*in, object(), TouchPhase::Began) : m_touch.lifted(*in, object())) pressed();
}

void ClickBackButton::describe(Fields& f) {
    f.field("Menu", Menu);
    f.field("difficultyMenu", difficultyMenu);
    f.field("ljudHolder", ljudHolder);
}
void ClickBackButton::pressed() {
    menuClickOn(ljudHolder);
    game::setActive(difficultyMenu, false);
    game::setActive(Menu, true);
}

void ClickCloseButton::describe(Fields& f) {
    f.field("OptionsMenu", OptionsMenu);
    f.field("MenuButtons", MenuButtons);
    f.field("ljudHolder", ljudHolder);
}
void ClickCloseButton::pressed() {
    game::setActive(OptionsMenu, false);
    game::setActive(MenuButtons, true);
    clickOn(ljudHolder);
}

// Not an override: each concrete help button calls it from its own describe(), and
// PressCloseButton adds one more field after it.
void HelpTouchButton::describeHelp(Fields& f) {
    f.field("HelpMenu", HelpMenu);
    f.field("playButton", playButton);
    f.field("quitButton", quitButton);
    f.field("helpButton", helpButton);
    f.field("ljudHolder", ljudHolder);
}
// Uses the soundEffectsMenu helper, so the help buttons' holder must carry that component, as
// ClickBackButton's does, while ClickCloseButton's needs ButtonClicks.
void HelpTouchButton::click() { menuClickOn(ljudHolder); }

void pressHelpButton::pressed() {
    click();
    game::setActive(HelpMenu, true);
    game::setActive(playButton, false);
    game::setActive(quitButton, false);
    game::setActive(helpButton, false);
}

void pressBackButtonHelpmenu::pressed() {
    click();
    game::setActive(HelpMenu, false);
    game::setActive(playButton, true);
    game::setActive(quitButton, true);
    game::setActive(helpButton, true);
}

void PressCloseButton::describe(Fields& f) {
    describeHelp(f);
    f.field("moreGamesButton", moreGamesButton);
}
void PressCloseButton::pressed() {
    click();
    game::setActive(HelpMenu, false);
    // The fade flags are written before playButton is switched on, so they are already in place
    // when it becomes active. Without a fadeText the button is just shown.
    if (auto* fade = game::on<fadeText>(playButton)) {
        fade->buttonReady = false;
        fade->scriptReady = true;
    }
    game::setActive(playButton, true);
}

// --- privacy and the bear trap ------------------------------------------------------------------

void clickPrivacyOption::describe(Fields& f) {
    f.field("GDPRmenu", GDPRmenu);
    f.field("menuButtons", menuButtons);
    f.field("btn1", btn1);
}
void clickPrivacyOption::start() { game::onPress(btn1.get(), this, &clickPrivacyOption::press); }
// There is no once-only flag here, so the dialog can be opened again after it was answered.
void clickPrivacyOption::press() {
    game::setActive(GDPRmenu, true);
    game::setActive(menuButtons, false);
}

void CheckingGDPRoption::describe(Fields& f) {
    f.field("GDPRmenu", GDPRmenu);
    f.field("menuButtons", menuButtons);
    f.op("AcceptGdprButton", &CheckingGDPRoption::AcceptGdprButton);
    f.op("RejectGdprButton", &CheckingGDPRoption::RejectGdprButton);
}
void CheckingGDPRoption::AcceptGdprButton() { answered(); }
void CheckingGDPRoption::RejectGdprButton() { answered(); }
void CheckingGDPRoption::answered() {
    game::setActive(GDPRmenu, false);
    game::setActive(menuButtons, true);
    // Both answers store the same 1, so the key tells only that a choice was made, not which one.
    engine().settings().setInt(keys::GDPRoption, 1);
}

void clickBeartrapMenu::describe(Fields& f) {
    f.field("beartrapOpen", beartrapOpen);
    f.field("beartrapClose", beartrapClose);
    f.field("SoundHolder", SoundHolder);
    f.field("beartrapOK", beartrapOK);
    f.field("btn1", btn1);
}
void clickBeartrapMenu::start() { game::onPress(btn1.get(), this, &clickBeartrapMenu::press); }
void clickBeartrapMenu::press() {
    // Later presses stop here, so the trap sounds and swaps its two pictures once. Nothing in this
    // class opens it again.
    if (beartrapOK) return;
    beartrapOK = true;
    game::setActive(beartrapClose, true);
    if (auto* b = game::on<ButtonClicks>(SoundHolder)) b->beartrap();
    game::setActive(beartrapOpen, false);
}

// --- stand-in screens ---------------------------------------------------------------------------

void PlaceholderScreen::describe(Fields& f) {
    f.field("next", next);
    f.field("delay", delay);
    f.op("Next", &PlaceholderScreen::Next);
}
void PlaceholderScreen::start() {
    // A delay of 0 also goes on by itself; only a negative one, such as the default -1, leaves the
    // screen waiting for Next().
    if (delay >= 0) startRoutine(goOnLater());
}
Routine PlaceholderScreen::goOnLater() {
    co_await wait(delay);
    Next();
}
void PlaceholderScreen::Next() { game::loadSceneUnpaused(engine(), next); }

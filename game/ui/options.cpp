/*
 * Keeps the option controls in step with the integer settings store, and runs the options panel
 * that stops and restarts game time. The controls read a stored value when they start, show it,
 * and write the player's changes back. The toggles and the slider register their listeners after
 * that first read, while the drop-down handlers are exposed through describe. The settings store
 * is the shared state: the stored difficulty also decides whether the locked toggles may change.
 * Pausing records which controls it hid, and resuming reads that record through the opener object
 * and then empties it. The controls page reloads the key bindings whenever it redraws or remaps,
 * so it holds no copy that could go stale.
 */
#include "ui/options.h"

#include "audio/backgroundSound.h"
#include "core/MyHelper.h"
#include "core/difficulty.h"
#include "core/press.h"
#include "core/refs.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/input.h"
#include "engine/key_bindings.h"
#include "engine/render.h"
#include "engine/settings_store.h"
#include "ui/menu.h"

using namespace eng;

namespace {

// A key that was never written reads as 0, so 0 has to be a sensible default wherever this is
// used.
int stored(Component& c, const char* key) { return c.engine().settings().getInt(key, 0); }
void store(Component& c, const char* key, int v) { c.engine().settings().setInt(key, v); }

// Stored "graphSettings" ↔ quality level: levels 0 and 1 are kept swapped, 2 as it is.
int qualityOfStored(int s) { return s == 0 ? 1 : s == 1 ? 0 : s == 2 ? 2 : -1; }

}  // namespace

// --- difficulty ---------------------------------------------------------------------------------

void dropDownOptions::describe(Fields& f) {
    f.field("easyModeOn", easyModeOn);
    f.field("normalModeOn", normalModeOn);
    f.field("hardModeOn", hardModeOn);
    f.field("extremeModeOn", extremeModeOn);
    f.field("practiseModeOn", practiseModeOn);
    f.field("dropdownOptions", dropdownOptions);
    f.op("diffOptions", &dropDownOptions::diffOptions);
}

// Shows the stored difficulty without storing anything. The mode flags are not set here; they
// change when diffOptions runs.
void dropDownOptions::start() {
    engine().setTimeScale(1);
    const int level = stored(*this, keys::DiffData);
    const difficulty::Rules* r = difficulty::of(level);
    if (!r) {
        logWarn("dropDownOptions on '", object().path(), "': stored \"DiffData\" ", level,
                " is no difficulty; the drop-down keeps its entry and the stored value is left alone");
        return;
    }
    // The entry's position in the list differs from the stored level number, so the table
    // translates between them.
    if (dropdownOptions) dropdownOptions->setValue(r->dropDownIndex);
}

// Looks the entry up by its position in the drop-down and stores the matching level. An unknown
// entry returns before anything is written, so the two stored keys and the flags stay consistent
// with each other.
void dropDownOptions::diffOptions(int entry) {
    const difficulty::Rules* chosen = nullptr;
    for (const difficulty::Rules& r : difficulty::kTable)
        if (r.dropDownIndex == entry) chosen = &r;
    if (!chosen) {
        logWarn("dropDownOptions on '", object().path(), "': entry ", entry, " is no difficulty; nothing stored");
        return;
    }
    store(*this, keys::DiffData, chosen->level);
    // Must be written together with the level: LockedOptionToggle reads this key to decide whether
    // switching on may be stored, and DiffEasyTextCheck reads it when it starts.
    store(*this, keys::fogOnExtreme, chosen->fogOnExtreme);
    // All five flags are recomputed from the one chosen level, which clears the flag of the
    // previous choice.
    easyModeOn = chosen->level == difficulty::Easy;
    normalModeOn = chosen->level == difficulty::Normal;
    hardModeOn = chosen->level == difficulty::Hard;
    extremeModeOn = chosen->level == difficulty::Extreme;
    practiseModeOn = chosen->level == difficulty::Practice;
}

// --- quality ------------------------------------------------------------------------------------

void graphicsSettings::describe(Fields& f) {
    f.field("dropdownOptions", dropdownOptions);
    f.field("varningTextHigh", varningTextHigh);
    f.field("varningTextMedium", varningTextMedium);
    f.op("SetQuality", &graphicsSettings::SetQuality);
}

// Brings the drop-down and the warnings in line with the stored choice. It does not set the render
// quality itself; setGameQuality does that at start, and SetQuality on a change.
void graphicsSettings::start() {
    const int s = stored(*this, keys::graphSettings);
    const int level = qualityOfStored(s);
    if (level < 0) {
        logWarn("graphicsSettings on '", object().path(), "': stored \"graphSettings\" ", s,
                " is no quality; the drop-down keeps its entry and the stored value is left alone");
        return;
    }
    if (dropdownOptions) dropdownOptions->setValue(level);
    game::setActive(varningTextMedium, level == 1);
    game::setActive(varningTextHigh, level == 2);
}

void graphicsSettings::SetQuality(int level) {
    // The range check comes first because qualityOfStored would turn any other level into -1, and
    // that would then be stored.
    if (level < 0 || level > 2) {
        logWarn("graphicsSettings on '", object().path(), "': quality ", level, " is not 0, 1 or 2; nothing stored");
        return;
    }
    engine().module<RenderModule>()->setQualityLevel(level);
    // Choosing level 0 stores 1, and the next start maps 1 back to level 0. Level 2 is stored as
    // 2.
    store(*this, keys::graphSettings, qualityOfStored(level));  // the swap is its own inverse
    game::setActive(varningTextMedium, level == 1);
    game::setActive(varningTextHigh, level == 2);
}

void setGameQuality::start() {
    const int level = qualityOfStored(stored(*this, keys::graphSettings));
    // A stored value outside 0 to 2 leaves the renderer's current quality untouched.
    if (level >= 0) engine().module<RenderModule>()->setQualityLevel(level);
}

// --- toggles ------------------------------------------------------------------------------------

void LockedOptionToggle::describe(Fields& f) { f.field("m_Toggle", m_Toggle); }

// Restores the toggle, then starts listening. In the other order, restoring could be taken for a
// choice by the player and be written back.
void LockedOptionToggle::start() {
    if (!m_Toggle) return;
    // Exactly 1 counts as on; a missing key or any other value shows as off.
    m_Toggle->setIsOn(stored(*this, key()) == 1);
    // The listener holds a Ref and tests it on each call, because the toggle may outlive this
    // component.
    m_Toggle->addOnValueChanged([self = Ref<LockedOptionToggle>(this)](bool on) {
        if (self) self->changed(on);
    });
}

// While fogOnExtreme is 1, switching on is not stored, so a toggle forced on leaves the player's
// own earlier choice in the store for when the difficulty changes again.
void LockedOptionToggle::changed(bool on) {
    if (!on)
        store(*this, key(), 0);
    else if (stored(*this, keys::fogOnExtreme) != 1)
        store(*this, key(), 1);
}

// Follows the store each frame, so changes made elsewhere show up here. With a stored 0 under
// extreme neither branch runs: the toggle keeps its position and does not work against
// DiffEasyTextCheck, which holds it on.
void LockedOptionToggle::update() {
    if (!m_Toggle) return;
    const int v = stored(*this, key());
    if (v == 1)
        m_Toggle->setIsOn(true);
    else if (v == 0 && stored(*this, keys::fogOnExtreme) != 1)
        m_Toggle->setIsOn(false);
}

const char* FogOnOff::key() const { return keys::fogOnOff; }
const char* LocksOnOff::key() const { return keys::twoLocksOnOff; }

void nightmareOnOff::describe(Fields& f) {
    f.field("m_Toggle", m_Toggle);
    f.field("extraScaryText", extraScaryText);
}

void nightmareOnOff::start() {
    if (!m_Toggle) return;
    // Any nonzero value counts as on, unlike LockedOptionToggle, which wants exactly 1.
    m_Toggle->setIsOn(stored(*this, keys::NightMareOnOff) != 0);
    m_Toggle->addOnValueChanged([self = Ref<nightmareOnOff>(this)](bool on) {
        if (!self) return;
        store(*self, keys::NightMareOnOff, on ? 1 : 0);
        game::setActive(self->extraScaryText, on);
    });
}

// Repeats the stored state each frame. The warning text follows the store even when no toggle is
// assigned.
void nightmareOnOff::update() {
    const bool on = stored(*this, keys::NightMareOnOff) != 0;
    if (m_Toggle) m_Toggle->setIsOn(on);
    game::setActive(extraScaryText, on);
}

void ClickOnOffMusic::describe(Fields& f) {
    f.field("m_Toggle", m_Toggle);
    f.field("musicHolder", musicHolder);
}

void ClickOnOffMusic::start() {
    if (!m_Toggle) return;
    // The key is inverted so that a missing value, read as 0, means music on.
    m_Toggle->setIsOn(stored(*this, keys::musikOnOff) == 0);
    m_Toggle->addOnValueChanged([self = Ref<ClickOnOffMusic>(this)](bool on) {
        if (!self) return;
        store(*self, keys::musikOnOff, on ? 0 : 1);
        // The change is heard at once if musicHolder carries an AudioSource; without one the
        // choice is still stored.
        if (auto* src = game::on<AudioSource>(self->musicHolder)) {
            if (on)
                src->play();
            else
                src->stop();
        }
    });
}

// --- sensitivity --------------------------------------------------------------------------------

void SensitivitySlider::describe(Fields& f) {
    f.field("slider", slider);
    f.field("savedValue", savedValue);
    f.field("scriptC", scriptC);
}

// Converts the stored integer back to a slider position: 150 gives 150 / 300 = 0.5. The listener
// is added afterwards, so restoring the position is not handled as a change.
void SensitivitySlider::start() {
    if (!slider) return;
    const int s = stored(*this, keys::slideData);
    // Since a missing key also reads as 0, this makes sure the key exists in the store from now
    // on.
    if (s == 0) store(*this, keys::slideData, 0);
    slider->setValue(static_cast<float>(s) / 300.0f);
    slider->addOnValueChanged([self = Ref<SensitivitySlider>(this)](float v) {
        if (self) self->changed(v);
    });
}

void SensitivitySlider::changed(float v) {
    const int s = static_cast<int>(v * 300.0f);
    store(*this, keys::slideData, s);
    if (auto* holder = game::on<saveSensitivityData>(scriptC)) holder->sliderValue = static_cast<float>(s + 1);
}

// --- the paused game ----------------------------------------------------------------------------

namespace {
// Does nothing when the holder has no backgroundSound, so callers need not check.
void buttonClickOn(const Ref<SceneObject>& holder) {
    if (auto* s = game::on<backgroundSound>(holder)) s->buttonClick();
}
}  // namespace

void clickOptionButtonIG::describe(Fields& f) {
    f.field("optionMenu", optionMenu);
    f.field("optionButton", optionButton);
    f.field("joystick", joystick);
    f.field("crouchButton", crouchButton);
    f.field("bedButtons", bedButtons);
    f.field("carControls", carControls);
    f.field("diffButtons", diffButtons);
    f.field("soundHolder", soundHolder);
    f.field("btn1", btn1);
}

void clickOptionButtonIG::start() { game::onPress(btn1.get(), this, &clickOptionButtonIG::press); }

// Stops game time, shows the panel, and builds the list that closeOptionMenuIG::press later uses
// to undo the hiding.
void clickOptionButtonIG::press() {
    game::requestCustomAd(engine());
    engine().setTimeScale(0);
    game::setActive(optionMenu, true);
    // Only what shows now is hidden, and only that comes back on resume: a control that was off
    // (the stick while in bed, the hide buttons away from a bed) stays off.
    m_hidden.clear();
    // Iterates over pointers to the fields, so the Refs are not copied just to be tested.
    for (const Ref<SceneObject>* o :
         {&optionButton, &joystick, &crouchButton, &bedButtons, &carControls, &diffButtons}) {
        if (!*o || !(*o)->activeSelf()) continue;
        // Recorded in the same step as the hiding, so the list holds exactly the controls this
        // press switched off.
        m_hidden.push_back(*o);
        (*o)->setActive(false);
    }
    buttonClickOn(soundHolder);
}

void closeOptionMenuIG::describe(Fields& f) {
    f.field("optionMenu", optionMenu);
    f.field("optionButton", optionButton);
    f.field("joystick", joystick);
    f.field("crouchButton", crouchButton);
    f.field("bedButtons", bedButtons);
    f.field("carControls", carControls);
    f.field("diffButtons", diffButtons);
    f.field("soundHolder", soundHolder);
    f.field("savedValue", savedValue);
    f.field("opener", opener);
    f.field("btn1", btn1);
    f.op("BackHome", &closeOptionMenuIG::BackHome);
}

void closeOptionMenuIG::start() { game::onPress(btn1.get(), this, &closeOptionMenuIG::press); }

// Undoes clickOptionButtonIG::press: time runs, the panel closes and the controls return.
void closeOptionMenuIG::press() {
    game::requestCustomAd(engine());
    engine().setTimeScale(1);
    game::setActive(optionMenu, false);
    if (auto* pause = game::on<clickOptionButtonIG>(opener)) {
        for (const Ref<SceneObject>& o : pause->hidden()) game::setActive(o, true);
        // Emptied after the loop, because hidden() returns a reference to the opener's own list;
        // clearing it earlier would leave nothing to restore.
        pause->forgetHidden();
    } else {
        // Without an opener there is no record of what was showing, so all six controls are
        // switched on.
        for (const Ref<SceneObject>* o :
             {&optionButton, &joystick, &crouchButton, &bedButtons, &carControls, &diffButtons})
            game::setActive(*o, true);
    }
    buttonClickOn(soundHolder);
}

// Goes straight to the menu scene and, unlike press, leaves the panel and the hidden controls as
// they are.
void closeOptionMenuIG::BackHome() {
    game::requestCustomAd(engine());
    game::loadSceneUnpaused(engine(), "Menu");
}

void FetchAds::describe(Fields& f) {
    f.field("blackScreen", blackScreen);
    f.field("optionMenu", optionMenu);
    f.field("vorla", vorla);
    f.op("toMainMenu", &FetchAds::toMainMenu);
    f.op("readyToMainMenu", &FetchAds::readyToMainMenu);
}

// Raises the black screen before taking the panel and vorla away, then loads the menu in the same
// call with no wait between.
void FetchAds::toMainMenu() {
    engine().setTimeScale(1);
    game::setActive(blackScreen, true);
    game::setActive(optionMenu, false);
    game::setActive(vorla, false);
    readyToMainMenu();
}

void FetchAds::readyToMainMenu() { game::loadSceneUnpaused(engine(), "Menu"); }

void BackToMenu::describe(Fields& f) {
    f.field("soundHolder", soundHolder);
    f.field("gameController", gameController);
    f.field("btn1", btn1);
}

void BackToMenu::start() { game::onPress(btn1.get(), this, &BackToMenu::press); }

void BackToMenu::press() {
    buttonClickOn(soundHolder);
    if (auto* f = game::on<FetchAds>(gameController)) f->toMainMenu();
    // Reset on every press, even when gameController has no FetchAds and no scene change is
    // started here.
    store(*this, keys::teddyInPlace, 0);
}

// --- controls page ------------------------------------------------------------------------------

void controlsPage::describe(Fields& f) {
    f.field("page", page);
    f.field("list", list);
    f.field("waitingFor", waitingFor);
    f.op("Toggle", &controlsPage::Toggle);
}

// With key "E", pad "A" and label "Use" this gives "E  /  pad A  -  Use".
std::string controlsPage::rowText(const KeyBinding& b) { return b.key + "  /  pad " + b.pad + "  -  " + b.label; }

// Loads the bindings afresh and rewrites the rows. The row for control X is found as the child
// named "rowX", so object names in the scene must match the control names; a missing row or label
// is skipped.
void controlsPage::refresh() {
    KeyBindings keys;
    keys.load(engine().settings());
    if (list) list->text = "W A S D / left stick  -  walk\nmouse, left / right arrows / right stick  -  look";
    if (!page) return;
    for (const KeyBinding& b : keys.all())
        if (auto* row = MyHelper::FindChild<controlKeyRow>(page.get(), "row" + b.control))
            if (row->label)
                row->label->text = waitingFor == b.control
                                       ? "press a key for: " + b.label + "  (Esc keeps " + b.key + ")"
                                       : rowText(b);
}

void controlsPage::Toggle() {
    if (!page) return;
    const bool open = !page->activeSelf();
    // Cleared on opening as well as closing, so a wait left pending cannot capture a key pressed
    // after the page is gone.
    waitingFor.clear();
    page->setActive(open);
    if (open) refresh();
}

// Picking a second row while one is waiting moves the wait there, and the refresh puts the first
// row back to its normal text.
void controlsPage::pick(const std::string& control) {
    waitingFor = control;
    refresh();
}

// Takes the first key pressed while a control is waiting, then ends the wait. Pad or mouse buttons
// without the key prefix are passed over and the wait goes on.
void controlsPage::update() {
    if (waitingFor.empty()) return;
    const Input* in = engine().module<Input>();
    if (!in) return;
    // The platform names every key pressed as a button "Key:<name>".
    constexpr std::string_view kKey = "Key:";
    for (const InputEvent& e : in->frameEvents()) {
        if (e.kind != InputEvent::Kind::ButtonDown || !e.name.starts_with(kKey)) continue;
        // "Key:Q" becomes "Q" once the four-character prefix is cut off.
        const std::string key = e.name.substr(kKey.size());
        if (key != "Escape") {
            KeyBindings keys;
            keys.load(engine().settings());
            // Stored only if remap accepts the key. The wait ends either way, and the refresh
            // shows whatever the store now holds.
            if (keys.remap(waitingFor, key)) keys.store(engine().settings());
        }
        // Cleared after the remap, which still needs the control's name, and before the refresh,
        // which would otherwise draw the prompt again.
        waitingFor.clear();
        refresh();
        return;
    }
}

void controlKeyRow::describe(Fields& f) {
    f.field("control", control);
    f.field("label", label);
    f.field("pageHolder", pageHolder);
    f.op("Pick", &controlKeyRow::Pick);
}

void controlKeyRow::Pick() {
    if (auto* p = game::on<controlsPage>(pageHolder)) p->pick(control);
}

/*
 * Drives the timed texts and pictures of the screens: fades, delayed removals, the book count and
 * the difficulty caption. Waiting is done in routines that resume over later frames, so objects
 * that may vanish meanwhile are tested again after the wait. The menu title forms a loop: fadeText
 * fades in and accepts a tap, the tap hides the menu, and checkIfEnabled asks for a new fade
 * through scriptReady once the menu shows again. The caption code polls the stored difficulty each
 * frame, so it needs no notice from the drop-down.
 */
#include "ui/texts.h"

#include <algorithm>

#include "core/refs.h"
#include "core/settings_keys.h"
#include "engine/input.h"
#include "engine/settings_store.h"
#include "ui/hint_texts.h"
#include "ui/menu.h"

using namespace eng;

namespace {

// The shared fade of the screen's pictures, ending once t reaches `endT` (the alpha for that t
// itself is never written).
Routine fadeAlpha(Ref<Image> img, float a, float b, float speed, float endT) {
    float t = 0;
    for (;;) {
        if (!img) co_return;
        // Written before the first wait, so the picture starts at `a` at once. From 0 to 1 with
        // endT 0.5 and steps of 0.2 it writes 0, 0.2 and 0.4, then stops at t = 0.6.
        img->color.a = a + (b - a) * std::clamp(t, 0.0f, 1.0f);
        co_await nextFrame();
        // The picture may have been destroyed while the routine waited for the frame.
        if (!img) co_return;
        t += img->deltaTime() * speed;
        if (t >= endT) co_return;
    }
}

}  // namespace

// --- fadeText -----------------------------------------------------------------------------------

void fadeText::describe(Fields& f) {
    f.field("text", text);
    f.field("fadeTextSpeed", fadeTextSpeed);
    f.field("buttonReady", buttonReady);
    f.field("ljudHolder", ljudHolder);
    f.field("difficultyMenu", difficultyMenu);
    f.field("Menu", Menu);
    f.field("helpButton", helpButton);
    f.field("quitButton", quitButton);
    f.field("moreGamesButton", moreGamesButton);
    f.field("scriptReady", scriptReady);
    f.op("StartFade", &fadeText::StartFade);
}

void fadeText::start() { m_fade = startRoutine(fadeIn(0.05f)); }

// Drops touch state from before the object was disabled, so an old touch is not taken for a tap on
// the returning menu.
void fadeText::onEnable() { m_touch.clear(); }

Routine fadeText::StartFade() { co_await fadeIn(0.1f); }

Routine fadeText::fadeIn(float lastWait) {
    co_await Fade(0, 1, 2);
    // Taps count from here on, after the fade; the last wait merely lengthens the routine.
    buttonReady = true;
    game::setActive(helpButton, true);
    game::setActive(quitButton, true);
    game::setActive(moreGamesButton, true);
    co_await wait(lastWait);
}

// The third argument is ignored; the pace comes from fadeTextSpeed. The fade stops at t = 0.5, so
// a fade from 0 to 1 ends about half opaque.
Routine fadeText::Fade(float startLevel, float endLevel, float) {
    // With a speed of 0 or less, t would never reach its end and the routine would run forever.
    // Written as a negation, the test also catches NaN.
    if (!(fadeTextSpeed > 0)) {
        logWarn("fadeText on '", object().path(), "': field 'fadeTextSpeed' ", fadeTextSpeed,
                " must be above 0; shown at once");
        // The midpoint matches where the normal fade ends: 0.5 for a fade from 0 to 1.
        if (text) text->color.a = startLevel + (endLevel - startLevel) * 0.5f;
        co_return;
    }
    co_await fadeAlpha(text, startLevel, endLevel, fadeTextSpeed, 0.5f);
}

void fadeText::update() {
    const Input* in = engine().module<Input>();
    // Evaluated every frame, even before buttonReady, so the touch tracker keeps up with the
    // input.
    const bool lifted = in && m_touch.lifted(*in, object());
    if (buttonReady && lifted) {
        // Cleared first so that one tap opens the difficulty menu once; the next fade-in sets it
        // again.
        buttonReady = false;
        if (auto* s = game::on<soundEffectsMenu>(ljudHolder)) s->buttonClick();
        if (text) text->color.a = 0;
        game::setActive(helpButton, false);
        game::setActive(quitButton, false);
        game::setActive(moreGamesButton, false);
        game::setActive(difficultyMenu, true);
        game::setActive(Menu, false);
    }
    // Set by checkIfEnabled when the menu reappears, and reset here so that one request starts one
    // fade.
    if (scriptReady) {
        scriptReady = false;
        // A new fade-in replaces one still running rather than fading over it.
        stopRoutine(m_fade);
        m_fade = startRoutine(StartFade());
    }
}

// --- fadeText1 ----------------------------------------------------------------------------------

void fadeText1::describe(Fields& f) {
    f.field("text", text);
    f.field("fadeTextSpeed", fadeTextSpeed);
}

void fadeText1::start() { startRoutine(fadeOutLater()); }

Routine fadeText1::fadeOutLater() {
    co_await wait(2.0f);
    co_await Fade(1, 0, 2);
}

Routine fadeText1::Fade(float startLevel, float endLevel, float) {
    if (!(fadeTextSpeed > 0)) {
        logWarn("fadeText1 on '", object().path(), "': field 'fadeTextSpeed' ", fadeTextSpeed,
                " must be above 0; no fade");
        co_return;
    }
    // Runs the full range, but the last step is not written: from 1 to 0 with steps of 0.4 the
    // alpha goes 1, 0.6, 0.2 and stays there.
    co_await fadeAlpha(text, startLevel, endLevel, fadeTextSpeed, 1.0f);
}

// --- removal timers -----------------------------------------------------------------------------

void DestroyText::start() { startRoutine(removeLater()); }

// Removes the object this component sits on, whereas destroyObjects removes the one its field
// names.
Routine DestroyText::removeLater() {
    co_await wait(seconds());
    engine().destroy(object());
}

void destroyObjects::describe(Fields& f) {
    f.field("object", object);
    f.field("timer", timer);
}

void destroyObjects::start() { startRoutine(removeLater()); }

Routine destroyObjects::removeLater() {
    co_await wait(timer);
    // Tested after the wait, since the object may have been removed by other means in the
    // meantime.
    if (object) engine().destroy(*object);
}

// --- books --------------------------------------------------------------------------------------

void CountBooks::describe(Fields& f) {
    f.field("books", books);
    f.field("findAllBooks", findAllBooks);
    f.field("allaBooksSkylt", allaBooksSkylt);
    f.op("countUpBooks", &CountBooks::countUpBooks);
}

void CountBooks::countUpBooks() { ++books; }

void CountBooks::update() {
    // The count goes to the log when it changes, not every frame.
    if (books != m_logged) {
        m_logged = books;
        logInfo("books: ", books, " / 8");
    }
    // findAllBooks acts as a latch: the sign is shown and sent down once, although the count stays
    // at 8 in later frames.
    if (books == 8 && !findAllBooks) {
        findAllBooks = true;
        game::setActive(allaBooksSkylt, true);
        if (auto* t = game::on<TextInactivate>(allaBooksSkylt)) t->travelDown = true;
    }
}

void checkIfEnabled::describe(Fields& f) {
    f.field("Menu", Menu);
    f.field("playButton", playButton);
}

// Reacts to the change from hidden to shown, not to the menu being visible; otherwise the fade
// would restart every frame.
void checkIfEnabled::update() {
    const bool shown = Menu && Menu->activeSelf();
    if (shown && !m_wasShown)
        if (auto* fade = game::on<fadeText>(playButton)) fade->scriptReady = true;
    m_wasShown = shown;
}

// --- difficulty caption -------------------------------------------------------------------------

void DiffEasyTextCheck::describe(Fields& f) {
    f.field("diffEasyText", diffEasyText);
    f.field("diffHardText", diffHardText);
    f.field("diffNormalText", diffNormalText);
    f.field("diffExtremeText", diffExtremeText);
    f.field("diffPractiseText", diffPractiseText);
    f.field("darkerToggle", darkerToggle);
    f.field("extraLockToggle", extraLockToggle);
}

// Locking forces both toggles on and blocks input. Unlocking just gives input back and leaves
// their positions alone; LockedOptionToggle::update then sets them from the store.
void DiffEasyTextCheck::lockToggles(bool locked) {
    for (Toggle* t : {darkerToggle.get(), extraLockToggle.get()}) {
        if (!t) continue;
        if (locked) t->setIsOn(true);
        t->interactable = !locked;
    }
}

void DiffEasyTextCheck::start() { lockToggles(engine().settings().getInt(keys::fogOnExtreme, 0) == 1); }

void DiffEasyTextCheck::update() {
    const int level = engine().settings().getInt(keys::DiffData, 0);
    // An unknown level leaves the captions and locks as they were.
    if (level < 0 || level > 4) return;
    // Ordered by stored level, not by drop-down position: 0 normal, 1 easy, 2 hard, 3 extreme, 4
    // practice. A missing key reads as 0 and shows the normal caption.
    const Ref<SceneObject>* captions[] = {&diffNormalText, &diffEasyText, &diffHardText, &diffExtremeText,
                                          &diffPractiseText};
    for (int i = 0; i < 5; ++i) game::setActive(*captions[i], i == level);
    lockToggles(level == 3);
}

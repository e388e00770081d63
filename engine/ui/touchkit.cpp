/*
 * Turns touches into axis values for on-screen sticks and look pads, and turns button events into
 * touches on UI buttons. Components add themselves to the lists in TouchControls when enabled, and
 * when disabled they let go of a held finger and leave. Each frame inputPhase serves the sticks,
 * then the pads, then mixes in mouse and right-stick look, and handles button events last. A
 * finger belongs to at most one stick or pad, and touches the UI owns are left alone, so
 * UiModule::inputPhase has to route the frame's touches before this one runs.
 */
#include "engine/touchkit.h"

#include <algorithm>

#include "engine/audio.h"
#include "engine/key_bindings.h"
#include "engine/ui.h"

namespace eng {

namespace {

void describeArea(Fields& f, ScreenArea& a) {
    f.field("areaX", a.x);
    f.field("areaY", a.y);
    f.field("areaWidth", a.width);
    f.field("areaHeight", a.height);
}

// Areas are fractions of the screen: x 0 with width 0.5 on a 1280 pixel wide screen accepts 0 to
// 640, both edges included.
bool inside(const ScreenArea& a, Vec2 screen, Vec2 p) {
    const Vec2 mn{a.x * screen.x, a.y * screen.y};
    const Vec2 mx{(a.x + a.width) * screen.x, (a.y + a.height) * screen.y};
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y;
}

// Null means the finger has no touch this frame, which the callers treat like an ended touch.
const Touch* touchOf(const std::vector<Touch>& touches, int id) {
    for (const Touch& t : touches)
        if (t.fingerId == id) return &t;
    return nullptr;
}

bool ending(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

}  // namespace

// --- TouchStick --------------------------------------------------------------------------------

void TouchStick::describe(Fields& f) {
    describeArea(f, area);
    f.field("radius", radius);
    f.field("horizontalAxis", horizontalAxis);
    f.field("verticalAxis", verticalAxis);
}

void TouchStick::awake() {
    // The negated test catches NaN as well as zero and negatives; inputPhase divides by this
    // radius.
    if (!(radius > 0)) {
        logWarn("TouchStick on '", object().path(), "': field 'radius' ", radius, " must be above 0; 100 used");
        radius = 100;
    }
}

void TouchStick::onEnable() {
    if (auto* m = engine().module<TouchControls>()) m->m_sticks.emplace_back(this);
}

void TouchStick::onDisable() {
    if (!hasEngine()) return;
    // Once the stick has left the list, inputPhase no longer visits it and would not zero its
    // axes, so that happens here.
    if (Input* in = engine().module<Input>(); in && held()) release(*in);
    if (auto* m = engine().module<TouchControls>())
        std::erase_if(m->m_sticks, [this](const Ref<TouchStick>& r) { return !r || r.get() == this; });
}

// Finger -1 marks the stick as free. Both axes go to zero so a lifted finger leaves no tilt
// behind.
void TouchStick::release(Input& in) {
    m_finger = -1;
    m_value = Vec2(0);
    in.setAxisRaw(horizontalAxis, 0);
    in.setAxisRaw(verticalAxis, 0);
}

// --- TouchLookPad ------------------------------------------------------------------------------

void TouchLookPad::describe(Fields& f) {
    describeArea(f, area);
    f.field("sensitivity", sensitivity);
    f.field("horizontalAxis", horizontalAxis);
    f.field("verticalAxis", verticalAxis);
}

void TouchLookPad::onEnable() {
    if (auto* m = engine().module<TouchControls>()) m->m_pads.emplace_back(this);
}

void TouchLookPad::onDisable() {
    if (!hasEngine()) return;
    if (Input* in = engine().module<Input>(); in && held()) release(*in);
    if (auto* m = engine().module<TouchControls>())
        std::erase_if(m->m_pads, [this](const Ref<TouchLookPad>& r) { return !r || r.get() == this; });
}

void TouchLookPad::release(Input& in) {
    m_finger = -1;
    in.setAxisRaw(horizontalAxis, 0);
    in.setAxisRaw(verticalAxis, 0);
}

// --- KeyButton ---------------------------------------------------------------------------------

void KeyButton::describe(Fields& f) { f.field("control", control); }

void KeyButton::onEnable() {
    if (auto* m = engine().module<TouchControls>()) m->m_keys.emplace_back(this);
}

void KeyButton::onDisable() {
    if (!hasEngine()) return;
    auto* m = engine().module<TouchControls>();
    if (!m) return;
    // Ends the derived touch while the button still knows its finger and position; otherwise the
    // UI would keep a finger pressed with no key event left to lift it.
    if (Input* in = engine().module<Input>(); in && m_finger >= 0) m->lift(*in, *this);
    std::erase_if(m->m_keys, [this](const Ref<KeyButton>& r) { return !r || r.get() == this; });
}

// --- TouchControls -----------------------------------------------------------------------------

bool TouchControls::fingerTaken(int id) const {
    for (const auto& r : m_sticks)
        if (r && r->m_finger == id) return true;
    for (const auto& r : m_pads)
        if (r && r->m_finger == id) return true;
    return false;
}

void TouchControls::inputPhase() {
    if (!m_engine) return;
    Input* in = m_engine->module<Input>();
    const UiModule* ui = m_engine->module<UiModule>();
    if (!in) return;
    const std::vector<Touch>& touches = in->touches();
    const Vec2 screen = ui ? ui->screenSize() : Vec2(1280, 720);

    // A began touch is free when no control holds it and the UI did not get it.
    auto claim = [&](const ScreenArea& area) -> const Touch* {
        for (const Touch& t : touches) {
            // Only a touch in its first frame can be claimed, so a finger that slides into an area
            // later does not grab the control.
            if (t.phase != TouchPhase::Began || fingerTaken(t.fingerId)) continue;
            if (ui && ui->touchOwnedByUi(t.fingerId)) continue;
            if (inside(area, screen, t.position)) return &t;
        }
        return nullptr;
    };

    for (const Ref<TouchStick>& r : m_sticks) {
        TouchStick* s = r.get();
        if (!s || !s->isActiveAndEnabled()) continue;
        if (s->held()) {
            const Touch* t = touchOf(touches, s->m_finger);
            // release has already zeroed the axes, so the writes below are skipped. The stick can
            // claim a new touch from the next frame on.
            if (!t || ending(*t)) {
                s->release(*in);
                continue;
            }
            // Offset from the touch-down point in units of the radius, capped at length 1. With
            // radius 100, an offset of (60, 80) gives (0.6, 0.8), while (200, 0) gives (2, 0) and
            // is cut to (1, 0).
            Vec2 v = (t->position - s->m_origin) / s->radius;
            if (const float len = glm::length(v); len > 1) v /= len;
            s->m_value = v;
        } else if (const Touch* t = claim(s->area)) {
            s->m_finger = t->fingerId;
            // The stick is centred wherever the finger lands in the area, so its value starts at
            // zero.
            s->m_origin = t->position;
            s->m_value = Vec2(0);
        } else {
            continue;
        }
        in->setAxisRaw(s->horizontalAxis, s->m_value.x);
        in->setAxisRaw(s->verticalAxis, s->m_value.y);
    }

    // Rates from distances: the frame's travel over the frame's (scaled) time.
    const float dt = m_engine->time().deltaTime;
    // A frame with no scaled time, as in a paused game, yields a rate of zero instead of a
    // division by zero.
    const float perSecond = dt > 0 ? 1.0f / dt : 0.0f;
    const float width = std::max(1.0f, screen.x);
    bool padLooking = false;
    Vec2 padRate{0};
    std::string padX = "Mouse X", padY = "Mouse Y";

    for (const Ref<TouchLookPad>& r : m_pads) {
        TouchLookPad* p = r.get();
        if (!p || !p->isActiveAndEnabled()) continue;
        Vec2 delta{0};
        if (p->held()) {
            const Touch* t = touchOf(touches, p->m_finger);
            if (!t || ending(*t)) {
                p->release(*in);
                continue;
            }
            delta = t->deltaPosition;
        } else if (const Touch* t = claim(p->area)) {
            p->m_finger = t->fingerId;
            delta = t->deltaPosition;
        } else {
            continue;
        }
        // Both components are divided by the width, so equal travel turns equally on either axis.
        // 12.8 pixels on a 1280 wide screen is 0.01; with sensitivity 100 and a 0.02 second frame
        // the rate is 50.
        const Vec2 rate = delta / width * p->sensitivity * perSecond;
        in->setAxisRaw(p->horizontalAxis, rate.x);
        in->setAxisRaw(p->verticalAxis, rate.y);
        // The first looking pad shares its axes with the mouse and stick below. Its rate is kept
        // so that the later write adds to it rather than replacing it.
        if (!padLooking) {
            padLooking = true;
            padRate = rate;
            padX = p->horizontalAxis;
            padY = p->verticalAxis;
        }
    }

    // The desktop's mouse and right stick, onto the same axes.
    const Vec2 mouse{in->axisRaw("Look Mouse X"), in->axisRaw("Look Mouse Y")};
    const Vec2 stick{in->axisRaw("Look Stick X"), in->axisRaw("Look Stick Y")};
    const bool feedLooking = mouse != Vec2(0) || stick != Vec2(0);
    // The extra write on the first frame without mouse or stick input takes their share off the
    // axes again, leaving the pad's rate, or zero with no pad.
    if (feedLooking || m_feedLooking) {
        // Mouse input is travel within the frame and must be divided by its time; the stick's
        // deflection is only scaled.
        const Vec2 rate = padRate + mouse * mouseSensitivity * perSecond + stick * stickRate;
        in->setAxisRaw(padX, rate.x);
        in->setAxisRaw(padY, rate.y);
    }
    m_feedLooking = feedLooking;

    pressKeys(*in);
}

void TouchControls::focusChange(const std::string& name) {
    AudioModule* audio = m_engine->module<AudioModule>();
    if (!audio) return;
    // m_pausedSound records that the pause was made here. Sound that was already paused when focus
    // went stays paused when it returns.
    if (name == KeyBindings::kFocusLost && !audio->paused()) {
        audio->setPaused(true);
        m_pausedSound = true;
    } else if (name == KeyBindings::kFocusGained && m_pausedSound) {
        audio->setPaused(false);
        m_pausedSound = false;
    }
}

void TouchControls::lift(Input& in, KeyButton& k) {
    // Uses the point stored at the press, so the touch ends where it began even if the button has
    // moved since.
    in.feedDerived({InputEvent::Kind::TouchUp, k.m_finger, "", k.m_at.x, k.m_at.y});
    k.m_finger = -1;
}

void TouchControls::pressKeys(Input& in) {
    // This frame's button events in order, so a key pressed and let go within one frame still
    // taps (the touch then begins next frame and ends the frame after).
    for (const InputEvent& e : in.frameEvents()) {
        const bool down = e.kind == InputEvent::Kind::ButtonDown;
        if (!down && e.kind != InputEvent::Kind::ButtonUp) continue;
        if (down) focusChange(e.name);
        // The most recently enabled first: a page that just opened lies over the controls below.
        for (auto it = m_keys.rbegin(); it != m_keys.rend(); ++it) {
            KeyButton* k = it->get();
            if (!k || k->control != e.name) continue;
            if (!down) {
                // An up event goes through the whole list and lifts each button held for that
                // control, even one no longer active.
                if (k->m_finger >= 0) lift(in, *k);
                continue;
            }
            if (k->m_finger >= 0 || !k->isActiveAndEnabled()) continue;
            const auto* rect = k->object().getComponent<UiRect>();
            if (!rect) continue;
            const UiBox box = rect->screenRect();
            k->m_at = (box.min + box.max) * 0.5f;
            k->m_finger = m_nextKeyFinger++;
            // Ids cycle through 1000 values from kFirstFinger, so a quick second press gets a new
            // id and is not taken for the touch that is still ending.
            if (m_nextKeyFinger >= KeyButton::kFirstFinger + 1000) m_nextKeyFinger = KeyButton::kFirstFinger;
            in.feedDerived({InputEvent::Kind::TouchDown, k->m_finger, "", k->m_at.x, k->m_at.y});
            break;  // one button per key press
        }
    }
}

}  // namespace eng

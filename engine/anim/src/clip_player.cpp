/*
 * Plays clips by name on one object, each with its own time, speed, weight and wrap mode, and can
 * cross-fade between them. Nearly every public call first runs sync(), which rebuilds the state
 * list when the clip names or added clips have changed. Calls such as play, crossFade and stop
 * only set fields on the states; animate() then moves the fade and the times, writes the mixed
 * pose and fires events. m_fadeTarget points into the state list, so whatever removes or stops a
 * state must clear it.
 */
#include "engine/clip_player.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "pose_mixer.h"

namespace eng {

// The scratch state gets an empty clip of length 0, so the one returned for unknown names still
// has a clip to refer to.
ClipPlayer::ClipPlayer() : m_mixer(std::make_unique<PoseMixer>()) {
    auto empty = std::make_shared<AnimationClip>();
    empty->length = 0;
    m_scratch.m_clip = std::move(empty);
}

ClipPlayer::~ClipPlayer() = default;

void ClipPlayer::describe(Fields& f) {
    f.field("clips", clips);
    f.field("clip", defaultClip);
    f.field("playAutomatically", playAutomatically);
}

// A default clip that is still enabled keeps its time, because play() rewinds only a stopped one.
void ClipPlayer::onEnable() {
    enlist();
    if (playAutomatically && !defaultClip.empty()) play(defaultClip);
}

// Builds the state list from `clips` (library names) and the added clips. States of clips that
// stay keep their playing state.
void ClipPlayer::sync() const {
    // m_namedCount counts only the names that were found, so a missing clip does not force a
    // rebuild on every call.
    if (m_syncedNames == clips && m_states.size() == m_namedCount + m_added.size()) return;
    std::vector<std::unique_ptr<ClipState>> old = std::move(m_states);
    m_states.clear();
    auto reuse = [&](const std::shared_ptr<const AnimationClip>& c) {
        for (auto& o : old)
            if (o && o->m_clip == c) {
                // Moving the pointer keeps the ClipState at its address, so pointers to it stay
                // valid. It also empties the old slot, so a clip listed twice gets a second, fresh
                // state.
                m_states.push_back(std::move(o));
                return;
            }
        auto s = std::make_unique<ClipState>();
        s->m_clip = c;
        s->wrapMode = c->wrap;
        m_states.push_back(std::move(s));
    };
    AnimationModule* lib = hasEngine() ? engine().module<AnimationModule>() : nullptr;
    for (const std::string& n : clips) {
        auto c = lib ? lib->clip(n) : nullptr;
        if (c) reuse(c);
    }
    m_namedCount = m_states.size();
    for (auto& c : m_added) reuse(c);
    m_syncedNames = clips;
    auto* self = const_cast<ClipPlayer*>(this);
    // A fade target whose clip is gone is about to be destroyed with `old`, so the pointer must
    // not survive this call.
    if (self->m_fadeTarget &&
        std::none_of(m_states.begin(), m_states.end(), [&](auto& s) { return s.get() == self->m_fadeTarget; }))
        self->m_fadeTarget = nullptr;
}

void ClipPlayer::addClip(std::shared_ptr<const AnimationClip> clip) {
    if (!clip) return;
    sync();
    m_added.push_back(std::move(clip));
    sync();
}

// Warns once per unknown name, unlike find() and isPlaying(), which stay silent.
ClipState* ClipPlayer::lookup(std::string_view name) const {
    sync();
    if (!name.empty())
        for (auto& s : m_states)
            if (s->name() == name) return s.get();
    if (std::find(m_warned.begin(), m_warned.end(), name) == m_warned.end()) {
        m_warned.emplace_back(name);
        logWarn("ClipPlayer on '", object().name(), "': no clip '", name, "'");
    }
    return nullptr;
}

// Also rewinds, whereas a once-clip that runs out in animate() keeps its end time.
void ClipPlayer::stopState(ClipState& s) {
    s.enabled = false;
    s.time = 0;
    s.weight = 0;
    if (m_fadeTarget == &s) m_fadeTarget = nullptr;
}

// Stops everything else at once and ends any fade. A clip already playing is not rewound.
bool ClipPlayer::play(std::string_view name) {
    ClipState* target = lookup(name);
    if (!target) return false;
    for (auto& s : m_states)
        if (s.get() != target) stopState(*s);
    if (!target->enabled) {
        target->time = 0;
        target->enabled = true;
    }
    target->weight = 1;
    m_fadeTarget = nullptr;
    return true;
}

bool ClipPlayer::crossFade(std::string_view name, float fade) {
    ClipState* target = lookup(name);
    if (!target) return false;
    bool others = false;
    for (auto& s : m_states)
        if (s.get() != target && s->enabled && s->weight > 0) others = true;
    // With nothing to fade from, the clip starts at full weight. This also keeps m_fadeDuration
    // above 0 for the division in animate().
    if (!others || fade <= 0) return play(name);
    if (!target->enabled) {
        target->time = 0;
        target->weight = 0;
        target->enabled = true;
    }
    // The starting weights are saved so that animate() works each frame from fixed values, not
    // from weights it has already shrunk.
    for (auto& s : m_states) s->m_fadeFrom = s->enabled ? s->weight : 0;
    m_fadeTarget = target;
    m_fadeDuration = fade;
    m_fadeElapsed = 0;
    return true;
}

void ClipPlayer::stop(std::string_view name) {
    if (ClipState* s = lookup(name)) stopState(*s);
}

void ClipPlayer::stop() {
    sync();
    for (auto& s : m_states) stopState(*s);
}

bool ClipPlayer::isPlaying(std::string_view name) const {
    sync();
    if (name.empty()) return false;
    for (auto& s : m_states)
        if (s->name() == name) return s->enabled;
    return false;
}

bool ClipPlayer::isPlaying() const {
    sync();
    return std::any_of(m_states.begin(), m_states.end(), [](auto& s) { return s->enabled; });
}

ClipState* ClipPlayer::find(std::string_view name) {
    sync();
    for (auto& s : m_states)
        if (!name.empty() && s->name() == name) return s.get();
    return nullptr;
}

// Never fails: an unknown name gives the shared scratch state, reset on each such call. It is not
// in m_states, so changes to it play nothing.
ClipState& ClipPlayer::state(std::string_view name) {
    if (ClipState* s = lookup(name)) return *s;
    const auto clip = m_scratch.m_clip;
    m_scratch = ClipState();
    m_scratch.m_clip = clip;
    return m_scratch;
}

const ClipState* ClipPlayer::findContaining(std::string_view text) const {
    sync();
    for (auto& s : m_states)
        if (s->name().find(text) != std::string::npos) return s.get();
    return nullptr;
}

size_t ClipPlayer::clipCount() const {
    sync();
    return m_states.size();
}

ClipState& ClipPlayer::stateAt(size_t i) {
    sync();
    return i < m_states.size() ? *m_states[i] : m_scratch;
}

const std::string& ClipPlayer::clipName(size_t i) const {
    sync();
    return i < m_states.size() ? m_states[i]->name() : m_scratch.name();
}

// Bindings are indices into the mixer, so clearing one requires resetting the other; animate()
// binds again when needed.
void ClipPlayer::rebind() {
    m_mixer->clear();
    for (auto& s : m_states) s->m_binding = -1;
}

void ClipPlayer::animate(float dt) {
    sync();
    // 1. Cross-fade: the target's weight rises linearly to 1; the others shrink in proportion so
    //    the weights keep their sum. At the end the faded-out clips stop.
    if (m_fadeTarget) {
        // The target was stopped or ran out, so the fade is dropped and the other clips keep their
        // present weights.
        if (!m_fadeTarget->enabled) {
            m_fadeTarget = nullptr;
        } else {
            m_fadeElapsed += dt;
            const float p = std::min(1.0f, m_fadeElapsed / m_fadeDuration);
            const float from = m_fadeTarget->m_fadeFrom;
            const float wt = from + (1 - from) * p;
            const float rest = 1 - from;
            for (auto& s : m_states) {
                if (s.get() == m_fadeTarget || !s->enabled) continue;
                // Say the target starts at 0.2 and another clip at 0.8. Halfway, wt is 0.6 and the
                // other gets 0.8 * 0.4 / 0.8 = 0.4, so the sum stays 1. The check avoids dividing
                // by zero when the target began at full weight.
                s->weight = rest > 1e-6f ? s->m_fadeFrom * (1 - wt) / rest : 0;
            }
            m_fadeTarget->weight = wt;
            if (p >= 1) {
                ClipState* t = m_fadeTarget;
                for (auto& s : m_states)
                    if (s.get() != t && s->enabled) stopState(*s);
                m_fadeTarget = nullptr;
            }
        }
    }

    // 2. Advance each playing clip and work out the time it is sampled at. A once-clip that
    //    leaves [0, length] in its direction of travel stops on the end it crossed.
    struct Pending {
        // Used only before events fire, since a handler may destroy the state; the fields below
        // are copies for the events.
        ClipState* s;
        std::shared_ptr<const AnimationClip> clip;
        WrapMode mode;
        float from, to;
        bool inclusive;
    };
    // At rest (no clip playing) there is nothing to sample and nothing to write.
    if (std::none_of(m_states.begin(), m_states.end(), [](const auto& s) { return s->enabled; })) return;
    std::vector<Pending> moved;
    m_mixer->begin();
    SceneObject& obj = object();
    for (auto& up : m_states) {
        ClipState& s = *up;
        if (!s.enabled) continue;
        const float from = s.time;
        float to = from + s.speed * dt;
        const float len = s.length();
        bool inclusive = false;
        // With length 1, a step from 0.95 to 1.05 is cut to 1 and ends the clip. Landing exactly
        // on 1 does not; the next step does.
        if (s.wrapMode == WrapMode::Once && ((s.speed > 0 && to > len) || (s.speed < 0 && to < 0))) {
            to = s.speed > 0 ? len : 0;
            inclusive = true;
            s.enabled = false;  // stops after this frame's sample, which shows the end it crossed
        }
        s.time = to;
        if (s.m_binding < 0) s.m_binding = m_mixer->bind(obj, s.m_clip);
        m_mixer->add(s.m_binding, wrapTime(to, len, s.wrapMode), s.weight);
        moved.push_back({&s, s.m_clip, s.wrapMode, from, to, inclusive});
    }
    m_mixer->apply();
    // Weights are cleared only after the last pose has been mixed. A fade target that just ended
    // is left for the next animate(), which drops the fade.
    for (const Pending& p : moved)
        if (!p.s->enabled && m_fadeTarget != p.s) p.s->weight = 0;

    // 3. Events the clips passed, after the pose is written. Only copies are used here: a
    //    handler may play, stop or replace this player's clips.
    for (const Pending& p : moved) fireClipEvents(obj, *p.clip, p.mode, p.from, p.to, p.inclusive, m_warned);
}

}  // namespace eng

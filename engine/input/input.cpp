/*
 * Turns queued raw events into the touches, axes and buttons the game reads for one frame, and
 * records or replays those events as JSON lines. Feeding only queues; inputPhase ages the previous
 * frame's state, takes either the live queue or the replayed events, puts derived events in front,
 * applies them in order and then records the outside ones. The frame counter ties recording to
 * replay: a line recorded as frame k is applied in the k-th input phase, so a replay started after
 * that phase misses it.
 */
#include "engine/input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/field_visitors.h"
#include "engine/json_lines.h"

namespace eng {

using nlohmann::json;

namespace {
// These names are the record's "k" values: after a rename, events recorded under the old name are
// skipped on replay.
const char* kindName(InputEvent::Kind k) {
    switch (k) {
        case InputEvent::Kind::TouchDown: return "down";
        case InputEvent::Kind::TouchMove: return "move";
        case InputEvent::Kind::TouchUp: return "up";
        case InputEvent::Kind::TouchCancel: return "cancel";
        case InputEvent::Kind::Axis: return "axis";
        case InputEvent::Kind::ButtonDown: return "press";
        case InputEvent::Kind::ButtonUp: return "release";
    }
    return "?";
}

// Searches kindName's output, so a new kind must join this list too, or it is written but not read
// back. `k` is untouched when nothing matches.
bool kindFromName(const std::string& s, InputEvent::Kind& k) {
    for (auto c : {InputEvent::Kind::TouchDown, InputEvent::Kind::TouchMove, InputEvent::Kind::TouchUp,
                   InputEvent::Kind::TouchCancel, InputEvent::Kind::Axis, InputEvent::Kind::ButtonDown,
                   InputEvent::Kind::ButtonUp})
        if (s == kindName(c)) {
            k = c;
            return true;
        }
    return false;
}
}  // namespace

float Input::axisRaw(std::string_view name) const {
    auto it = m_axes.find(name);
    return it == m_axes.end() ? 0.0f : it->second;
}

void Input::setAxisRaw(std::string_view name, float value) {
    auto it = m_axes.find(name);
    if (it == m_axes.end())
        m_axes.emplace(std::string(name), value);
    else
        it->second = value;
}

bool Input::button(std::string_view name) const {
    auto it = m_buttons.find(name);
    return it != m_buttons.end() && (it->second == 1 || it->second == 2);
}
bool Input::buttonDown(std::string_view name) const {
    auto it = m_buttons.find(name);
    return it != m_buttons.end() && it->second == 2;
}
bool Input::buttonUp(std::string_view name) const {
    auto it = m_buttons.find(name);
    return it != m_buttons.end() && it->second == 3;
}

void Input::apply(const InputEvent& e) {
    // The finger's touch that has not ended, or end().
    auto find = [&](int finger) {
        const auto live = m_live.find(finger);
        return live == m_live.end() ? m_touches.end() : m_touches.begin() + static_cast<std::ptrdiff_t>(live->second);
    };
    switch (e.kind) {
        case InputEvent::Kind::TouchDown: {
            if (find(e.finger) != m_touches.end()) break;  // already down: ignore the repeat
            // The index the push_back below will give the touch; nothing leaves m_touches before
            // the next inputPhase, so it holds for the frame.
            m_live[e.finger] = m_touches.size();
            m_touches.push_back({e.finger, TouchPhase::Began, {e.x, e.y}, {0, 0}});
            break;
        }
        case InputEvent::Kind::TouchMove: {
            auto it = find(e.finger);
            if (it == m_touches.end()) break;
            const Vec2 p{e.x, e.y};
            // Sums the frame's moves: from (10, 10) to (13, 10) and then (13, 14) gives a delta of
            // (3, 4).
            it->deltaPosition += p - it->position;
            it->position = p;
            // A touch that began this frame stays "began" for this frame.
            if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
            break;
        }
        case InputEvent::Kind::TouchUp:
        case InputEvent::Kind::TouchCancel: {
            auto it = find(e.finger);
            if (it == m_touches.end()) break;
            // The finger lifts where the event says (a release elsewhere must land elsewhere).
            const Vec2 p{e.x, e.y};
            it->deltaPosition += p - it->position;
            it->position = p;
            const TouchPhase end = e.kind == InputEvent::Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            // Down and up within one frame: began now, ended next frame.
            if (it->phase == TouchPhase::Began) {
                // The finger stays in m_live so that inputPhase can find its touch; until then
                // another down counts as a repeat.
                m_pendingEnd.emplace_back(e.finger, end);
            } else {
                it->phase = end;
                // The ended touch stays listed, but the finger is free: a new down this frame adds
                // a second entry with the same id.
                m_live.erase(e.finger);
            }
            break;
        }
        case InputEvent::Kind::Axis: setAxisRaw(e.name, e.x); break;
        case InputEvent::Kind::ButtonDown: {
            int& s = m_buttons[e.name];
            // A down while held changes nothing, so a key's auto-repeat is no new press.
            if (s == 0 || s == 3) s = 2;
            break;
        }
        case InputEvent::Kind::ButtonUp: {
            int& s = m_buttons[e.name];
            if (s == 1 || s == 2) s = 3;
            break;
        }
    }
}

void Input::inputPhase() {
    ++m_frame;
    // Last frame's ended touches go; the rest are stationary until an event says otherwise.
    std::erase_if(m_touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // Erasing shifted the indices, so the map is rebuilt. With ended touches gone, a finger has at
    // most one touch here.
    m_live.clear();
    for (size_t i = 0; i < m_touches.size(); ++i) {
        Touch& t = m_touches[i];
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0);
        m_live[t.fingerId] = i;
    }
    // Touches that went down and up in one frame end now.
    for (auto& [finger, phase] : m_pendingEnd)
        if (const auto live = m_live.find(finger); live != m_live.end()) {
            m_touches[live->second].phase = phase;
            // A second pending end for the same finger then finds nothing, so the first one
            // decides the phase.
            m_live.erase(live);
        }
    m_pendingEnd.clear();
    for (auto& [name, s] : m_buttons) {
        // A press reads 2 for one phase and then 1 until released; a release reads 3 for one phase
        // and then 0.
        if (s == 2) s = 1;
        if (s == 3) s = 0;
    }

    // Must come before the swap below, which would otherwise hand last frame's events back to the
    // queue.
    m_frameEvents.clear();
    if (m_replaying) {
        // Live events are dropped so they cannot mix with recorded ones. Frame numbers only rise,
        // so the recorded events can be moved out.
        m_queue.clear();
        if (auto it = m_replay.find(m_frame); it != m_replay.end()) m_frameEvents = std::move(it->second);
    } else {
        m_frameEvents.swap(m_queue);
    }
    // Events caused by last frame's input come first (they were caused earlier), unrecorded.
    const size_t derived = m_derived.size();
    if (derived) {
        // Derived events take the indices below `derived`, which the recording loop skips: with 2
        // derived and 3 outside events it writes indices 2 to 4.
        m_frameEvents.insert(m_frameEvents.begin(), std::make_move_iterator(m_derived.begin()),
                             std::make_move_iterator(m_derived.end()));
        m_derived.clear();
    }
    for (const InputEvent& e : m_frameEvents) apply(e);

    // The record holds what came in from outside; the derived events are made again on replay.
    const bool keep = m_keptMax > 0 && !m_keptFull && m_frameEvents.size() > derived;
    // The file gets a line for every frame, memory only for frames with outside events. Replay
    // treats a frame without a line as having no events, so both give the same input.
    if (!m_record.is_open() && !keep) return;
    json line = {{"f", m_frame}, {"e", json::array()}};
    for (size_t i = derived; i < m_frameEvents.size(); ++i) {
        const InputEvent& e = m_frameEvents[i];
        line["e"].push_back({{"k", kindName(e.kind)}, {"id", e.finger}, {"n", e.name}, {"x", e.x}, {"y", e.y}});
    }
    const std::string text = line.dump() + '\n';
    if (keep) {
        // A line goes in whole or not at all, and after the first that does not fit none follow,
        // so the kept text has no gaps. With a limit of 1000, 600 kept and 100 to add, the reserve
        // below is capped at 1000, not 1400.
        if (m_kept.size() + text.size() > m_keptMax) {
            m_keptFull = true;
        } else {
            // Grow ahead, so that appending a frame seldom reallocates.
            if (m_kept.capacity() < m_kept.size() + text.size())
                m_kept.reserve(std::min(m_keptMax, 2 * (m_kept.size() + text.size())));
            m_kept += text;
        }
    }
    if (m_record.is_open()) {
        m_record << text;
        // Empties the stream's buffer now, so that a failed write shows in the test below.
        m_record.flush();
        if (!m_record) {
            logError("input record: cannot write ", m_recordPath, ": ", std::strerror(errno), "; recording stopped");
            m_recordFailed = true;
            m_record.close();
        }
    }
}

namespace {
bool isCrashFileLine(std::string_view line) {
    // A cheap search spares ordinary lines a second parse. It cannot decide alone: an event named
    // "crash" matches too, but its line has no such top-level key.
    if (line.find("\"crash") == std::string_view::npos) return false;
    std::string err;
    auto doc = parseJsonWithLines(line, err);
    return doc && doc->root.is_object() && (doc->root.contains("crash") || doc->root.contains("crashed"));
}
}  // namespace

bool readInputFrame(std::string_view line, const std::string& where, uint64_t& frame, std::vector<InputEvent>& events) {
    std::string err;
    auto doc = parseJsonWithLines(line, err);
    if (!doc) {
        logWarn(where, ": not an input frame (", err, "); skipped");
        return false;
    }
    const json& root = doc->root;
    // A missing field reads as null and fails the type test like a wrong one. Returning here
    // leaves `frame` and `events` untouched.
    if (!root.is_object() || !root.value("f", json()).is_number_unsigned() || !root.value("e", json()).is_array()) {
        logWarn(where, ": not an input frame (expected {\"f\": frame, \"e\": [events]}); skipped");
        return false;
    }
    frame = root["f"].get<uint64_t>();
    events.clear();
    for (const json& e : root["e"]) {
        InputEvent ev;
        if (!e.is_object()) {
            logWarn(where, ": event: expected an object; skipped");
            continue;
        }
        const auto k = e.find("k");
        if (k == e.end() || !k->is_string() || !kindFromName(k->get<std::string>(), ev.kind)) {
            logWarn(where, ": field 'k': unknown event kind", k == e.end() ? std::string() : " " + quoteShort(*k),
                    "; event skipped");
            continue;
        }
        bool good = true;
        // Does not stop the checks: an event with a bad id and a bad x logs two lines and is
        // dropped once.
        auto bad = [&](const char* field, const char* want, const json& v) {
            logWarn(where, ": field '", field, "': expected ", want, ", not ", quoteShort(v), "; event skipped");
            good = false;
        };
        if (const auto it = e.find("id"); it != e.end()) {
            if (const auto id = jsonInt(*it))
                ev.finger = *id;
            else
                bad("id", "a whole number that fits an int", *it);
        }
        if (const auto it = e.find("n"); it != e.end()) {
            if (it->is_string())
                ev.name = it->get<std::string>();
            else
                bad("n", "a text", *it);
        }
        if (const auto it = e.find("x"); it != e.end()) {
            if (const auto x = jsonFloat(*it))
                ev.x = *x;
            else
                bad("x", "a finite number", *it);
        }
        if (const auto it = e.find("y"); it != e.end()) {
            if (const auto y = jsonFloat(*it))
                ev.y = *y;
            else
                bad("y", "a finite number", *it);
        }
        if (good) events.push_back(std::move(ev));
    }
    return true;
}

void Input::keepRecordInMemory(size_t maxBytes) {
    m_keptMax = maxBytes;
    m_keptFull = false;
    m_kept.clear();
}

bool Input::finishRecording() {
    if (m_record.is_open()) {
        m_record.close();
        // Closing writes out what is still buffered, so a failure can first show here.
        if (m_record.fail() && !m_recordFailed) {
            logError("input record: cannot write ", m_recordPath, ": ", std::strerror(errno));
            m_recordFailed = true;
        }
    }
    return !m_recordFailed;
}

bool Input::startRecording(const std::string& path) {
    m_recordPath = path;
    m_recordFailed = false;
    m_record.open(path, std::ios::out | std::ios::trunc);
    if (!m_record) {
        logWarn("input record: cannot write ", path);
        return false;
    }
    return true;
}

bool Input::startReplay(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        logWarn("input replay: cannot read ", path);
        return false;
    }
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        if (text.empty()) continue;
        // A crash file's header and footer say what the game was run with; they hold no input.
        if (isCrashFileLine(text)) continue;
        uint64_t frame = 0;
        std::vector<InputEvent> events;
        // A bad line does not fail the replay; of two lines for one frame the later wins.
        if (readInputFrame(text, path + ":" + std::to_string(lineNo), frame, events))
            m_replay[frame] = std::move(events);
    }
    m_replaying = true;
    return true;
}

void Input::hashState(uint64_t& h) const {
    FieldHasher hs(h);
    // m_axes is sorted by name, so the order in which axes were first set does not affect the
    // hash.
    for (auto& [n, v] : m_axes) {
        hs.str(n);
        hs.bytes(&v, sizeof v);
    }
    for (const Touch& t : m_touches) hs.bytes(&t, sizeof t);
}

}  // namespace eng

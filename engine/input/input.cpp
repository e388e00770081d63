#include "engine/input.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/field_visitors.h"
#include "engine/json_lines.h"

namespace eng {

using nlohmann::json;

namespace {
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
    auto find = [&](int finger) {
        return std::find_if(m_touches.begin(), m_touches.end(), [&](const Touch& t) {
            return t.fingerId == finger && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        });
    };
    switch (e.kind) {
        case InputEvent::Kind::TouchDown: {
            if (find(e.finger) != m_touches.end()) break;  // already down: ignore the repeat
            m_touches.push_back({e.finger, TouchPhase::Began, {e.x, e.y}, {0, 0}});
            break;
        }
        case InputEvent::Kind::TouchMove: {
            auto it = find(e.finger);
            if (it == m_touches.end()) break;
            const Vec2 p{e.x, e.y};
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
                m_pendingEnd.emplace_back(e.finger, end);
            } else {
                it->phase = end;
            }
            break;
        }
        case InputEvent::Kind::Axis: setAxisRaw(e.name, e.x); break;
        case InputEvent::Kind::ButtonDown: {
            int& s = m_buttons[e.name];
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
    std::erase_if(m_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : m_touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0);
    }
    for (auto& [finger, phase] : m_pendingEnd)
        for (Touch& t : m_touches)
            if (t.fingerId == finger && t.phase == TouchPhase::Stationary) t.phase = phase;
    m_pendingEnd.clear();
    for (auto& [name, s] : m_buttons) {
        if (s == 2) s = 1;
        if (s == 3) s = 0;
    }

    m_frameEvents.clear();
    if (m_replaying) {
        m_queue.clear();
        if (auto it = m_replay.find(m_frame); it != m_replay.end()) m_frameEvents = std::move(it->second);
    } else {
        m_frameEvents.swap(m_queue);
    }
    // Events caused by last frame's input come first (they were caused earlier), unrecorded.
    const size_t derived = m_derived.size();
    if (derived) {
        m_frameEvents.insert(m_frameEvents.begin(), std::make_move_iterator(m_derived.begin()),
                             std::make_move_iterator(m_derived.end()));
        m_derived.clear();
    }
    for (const InputEvent& e : m_frameEvents) apply(e);

    if (m_record.is_open()) {
        json line = {{"f", m_frame}, {"e", json::array()}};
        for (size_t i = derived; i < m_frameEvents.size(); ++i) {
            const InputEvent& e = m_frameEvents[i];
            line["e"].push_back({{"k", kindName(e.kind)}, {"id", e.finger}, {"n", e.name}, {"x", e.x}, {"y", e.y}});
        }
        m_record << line.dump() << '\n';
        m_record.flush();
    }
}

bool Input::startRecording(const std::string& path) {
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
        std::string err;
        auto doc = parseJsonWithLines(text, err);
        if (!doc || !doc->root.is_object() || !doc->root.value("f", json()).is_number_unsigned() ||
            !doc->root.value("e", json()).is_array()) {
            logWarn(path, ":", lineNo, ": not an input frame; skipped");
            continue;
        }
        std::vector<InputEvent> events;
        for (const json& e : doc->root["e"]) {
            InputEvent ev;
            if (!e.is_object() || !kindFromName(e.value("k", std::string()), ev.kind)) {
                logWarn(path, ":", lineNo, ": field 'k': unknown event kind; skipped");
                continue;
            }
            ev.finger = e.value("id", 0);
            ev.name = e.value("n", std::string());
            ev.x = e.value("x", 0.0f);
            ev.y = e.value("y", 0.0f);
            events.push_back(std::move(ev));
        }
        m_replay[doc->root["f"].get<uint64_t>()] = std::move(events);
    }
    m_replaying = true;
    return true;
}

void Input::hashState(uint64_t& h) const {
    FieldHasher hs(h);
    for (auto& [n, v] : m_axes) {
        hs.str(n);
        hs.bytes(&v, sizeof v);
    }
    for (const Touch& t : m_touches) hs.bytes(&t, sizeof t);
}

}  // namespace eng

#pragma once
/// Input as the game reads it: touches with phases, named axes and buttons. Platforms, bots and
/// replays feed raw events; the frame's input phase turns them into this frame's state. The same
/// raw feed can be recorded to a file and replayed exactly.
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// Positions in pixels from the bottom-left corner, y up.
struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0};
    Vec2 deltaPosition{0};
};

/// One raw event as a platform, a bot or a replay delivers it.
struct InputEvent {
    enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, Axis, ButtonDown, ButtonUp };
    Kind kind = Kind::Axis;
    int finger = 0;
    std::string name;    // axis or button name
    float x = 0, y = 0;  // touch position, or axis value in x
};

/// One line of an input record: {"f": FRAME, "e": [{"k": KIND, "id": FINGER, "n": NAME, "x": X,
/// "y": Y}, ...]}. False (and a log line "where: ...") when the line is no frame; an event with
/// an unknown kind or a wrongly typed or out-of-range field is logged, naming the field, and left
/// out. `where` is "file:line".
bool readInputFrame(std::string_view line, const std::string& where, uint64_t& frame, std::vector<InputEvent>& events);

class Input : public EngineModule {
public:
    /// Queues an event for the next input phase.
    void feed(InputEvent e) { m_queue.push_back(std::move(e)); }
    void feedAxis(std::string_view name, float value) {
        feed({InputEvent::Kind::Axis, 0, std::string(name), value, 0});
    }
    /// Queues an event that other input caused (a key's press of an on-screen button) for the
    /// next input phase. It is applied there, also while replaying, and never recorded: a
    /// recording holds what the player did, and replaying it causes the same events again.
    void feedDerived(InputEvent e) { m_derived.push_back(std::move(e)); }

    /// Touches this frame, oldest first; an ended touch is listed for exactly one frame.
    const std::vector<Touch>& touches() const { return m_touches; }
    int touchCount() const { return static_cast<int>(m_touches.size()); }
    /// A named axis ("Horizontal", "Vertical", "Mouse X", "Mouse Y"), raw; 0 when never set.
    float axisRaw(std::string_view name) const;
    void setAxisRaw(std::string_view name, float value);
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool buttonUp(std::string_view name) const;
    /// Events applied in this frame's input phase (what UI routing and recording see).
    const std::vector<InputEvent>& frameEvents() const { return m_frameEvents; }

    /// Records every frame's events to `path` (one JSON line per frame). False if unwritable.
    /// A write that fails later (a full disk) is logged once and ends the recording.
    bool startRecording(const std::string& path);
    /// Closes the recording; false when any of it could not be written.
    bool finishRecording();
    /// Keeps the lines a recording would hold, for the frames that had events, in memory (up to
    /// `maxBytes`; past that the kept record stops growing and `memoryRecordComplete()` is false),
    /// so that a crash handler can write them out with write(2): replaying them gives the same
    /// input as a recording.
    void keepRecordInMemory(size_t maxBytes);
    const std::string& memoryRecord() const { return m_kept; }
    bool memoryRecordComplete() const { return !m_keptFull; }
    /// Input phases run so far: the frame number the record gives this frame's events.
    uint64_t frameNumber() const { return m_frame; }
    /// Replays a recording: frame k gets the events recorded for frame k. False if unreadable.
    bool startReplay(const std::string& path);
    bool isReplaying() const { return m_replaying; }

    void inputPhase() override;
    void hashState(uint64_t& h) const override;

private:
    void apply(const InputEvent& e);
    std::vector<InputEvent> m_queue;
    std::vector<InputEvent> m_derived;
    std::vector<InputEvent> m_frameEvents;
    std::vector<Touch> m_touches;
    std::map<std::string, float, std::less<>> m_axes;
    std::map<std::string, int, std::less<>> m_buttons;  // 0 up, 1 held, 2 down this frame, 3 up this frame
    std::ofstream m_record;
    std::string m_recordPath;
    std::string m_kept;
    size_t m_keptMax = 0;  // 0: nothing kept in memory
    bool m_keptFull = false;
    bool m_recordFailed = false;
    uint64_t m_frame = 0;
    bool m_replaying = false;
    std::map<uint64_t, std::vector<InputEvent>> m_replay;
    std::vector<std::pair<int, TouchPhase>> m_pendingEnd;  // ups to show next frame
    /// Finger id -> index in m_touches of its touch that has not ended: events find their touch
    /// in constant time, so a frame costs time linear in its events and touches.
    std::unordered_map<int, size_t> m_live;
};

}  // namespace eng

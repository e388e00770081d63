#pragma once
/// On-screen touch controls: a movement stick and a look pad. Each owns a screen area; a touch
/// that begins inside it (and not over a UI raycast target, which the UI gets) drives its axes
/// until it ends. Axes are written raw into the Input module in phase 1, after UI routing, so
/// fixed and frame steps of the same frame read them.
#include <string>

#include "engine/engine.h"
#include "engine/input.h"

namespace eng {

/// An area of the screen as fractions of its width and height, from the bottom-left.
struct ScreenArea {
    float x = 0, y = 0, width = 0.5f, height = 1;
};

/// Movement stick: "Horizontal" / "Vertical" in −1..1 from the finger's offset from where it
/// went down, divided by the radius and clamped to the unit circle; 0 again on release.
class TouchStick : public Component {
    ENGINE_COMPONENT(TouchStick)
public:
    ScreenArea area{0, 0, 0.5f, 1};
    /// Offset in pixels that gives a full deflection.
    float radius = 100;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    bool held() const { return m_finger >= 0; }
    int finger() const { return m_finger; }
    /// Where the finger went down (pixels); meaningful while held.
    Vec2 origin() const { return m_origin; }
    /// Current deflection, each component in −1..1.
    Vec2 value() const { return m_value; }

    void describe(Fields& f) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class TouchControls;
    void release(Input& in);
    int m_finger = -1;
    Vec2 m_origin{0};
    Vec2 m_value{0};
};

/// Look pad: "Mouse X" / "Mouse Y" are rates: this frame's finger movement in screen widths ×
/// sensitivity ÷ the frame time. A look rule that multiplies the axis by the frame time thus
/// turns by the distance the finger travelled, whatever the frame rate. 0 in a frame the finger
/// did not move, after release and while time stands still.
class TouchLookPad : public Component {
    ENGINE_COMPONENT(TouchLookPad)
public:
    ScreenArea area{0.5f, 0, 0.5f, 1};
    /// Look units per screen width of finger travel (the game's look turns 5° per unit at its
    /// base speed: 36 gives 180° per screen width).
    float sensitivity = 36;
    std::string horizontalAxis = "Mouse X";
    std::string verticalAxis = "Mouse Y";

    bool held() const { return m_finger >= 0; }
    int finger() const { return m_finger; }

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class TouchControls;
    void release(Input& in);
    int m_finger = -1;
};

/// A key for an on-screen button: while the Input button named `control` goes down, the kit
/// puts a finger down on the middle of this object's rect, and lifts it when the button goes up
/// (a held key is a held touch). The UI then does with it what it does with any finger, so a
/// key presses exactly what a finger would press there, and nothing while the control is hidden
/// or covered. Of several active objects with the same control, the one enabled last is pressed
/// (a page that just opened, over the controls it covers).
class KeyButton : public Component {
    ENGINE_COMPONENT(KeyButton)
public:
    std::string control;

    /// Finger ids the kit's key presses use (one per key button, from this id up).
    static constexpr int kFirstFinger = 10000;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class TouchControls;
    int m_finger = -1;  // the finger down for the held key; -1 when none
    Vec2 m_at{0};
};

/// Drives the sticks and pads in phase 1, after Input and the UI module (installSimModules adds
/// them in that order). It also turns the desktop's look feed into the same rates as the pad:
/// the platform writes the mouse's travel this frame in screen widths to "Look Mouse X" /
/// "Look Mouse Y" and the controller's right stick (−1..1) to "Look Stick X" / "Look Stick Y";
/// while any of them moves (or the frame after), "Mouse X" / "Mouse Y" = mouse travel ×
/// `mouseSensitivity` ÷ frame time + stick × `stickRate`, added to a held pad's own rate.
/// A press of `KeyBindings::kFocusLost` pauses all sound, `kFocusGained` gives it back (when the
/// loss paused it).
class TouchControls : public EngineModule {
public:
    explicit TouchControls(Engine& e) : m_engine(&e) {}
    void inputPhase() override;

    /// Look units per screen width of mouse travel (as the pad's sensitivity).
    float mouseSensitivity = 36;
    /// Look units per second at full right-stick deflection (30: 150° a second at base speed).
    float stickRate = 30;

private:
    friend class TouchStick;
    friend class TouchLookPad;
    friend class KeyButton;
    void pressKeys(Input& in);
    void focusChange(const std::string& name);
    bool m_pausedSound = false;  // the focus loss paused all sound (and only then gives it back)
    void lift(Input& in, KeyButton& k);
    std::vector<Ref<KeyButton>> m_keys;
    int m_nextKeyFinger = KeyButton::kFirstFinger;
    bool fingerTaken(int id) const;
    Engine* m_engine = nullptr;
    bool m_feedLooking = false;  // the desktop look feed wrote the look axes last frame
    std::vector<Ref<TouchStick>> m_sticks;
    std::vector<Ref<TouchLookPad>> m_pads;
};

}  // namespace eng

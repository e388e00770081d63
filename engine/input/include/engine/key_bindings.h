#pragma once
/// The desktop's keys and controller buttons for the on-screen controls. Each control has a
/// name ("Action", "Crouch", …); the platform turns a bound key or controller button into an
/// Input button event of that name, and a `KeyButton` on the on-screen button presses it through
/// the UI, so a key does exactly what a finger on the button does.
///
/// Keys are remappable and kept in the settings store under `kSettingsKey` as
/// "Control=Key;Control=Key" (key names as the platform spells them, e.g. "E", "Space",
/// "Left Shift"); controller buttons are fixed.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class SettingsStore;

struct KeyBinding {
    std::string control;  // the Input button name the key and pad button press
    std::string key;      // key name
    std::string pad;      // controller button name ("a", "b", "x", "y", "start", "leftshoulder", …)
    std::string label;    // what it does, for the controls page
};

class KeyBindings {
public:
    /// Input buttons the platform presses (down, then up) when the window loses or regains the
    /// focus or the app goes to the background and back. A `KeyButton` on the pause button with
    /// the control `kFocusLost` pauses the game; the touch kit holds all sound until `kFocusGained`.
    static constexpr const char* kFocusLost = "FocusLost";
    static constexpr const char* kFocusGained = "FocusGained";
    static constexpr const char* kSettingsKey = "keyBindings";
    /// Every control with its default key and controller button, in the controls page's order.
    static const std::vector<KeyBinding>& defaults();

    KeyBindings() : m_bindings(defaults()) {}

    /// Takes the stored keys over the defaults. An entry that names no control or has no key
    /// logs a line naming the settings key and the entry and keeps that control's default; a key
    /// that ends up on two controls logs and keeps every default. The stored text is left as it is.
    void load(const SettingsStore& store);
    /// Writes every control's key.
    void store(SettingsStore& store) const;
    /// Binds `key` to `control`; a control that had the key gets this control's old key (the
    /// two swap). False for an unknown control or an empty key.
    bool remap(std::string_view control, std::string_view key);

    /// The control bound to a key name, or empty (names compare without case).
    std::string controlOfKey(std::string_view key) const;
    /// The control bound to a controller button name, or empty.
    std::string controlOfPad(std::string_view pad) const;
    /// The key of a control, or empty.
    std::string keyOf(std::string_view control) const;
    const std::vector<KeyBinding>& all() const { return m_bindings; }
    /// The "Control=Key;…" text as stored.
    std::string text() const;

private:
    std::vector<KeyBinding> m_bindings;
};

}  // namespace eng

/*
 * Maps keys and controller buttons to control names and keeps the keys as one line of text in the
 * settings store. The bindings start as a copy of the defaults; load overwrites keys from the
 * stored text, remap changes one, and store writes them all back through text(). Both load and
 * remap keep each key on a single control, because controlOfKey returns the first match.
 */
#include "engine/key_bindings.h"

#include <algorithm>
#include <cctype>

#include "engine/log.h"
#include "engine/settings_store.h"

namespace eng {

namespace {
bool sameName(std::string_view a, std::string_view b) {
    // tolower needs a value in unsigned char's range, hence the casts; a plain char may be
    // negative.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}
}  // namespace

const std::vector<KeyBinding>& KeyBindings::defaults() {
    // These keys must differ from one another, ignoring case, since load falls back to them
    // without a further check.
    static const std::vector<KeyBinding> kDefaults = {
        {"Action", "E", "a", "open, pick up, use"},
        {"Crouch", "C", "b", "crouch / stand"},
        {"Hide", "Space", "x", "hide / leave a hiding place"},
        {"Place", "Q", "y", "drop or place the held item"},
        {"Fire", "F", "rightshoulder", "fire (also the left mouse button)"},
        {"Spray", "R", "leftshoulder", "pepper spray"},
        {"Struggle", "T", "dpdown", "struggle free (hold)"},
        {"Pause", "Escape", "start", "options / pause, and back"},
    };
    return kDefaults;
}

void KeyBindings::load(const SettingsStore& store) {
    // Starting over from the defaults gives controls absent from the text their default key and
    // drops earlier remaps.
    m_bindings = defaults();
    const std::string text = store.getString(kSettingsKey);
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find(';');
        // For the last entry `end` is npos, and substr then takes all that is left.
        const std::string_view entry = trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (entry.empty()) continue;
        const size_t eq = entry.find('=');
        const std::string_view control = trim(entry.substr(0, eq));
        const std::string_view key = eq == std::string_view::npos ? std::string_view() : trim(entry.substr(eq + 1));
        auto it = std::find_if(m_bindings.begin(), m_bindings.end(),
                               [&](const KeyBinding& b) { return b.control == control; });
        if (it == m_bindings.end()) {
            logWarn("settings '", kSettingsKey, "': entry '", entry, "' names no control; ignored");
            continue;
        }
        if (key.empty()) {
            logWarn("settings '", kSettingsKey, "': entry '", entry, "' has no key; ", it->control, " keeps ", it->key);
            continue;
        }
        // If a control is listed twice, the later entry wins.
        it->key = std::string(key);
    }
    // Entries are read as a whole (a swap is stored in any order); a key left on two controls
    // makes the set unusable, so every control gets its default key.
    for (size_t i = 0; i < m_bindings.size(); ++i)
        for (size_t j = i + 1; j < m_bindings.size(); ++j)
            if (sameName(m_bindings[i].key, m_bindings[j].key)) {
                // Example: the text "Action=F" alone leaves F on both Action and Fire, so Action
                // goes back to E.
                logWarn("settings '", kSettingsKey, "': ", m_bindings[i].key, " is the key of both ",
                        m_bindings[i].control, " and ", m_bindings[j].control, "; the default keys are used");
                m_bindings = defaults();
                return;
            }
}

void KeyBindings::store(SettingsStore& store) const { store.setString(kSettingsKey, text()); }

std::string KeyBindings::text() const {
    std::string s;
    for (const KeyBinding& b : m_bindings) {
        if (!s.empty()) s += ';';
        s += b.control + "=" + b.key;
    }
    return s;
}

bool KeyBindings::remap(std::string_view control, std::string_view key) {
    key = trim(key);
    auto it =
        std::find_if(m_bindings.begin(), m_bindings.end(), [&](const KeyBinding& b) { return b.control == control; });
    // ';' and '=' separate the stored text, so a key containing either could not be read back.
    if (it == m_bindings.end() || key.empty() || key.find_first_of(";=") != std::string_view::npos) return false;
    for (KeyBinding& b : m_bindings)
        if (&b != &*it && sameName(b.key, key)) b.key = it->key;
    // Must follow the loop, which hands out the old key. With Action on E and Crouch on C, binding
    // Action to "C" first gives Crouch E, then Action C.
    it->key = std::string(key);
    return true;
}

std::string KeyBindings::controlOfKey(std::string_view key) const {
    for (const KeyBinding& b : m_bindings)
        if (sameName(b.key, key)) return b.control;
    return {};
}

// Unlike key names, pad names must match in case.
std::string KeyBindings::controlOfPad(std::string_view pad) const {
    for (const KeyBinding& b : m_bindings)
        if (b.pad == pad) return b.control;
    return {};
}

std::string KeyBindings::keyOf(std::string_view control) const {
    for (const KeyBinding& b : m_bindings)
        if (b.control == control) return b.key;
    return {};
}

}  // namespace eng

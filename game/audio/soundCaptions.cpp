/*
 * Turns playing voices into on-screen captions. Each frame soundCaptions::update() compares the
 * audio module's voices with the ids it saw last time, passes each new one through captionFor()
 * and hands the result to show(), which fills one of three text objects and starts its timer. The
 * hunt messages come from the music's gain instead of from a new voice. CaptionsOnOff writes the
 * stored setting that update() reads every frame, so a change takes effect without a restart.
 */
#include "audio/soundCaptions.h"

#include <cmath>
#include <utility>

#include "core/refs.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "engine/audio.h"
#include "engine/settings_store.h"
#include "engine/ui.h"

using namespace eng;

namespace {

constexpr const char* kCaptionsKey = keys::soundCaptions;

// For example, with floors 3 m apart, steps read about 1.3 m on the floor above and -4.7 m on the
// one below, beyond both limits.
constexpr float kAbove = 0.6f, kBelow = -3.2f;  // metres of the step below the ear: another floor

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// "door_<kind>_<action>": who the door is, and what it did.
std::string doorCaption(const std::string& clip) {
    // Matched with the underscore that follows, so the kind must be a whole word in the clip name.
    static const std::pair<const char*, const char*> kinds[] = {
        {"room", "A door"},          {"small", "A small door"},      {"cupboard", "A cupboard"},
        {"wardrobe", "A wardrobe"},  {"vitrine", "A glass cabinet"}, {"hood", "The car's bonnet"},
        {"trunk", "The car's boot"}, {"cell", "The cell door"},      {"exit", "The front door"},
        {"back", "The back door"},   {"sauna", "The sauna door"},    {"fridge", "The fridge"},
        {"attic", "The attic door"}};
    static const std::pair<const char*, const char*> actions[] = {
        {"_open", " opens"}, {"_close", " shuts"}, {"_locked", " is locked"}, {"_unlock", " unlocks"}};
    // Defaults for a name that matches no table row. "door_cell_locked" becomes "The cell door is
    // locked"; an unlisted kind and action give "A door creaks".
    std::string who = "A door", what = " creaks";
    // Position 5 is just past "door_". The caller has checked that prefix, and compare() would
    // throw on a shorter name.
    for (const auto& [k, name] : kinds)
        if (clip.compare(5, std::string(k).size() + 1, std::string(k) + "_") == 0) who = name;
    // The action must end the name. The size test comes first because the unsigned subtraction
    // would wrap on a shorter clip.
    for (const auto& [a, verb] : actions)
        if (clip.size() >= std::string(a).size() &&
            clip.compare(clip.size() - std::string(a).size(), std::string::npos, a) == 0)
            what = verb;
    return who + what;
}

}  // namespace

SoundCaption captionFor(const std::string& clip, const Vec3& local, bool spatial) {
    std::string text;
    // Another floor takes precedence over distance: steps 4 m away get ", close" only when their
    // height is within both limits.
    if (startsWith(clip, "vstep_")) {
        text = "Her footsteps";
        // her steps are at her feet and the ear at eye height: the same floor reads about -1.7 m
        if (spatial && local.y > kAbove)
            text += ", above";
        else if (spatial && local.y < kBelow)
            text += ", below";
        else if (spatial && glm::length(local) < 6.0f)
            text += ", close";
    } else if (startsWith(clip, "door_")) {
        text = doorCaption(clip);
    } else if (startsWith(clip, "drawer_")) {
        // "_in" may stand anywhere in the name; without it the drawer counts as opening.
        text = clip.find("_in") != std::string::npos ? "A drawer shuts" : "A drawer opens";
    } else if (clip == "fall_plate" || clip == "fall_vase") {
        // Tested before the general "fall_" case, which would otherwise claim both. "fall_wind" is
        // kept out of that case and matches no cue either, so it gets no caption.
        text = "Something shatters";
    } else if (startsWith(clip, "fall_") && clip != "fall_wind") {
        text = "Something falls";
    } else if (startsWith(clip, "floor_creak")) {
        text = "A floorboard creaks";
    } else {
        // Rows are prefixes and the first match wins, so a more specific prefix has to stand above
        // a shorter one that covers it.
        static const std::pair<const char*, const char*> cues[] = {{"floor_break", "The floor gives way"},
                                                                   {"clock_strike", "The clock strikes"},
                                                                   {"vorla_laugh", "She laughs"},
                                                                   {"vorla_breath", "She breathes"},
                                                                   {"vorla_pain", "She cries out"},
                                                                   {"vorla_die", "She cries out"},
                                                                   {"capture_", "She has you!"},
                                                                   {"gun_shot", "A gunshot"},
                                                                   {"crossbow_shoot", "A crossbow shot"},
                                                                   {"trap_", "A trap snaps"},
                                                                   {"car_start", "The engine starts"},
                                                                   {"garage_door", "The garage door"},
                                                                   {"rat_", "Rats squeak"},
                                                                   {"bat_", "Bats flutter"},
                                                                   {"spider_", "Something skitters"},
                                                                   {"ghost_", "A whisper"},
                                                                   {"exit_door_open", "The front door opens"},
                                                                   {"music_teddy", "A music box plays"}};
        for (const auto& [prefix, caption] : cues)
            if (startsWith(clip, prefix)) {
                text = caption;
                break;
            }
    }
    SoundCaption c;
    if (text.empty()) return c;
    // the side it comes from: well off the line of sight counts as left or right
    if (spatial) {
        // Distance on the horizontal plane, so height does not affect the side. The 0.4 ratio is
        // about 24 degrees off the axis: x = 2, z = 3 gives flat 3.6 and a limit of 1.44, so
        // right. Within 0.5 m the side stays centre.
        const float flat = std::sqrt(local.x * local.x + local.z * local.z);
        if (flat > 0.5f && local.x > 0.4f * flat) c.side = 1;
        if (flat > 0.5f && local.x < -0.4f * flat) c.side = -1;
        // Only centred sounds are marked as behind; one behind and well to the side gets just its
        // arrow.
        if (c.side == 0 && local.z < -0.5f) text += ", behind";
    }
    c.text = c.side < 0 ? "< " + text : c.side > 0 ? text + " >" : text;
    return c;
}

void CaptionsOnOff::describe(Fields& f) { f.field("m_Toggle", m_Toggle); }

void CaptionsOnOff::start() {
    if (!m_Toggle) return;
    // Set before the listener is attached, so loading the option cannot write it back. A stored
    // value other than 1 shows as off.
    m_Toggle->setIsOn(storedInt(engine(), kCaptionsKey) == 1);
    m_Toggle->addOnValueChanged([self = Ref<CaptionsOnOff>(this)](bool on) {
        if (self) self->engine().settings().setInt(kCaptionsKey, on ? 1 : 0);
    });
}

void soundCaptions::describe(Fields& f) {
    f.field("captionLeft", captionLeft);
    f.field("captionCentre", captionCentre);
    f.field("captionRight", captionRight);
    f.field("showTime", showTime);
}

// A new caption replaces the one on its side and restarts the full showTime. Sides -1, 0 and 1 map
// to timers 0, 1 and 2, the same order as the sides array in update().
void soundCaptions::show(const SoundCaption& c) {
    const Ref<SceneObject>& o = c.side < 0 ? captionLeft : c.side > 0 ? captionRight : captionCentre;
    if (!o) return;
    if (auto* t = o->getComponent<Text>()) t->text = c.text;
    o->setActive(true);
    m_left[c.side + 1] = showTime;
}

void soundCaptions::update() {
    const Ref<SceneObject>* sides[3] = {&captionLeft, &captionCentre, &captionRight};
    if (storedInt(engine(), kCaptionsKey) != 1) {
        for (const auto* s : sides) game::setActive(*s, false);
        // Forgetting the ids means that voices still playing when captions come back on are
        // treated as new.
        m_seen.clear();
        return;
    }
    AudioModule& audio = *engine().module<AudioModule>();
    const ListenerPose& l = audio.listener();
    // Rebuilt every frame and swapped into m_seen at the end, so the ids of finished voices drop
    // out.
    std::set<uint32_t> live;
    bool hunting = false;
    for (const Voice& v : audio.voices()) {
        if (!v.clip) continue;
        const std::string& name = v.clip->name();
        // Checked before the seen test because the gain matters on every frame, not just the
        // first. Music faded to 0.05 or less counts as over.
        if ((name == "music_hunt" || name == "music_headhunt") && v.gain > 0.05f) hunting = true;
        // Must come before the skip below; otherwise a captioned voice would drop out of m_seen
        // and be captioned again while it still plays.
        live.insert(v.id);
        if (m_seen.count(v.id)) continue;
        // Undoing the listener's rotation gives the right, up and ahead axes that captionFor()
        // expects.
        const Vec3 local = glm::inverse(l.rotation) * (v.position - l.position);
        const SoundCaption c = captionFor(name, local, v.spatialBlend > 0.5f);
        if (!c.text.empty()) show(c);
    }
    // Shown only when the state changes. Coming after the voice loop, it replaces a centre caption
    // set in the same frame.
    if (hunting != m_hunting) show({hunting ? "She is hunting you!" : "The hunt is over", 0});
    m_hunting = hunting;
    m_seen = std::move(live);
    for (int i = 0; i < 3; ++i) {
        // Zero or less means the side is already hidden, so setActive() runs once, when the time
        // runs out.
        if (m_left[i] <= 0) continue;
        m_left[i] -= deltaTime();
        if (m_left[i] <= 0) game::setActive(*sides[i], false);
    }
}

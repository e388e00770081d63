// Captions for the sounds that matter, and the hunt music as a listener hears it.
#include <gtest/gtest.h>

#include "audio/music_faders.h"
#include "audio/soundCaptions.h"
#include "core/settings_keys.h"
#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "test_content.h"

using namespace eng;

// Calls captionFor directly, with no engine, so each row depends only on the clip name, the
// position relative to the listener and the spatial flag. An empty text means the clip gets no
// caption. The side must agree with the arrow: -1 puts "<" in front, 1 puts ">" behind and 0 has
// neither. Height picks the floor wording: for her steps 1.3 up reads as above, 1.7 down as the
// same floor and 4.7 down as below.
TEST(soundCaptions, CueTable) {
    struct Row {
        const char* clip;
        Vec3 local;  // +x right, +y up, +z ahead of the listener
        bool spatial;
        const char* text;
        int side;
    };
    const Row rows[] = {
        {"vstep_wood_2", {0, 1.3f, 8}, true, "Her footsteps, above", 0},
        {"vstep_wood_3", {0, -1.7f, 8}, true, "Her footsteps", 0},  // her feet on the player's floor
        {"vstep_gravel_1", {-9, 0, 1}, true, "< Her footsteps", -1},
        {"vstep_stairs_1", {6, -4.7f, 0}, true, "Her footsteps, below >", 1},
        {"vstep_wood_1", {0, -1.7f, -3}, true, "Her footsteps, close, behind", 0},
        {"step_wood_1", {0, 0, 1}, true, "", 0},  // the player's own steps need no caption
        {"door_room_open", {5, 0, 0}, true, "A door opens >", 1},
        {"door_cell_close", {0, 0, 4}, true, "The cell door shuts", 0},
        {"door_room_locked", {0, 0, 1}, false, "A door is locked", 0},
        {"door_cupboard_unlock", {-2, 0, 0}, true, "< A cupboard unlocks", -1},
        {"drawer_big_in", {0, 0, 2}, true, "A drawer shuts", 0},
        {"fall_plate", {0, 0, 2}, true, "Something shatters", 0},
        {"fall_tool", {-3, 0, 2}, true, "< Something falls", -1},
        {"fall_wind", {0, 0, 0}, false, "", 0},
        {"floor_creak_3", {0, 0, 2}, true, "A floorboard creaks", 0},
        {"clock_strike", {4, 0, 4}, true, "The clock strikes >", 1},
        {"vorla_laugh", {0, 0, 5}, true, "She laughs", 0},
        {"capture_sting", {0, 0, 0}, false, "She has you!", 0},
        {"music_hunt", {0, 0, 0}, false, "", 0},  // the hunt is captioned by its start and end
        {"amb_night", {0, 0, 0}, false, "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.clip);
        const SoundCaption c = captionFor(r.clip, r.local, r.spatial);
        EXPECT_EQ(c.text, r.text);
        EXPECT_EQ(c.side, r.side);
    }
}

namespace {

// A running engine with one listener, three text objects and the captions component wired to them.
// The engine owns the objects, so the raw pointers hold only while the rig lives.
struct CaptionRig {
    Engine e{contentConfig()};
    soundCaptions* captions = nullptr;
    SceneObject *left = nullptr, *centre = nullptr, *right = nullptr;
    CaptionRig() {
        installSimModules(e);
        e.createObject("Ear").addComponent<AudioListener>();
        SceneObject& holder = e.createObject("soundCaptions");
        // Each text starts inactive, so a test that later finds one active knows it was switched
        // on after the set-up.
        auto text = [&](const char* name) {
            SceneObject& o = e.createObject(name, &holder);
            o.addComponent<Text>();
            o.setActive(false);
            return &o;
        };
        left = text("captionLeft");
        centre = text("captionCentre");
        right = text("captionRight");
        captions = holder.addComponent<soundCaptions>();
        captions->captionLeft = Ref<SceneObject>(left);
        captions->captionCentre = Ref<SceneObject>(centre);
        captions->captionRight = Ref<SceneObject>(right);
        // This frame runs only after the three references are set, so the component never meets a
        // frame without them.
        e.frame(0.02f);
    }
    // Makes a new fully 3D source at the given point but doesn't start it; the caller calls
    // play(). The blend of 1 matters, because the caption's side comes from the position.
    AudioSource& sourceAt(const Vec3& p, const std::string& clip) {
        SceneObject& o = e.createObject("speaker");
        o.setPosition(p);
        auto* s = o.addComponent<AudioSource>();
        s->setSpatialBlend(1);
        s->setClip(clip);
        return *s;
    }
    static std::string textOf(SceneObject* o) { return o->getComponent<Text>()->text; }
};

}  // namespace

TEST(soundCaptions, HerStepOnTheLeftIsCaptionedLeftWhileTheOptionIsOn) {
    CaptionRig r;
    // Set before the sound starts; with the key left unset no caption appears, as the next test
    // shows.
    r.e.settings().setInt(keys::soundCaptions, 1);
    r.sourceAt({-8, 0, 1}, "vstep_wood_1").play();
    r.e.frame(0.02f);
    EXPECT_TRUE(r.left->activeSelf());
    EXPECT_EQ(CaptionRig::textOf(r.left), "< Her footsteps");
    EXPECT_FALSE(r.right->activeSelf());
    for (int i = 0; i < 200; ++i) r.e.frame(0.02f);  // 4 s later it is gone
    EXPECT_FALSE(r.left->activeSelf());
}

// The key is never written here, so this also checks that an unset option counts as off. All three
// sides are looked at, since a caption on any of them would be wrong.
TEST(soundCaptions, NothingIsShownWhileTheOptionIsOff) {
    CaptionRig r;
    r.sourceAt({6, 0, 0}, "door_room_close").play();
    r.e.frame(0.02f);
    EXPECT_FALSE(r.left->activeSelf() || r.centre->activeSelf() || r.right->activeSelf());
}

// The hunt music as it reaches the mix: it rises with the fader to 0.7 while she hunts, the
// caption says so, and it falls to silence after the hunt.
TEST(soundCaptions, HuntMusicLevelFollowsTheFaderAndIsCaptioned) {
    CaptionRig r;
    r.e.settings().setInt(keys::soundCaptions, 1);
    SceneObject& holder = r.e.createObject("VorlaHuntMusicHolder");
    auto* src = holder.addComponent<AudioSource>();
    src->setClip("music_hunt");
    src->setLoop(true);
    // Starting from silence makes the later levels plain arithmetic: 2 s at 0.2 a second is 0.4.
    src->setVolume(0);
    auto* fader = holder.addComponent<fadeUpDownVorlaHunt>();
    AudioModule& audio = *r.e.module<AudioModule>();
    // Reads the level from the mixer's voices rather than from the source, so it is what a
    // listener gets. The result -1 means no voice plays the clip, which differs from 0, a voice
    // playing silently.
    auto gain = [&] {
        for (const Voice& v : audio.voices())
            if (v.clip && v.clip->name() == "music_hunt") return v.gain;
        return -1.0f;  // not playing
    };
    EXPECT_EQ(gain(), -1.0f);
    fader->startFade = true;
    float last = 0;
    // Because last starts at 0, a gain of -1 would fail too, so the music has to be playing from
    // the first of these frames as well as never dipping.
    for (int i = 0; i < 100; ++i) {  // 2 s: rising at 0.2 a second
        r.e.frame(0.02f);
        EXPECT_GE(gain(), last - 1e-6f);
        last = gain();
    }
    EXPECT_NEAR(gain(), 0.4f, 0.03f);
    EXPECT_EQ(CaptionRig::textOf(r.centre), "She is hunting you!");
    // Two more seconds would carry 0.4 to 0.8, so reaching 0.7 shows that the rise is capped.
    for (int i = 0; i < 100; ++i) r.e.frame(0.02f);
    EXPECT_NEAR(gain(), 0.7f, 1e-4f);
    fader->startFade = false;  // the hunt ends
    // Three seconds at 0.1 a second take 0.7 down to 0.4.
    for (int i = 0; i < 150; ++i) r.e.frame(0.02f);
    EXPECT_NEAR(gain(), 0.4f, 0.03f);  // falling at 0.1 a second
    // The remaining 0.4 needs 4 s; the fifth second leaves room for the source to stop.
    for (int i = 0; i < 250; ++i) r.e.frame(0.02f);
    EXPECT_EQ(gain(), -1.0f);  // silent and stopped
    EXPECT_EQ(CaptionRig::textOf(r.centre), "The hunt is over");
}

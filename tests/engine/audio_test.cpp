// Audio: WAV loading, source state (play, one-shots, pause, activation), real-time advance,
// point one-shots, master volume, the null mixer's mirror and the generated clips.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/audio.h"
#include "engine/audio_source.h"
#include "test_support.h"

using namespace eng;
using testing_support::LogCapture;
using testing_support::SimEngine;

namespace {

// --- WAV fixtures -------------------------------------------------------------------------

void put(std::string& s, uint32_t v, int bytes) {
    // Writes the low byte first, as WAV requires, whatever the byte order of the machine: 16384
    // (0x4000) in two bytes becomes 00 40.
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Describes a WAV file for makeWav(); the defaults give 800 frames at 8000 Hz, which is 0.1 s of
// mono 16-bit sound. The test tables fill it by position, so the order of the fields must not
// change.
struct WavFormat {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    uint32_t frames = 800;
    bool listChunkFirst = false;  // an extra chunk before "fmt "
    int truncateBy = 0;           // bytes cut off the end of the data
};

// Sample k of every channel holds k/frames of full scale so a decoded value can be checked.
std::string makeWav(const WavFormat& w) {
    std::string data;
    for (uint32_t k = 0; k < w.frames; ++k) {
        // Every sample has the same level, half of full scale, written in the encoding the format
        // asks for. One expected value therefore fits all formats.
        const float v = 0.5f;
        for (int c = 0; c < w.channels; ++c) {
            // Format 3 is IEEE float in the WAV header. The bits are copied with memcpy, since
            // reading a float through an integer pointer is undefined in C++.
            if (w.format == 3) {
                uint32_t u;
                std::memcpy(&u, &v, 4);
                put(data, u, 4);
            } else if (w.bits == 8) {
                // 8-bit WAV samples are unsigned with silence at 128, so half scale is 128 + 64 =
                // 192. Wider samples are signed, where 16384 of 32768 is the same level.
                put(data, 192, 1);  // +0.5
            } else if (w.bits == 16) {
                put(data, 16384, 2);  // +0.5
            } else {
                // For 24 bits, 0x400000 is half of 0x800000, written as three bytes.
                put(data, 0x400000, w.bits / 8);
            }
        }
    }
    std::string body = "WAVE";
    if (w.listChunkFirst) {
        body += "LIST";
        // The size says 3, but RIFF chunks are padded to an even length and the pad byte is not
        // counted. A reader that skips only 3 bytes would miss the "fmt " that follows.
        put(body, 3, 4);
        body += "abc";
        body.push_back(0);  // pad byte
    }
    body += "fmt ";
    put(body, 16, 4);
    put(body, w.format, 2);
    put(body, w.channels, 2);
    put(body, w.rate, 4);
    // Bytes per second, then bytes per frame. For 22050 Hz, 16-bit stereo these are 88200 and 4.
    put(body, w.rate * w.channels * w.bits / 8, 4);
    put(body, w.channels * w.bits / 8, 2);
    put(body, w.bits, 2);
    body += "data";
    // States the full size even when the data is cut short below. That mismatch is what makes the
    // file truncated.
    put(body, static_cast<uint32_t>(data.size()), 4);
    body += data.substr(0, data.size() - static_cast<size_t>(w.truncateBy));
    std::string out = "RIFF";
    // The RIFF size counts everything after itself, including the "WAVE" tag that body starts
    // with.
    put(out, static_cast<uint32_t>(body.size()), 4);
    return out + body;
}

// Binary mode keeps the bytes as they are; text mode on Windows would insert a byte before each
// 0x0A in the samples.
void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// --- source fixture -----------------------------------------------------------------------

constexpr double kDt = 0.125;  // exact in binary, so times compare exactly

// An engine with one audio source on an object, and two silent clips whose lengths are whole
// numbers of frames: one second is 8 frames and half a second is 4.
struct Rig {
    SimEngine engine;
    // Bound from engine, so engine has to be declared before it; members are initialised in the
    // order they are declared.
    AudioModule& audio = *engine.module<AudioModule>();
    SceneObject* obj = nullptr;
    AudioSource* src = nullptr;
    std::shared_ptr<AudioClip> second = AudioClip::silence("one_second", 1.0);
    std::shared_ptr<AudioClip> half = AudioClip::silence("half_second", 0.5);

    explicit Rig(bool startActive = true, bool playOnAwake = false) {
        audio.addClip(second);
        audio.addClip(half);
        obj = &engine.createObject("Speaker");
        // The object is switched off while the source is set up, so that clip and play-on-awake
        // are in place before it first becomes active. Otherwise the source could wake without
        // either.
        obj->setActive(false);
        src = obj->addComponent<AudioSource>();
        src->setClip("one_second");
        src->setPlayOnAwake(playOnAwake);
        if (startActive) obj->setActive(true);
    }
    void frames(int n) { testing_support::runFrames(engine, n, kDt); }
    float oneShotGain() const {
        for (const Voice& v : audio.voices())
            if (v.oneShot) return v.gain;
        // No one-shot is sounding. Expected gains are 0 or more, so -1 cannot be mistaken for a
        // silent voice.
        return -1;
    }
};

}  // namespace

// --- WAV loader ---------------------------------------------------------------------------

TEST(AudioClipWav, DecodesSupportedFormatsAndRejectsBrokenOnes) {
    struct Case {
        const char* label;
        WavFormat format;
        std::string bytes;  // used instead of format when not empty
        bool ok;
        int channels;
        double length;
        const char* reason;  // part of the log line for a failure
    };
    // Lengths are frames divided by rate: 22050 / 22050 = 1 s, 4000 / 16000 = 0.25 s, 400 / 8000 =
    // 0.05 s. Each failing row names the part of the header or data that the log line has to
    // mention.
    const Case cases[] = {
        {"pcm8_mono", {1, 1, 8000, 8, 800}, "", true, 1, 0.1, ""},
        {"pcm16_stereo", {1, 2, 22050, 16, 22050}, "", true, 2, 1.0, ""},
        {"float32_mono", {3, 1, 16000, 32, 4000}, "", true, 1, 0.25, ""},
        {"extra_chunk_first", {1, 1, 8000, 16, 400, true}, "", true, 1, 0.05, ""},
        {"not_riff", {}, "RIFX\0\0\0\0WAVEfmt ", false, 0, 0, "header"},
        {"too_short", {}, "RIFF", false, 0, 0, "header"},
        {"truncated_data", {1, 1, 8000, 16, 800, false, 10}, "", false, 0, 0, "truncated"},
        {"pcm24", {1, 1, 8000, 24, 100}, "", false, 0, 0, "fmt.format"},
        {"three_channels", {1, 3, 8000, 16, 100}, "", false, 0, 0, "fmt.channels"},
        {"zero_rate", {1, 1, 0, 16, 100}, "", false, 0, 0, "fmt.sampleRate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        const std::string bytes = c.bytes.empty() ? makeWav(c.format) : c.bytes;
        auto clip = AudioClip::fromWav(bytes, c.label, std::string("fixtures/") + c.label + ".wav");
        // Stops the row when the outcome is wrong, so the checks below never use a null clip.
        ASSERT_EQ(clip != nullptr, c.ok);
        if (c.ok) {
            EXPECT_EQ(clip->channels(), c.channels);
            EXPECT_EQ(clip->sampleRate(), static_cast<int>(c.format.rate));
            EXPECT_NEAR(clip->length(), c.length, 1e-9);
            EXPECT_NEAR(clip->samples().front(), 0.5f, 0.01f);
            EXPECT_TRUE(log.lines.empty());
        } else {
            // A rejected file gives exactly one line, holding both the path and the reason.
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find(std::string("fixtures/") + c.label + ".wav"), std::string::npos)
                << log.lines[0];
            EXPECT_NE(log.lines[0].find(c.reason), std::string::npos) << log.lines[0];
        }
    }
}

TEST(AudioClipWav, ModuleFindsClipsByNameInFolderOrderAndCachesMisses) {
    const auto dir = std::filesystem::temp_directory_path() / "fivedays_audio_folders";
    std::filesystem::remove_all(dir);
    writeFile(dir / "a" / "beep.wav", makeWav({1, 1, 8000, 16, 800}));
    // Twice as long as the one in a/, so the 0.1 s length measured below shows which folder won.
    writeFile(dir / "b" / "beep.wav", makeWav({1, 1, 8000, 16, 1600}));  // shadowed by a/
    writeFile(dir / "b" / "hum.wav", makeWav({1, 1, 8000, 16, 4000}));
    // Starts like a WAV file but contains no usable chunks: it is found and then fails to decode,
    // while "nothing" is not found at all.
    writeFile(dir / "b" / "broken.wav", "RIFF0000WAVEjunk");
    SimEngine engine;
    AudioModule& audio = *engine.module<AudioModule>();
    audio.setSoundFolders({(dir / "a").string(), (dir / "b").string()});

    LogCapture log;
    ASSERT_NE(audio.clip("beep"), nullptr);
    EXPECT_NEAR(audio.clip("beep")->length(), 0.1, 1e-9);
    EXPECT_NEAR(audio.clip("hum")->length(), 0.5, 1e-9);
    EXPECT_EQ(audio.clip("beep"), audio.clip("beep"));  // one decoded copy
    EXPECT_TRUE(log.lines.empty());

    EXPECT_EQ(audio.clip("broken"), nullptr);
    EXPECT_EQ(audio.clip("nothing"), nullptr);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.contains((dir / "b" / "broken.wav").string()));
    EXPECT_TRUE(log.contains("'nothing'"));
    // The failed lookups are remembered, so asking again adds no log lines. A sound requested
    // every frame would otherwise flood the log.
    audio.clip("broken");
    audio.clip("nothing");
    EXPECT_EQ(log.lines.size(), 2u);  // each reported once
    std::filesystem::remove_all(dir);
}

TEST(AudioClipWav, GeneratedClipsLoadWithTheirDescribedLength) {
    std::ifstream in(std::string(FIVEDAYS_SOURCE_DIR) + "/tools/soundgen/sounds.json");
    const auto desc = nlohmann::json::parse(in);
    // Guards the loop: with an empty description file it would check nothing and still pass.
    ASSERT_GE(desc.size(), 3u);
    SimEngine engine;
    AudioModule& audio = *engine.module<AudioModule>();
    for (const auto& d : desc) {
        const std::string name = d["name"];
        SCOPED_TRACE(name);
        auto clip = audio.clip(name);
        ASSERT_NE(clip, nullptr);
        float peak = 0;
        for (float s : clip->samples()) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.05f);  // not silence
        if (d.contains("recipe")) {
            // a recipe's length follows from what it models; it is a sound, not a click or a minute
            EXPECT_GT(clip->length(), 0.05);
            EXPECT_LT(clip->length(), 30.0);
            // The described volume is a ceiling for the loudest sample, with 0.01 of slack.
            // Without an entry the ceiling is full scale.
            EXPECT_LE(peak, d.value("volume", 1.0f) + 0.01f);
            continue;
        }
        const int repeats = d.value("repeats", 1);
        // Gaps lie only between repeats, so there is one fewer of them: three repeats of 0.2 s
        // with gaps of 0.1 s last 0.6 + 0.2 = 0.8 s.
        const double expected = repeats * d["duration"].get<double>() + (repeats - 1) * d.value("gap", 0.0);
        // Allows two samples of difference, since a length in seconds is rounded to whole samples.
        EXPECT_NEAR(clip->length(), expected, 2.0 / clip->sampleRate());
        EXPECT_LE(peak, d["volume"].get<float>() + 0.01f);
    }
}

// --- source state -------------------------------------------------------------------------

TEST(AudioSourceState, Table) {
    // Each case runs its steps on a new rig, and the same three values are read afterwards: main
    // clip playing, its time, and the number of one-shots. Times are compared exactly, which the
    // frame length of 0.125 permits.
    struct Case {
        const char* name;
        bool startActive, playOnAwake;
        std::function<void(Rig&)> run;
        bool playing;
        double time;
        size_t oneShots;
    };
    const Case cases[] = {
        {"play_on_awake_starts_on_activation", false, true,
         [](Rig& r) {
             // While the object is inactive, play-on-awake must not start anything, so the clock
             // begins only with the activation below.
             r.frames(1);
             EXPECT_FALSE(r.src->isPlaying());
             r.obj->setActive(true);
             r.frames(2);
         },
         true, 2 * kDt, 0},
        {"no_play_on_awake_stays_silent", false, false, [](Rig& r) { r.obj->setActive(true), r.frames(2); }, false, 0,
         0},
        {"play_restarts_from_zero", true, false,
         [](Rig& r) {
             r.src->play();
             r.frames(4);
             EXPECT_DOUBLE_EQ(r.src->time(), 4 * kDt);
             r.src->play();
             // Checked before any frame runs: play() rewinds at once.
             EXPECT_DOUBLE_EQ(r.src->time(), 0);
             r.frames(1);
         },
         true, kDt, 0},
        {"play_on_a_paused_source_restarts", true, false,
         [](Rig& r) {
             r.src->play();
             r.frames(3);
             r.src->pause();
             // play() after pause() starts over at 0; only unpause() goes on from the held time of
             // 0.375.
             r.src->play();
         },
         true, 0, 0},
        {"one_shots_overlap_without_the_main_clip", true, false,
         [](Rig& r) {
             r.src->playOneShot(r.half, 0.5f);
             r.frames(1);
             // One-shots can be given as a clip or by name. After one frame both still sound, yet
             // isPlaying() is false, because it speaks for the main clip only.
             r.src->playOneShot("half_second", 1);
         },
         false, 0, 2},
        {"one_shot_ends_with_its_clip", true, false,
         [](Rig& r) {
             r.src->play();
             r.src->playOneShot(r.half);
             // Four frames are exactly the half-second clip, so the one-shot is gone while the
             // main clip stands at 0.5 s.
             r.frames(4);
         },
         true, 4 * kDt, 0},
        {"deactivation_stops_and_rewinds_one_shots_too", true, false,
         [](Rig& r) {
             r.src->play();
             r.src->playOneShot(r.half);
             r.frames(2);
             r.obj->setActive(false);
             // The voices vanish on the call itself, without waiting for a frame.
             EXPECT_TRUE(r.audio.voices().empty());
             r.obj->setActive(true);
         },
         false, 0, 0},
        {"reactivation_rearms_play_on_awake", true, true,
         [](Rig& r) {
             r.frames(3);
             r.obj->setActive(false);
             // Switching the object off and on makes play-on-awake fire again, from time 0 and not
             // from the three frames played before.
             r.obj->setActive(true);
         },
         true, 0, 0},
        {"disabling_the_source_stops_it", true, false,
         [](Rig& r) {
             r.src->play();
             r.src->playOneShot(r.half);
             r.frames(2);
             r.src->setEnabled(false);
             r.frames(1);
         },
         false, 0, 0},
        {"pause_holds_unpause_goes_on", true, false,
         [](Rig& r) {
             r.src->play();
             r.frames(2);
             r.src->pause();
             r.frames(3);
             // A paused source does not count as playing but keeps its time, unlike a stopped one,
             // which goes back to 0.
             EXPECT_FALSE(r.src->isPlaying());
             EXPECT_DOUBLE_EQ(r.src->time(), 2 * kDt);
             r.src->unpause();
             r.frames(1);
         },
         true, 3 * kDt, 0},
        {"time_scale_zero_keeps_sound_going", true, false,
         [](Rig& r) {
             r.engine.setTimeScale(0);
             r.src->play();
             r.frames(3);
         },
         true, 3 * kDt, 0},
        {"pause_all_holds_every_source", true, false,
         [](Rig& r) {
             r.src->play();
             r.src->playOneShot(r.half);
             r.frames(1);
             r.audio.setPaused(true);
             // Ten frames would outlast both clips if time ran. Under the module's pause the
             // source still reports itself as playing, unlike after its own pause().
             r.frames(10);
             EXPECT_EQ(r.src->oneShotCount(), 1u);
         },
         true, kDt, 1},
        {"non_loop_ends_at_its_length", true, false,
         [](Rig& r) {
             r.src->play();
             // Eight frames reach the full second. The source then stops by itself and its time
             // returns to 0.
             r.frames(8);
         },
         false, 0, 0},
        {"loop_wraps_around", true, false,
         [](Rig& r) {
             r.src->setLoop(true);
             r.src->play();
             // Ten frames are 1.25 s, which wraps to 0.25 s, or two frames into the second pass.
             r.frames(10);
         },
         true, 2 * kDt, 0},
        {"play_on_inactive_object_is_ignored", false, false, [](Rig& r) { r.src->play(), r.frames(1); }, false, 0, 0},
        {"stop_rewinds", true, false,
         [](Rig& r) {
             r.src->play();
             r.frames(2);
             r.src->stop();
             r.frames(1);
         },
         false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture quiet;
        Rig r(c.startActive, c.playOnAwake);
        c.run(r);
        EXPECT_EQ(r.src->isPlaying(), c.playing);
        EXPECT_DOUBLE_EQ(r.src->time(), c.time);
        EXPECT_EQ(r.src->oneShotCount(), c.oneShots);
    }
}

// Volume and master volume are limited to 0..1 when set, and the gain of a one-shot is volume *
// master * scale. With volume 0.8, master 2 limited to 1 and scale 0.5, the gain is 0.4.
TEST(AudioSourceState, VolumeSpatialBlendAndMasterVolumeAreClampedAndMultiply) {
    struct Case {
        float volume, master, scale;
        float expectVolume, expectMaster, expectGain;
    };
    const Case cases[] = {
        {0.8f, 1.0f, 1.0f, 0.8f, 1.0f, 0.8f},  {1.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {-0.5f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f}, {0.8f, 0.5f, 1.0f, 0.8f, 0.5f, 0.4f},
        {0.8f, 2.0f, 0.5f, 0.8f, 1.0f, 0.4f},  {0.5f, -1.0f, 1.0f, 0.5f, 0.0f, 0.0f},
        {0.5f, 1.0f, 0.5f, 0.5f, 1.0f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.master << " " << c.scale);
        Rig r;
        r.src->setVolume(c.volume);
        r.audio.setMasterVolume(c.master);
        EXPECT_FLOAT_EQ(r.src->volume(), c.expectVolume);
        EXPECT_FLOAT_EQ(r.audio.masterVolume(), c.expectMaster);
        r.src->playOneShot(r.second, c.scale);
        r.frames(1);
        EXPECT_FLOAT_EQ(r.oneShotGain(), c.expectGain);
    }
    Rig r;
    r.src->setSpatialBlend(3);
    EXPECT_FLOAT_EQ(r.src->spatialBlend(), 1);
    r.src->setMute(true);
    r.src->play();
    r.frames(1);
    EXPECT_TRUE(r.src->isPlaying());  // muted sources keep time
    EXPECT_FLOAT_EQ(r.audio.voices()[0].gain, 0);
}

// The logarithmic mode gives minimum distance / distance, full within the minimum of 1 and no
// longer falling beyond the maximum of 500. Linear falls from 1 to 0 between them: (500 - 250.5) /
// 499 = 0.5. The spatial blend mixes this with full gain, so a blend of 0.5 at distance 2 gives (1
// + 0.5) / 2 = 0.75.
TEST(AudioSourceState, DistanceRollOffUsesTheListenerAndTheBlend) {
    struct Case {
        float blend;
        RollOff mode;
        float distance;
        float gain;
    };
    const Case cases[] = {
        {1, RollOff::Logarithmic, 0.5f, 1},  {1, RollOff::Logarithmic, 2, 0.5f},
        {1, RollOff::Logarithmic, 4, 0.25f}, {1, RollOff::Logarithmic, 1000, 1.0f / 500},
        {0, RollOff::Logarithmic, 4, 1},     {0.5f, RollOff::Logarithmic, 2, 0.75f},
        {1, RollOff::Linear, 250.5f, 0.5f},  {1, RollOff::Linear, 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blend << " " << c.distance);
        Rig r;
        SceneObject& cam = r.engine.createObject("Camera");
        cam.addComponent<AudioListener>();
        // Away from the origin on purpose: a distance measured from the origin instead of the
        // listener would give other gains.
        cam.setPosition({10, 0, 0});
        r.obj->setPosition({10, 0, c.distance});
        r.src->setSpatialBlend(c.blend);
        r.src->setRollOff(c.mode);
        r.src->play();
        r.frames(1);
        ASSERT_TRUE(r.audio.listener().present);
        EXPECT_NEAR(r.audio.voices()[0].gain, c.gain, 1e-5f);
    }
}

TEST(AudioSourceState, PointOneShotIsATemporary3DObjectRemovedInRealTime) {
    Rig r;
    r.engine.setTimeScale(0);  // sound time is real time; the object still goes
    SceneObject* o = r.audio.playClipAtPoint(r.half, {3, 1, 2}, 0.7f);
    ASSERT_NE(o, nullptr);
    // Becomes false when the object is destroyed. The raw pointers o and s give no such sign, so
    // they are not used once the clip has ended.
    Ref<SceneObject> ref(o);
    auto* s = o->getComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(o->position(), Vec3(3, 1, 2));
    EXPECT_FLOAT_EQ(s->spatialBlend(), 1);
    EXPECT_EQ(s->rollOff(), RollOff::Logarithmic);
    EXPECT_FLOAT_EQ(s->minDistance(), 1);
    EXPECT_FLOAT_EQ(s->maxDistance(), 500);
    EXPECT_FLOAT_EQ(s->volume(), 0.7f);
    EXPECT_TRUE(s->isPlaying());
    // 0.375 s of the 0.5 s clip, so the object must still exist although scaled time stands still.
    r.frames(3);
    EXPECT_TRUE(ref);
    EXPECT_TRUE(s->isPlaying());
    r.frames(1);  // 4 × 0.125 = the clip's 0.5 s
    EXPECT_FALSE(ref);
    EXPECT_TRUE(r.audio.voices().empty());
}

TEST(AudioSourceState, NullMixerMirrorsTheVoiceList) {
    Rig r;
    // A cast to a reference throws when the type does not match, so the test fails here if the
    // engine runs with another backend.
    auto& mixer = dynamic_cast<NullAudioBackend&>(r.audio.backend());
    r.src->play();
    r.src->playOneShot(r.half);
    r.src->playOneShot(r.half);
    // The main clip and two one-shots, already mirrored before a frame has run.
    EXPECT_EQ(mixer.voices().size(), 3u);
    r.frames(2);
    for (const Voice& v : r.audio.voices()) {
        // Checked first because at() would throw on a missing id.
        ASSERT_TRUE(mixer.voices().count(v.id));
        EXPECT_DOUBLE_EQ(mixer.voices().at(v.id).time, v.time);
        EXPECT_EQ(mixer.voices().at(v.id).oneShot, v.oneShot);
    }
    r.frames(2);  // one-shots end
    // After four frames in all, both half-second one-shots have ended and the one-second main clip
    // is left.
    EXPECT_EQ(mixer.voices().size(), 1u);
    // Destroying the object in mid-clip has to remove its voice from both the module and the
    // mixer.
    r.engine.destroy(*r.obj);
    r.frames(2);
    EXPECT_TRUE(mixer.voices().empty());
    EXPECT_TRUE(r.audio.voices().empty());
}

// These settings belong to the module and the engine's clock, not to the scene, so replacing every
// object must leave them unchanged.
TEST(AudioSourceState, PauseAllMasterVolumeAndTimeScaleSurviveASceneLoad) {
    const auto dir = std::filesystem::temp_directory_path() / "fivedays_audio_scene";
    writeFile(dir / "empty.json", R"({ "objects": [ { "name": "Thing" } ] })");
    Rig r;
    r.audio.setPaused(true);
    r.audio.setMasterVolume(0.3f);
    r.engine.setTimeScale(0.5f);
    ASSERT_TRUE(r.engine.loadSceneFileNow((dir / "empty.json").string()));
    r.frames(1);
    EXPECT_TRUE(r.engine.module<AudioModule>()->paused());
    EXPECT_FLOAT_EQ(r.engine.module<AudioModule>()->masterVolume(), 0.3f);
    EXPECT_FLOAT_EQ(r.engine.time().timeScale, 0.5f);
    std::filesystem::remove_all(dir);
}

// The copy takes its settings from the source's fields, including the clip by name, and then wakes
// like any new object. That is why it plays although nothing calls play() on it.
TEST(AudioSourceState, SceneFieldsBindAndSpawnCopiesThem) {
    Rig r;
    r.src->setVolume(0.25f);
    r.src->setLoop(true);
    r.src->setPlayOnAwake(true);
    SceneObject* copy = r.engine.spawn(*r.obj);
    auto* s = copy->getComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->clipName(), "one_second");
    EXPECT_FLOAT_EQ(s->volume(), 0.25f);
    EXPECT_TRUE(s->loop());
    EXPECT_TRUE(s->isPlaying());  // the copy woke active and plays on awake
}

TEST(AudioSourceState, TheRoomIsMeasuredAgainOnlyWhenTheListenerMovesOrASecondPasses) {
    // Counts the room measurements (nine rays each in the house) and gives the room by where.
    struct CountingRoom : AcousticsQuery {
        // Points to a counter in the test, because the room object itself is handed over to the
        // audio module.
        int* calls;
        explicit CountingRoom(int* c) : calls(c) {}
        float occlusion(const Vec3&, const Vec3&, const SceneObject*) override { return 0; }
        float roomSize(const Vec3& at) override {
            ++*calls;
            // Two rooms, split at x = 5: a small one of 0.2 around the origin and a hall of 1.0
            // beyond. The value returned shows where the last measurement was taken.
            return at.x > 5 ? 1.0f : 0.2f;
        }
    };
    Rig r;
    int calls = 0;
    r.audio.setAcoustics(std::make_unique<CountingRoom>(&calls));
    SceneObject& cam = r.engine.createObject("Camera");
    cam.addComponent<AudioListener>();
    r.frames(4);  // half a second standing still: measured once
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(r.audio.roomSize(), 0.2f);
    cam.setPosition({0.3f, 0, 0});  // a small step
    // Neither a second nor a large move has passed, so the earlier measurement stays in use.
    r.frames(1);
    EXPECT_EQ(calls, 1);
    cam.setPosition({6, 0, 0});  // into the hall: measured at once
    r.frames(1);
    EXPECT_EQ(calls, 2);
    EXPECT_FLOAT_EQ(r.audio.roomSize(), 1.0f);
    // The second is counted from the latest measurement, so the one made on entering the hall
    // started it afresh. Four frames later only half of it has gone by.
    r.frames(static_cast<int>(0.5 / kDt));  // half a second more: not yet
    EXPECT_EQ(calls, 2);
    r.frames(static_cast<int>(0.5 / kDt));  // a second since: measured again
    EXPECT_EQ(calls, 3);
}

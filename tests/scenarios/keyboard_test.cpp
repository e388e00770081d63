// A desktop player with the keyboard alone: W walks ("Vertical"), the arrows turn ("Look Stick
// X"), E is the "Action" control that presses the open button. The play is recorded to an input
// file of keys only; that file, replayed twice, walks out of the bedroom through the door it
// opens, with the same state both times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/input.h"
#include "bots/bot.h"

using namespace eng;

namespace {

float headingError(const SceneObject& p, const Vec3& target) {
    const Vec3 to = target - p.position();
    const Vec3 f = p.forward();
    return std::atan2(f.z * to.x - f.x * to.z, f.x * to.x + f.z * to.z) * kRad2Deg;
}

struct Keyboard {
    Engine& e;
    scenario::Bot bot{e};
    Input& in = *e.module<Input>();
    float walk = 0, turn = 0;
    void set(float w, float t) {
        if (w != walk) in.feedAxis("Vertical", walk = w);
        if (t != turn) in.feedAxis("Look Stick X", turn = t);
    }
    // Arrow held while the error is large, tapped (every other frame) near the end.
    float arrowFor(float err) const {
        if (std::fabs(err) < 1.5f) return 0;
        const float dir = err > 0 ? 1.0f : -1.0f;
        return std::fabs(err) > 6 || e.time().frameCount % 2 == 0 ? dir : 0.0f;
    }
    bool walkTo(const Vec3& target, float radius, double seconds) {
        for (double t = 0; t < seconds; t += bot.dt()) {
            SceneObject* p = bot.player();
            if (!p) return false;
            Vec3 to = target - p->position();
            to.y = 0;
            if (glm::length(to) <= radius) break;
            const float err = headingError(*p, target);
            set(std::fabs(err) < 20 ? 1.0f : 0.0f, arrowFor(err));
            bot.frame();
        }
        set(0, 0);
        bot.frame();
        SceneObject* p = bot.player();
        return p && glm::length(Vec2{target.x - p->position().x, target.z - p->position().z}) <= radius + 0.2f;
    }
    bool face(const Vec3& target, double seconds) {
        for (double t = 0; t < seconds; t += bot.dt()) {
            SceneObject* p = bot.player();
            if (!p) return false;
            const float err = headingError(*p, target);
            if (std::fabs(err) < 1.5f) break;
            set(0, arrowFor(err));
            bot.frame();
        }
        set(0, 0);
        bot.frame();
        return true;
    }
    void key(const char* control) {
        in.feed({InputEvent::Kind::ButtonDown, 0, control, 0, 0});
        bot.frame();
        bot.frame();
        in.feed({InputEvent::Kind::ButtonUp, 0, control, 0, 0});
        bot.frame();
    }
};

struct Outcome {
    std::string tag;
    float playerX = 0;
    uint64_t hash = 0;
    long long frames = 0;
};

Outcome finish(Engine& e, long long frames) {
    Outcome o;
    if (SceneObject* d = e.find("door1")) o.tag = d->tag();
    if (SceneObject* p = e.find("Player")) o.playerX = p->position().x;
    o.hash = e.stateHash();
    o.frames = frames;
    return o;
}

// Plays with the keys and records the feed; the frame count is how long the replays run.
Outcome playAndRecord(const std::string& file) {
    auto e = scenario::startHouse(7);
    if (!e) return {};
    e->module<Input>()->startRecording(file);
    Keyboard k{*e};
    long long frames = 0;
    k.bot.observer = [&] { ++frames; };
    if (!k.bot.runUntil([&] { return k.bot.inControl(); }, 30)) return {};
    k.walkTo({5.0f, 0, 9.0f}, 0.3f, 20);
    k.face({6.5f, 0, 9.0f}, 5);
    k.bot.runUntil([&] { return e->find("Canvas/openDoorButton") != nullptr; }, 2);
    k.key("Action");
    k.bot.run(1.5);
    k.walkTo({7.5f, 0, 9.0f}, 0.4f, 10);
    return finish(*e, frames);
}

Outcome replay(const std::string& file, long long frames) {
    auto e = scenario::startHouse(7);
    if (!e || !e->module<Input>()->startReplay(file)) return {};
    scenario::Bot bot(*e);
    for (long long i = 0; i < frames; ++i) bot.frame();
    return finish(*e, frames);
}

}  // namespace

TEST(KeyboardScenario, KeysAloneLeaveTheBedroomThroughTheDoorTheyOpenAndReplayTheSame) {
    const std::string file = (std::filesystem::temp_directory_path() / "fivedays_keyboard_bedroom.input").string();
    const Outcome played = playAndRecord(file);
    ASSERT_GT(played.frames, 0);
    EXPECT_EQ(played.tag, "innerdoorOpen");
    EXPECT_GT(played.playerX, 6.6f) << "through the doorway, out of the bedroom";

    // The file holds keys and axes only: no touch, no look-pad axis.
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* kind : {"\"down\"", "\"up\"", "\"move\"", "\"Mouse X\""})
        EXPECT_EQ(text.find(kind), std::string::npos) << kind;
    EXPECT_NE(text.find("\"Action\""), std::string::npos);

    const Outcome a = replay(file, played.frames);
    const Outcome b = replay(file, played.frames);
    EXPECT_EQ(a.tag, "innerdoorOpen");
    EXPECT_GT(a.playerX, 6.6f);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.hash, played.hash) << "the replay is the play";
    if (const char* keep = std::getenv("KEYBOARD_INPUT_OUT"))
        std::filesystem::copy_file(file, keep, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(file);
}

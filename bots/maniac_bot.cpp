// Bot "maniac": the maniac's night, played through the menu's nightmare toggle, the stick, the
// look pad and the open buttons. He reads the scene only as a player reads the screen and hears
// the house: where she and the maniac are, the bats, the wardrobe's doors.
#include "bots/maniac_bot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "doors/garderob.h"
#include "enemy/AIfollow.h"
#include "engine/navigation.h"

namespace scenario {

using namespace eng;

namespace {

constexpr double kMorningSeconds = 40;
constexpr double kAwaySeconds = 1800;  // her rounds come by the cellar or the attic sooner or later
const Vec3 kByTheWindow{1.0f, 0, 3.0f};
const Vec3 kShedDoorOutside{-9.6f, 0, 12.4f};
const Vec3 kShedDoorInside{-8.6f, 0, 15.0f};
const Vec3 kWardrobeFront{-9.2f, 0, 18.5f};
const Vec3 kWardrobeInside{-11.35f, 0, 18.5f};
// The woodshed's floor, and how far the maniac must walk to the wardrobe at the least when he goes
// in past the bats: far enough that it comes too late to find him shut in.
constexpr float kShedX0 = -11.8f, kShedX1 = -4.9f, kShedZ0 = 14.0f, kShedZ1 = 21.0f;
constexpr float kFarEnough = 16;
constexpr const char* kButton = "Canvas/garderobDoorButton";

bool trace() { return std::getenv("BOT_TRACE") != nullptr; }

void note(const Bot& bot, BotReport& report, std::string what) {
    if (trace()) std::printf("bot %.1f: %s\n", bot.elapsed(), what.c_str());
    report.milestones.push_back({std::move(what), bot.elapsed()});
}

AIfollow* maniac(const Bot& bot) {
    SceneObject* m = bot.object("Maniac");
    return m ? m->getComponent<AIfollow>() : nullptr;
}

// She is well away from the way out: down in the cellar or up in the attic.
bool sheIsAway(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    return v && (v->position().y < -1.8f || v->position().y > 6.5f);
}

// The maniac runs at him: it knows where he is and has closed in to its chase.
bool chased(const Bot& bot) {
    const AIfollow* m = maniac(bot);
    return m && m->seePlayer && m->FollowPlayer && !m->stopFollow;
}

// How far the maniac walks to `to` along the navigation mesh; 1e9 when there is no way.
float itsWalk(const Bot& bot, const Vec3& to) {
    SceneObject* m = bot.object("Maniac");
    auto* nav = bot.engine().module<NavModule>();
    if (!m || !nav) return 1e9f;
    const NavPath path = nav->findPath(nav->samplePosition(m->position(), 1.0f).value_or(m->position()),
                                       nav->samplePosition(to, 1.0f).value_or(to));
    if (path.status == NavPathStatus::Invalid) return 1e9f;
    float length = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) length += glm::distance(path.corners[i - 1], path.corners[i]);
    return length;
}

bool inTheShed(const Vec3& p) { return p.x > kShedX0 && p.x < kShedX1 && p.z > kShedZ0 && p.z < kShedZ1; }

bool shutIn(const Bot& bot) {
    SceneObject* v = bot.object("garderobDoorV");
    auto* doors = v ? v->getComponent<IfgarderobDoorOpens>() : nullptr;
    return doors && doors->doorsClosed;
}

// The menu: play, the difficulty as it stands, the nightmare on, start.
bool nightmareThroughTheMenu(Bot& bot, BotReport& report) {
    Engine& e = bot.engine();
    const std::string menu = "Canvas/allButtons/Menu", page = "Canvas/allButtons/difficultyMenu",
                      options = "Canvas/OptionButtons";
    if (!bot.runUntil([&] { return bot.object(menu + "/helpButton") != nullptr; }, 20)) return false;
    bot.tap(menu + "/playButton");
    bot.frame();
    if (!bot.object(page)) return false;
    bot.tap(page + "/playGame");
    bot.run(0.1);
    if (!bot.object(options)) return false;
    if (!bot.object(options + "/nightmareToggle/Checkmark")) bot.tap(options + "/nightmareToggle");
    bot.run(0.1);
    if (!bot.object(options + "/nightmareToggle/Checkmark")) return false;
    note(bot, report, "nightmare on");
    bot.tap(options + "/continueButton");
    if (!bot.runUntil([&] { return e.activeSceneName() == "Scene"; }, 3)) return false;
    note(bot, report, "house");
    return true;
}

// Out through the living room's window once she is away from the way down; true once outside. He
// waits in the bedroom's far corner, round the bed from where he wakes: she passes by the bed on her
// rounds without noticing him there.
bool outThroughTheWindow(Bot& bot, BotReport& report) {
    Engine& e = bot.engine();
    const float floor = bot.player() ? bot.player()->position().y - 1.38f : 0;
    for (const Vec3& corner : {Vec3{3.1f, floor, 10.6f}, Vec3{0.8f, floor, 11.2f}})
        if (!bot.walkTo(corner, 0.3f, 10)) return false;
    if (!bot.runUntil([&] { return sheIsAway(bot) || !bot.inControl(); }, kAwaySeconds) || !bot.inControl())
        return false;
    if (bot.navigate([&] { return kByTheWindow; }, 0.3f, 120, [&] { return !bot.inControl(); }) != Bot::Walk::Arrived)
        return false;
    SceneObject* p = bot.player();
    if (!p || !bot.face({-2.0f, p->position().y, 3.0f}, 2.0f, 5)) return false;
    if (!bot.runUntil([&] { return e.find("Canvas/openDoorButton") != nullptr; }, 2)) return false;
    bot.tap("Canvas/openDoorButton");
    if (!bot.runUntil([&] { return bot.player() && bot.player()->position().x < -0.5f; }, 5)) return false;
    note(bot, report, "outside");
    p = bot.player();
    return p && bot.walkTo({-4.0f, p->position().y, 3.0f}, 0.4f, 10);
}

}  // namespace

bool playManiac(Bot& bot, BotReport& report) {
    if (!nightmareThroughTheMenu(bot, report)) return false;
    bool out = false;
    for (int day = 0; day < 3 && !out; ++day) {
        if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
        out = outThroughTheWindow(bot, report);
        if (!out && !bot.runUntil([&] { return !bot.inControl(); }, 1)) return false;  // stuck, not caught
    }
    if (!out || !maniac(bot)) return false;
    // To the woodshed's door: on the way in the maniac, not knowing where he is, is put behind it.
    const auto caught = [&] { return !bot.inControl(); };
    if (bot.navigate([&] { return kShedDoorOutside; }, 0.5f, 120, caught) != Bot::Walk::Arrived) return false;
    if (bot.navigate([&] { return kShedDoorInside; }, 0.4f, 20, caught) != Bot::Walk::Arrived) return false;
    note(bot, report, "at the woodshed");
    // He waits by the door till the maniac is out of the shed and well round it.
    const auto farRound = [&] {
        SceneObject* m = bot.object("Maniac");
        return m && !inTheShed(m->position()) && itsWalk(bot, kWardrobeFront) > kFarEnough;
    };
    if (!bot.runUntil([&] { return farRound() || !bot.inControl(); }, 300) || !bot.inControl()) return false;
    // In past the bats to the wardrobe's open front and on into it.
    const auto batsOut = [&] { return bot.object("vedbodBats") != nullptr; };
    bool sawBats = false, sawChase = false;
    const auto watch = [&] {
        if (trace())
            if (const AIfollow* m = maniac(bot))
                std::printf("maniac at (%.1f %.1f) see %d follow %d stop %d dist %.1f timer %.1f player (%.2f %.2f)\n",
                            bot.object("Maniac")->position().x, bot.object("Maniac")->position().z, m->seePlayer,
                            m->FollowPlayer, m->stopFollow, m->distance, m->playerVisibleTimer,
                            bot.player() ? bot.player()->position().x : 0,
                            bot.player() ? bot.player()->position().z : 0);
        if (!sawBats && batsOut()) {
            sawBats = true;
            note(bot, report, "bats");
        }
        if (!sawChase && chased(bot)) {
            sawChase = true;
            note(bot, report, "chased");
        }
        return shutIn(bot);
    };
    if (bot.navigate([&] { return kWardrobeFront; }, 0.3f, 20, watch) == Bot::Walk::TimedOut) return false;
    SceneObject* p = bot.player();
    if (!p) return false;
    // Square in front of its open doors, then straight in between them.
    if (!bot.walkTo({kWardrobeFront.x, p->position().y, kWardrobeFront.z}, 0.1f, 3)) return false;
    const Vec3 inside{kWardrobeInside.x, p->position().y, kWardrobeInside.z};
    bot.face(inside, 1, 2);
    bool in = false;
    for (double t = 0; t < 5 && !in; t += bot.dt()) {
        in = watch();
        if (!in) bot.walkTo(inside, 0.05f, bot.dt());
    }
    bot.stick(0, 0);
    if (!in) return false;
    note(bot, report, "in the wardrobe");
    if (!bot.runUntil(
            [&] {
                watch();
                return sawChase;
            },
            3))
        return false;
    // Shut in, he keeps still: the maniac loses him within a few seconds.
    if (!bot.runUntil([&] { return !maniac(bot)->seePlayer; }, 15) || !shutIn(bot)) return false;
    note(bot, report, "lost");
    // He listens to its steps going; then out.
    const auto gone = [&] {
        SceneObject* m = bot.object("Maniac");
        SceneObject* pl = bot.player();
        return m && pl &&
               glm::length(Vec2{m->position().x - pl->position().x, m->position().z - pl->position().z}) > 10;
    };
    if (!bot.runUntil(gone, 120)) return false;
    note(bot, report, "it went");
    if (!bot.runUntil([&] { return bot.object(kButton) != nullptr; }, 1) || !bot.tap(kButton)) return false;
    if (!bot.runUntil([&] { return !shutIn(bot); }, 2)) return false;
    bot.run(1.0);
    p = bot.player();
    if (!p || !bot.walkTo({kWardrobeFront.x, p->position().y, kWardrobeFront.z - 1.0f}, 0.4f, 10)) return false;
    note(bot, report, "out of the wardrobe");
    return true;
}

}  // namespace scenario

// Bot "attic": the spider's two outcomes, played through the stick and the look pad. What he
// watches is what a player sees of it: the spider moving, standing, back in its corner, and the
// bite's overlay.
#include "bots/attic.h"

#include <cmath>
#include <optional>

#include "enemy/EnemyAIVorla.h"
#include "enemy/spiderControll.h"
#include "engine/navigation.h"
#include "run/startNewDay.h"

namespace scenario {

using namespace eng;

namespace {

constexpr double kMorningSeconds = 40;
// Her rounds take her up to the attic's east waypoint sooner or later.
constexpr double kAwayWithinSeconds = 3600;
constexpr float kCentreToFeet = 1.38f;
// He follows her no closer than this (she walks at about a metre a second, he at five).
constexpr float kKeepBack = 3.5f;
constexpr float kAttic = 7.2f;
// The way round the stairwell box into the east part, and the places in front of the zone.
// His way up keeps off the creaking boards (landing x 7.2 at z 3 and 7.5, attic x 5 at z 2.5):
// down the landing's west side, across its south end, up the flight, and along the attic's west
// side to the duct.
const Vec3 kGuestCorner{10.7f, 3.6f, 5.4f};
const Vec3 kWayUp[] = {{10.7f, 3.6f, 2.0f},   {9.2f, 3.6f, 1.8f},   {9.2f, kAttic, 10.3f},
                       {6.8f, kAttic, 10.8f}, {2.2f, kAttic, 7.5f}, {2.2f, kAttic, 0.8f}};
const Vec3 kDuctMouth{2.2f, kAttic, 0.8f};
const Vec3 kInTheDuct{4.8f, kAttic, 0.75f};
const Vec3 kBelowTheZone{12.0f, kAttic, 4.6f};
const Vec3 kInTheZone{13.0f, kAttic, 8.0f};
// His forward line into the starting zone (it begins at z 6) and back out of the larger one
// (it ends at z 2.5).
constexpr float kZoneStarts = 6.0f, kLargeZoneEnds = 2.5f;

float flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

void note(const Bot& bot, BotReport& report, std::string what) {
    report.milestones.push_back({std::move(what), bot.elapsed()});
}

int dayOf(const Bot& bot) {
    SceneObject* gc = bot.object("GameController");
    auto* d = gc ? gc->getComponent<startNewDay>() : nullptr;
    return d ? static_cast<int>(d->daysCounter) : 0;
}

SceneObject* spiderOf(const Bot& bot) { return bot.object("Spider"); }

// The spider as he sees it: where it stands, and the corner it lives in.
Vec3 spiderAt(const Bot& bot) {
    SceneObject* s = spiderOf(bot);
    return s ? s->position() : Vec3(0);
}

bool bitten(const Bot& bot) { return bot.object("Canvas/bloodScreenBiten") != nullptr; }

// Where she is bound: her agent's destination, read as a player reads where she heads.
std::optional<Vec3> herGoal(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    auto* ai = v ? v->getComponent<EnemyAIVorla>() : nullptr;
    if (!ai || !ai->navComponent) return std::nullopt;
    return ai->navComponent->destination();
}
Vec3 herAt(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    return v ? v->position() : Vec3(0);
}
// On her way up to the attic's east waypoint, on the attic flight of stairs (its wall hides the
// landing from her there).
bool sheClimbsToTheEast(const Bot& bot) {
    const auto goal = herGoal(bot);
    const Vec3 at = herAt(bot);
    if (!goal || goal->y < kAttic - 0.5f || goal->x < 10) return false;
    const bool onTheFlight = at.y > 4.4f && at.y < kAttic - 0.3f && at.x > 8.3f && at.x < 10;
    return onTheFlight;
}
bool sheIsInTheAttic(const Bot& bot) { return herAt(bot).y > kAttic - 0.5f; }

// The attic door is locked to him: he slips in behind her while it stands open, then hides in
// the ventilation duct until she has gone down again. He waits for her in the guest room's corner
// (off the landing's creaking boards, which she would hear) and goes once she is on the attic
// stairs, keeping a few steps behind her.
bool upToTheAttic(Bot& bot, BotReport& report) {
    const auto caught = [&] { return !bot.inControl(); };
    if (bot.navigate([&] { return kGuestCorner; }, 0.3f, 60, caught) != Bot::Walk::Arrived) return false;
    if (!bot.runUntil([&] { return caught() || sheClimbsToTheEast(bot); }, kAwayWithinSeconds) || caught())
        return false;
    note(bot, report, "she climbs to the attic");
    const auto tooClose = [&] {
        const Vec3 h = herAt(bot);
        const Vec3 p = bot.player() ? bot.player()->position() - Vec3(0, kCentreToFeet, 0) : h;
        return std::fabs(h.y - p.y) < 2.0f && flat(h, p) < kKeepBack;
    };
    for (const Vec3& at : kWayUp) {
        for (;;) {
            const Bot::Walk w = bot.navigate([&] { return at; }, 0.5f, 30, [&] { return caught() || tooClose(); });
            if (w == Bot::Walk::Arrived) break;
            if (caught() || w != Bot::Walk::Stopped) return false;
            bot.stick(0, 0);
            if (!bot.runUntil([&] { return caught() || !tooClose(); }, 20) || caught()) return false;
        }
    }
    note(bot, report, "in the attic");
    // Crouched, into the duct: hidden there, her eyes shut while he is in it.
    if (!bot.tap("Canvas/crouchButton")) return false;
    bot.run(0.5);
    if (!bot.walkTo(kInTheDuct, 0.3f, 10)) return false;
    note(bot, report, "in the duct");
    if (!bot.runUntil([&] { return caught() || !sheIsInTheAttic(bot); }, 300) || caught()) return false;
    bot.run(5);
    note(bot, report, "she went down");
    if (!bot.walkTo(kDuctMouth, 0.3f, 10)) return false;
    if (!bot.tap("Canvas/crouchButton")) return false;
    bot.run(0.5);
    return bot.navigate([&] { return kBelowTheZone; }, 0.5f, 30, caught) == Bot::Walk::Arrived;
}

bool getsBitten(Bot& bot, BotReport& report) {
    const Vec3 home = spiderAt(bot);
    const auto comes = [&] { return flat(spiderAt(bot), home) > 0.5f || bitten(bot); };
    bot.navigate([&] { return kInTheZone; }, 0.5f, 10, comes);
    if (!bot.runUntil(comes, 5)) return false;
    note(bot, report, "it comes");
    // He stands and lets it come.
    bot.stick(0, 0);
    if (!bot.runUntil([&] { return bitten(bot); }, 10)) return false;
    note(bot, report, "bitten");
    const int day = dayOf(bot);
    if (!bot.runUntil([&] { return !bot.inControl(); }, 15)) return false;
    if (!bot.runUntil([&] { return dayOf(bot) != day && bot.inControl(); }, kMorningSeconds + 20)) return false;
    note(bot, report, "the next morning");
    return true;
}

bool leavesTheZone(Bot& bot, BotReport& report) {
    SceneObject* p = bot.player();
    if (!p) return false;
    const float y = p->position().y;
    // Facing up the east part, a step forward into the zone; as soon as it comes, straight back.
    if (!bot.face({kBelowTheZone.x, y, 11.0f}, 3, 5)) return false;
    const Vec3 home = spiderAt(bot);
    bot.stick(0, 1);
    const bool came =
        bot.runUntil([&] { return flat(spiderAt(bot), home) > 0.3f && bot.player()->position().z > kZoneStarts; }, 4);
    bot.stick(0, -1);
    if (!came) return false;
    note(bot, report, "it comes");
    if (!bot.runUntil([&] { return !bot.player() || bot.player()->position().z < kLargeZoneEnds - 0.5f; }, 4))
        return false;
    bot.stick(0, 0);
    if (bitten(bot)) return false;
    note(bot, report, "out of its zone");
    // It stops coming, stands a while at the point it backs off to, and goes back to its corner.
    Vec3 last = spiderAt(bot);
    double still = 0;
    const bool stood = bot.runUntil(
        [&] {
            const Vec3 now = spiderAt(bot);
            still = flat(now, last) < 1e-4f ? still + bot.dt() : 0;
            last = now;
            return still > 1.0 && flat(now, home) > 1.0f;
        },
        10);
    if (!stood || bitten(bot)) return false;
    note(bot, report, "it backs off");
    if (!bot.runUntil([&] { return flat(spiderAt(bot), home) < 0.8f && flat(spiderAt(bot), last) > 0.5f; }, 15))
        return false;
    auto* s = spiderOf(bot) ? spiderOf(bot)->getComponent<spiderControll>() : nullptr;
    if (!bot.runUntil([&] { return s && s->spiderInNest; }, 3)) return false;
    note(bot, report, "it is home");
    return !bitten(bot);
}

}  // namespace

bool playAttic(Bot& bot, BotReport& report, const std::string& option) {
    const bool leave = option == "leave";
    if (!option.empty() && !leave) return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
        const int day = dayOf(bot);
        if (!upToTheAttic(bot, report)) {
            // She came back and caught him on the way: he goes again the next morning.
            if (!bot.inControl() || dayOf(bot) != day) {
                note(bot, report, "caught on the way");
                bot.runUntil([&] { return dayOf(bot) != day; }, 30);
                continue;
            }
            return false;
        }
        return leave ? leavesTheZone(bot, report) : getsBitten(bot, report);
    }
    return false;
}

}  // namespace scenario

// Bot "attic": the spider's two outcomes, played through the stick and the look pad. What he
// watches is what a player sees of it: the spider moving, standing, back in its corner, and the
// bite's overlay.
#include "bots/attic.h"

#include "bots/attic_entry.h"

#include <cmath>

#include "enemy/spiderControll.h"
#include "run/startNewDay.h"

namespace scenario {

using namespace eng;

namespace {

constexpr double kMorningSeconds = 40;
constexpr float kAttic = 7.2f;
const Vec3 kBelowTheZone{12.0f, kAttic, 4.6f};
const Vec3 kInTheZone{13.0f, kAttic, 8.0f};
// His forward line into the starting zone (it begins at z 6), and a place in the strip south of the
// stairwell box, its way out.
constexpr float kZoneStarts = 6.0f;
const Vec3 kWayOut{10.2f, kAttic, 3.6f};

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

// Behind her into the attic (bots/attic_entry.h), then round the south of the stairwell box to
// below the spider's zone.
bool upToTheAttic(Bot& bot, BotReport& report) {
    if (intoTheAttic(bot) != reach::Step::Done) return false;
    note(bot, report, "in the attic");
    return bot.navigate([&] { return kBelowTheZone; }, 0.5f, 30, [&] { return !bot.inControl(); }) ==
           Bot::Walk::Arrived;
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
    // Facing up the east part, a step forward into the zone; as soon as it comes, away round the
    // corner of the stairwell box into the strip south of it (its way out, which sends it back).
    if (!bot.face({kBelowTheZone.x, y, 11.0f}, 3, 5)) return false;
    const Vec3 home = spiderAt(bot);
    bot.stick(0, 1);
    if (!bot.runUntil([&] { return bot.player()->position().z > kZoneStarts - 0.25f; }, 3)) return false;
    bot.stick(0, 0);
    if (!bot.runUntil([&] { return flat(spiderAt(bot), home) > 0.3f; }, 3)) return false;
    note(bot, report, "it comes");
    if (!bot.walkTo(kWayOut, 0.3f, 3)) return false;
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
    const bool leave = option == "leave", through = option == "through";
    if (!option.empty() && !leave && !through) return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
        const int day = dayOf(bot);
        if (through) {
            const reach::Step in = intoTheAttic(bot);
            if (in == reach::Step::Done) {
                note(bot, report, "in the attic");
                const reach::Step out = outOfTheAttic(bot);
                if (out == reach::Step::Done) {
                    note(bot, report, "out of the attic");
                    return true;
                }
                if (out != reach::Step::Caught) return false;
            } else if (in != reach::Step::Caught) {
                return false;
            }
            note(bot, report, "caught on the way");
            bot.runUntil([&] { return dayOf(bot) != day; }, 30);
            continue;
        }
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

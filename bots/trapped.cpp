#include "bots/trapped.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "enemy/EnemyAIVorla.h"
#include "engine/ui.h"

namespace scenario {

using namespace eng;

namespace {

constexpr const char* kRemoveButton = "Canvas/trapButton";
constexpr const char* kBedButton = "Canvas/allBedButtons/bedButton1";
constexpr int kBedroomStorey = 2;
constexpr double kDropWithinSeconds = 240;  // her search, her walk on, ten seconds and the drop
constexpr double kAwayWithinSeconds = 200;  // the trap lies four minutes
constexpr double kMorningSeconds = 40;
constexpr double kCaughtWithinSeconds = 120;
constexpr int kDays = 5;  // a go on each morning the week has
constexpr double kAwayForSeconds = 4;
constexpr double kFarWithinSeconds = 1800;  // her rounds can go a quarter of an hour without the cellar

// The traps she dropped that still lie about.
std::vector<Ref<SceneObject>> theTraps(Engine& e) {
    std::vector<Ref<SceneObject>> out;
    for (const char* name : {"BearTrap(Clone)", "BearTrapOrganic(Clone)"})
        for (SceneObject* t : e.findAllNamed(name)) out.emplace_back(t);
    return out;
}

// A trap she dropped that was not among the earlier ones, or null: one from an earlier day may
// still lie about.
SceneObject* aNewTrap(Engine& e, const std::vector<Ref<SceneObject>>& earlier) {
    for (const Ref<SceneObject>& t : theTraps(e))
        if (std::find(earlier.begin(), earlier.end(), t) == earlier.end()) return t.get();
    return nullptr;
}

// The storey of a point at floor height: 0 the cellar, 1 the ground floor and the yard, 2 the upper
// floor, 3 the attic (floors at -3.6, 0, 3.6 and 7.2): the nearest floor, so that half way up a
// flight of stairs counts as the floor it is nearer.
int storey(float feetY) { return static_cast<int>(std::lround(feetY / 3.6f)) + 1; }

// She is on neither his storey (the bedroom's while he lies under its bed) nor the trap's, off the
// stairs, and not right above or below the trap: the flights between make his way there and the
// time he is held his own.
bool awayFrom(const Bot& bot, const Vec3& trapAt) {
    SceneObject* v = bot.object("VorlaParent");
    if (!v) return false;
    SceneObject* p = bot.player();
    const int his = p ? storey(p->position().y - 1.38f) : kBedroomStorey;
    const Vec3 at = v->position();
    const int hers = storey(at.y);
    const bool onAFloor = std::fabs(at.y - (hers - 1) * 3.6f) < 0.6f;  // not on a flight of stairs
    const int trapStorey = storey(trapAt.y);
    const bool nextFloor = std::abs(hers - trapStorey) == 1;
    return onAFloor && hers != trapStorey && hers != his &&
           (!nextFloor || glm::distance(Vec3(at.x, 0, at.z), Vec3(trapAt.x, 0, trapAt.z)) > 8);
}

// She is down in the cellar or out of the house (it stands on x 0..16, z 0..12).
bool farFromTheBedroom(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    if (!v) return false;
    const Vec3 p = v->position();
    return p.y < -1.8f || p.x < 0 || p.x > 16 || p.z < 0 || p.z > 12;
}

bool lyingDown(const SceneObject& o) { return (o.rotation() * Vec3(0, 1, 0)).y < 0.5f; }

// The bedroom's chair, pushed over from its east side so that it falls into the room: she hears
// it wherever she is in the house.
bool knockOverTheChair(Bot& bot) {
    SceneObject* chair = bot.engine().find("ChairSR1");
    if (!chair) return false;
    const Vec3 home = chair->position();
    const Vec3 from = home + Vec3(0.6f, 0, 0);
    bot.navigate([&] { return from; }, 0.3f, 30);
    bot.face(home, 5, 5);
    return bot.shove(
        *chair, [&] { return lyingDown(*chair); }, 10);
}

// Under the bedroom's bed through its hide button; true once the player is off (the hidden view).
bool underTheBed(Bot& bot) {
    SceneObject* v = bot.object("bedTrigger1");
    if (!v) return false;
    const Vec3 at = v->position();
    const auto shown = [&] { return bot.object(kBedButton) != nullptr; };
    bot.navigate([&] { return at; }, 0.4f, 20, shown);
    bot.stick(0, 0);
    if (!bot.runUntil(shown, 2) || !bot.tap(kBedButton)) return false;
    return bot.runUntil([&] { return bot.player() == nullptr; }, 1);
}

bool buttonShows(const Bot& bot) {
    SceneObject* b = bot.object(kRemoveButton);
    auto* img = b ? b->getComponent<Image>() : nullptr;
    return img && img->enabled();
}

// Turns the view (yaw with the look pad's x, pitch with its y) toward a point until the remove
// button shows; true once it does.
bool lookDownAt(Bot& bot, const Vec3& point, double maxSeconds, const std::function<bool()>& stop) {
    for (double t = 0; t < maxSeconds && !stop(); t += bot.dt()) {
        if (buttonShows(bot)) {
            bot.look(0, 0);
            return true;
        }
        SceneObject* cam = bot.object("Player/playerHead/Main Camera");
        if (!cam) return false;
        const Vec3 to = point - cam->position();
        const Vec3 f = cam->forward();
        const float yawErr = std::atan2(f.z * to.x - f.x * to.z, f.x * to.x + f.z * to.z) * kRad2Deg;
        const float horizontal = std::max(1e-3f, std::sqrt(to.x * to.x + to.z * to.z));
        const float wantDown = std::atan2(-to.y, horizontal) * kRad2Deg;
        const float down = std::asin(std::clamp(-f.y, -1.0f, 1.0f)) * kRad2Deg;
        // Down is a negative pad y; the pitch turns at half the yaw's rate.
        bot.look(std::clamp(yawErr * 0.5f, -30.0f, 30.0f), std::clamp((down - wantDown) * 1.0f, -30.0f, 30.0f));
        bot.frame();
    }
    bot.look(0, 0);
    return false;
}

// She has grabbed him: the capture runs and the day ends.
bool sheHasHim(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    auto* ai = v ? v->getComponent<EnemyAIVorla>() : nullptr;
    return ai && ai->playerGetCaught;
}

// Out from under the bed and over to her until she has him: the day ends, and the next morning
// gives him another go.
bool giveUpTheDay(Bot& bot) {
    if (!bot.inControl() && !bot.tap(kBedButton)) return false;
    if (!bot.runUntil([&] { return bot.inControl(); }, 1)) return false;
    bot.navigate(
        [&] {
            SceneObject* v = bot.object("VorlaParent");
            return v ? v->position() : Vec3{0};
        },
        0.5f, kCaughtWithinSeconds, [&] { return !bot.inControl(); });
    bot.stick(0, 0);
    return bot.runUntil([&] { return !bot.inControl(); }, 5);
}

}  // namespace

bool playTrapped(Bot& bot, BotReport& report) {
    const auto note = [&](std::string what) { report.milestones.push_back({std::move(what), bot.elapsed()}); };
    Engine& e = bot.engine();
    Ref<SceneObject> trap;
    for (int day = 0;; ++day) {
        if (day == kDays) return false;
        if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
        // Round the bed into the bedroom's far corner, still until she is far away; then the noise,
        // and under the bed before she comes to look.
        SceneObject* p = bot.player();
        const float floor = p ? p->position().y - 1.38f : 0;
        for (const Vec3& at : {Vec3{3.1f, floor, 10.6f}, Vec3{0.8f, floor, 11.2f}})
            if (!bot.walkTo(at, 0.3f, 10)) return false;
        if (!bot.runUntil([&] { return farFromTheBedroom(bot); }, kFarWithinSeconds)) return false;
        if (!knockOverTheChair(bot)) return false;
        note("knocked over");
        const std::vector<Ref<SceneObject>> earlier = theTraps(e);
        if (!underTheBed(bot)) return false;
        note("under the bed");
        // She comes to the noise, searches, walks on and drops a trap ten seconds later.
        const auto found = [&] { return bot.player() != nullptr; };  // the day ended with him under it
        if (!bot.runUntil([&] { return aNewTrap(e, earlier) != nullptr || found(); }, kDropWithinSeconds)) return false;
        if (found()) {
            note("found under the bed");
            continue;
        }
        note("she dropped a trap");
        trap = Ref<SceneObject>(aNewTrap(e, earlier));
        if (std::getenv("BOT_TRACE")) {
            const Vec3 t = trap->position();
            std::printf("bot %.1f: a trap at (%.1f %.1f %.1f)\n", bot.elapsed(), t.x, t.y, t.z);
        }
        const auto away = [&] { return !trap || awayFrom(bot, trap->position()); };
        // Away for a few seconds on end: not just passing through.
        double awayFor = 0;
        const auto settledAway = [&] {
            awayFor = away() ? awayFor + bot.dt() : 0;
            return awayFor >= kAwayForSeconds;
        };
        const bool sheWent = bot.runUntil([&] { return settledAway() || found(); }, kAwayWithinSeconds);
        if (found()) {
            note("found under the bed");
            continue;
        }
        if (!sheWent || !trap) {
            // She stayed near the trap for as long as it lies: this day's chance is gone.
            note("she stayed near");
            if (!giveUpTheDay(bot)) return false;
            note("gives up the day");
            continue;
        }
        if (!bot.tap(kBedButton) || !bot.runUntil([&] { return bot.inControl(); }, 1)) return false;
        note("out from under the bed");
        if (std::getenv("BOT_TRACE")) {
            const Vec3 t = trap->position(), v = bot.object("VorlaParent")->position();
            std::printf("bot %.1f: out; trap (%.1f %.1f %.1f) her (%.1f %.1f %.1f)\n", bot.elapsed(), t.x, t.y, t.z,
                        v.x, v.y, v.z);
        }
        // Straight to the trap and into it. She may still come back sooner than he is free (her
        // rounds, or the snap calling her): then she has him, the day ends and he goes again the
        // next morning.
        const auto held = [&] { return trap && trap->tag() == "BearTrapActivated"; };
        bot.navigate([&] { return trap ? trap->position() : Vec3{0}; }, 0.2f, 90,
                     [&] { return held() || !trap || !bot.inControl() || sheHasHim(bot); });
        bot.stick(0, 0);
        if (sheHasHim(bot)) {
            note("caught on the way");
            continue;
        }
        if (!held()) return false;
        note("held");
        if (std::getenv("BOT_TRACE")) {
            const Vec3 v = bot.object("VorlaParent")->position();
            std::printf("bot %.1f: held; her (%.1f %.1f %.1f)\n", bot.elapsed(), v.x, v.y, v.z);
        }
        const bool sees = lookDownAt(bot, trap->position() + Vec3(0, 0.05f, 0), 5, [&] { return sheHasHim(bot); });
        if (!sees && !sheHasHim(bot)) return false;
        if (sees) {
            note("sees the trap");
            if (!bot.hold(
                    kRemoveButton, [&] { return (!trap && bot.inControl()) || sheHasHim(bot); }, 6) &&
                !sheHasHim(bot))
                return false;
        }
        if (sheHasHim(bot)) {
            note("caught in the trap");
            continue;
        }
        note("free");
        return true;
    }
}

}  // namespace scenario

// Into the attic and out of it behind her, and the ventilation duct to hide in up there.
#include "bots/attic_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

#include "enemy/EnemyAIVorla.h"
#include "engine/navigation.h"

namespace scenario {

using namespace eng;
using reach::Step;

namespace {

constexpr float kCentreToFeet = 1.38f;  // the player object over the floor he stands on
constexpr float kUpper = 3.6f, kAttic = 7.2f;
// He follows her no closer than this (she walks at about a metre a second, he at five).
constexpr float kKeepBack = 3.5f;

// In the guest room, north of its door: out of sight of the landing and of the attic stairs,
// which start at the landing's south end just outside that door.
const Vec3 kWaitSpot{11.2f, kUpper, 4.3f};
// Just inside the guest room's door, a few steps from the foot of the attic stairs: the room's
// wall hides it from their top.
const Vec3 kBesideTheFoot{10.6f, kUpper, 2.0f};
// Out through the middle of the guest room's door, onto the first step east of the creaking
// board by the stairs, up them and through the attic door.
const Vec3 kDash[] = {{9.75f, kUpper, 2.0f}, {9.3f, kUpper, 4.3f}, {9.15f, kAttic, 10.4f}, {7.8f, kAttic, 11.0f}};
// The foot of the attic stairs on the landing.
const Vec3 kFlightFoot{9.15f, kUpper, 3.3f};
// From the door down the box's west side and round its south end into the attic's east part, to
// a spot tucked against the box's east wall just short of the spider's zone: the box hides it from
// all of the west part and from the strip south of the box, where she stops on her way to the
// east waypoint (she counts it reached five metres off).
const Vec3 kEastSpot{10.55f, kAttic, 5.45f};
const Vec3 kToTheEast[] = {{7.6f, kAttic, 8.0f}, {7.6f, kAttic, 3.0f}, {10.6f, kAttic, 3.0f}, kEastSpot};
// From the duct's mouth past the weak floor to the lee of the closet on the west wall, where the
// closet hides him from the door (she turns about there while it swings open); then a run to the
// door behind her and through it into the top corner of the stairwell box, off her way down.
const Vec3 kToTheCloset[] = {{2.3f, kAttic, 6.2f}, {0.8f, kAttic, 6.5f}};
const Vec3 kOutRun[] = {{4.0f, kAttic, 9.4f}, {7.4f, kAttic, 11.0f}, {9.3f, kAttic, 11.6f}};
// The ventilation duct along the south wall, open to the west: its mouth and a place inside.
const Vec3 kDuctMouth{2.2f, kAttic, 0.8f};
const Vec3 kInTheDuct{4.8f, kAttic, 0.75f};
// The stairwell box's west wall.
constexpr float kBoxWest = 8.3f;

float flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

Vec3 feetOf(const Bot& bot) {
    SceneObject* p = bot.player();
    return p ? p->position() - Vec3(0, kCentreToFeet, 0) : Vec3(0, -100, 0);
}

bool caught(const Bot& bot) { return !bot.inControl(); }

EnemyAIVorla* her(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    return v ? v->getComponent<EnemyAIVorla>() : nullptr;
}
Vec3 herAt(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    return v ? v->position() : Vec3(0, -100, 0);
}
// Where she is bound, as a player reads where she heads.
std::optional<Vec3> herGoal(const Bot& bot) {
    EnemyAIVorla* ai = her(bot);
    if (!ai || !ai->navComponent) return std::nullopt;
    return ai->navComponent->destination();
}
bool sheIsInTheAttic(const Bot& bot) { return herAt(bot).y > kAttic - 0.5f; }
bool goalInTheAttic(const Bot& bot) {
    const auto g = herGoal(bot);
    return g && g->y > kAttic - 0.5f;
}
// On the attic flight, climbing: its walls hide the landing and the guest room from her there.
bool sheIsOnTheFlight(const Bot& bot) {
    const Vec3 at = herAt(bot);
    return at.y > kUpper + 0.8f && at.y < kAttic - 0.3f && at.x > kBoxWest && at.x < 10;
}

// She is within `keepBack` of him on his floor.
bool tooClose(const Bot& bot, float keepBack = kKeepBack) {
    const Vec3 h = herAt(bot), p = feetOf(bot);
    return std::fabs(h.y - p.y) < 2.0f && flat(h, p) < keepBack;
}

// Walks one waypoint after another, standing whenever she is within a few steps ahead, till she
// walks on; false when caught, or when `giveUp` holds (checked while he stands).
template <class GiveUp>
bool followThrough(Bot& bot, const Vec3* way, size_t n, GiveUp giveUp, float keepBack = kKeepBack) {
    for (size_t i = 0; i < n; ++i) {
        for (;;) {
            const Bot::Walk w = bot.navigate([&] { return way[i]; }, 0.5f, 30,
                                             [&] { return caught(bot) || tooClose(bot, keepBack) || giveUp(); });
            if (w == Bot::Walk::Arrived) break;
            if (caught(bot) || giveUp() || w != Bot::Walk::Stopped) return false;
            bot.stick(0, 0);
            if (!bot.runUntil([&] { return caught(bot) || giveUp() || !tooClose(bot, keepBack); }, 20) || caught(bot) ||
                giveUp())
                return false;
        }
    }
    return true;
}

bool crouched(const Bot& bot) {
    // The crouch button hides inside the duct; out of it, the crouch shows as the lower eye.
    SceneObject* cam = bot.object("Player/playerHead/Main Camera");
    return cam && cam->position().y - feetOf(bot).y < 1.6f;
}

bool toggleCrouch(Bot& bot) {
    if (!bot.tap("Canvas/crouchButton")) return false;
    bot.run(0.5);
    return true;
}

// Into the duct crouching, from its mouth.
bool crawlIn(Bot& bot) {
    if (!bot.walkTo(kDuctMouth, 0.3f, 10)) return false;
    if (!crouched(bot) && !toggleCrouch(bot)) return false;
    return bot.walkTo(kInTheDuct, 0.3f, 15);
}

// Out of the duct to its mouth, standing.
bool crawlOut(Bot& bot) {
    if (!bot.walkTo(kDuctMouth, 0.3f, 15)) return false;
    return !crouched(bot) || toggleCrouch(bot);
}

// Her waypoint in the attic's west part: she walks there from the door and stands facing away
// from the door and the box; bound for its east end she turns back on the box's west side.
bool goalInTheWest(const Bot& bot) {
    const auto g = herGoal(bot);
    return g && g->y > kAttic - 0.5f && g->x < kBoxWest;
}

// In the guest room till she climbs the attic stairs bound for its west part; he keeps away from
// her whenever she comes his way. False when caught or out of time.
bool waitForHerToClimb(Bot& bot, double until) {
    const auto comesHisWay = [&] {
        const auto g = herGoal(bot);
        const bool toTheGuestRoom = g && std::fabs(g->y - kUpper) < 1 && g->x > 10 && g->z < 6;
        return reach::inHerView(bot) || (toTheGuestRoom && std::fabs(herAt(bot).y - kUpper) < 2);
    };
    while (bot.elapsed() < until) {
        if (caught(bot)) return false;
        if (comesHisWay()) {
            reach::keepAwayFromHer(bot);
            continue;
        }
        if (flat(feetOf(bot), kWaitSpot) > 0.6f || std::fabs(feetOf(bot).y - kUpper) > 1) {
            bot.navigate([&] { return kWaitSpot; }, 0.3f, 60, [&] { return caught(bot) || comesHisWay(); });
            continue;
        }
        bot.stick(0, 0);
        if (bot.runUntil([&] { return caught(bot) || comesHisWay() || (sheIsOnTheFlight(bot) && goalInTheWest(bot)); },
                         until - bot.elapsed()) &&
            !caught(bot) && !comesHisWay())
            return true;
    }
    return false;
}

// Runs through the points one after another, turning while he runs (the stick held forward) the
// way a player hurries through a doorway and round onto a flight of stairs; false when caught or
// out of time.
bool runThrough(Bot& bot, const Vec3* way, size_t n, double maxSeconds) {
    size_t i = 0;
    for (double t = 0; t < maxSeconds && i < n; t += bot.dt()) {
        SceneObject* p = bot.player();
        if (!p || caught(bot)) break;
        if (tooClose(bot, 1.6f)) {  // right behind her: a step back from her heels
            bot.stick(0, 0);
            bot.frame();
            continue;
        }
        const Vec3 to = way[i] - p->position();
        if (glm::length(Vec2{to.x, to.z}) < (i + 1 < n ? 0.6f : 0.35f)) {
            ++i;
            continue;
        }
        const Vec3 f = p->forward();
        const float err = glm::degrees(std::atan2(f.z * to.x - f.x * to.z, f.x * to.x + f.z * to.z));
        bot.look(std::clamp(err * 0.5f, -30.0f, 30.0f));
        bot.stick(0, std::fabs(err) < 60 ? 1.0f : 0.3f);
        bot.frame();
        if (std::getenv("BOT_TRACE") && std::fmod(bot.elapsed(), 1.0) < bot.dt())
            std::printf("bot %.1f: runs, at (%.1f %.1f %.1f) point %zu\n", bot.elapsed(), feetOf(bot).x, feetOf(bot).y,
                        feetOf(bot).z, i);
    }
    bot.stick(0, 0);
    return i == n;
}

// The attic door's leaf stands wide open: turned most of the way from its shut pose in its frame.
bool doorOpen(const Bot& bot) {
    SceneObject* d = bot.object("vindDoor");
    return d && glm::angle(d->localRotation()) > glm::radians(80.0f);
}

// Up behind her while she goes in: beside the stairs' foot while she climbs with her back to him,
// then up and through the door as soon as it opens with her facing it. False when the door shut
// first, she turned back, or he was caught.
bool upBehindHer(Bot& bot) {
    const auto turnedBack = [&] { return !goalInTheAttic(bot) && !sheIsInTheAttic(bot); };
    if (bot.navigate([&] { return kBesideTheFoot; }, 0.25f, 20, [&] { return caught(bot) || turnedBack(); }) !=
        Bot::Walk::Arrived)
        return false;
    bot.face(kDash[0], 3, 3);
    bot.stick(0, 0);
    // The door swings open in a second; she steps back from the leaf, looking down the stairs,
    // and then turns to it and walks in. He goes as soon as she has turned to it, and keeps close
    // behind her: it shuts four seconds after it began to open.
    const auto go = [&] {
        SceneObject* v = bot.object("VorlaParent");
        const bool facingIn = v && v->forward().z > 0.2f;
        return (sheIsInTheAttic(bot) && herAt(bot).x < 8.8f) || (doorOpen(bot) && facingIn);
    };
    if (!bot.runUntil([&] { return caught(bot) || turnedBack() || go(); }, 40) || !go()) return false;
    if (!runThrough(bot, kDash, std::size(kDash), 6)) return false;
    return inTheAttic(bot) && feetOf(bot).x < kBoxWest;
}

// He walks round the boards that creak (she hears them); the run has put its set down by the time
// he has the controls.
void keepOffTheCreakingBoards(Bot& bot) {
    for (const char* prefix : {"knarr", "knarrX"})
        for (int i = 1; i <= 16; ++i)
            if (SceneObject* o = bot.engine().find(prefix + std::to_string(i))) {
                const Vec3 at = o->position() - Vec3(0, 0.2f, 0);
                bool known = false;
                for (const Bot::QuietSpot& q : bot.quietSpots) known = known || glm::distance(q.at, at) < 0.1f;
                if (!known) bot.quietSpots.push_back({at, 1.3f});
            }
}

}  // namespace

bool inTheAttic(const Bot& bot) { return bot.player() && feetOf(bot).y > kAttic - 0.5f; }

Step hideInTheDuct(Bot& bot, double maxSeconds) {
    if (caught(bot)) return Step::Caught;
    if (!crawlIn(bot)) return caught(bot) ? Step::Caught : Step::Failed;
    const bool gone = bot.runUntil([&] { return caught(bot) || !sheIsInTheAttic(bot); }, maxSeconds);
    if (caught(bot)) return Step::Caught;
    if (!gone) return Step::Failed;
    // Till she is down the stairs, out of earshot of the attic's boards.
    bot.run(5);
    if (!crawlOut(bot)) return caught(bot) ? Step::Caught : Step::Failed;
    return Step::Done;
}

Step intoTheAttic(Bot& bot, double maxSeconds) {
    const double until = bot.elapsed() + maxSeconds;
    keepOffTheCreakingBoards(bot);
    while (!inTheAttic(bot)) {
        if (caught(bot)) return Step::Caught;
        if (!waitForHerToClimb(bot, until)) return caught(bot) ? Step::Caught : Step::Failed;
        if (upBehindHer(bot)) break;
        if (caught(bot)) return Step::Caught;
        // The door shut in front of him: back to the guest room before she comes down.
        bot.navigate([&] { return kWaitSpot; }, 0.3f, 30, [&] { return caught(bot); });
    }
    // Down the box's west side behind her back and round into the east part; there till she has
    // gone down.
    if (!followThrough(bot, kToTheEast, 4, [] { return false; })) return caught(bot) ? Step::Caught : Step::Failed;
    bot.stick(0, 0);
    const bool gone = bot.runUntil([&] { return caught(bot) || !sheIsInTheAttic(bot); }, 300);
    if (caught(bot)) return Step::Caught;
    return gone ? Step::Done : Step::Failed;
}

Step outOfTheAttic(Bot& bot, double maxSeconds) {
    const double until = bot.elapsed() + maxSeconds;
    keepOffTheCreakingBoards(bot);
    while (inTheAttic(bot)) {
        if (caught(bot)) return Step::Caught;
        if (bot.elapsed() > until) return Step::Failed;
        // In the duct she cannot see him wherever she walks up here (her way to the east end
        // passes the strip south of the box).
        if (!crawlIn(bot)) return caught(bot) ? Step::Caught : Step::Failed;
        // Her next visit: she comes up, stands at her waypoint, and heads down again. He crawls
        // out once she walks north on the west side toward the door, her back to the duct.
        const auto leaving = [&] {
            const Vec3 h = herAt(bot);
            SceneObject* v = bot.object("VorlaParent");
            return sheIsInTheAttic(bot) && !goalInTheAttic(bot) && h.x < kBoxWest && h.z > 7.5f && v &&
                   v->forward().z > 0.3f;
        };
        if (!bot.runUntil([&] { return caught(bot) || leaving(); }, until - bot.elapsed()))
            return caught(bot) ? Step::Caught : Step::Failed;
        if (caught(bot)) return Step::Caught;
        if (!crawlOut(bot)) return caught(bot) ? Step::Caught : Step::Failed;
        if (!followThrough(bot, kToTheCloset, 2, [] { return false; }))
            return caught(bot) ? Step::Caught : Step::Failed;
        // Once the door stands open and she has turned to it (or is through), the run.
        bot.face(kOutRun[0], 3, 3);
        bot.stick(0, 0);
        const auto go = [&] {
            SceneObject* v = bot.object("VorlaParent");
            const bool atTheDoor = flat(herAt(bot), {kBoxWest, kAttic, 11.0f}) < 1.5f;
            return herAt(bot).x > kBoxWest || (doorOpen(bot) && atTheDoor && v && v->forward().x > 0.5f);
        };
        if (!bot.runUntil([&] { return caught(bot) || go() || !sheIsInTheAttic(bot); }, 30) || caught(bot))
            return caught(bot) ? Step::Caught : Step::Failed;
        runThrough(bot, kOutRun, std::size(kOutRun), 6);
        if (caught(bot)) return Step::Caught;
        // The door shut in front of him: back into the duct for her next visit.
        if (feetOf(bot).x < kBoxWest) continue;
        // At the top of the stairs inside the box till she has gone on from their foot.
        bot.stick(0, 0);
        const bool off = bot.runUntil(
            [&] { return caught(bot) || (herAt(bot).y < kUpper + 0.5f && flat(herAt(bot), kFlightFoot) > 6); }, 60);
        if (caught(bot)) return Step::Caught;
        if (!off) return Step::Failed;
        if (bot.navigate([&] { return kFlightFoot; }, 0.5f, 30, [&] { return caught(bot) || tooClose(bot); }) !=
            Bot::Walk::Arrived)
            return caught(bot) ? Step::Caught : Step::Failed;
        return Step::Done;
    }
    return Step::Done;
}

}  // namespace scenario

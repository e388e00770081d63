#include "bots/winch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bots/held_item.h"
#include "bots/reach.h"
#include "engine/navigation.h"
#include "engine/physics.h"

namespace scenario {

using namespace eng;

namespace {

constexpr const char* kAction = "Canvas/pickupButton";
constexpr const char* kCrank = "Canvas/brunnsVevButton";
constexpr double kMorningSeconds = 40;
// Where he stands to work the winch: east of the well, facing the handle's end of the axle.
const Vec3 kByTheWinch{14.3f, 0, 18.0f};
// In the cell, where the camera sees him.
const Vec3 kInTheCell{2.0f, -3.6f, 2.0f};
// Across the cell from the door's pins: the hand's ray (5 m) reaches them, the door ray (4 m) does
// not reach the shut door behind them, so its open button, which sits where the action button
// does, stays away.
const Vec3 kByThePins{1.55f, -3.6f, 2.4f};
const Vec3 kCellarHall{8.0f, -3.6f, 3.0f};

void note(const Bot& bot, BotReport& report, std::string what) {
    report.milestones.push_back({std::move(what), bot.elapsed()});
    if (std::getenv("BOT_TRACE")) std::printf("bot %.1f: %s\n", bot.elapsed(), report.milestones.back().what.c_str());
}

// Walks there; when she comes near on the way (he hears her close, or she is in sight), he keeps
// away from her first and goes on. False when caught or the walk does not get there.
bool walkToFeet(Bot& bot, const Vec3& feet, float radius, double maxSeconds, bool dodge = true) {
    if (!dodge) return bot.navigate([&] { return feet; }, radius, maxSeconds) == Bot::Walk::Arrived;
    const double giveUpAt = bot.elapsed() + maxSeconds;
    for (int dodges = 0; dodges < 6 && bot.inControl(); ++dodges) {
        const double left = giveUpAt - bot.elapsed();
        if (left <= 0) return false;
        const Bot::Walk w =
            bot.navigate([&] { return feet; }, radius, left, [&] { return !bot.inControl() || reach::inDanger(bot); });
        if (w == Bot::Walk::Arrived) return true;
        if (w != Bot::Walk::Stopped || !bot.inControl()) return false;
        bot.stick(0, 0);
        reach::keepAwayFromHer(bot);
    }
    return false;
}

// Says why a step gave up (with BOT_TRACE set); false.
bool trace(const Bot& bot, const char* why) {
    if (std::getenv("BOT_TRACE")) std::printf("bot %.1f: %s\n", bot.elapsed(), why);
    return false;
}

// Aims at an object and taps the action button once it shows.
bool aimAndTap(Bot& bot, SceneObject& at, float toleranceDeg = 1.5f) {
    if (!aimAt(bot, at.position(), toleranceDeg, 8)) return trace(bot, "cannot aim");
    if (!bot.runUntil([&] { return bot.object(kAction) != nullptr; }, 1)) {
        if (std::getenv("BOT_TRACE")) {
            SceneObject* eye = bot.object("Player/playerHead/Main Camera/seeHolder");
            auto hit = eye ? bot.engine().module<PhysicsModule>()->raycast(eye->position(), eye->forward(), 5, -257)
                           : std::nullopt;
            std::printf("bot: aiming at %s (%s), the ray meets %s\n", at.name().c_str(), at.tag().c_str(),
                        hit ? hit->object->name().c_str() : "nothing");
        }
        return trace(bot, "no action button");
    }
    return bot.tap(kAction);
}

bool sheIsInTheAttic(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    return v && v->position().y > 6.5f;
}

// Outside the house (it stands on x 0..16, z 0..12).
bool outdoors(const Vec3& p) { return p.x < 0 || p.x > 16 || p.z < 0 || p.z > 12; }

bool sheIsUpstairs(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    return v && v->position().y > 3.0f;
}

}  // namespace

bool throughTheWindow(Bot& bot, bool out) {
    const Vec3 by = out ? Vec3{1.0f, 0, 3.0f} : Vec3{-1.0f, 0, 3.0f};
    if (!walkToFeet(bot, by, 0.3f, 120)) return trace(bot, "not at the window");
    SceneObject* p = bot.player();
    // Level at the window (looking down at an item before tilted the view).
    if (!p || !aimAt(bot, {0, 1.8f, 3.0f}, 2.0f, 5)) return trace(bot, "not facing it");
    if (!bot.runUntil([&] { return bot.object("Canvas/openDoorButton") != nullptr; }, 2))
        return trace(bot, "no open button at the window");
    bot.tap("Canvas/openDoorButton");
    const auto across = [&] {
        SceneObject* q = bot.player();
        return q && (out ? q->position().x < -0.5f : q->position().x > 0.5f);
    };
    if (!bot.runUntil(across, 5)) return false;
    p = bot.player();
    // Away from the window first: while it can jump back, the open button stays offered.
    return p && bot.walkTo({out ? -4.0f : 2.5f, p->position().y, 3.0f}, 0.4f, 10);
}

bool fetchItem(Bot& bot, BotReport& report, const char* tag) {
    SceneObject* p = bot.player();
    if (!p) return false;
    // The nearest one lying loose: the layout's, or the copy dropped where she caught him.
    const PickUp::Item* row = nullptr;
    for (const PickUp::Item& it : PickUp::items())
        if (std::string(it.tag) == tag) row = &it;
    SceneObject* loose = nullptr;
    for (SceneObject* o : bot.engine().findAllWithTag(tag))
        if (o->activeInHierarchy() &&
            (!loose || glm::distance(o->position(), p->position()) < glm::distance(loose->position(), p->position())))
            loose = o;
    if (!row || !loose) return false;
    const LooseItem l{loose, row};
    const Vec3 at = loose->position();
    // The back door is locked: the way between the house and the yard is the window.
    const bool out = outdoors(p->position());
    if (outdoors(at) && !out && !throughTheWindow(bot, true)) return false;
    if (!outdoors(at) && out && (!walkToFeet(bot, {-4.0f, 0, 3.0f}, 0.5f, 120) || !throughTheWindow(bot, false)))
        return false;
    auto* nav = bot.engine().module<NavModule>();
    const Vec3 beside = nav ? nav->samplePosition(at, 3.0f).value_or(at) : at;
    // Up to a step from it: walked into, an item lying on the floor tips over and clatters.
    const auto near = [&] {
        SceneObject* q = bot.player();
        return q && glm::length(Vec2{q->position().x - at.x, q->position().z - at.z}) < 1.4f &&
               std::fabs(q->position().y - 1.38f - beside.y) < 1.0f;  // on its floor
    };
    for (int dodges = 0; dodges < 6; ++dodges) {
        const Bot::Walk w =
            bot.navigate([&] { return beside; }, 0.4f, 90, [&] { return near() || reach::inDanger(bot); });
        if (w == Bot::Walk::Arrived || (w == Bot::Walk::Stopped && near())) return pickUpItem(bot, report, l);
        if (w != Bot::Walk::Stopped || !bot.inControl()) return false;
        bot.stick(0, 0);
        reach::keepAwayFromHer(bot);
    }
    return false;
}

bool putTheHandleOn(Bot& bot, BotReport& report) {
    if (!walkToFeet(bot, kByTheWinch, 0.3f, 120)) return false;
    SceneObject* place = bot.object("brunnsvevPlace");
    if (!place || !aimAndTap(bot, *place)) return false;
    // The handle shows on the axle's end, and the crank button with it.
    if (!bot.runUntil([&] { return bot.object("brunnsvev") != nullptr; }, 1)) return false;
    note(bot, report, "handle on");
    return true;
}

bool crankTheWinch(Bot& bot, BotReport& report) {
    SceneObject* handle = bot.object("brunnsvev");
    if (!handle || !aimAt(bot, handle->position(), 1.5f, 8)) return false;
    if (!bot.runUntil([&] { return bot.object(kCrank) != nullptr; }, 1)) return false;
    // Held until the button goes: the rope's end has come up and the winch turns no more.
    bot.hold(
        kCrank, [&] { return bot.object(kCrank) == nullptr; }, 30);
    if (bot.object(kCrank) || handle->tag() != "Untagged") return false;
    note(bot, report, "rope up");
    return true;
}

bool getShutInTheCell(Bot& bot, BotReport& report) {
    if (!walkToFeet(bot, kCellarHall, 0.5f, 180)) return false;
    if (!walkToFeet(bot, kInTheCell, 0.4f, 30, false)) return false;
    SceneObject* door = bot.object("prisonDoor");
    if (!door || !bot.runUntil([&] { return door->tag() == "prisondoorlocked"; }, 4)) return false;
    note(bot, report, "shut in");
    return true;
}

bool escapeTheCell(Bot& bot, BotReport& report) {
    if (!walkToFeet(bot, kByThePins, 0.3f, 20, false)) return trace(bot, "not across from the pins");
    for (const char* pin : {"Sprint1", "Sprint2"}) {
        SceneObject* p = bot.object(pin);
        if (!p) return trace(bot, "no pin");
        // A pin is a finger thick: the ray has to meet it, not the door behind it.
        if (!aimAndTap(bot, *p, 0.25f)) return false;
        if (!bot.runUntil([&] { return p->tag() == "Untagged"; }, 1)) return trace(bot, "the pin stays");
    }
    note(bot, report, "pins out");
    // The door drops out of its frame two seconds later and lies on the floor.
    SceneObject* door = bot.object("prisonDoor");
    const auto fallen = [&] {
        Body* b = door ? door->getComponent<Body>() : nullptr;
        return !bot.object("prisonDoor") || (b && !b->isKinematic);
    };
    if (!bot.runUntil(fallen, 5)) return trace(bot, "the door hangs on");
    bot.run(2);
    if (!walkToFeet(bot, kCellarHall, 0.5f, 30, false)) return trace(bot, "not out");
    note(bot, report, "out of the cell");
    return true;
}

namespace {

// Where the winch stands: the handle on its axle ("brunnsvev" shows), and the rope's end up (the
// placed handle untagged, the winch done).
bool handleOn(const Bot& bot) { return bot.object("brunnsvev") != nullptr; }
bool ropeUp(const Bot& bot) {
    SceneObject* h = bot.object("brunnsvev");
    return h && h->tag() == "Untagged";
}

// Where a loose winch handle lies: the layout's, or the copy dropped where she caught him.
bool looseHandle(Bot& bot, Vec3& at) {
    SceneObject* p = bot.player();
    bool found = false;
    for (SceneObject* o : bot.engine().findAllWithTag("brunnsvevpickup"))
        if (o->activeInHierarchy() &&
            (!found || (p && glm::distance(o->position(), p->position()) < glm::distance(at, p->position())))) {
            at = o->position();
            found = true;
        }
    return found;
}

// Fetches the handle, unless it lies in his room or he is out already: first he waits in the
// bedroom's corner till she is well away from it (up in the attic for one in the cellar, else down
// in the cellar).
bool getTheHandle(Bot& bot, BotReport& report) {
    if (itemInHand(bot) && std::string(itemInHand(bot)->tag) == "brunnsvevpickup") return true;
    SceneObject* p = bot.player();
    Vec3 handle{0};
    if (!p || !looseHandle(bot, handle)) return trace(bot, "no handle");
    const Vec3 feet = p->position() - Vec3(0, 1.38f, 0);
    const bool near =
        std::fabs(handle.y - feet.y) < 1.5f && glm::distance(Vec2(handle.x, handle.z), Vec2(feet.x, feet.z)) < 4;
    if (!near && !outdoors(p->position())) {
        const bool inTheCellar = handle.y < -1.8f;
        if (!waitInTheCorner(
                bot, [&] { return inTheCellar ? sheIsInTheAttic(bot) : sheIsInTheCellar(bot); }, 1800))
            return trace(bot, "she never went away");
        note(bot, report, inTheCellar ? "she is in the attic" : "she is in the cellar");
    }
    return fetchItem(bot, report, "brunnsvevpickup");
}

// With the handle: out to the well while she is down in the cellar (the back door is locked: out
// through the living room's window), the handle on, the crank held till the rope's end is up.
bool workTheWinch(Bot& bot, BotReport& report) {
    SceneObject* p = bot.player();
    if (!p) return false;
    const bool out = outdoors(p->position());
    if (!handleOn(bot) && !sheIsInTheAttic(bot)) {  // still up there: straight on to the well
        if (!out && p->position().y < 3.0f && !walkToFeet(bot, {3.1f, 3.6f, 10.6f}, 0.5f, 120)) return false;
        if (!(out ? bot.runUntil([&] { return sheIsInTheCellar(bot) || !bot.inControl(); }, 1800)
                  : waitInTheCorner(
                        bot, [&] { return sheIsInTheCellar(bot); }, 1800)) ||
            !bot.inControl())
            return false;
        note(bot, report, "she is in the cellar");
    }
    p = bot.player();
    if (!p || (!outdoors(p->position()) && !throughTheWindow(bot, true))) return false;
    if (!handleOn(bot) && !putTheHandleOn(bot, report)) return false;
    if (!walkToFeet(bot, kByTheWinch, 0.3f, 120)) return false;
    return crankTheWinch(bot, report);
}

// Back in through the window, down into the cell once she is upstairs, shut in and out again.
bool theCell(Bot& bot, BotReport& report) {
    SceneObject* p = bot.player();
    if (!p) return false;
    // Out already on an earlier day: the door lies on the floor (caught after he got out).
    SceneObject* door = bot.object("prisonDoor");
    Body* b = door ? door->getComponent<Body>() : nullptr;
    if (!door || (b && !b->isKinematic)) return bot.inControl();
    if (outdoors(p->position()) && (!walkToFeet(bot, {-4.0f, 0, 3.0f}, 0.5f, 120) || !throughTheWindow(bot, false)))
        return false;
    if (!bot.runUntil([&] { return sheIsUpstairs(bot) || !bot.inControl(); }, 900) || !bot.inControl())
        return trace(bot, "she never went upstairs");
    note(bot, report, "she is upstairs");
    return getShutInTheCell(bot, report) && escapeTheCell(bot, report) && bot.inControl();
}

}  // namespace

bool playWinch(Bot& bot, BotReport& report) {
    // Each morning he takes up where the last day left off: caught on the way, the handle lies
    // where she caught him, the handle on the well stays on, a rope come up stays up.
    for (int tries = 0; tries < 8 && bot.engine().activeSceneName() == "Scene"; ++tries) {
        if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
        const bool done =
            (ropeUp(bot) || ((handleOn(bot) || getTheHandle(bot, report)) && workTheWinch(bot, report))) &&
            theCell(bot, report);
        if (done) return true;
        if (std::getenv("BOT_TRACE")) std::printf("bot %.1f: this round failed\n", bot.elapsed());
        // Caught: the next morning. Failed while free: once she has caught him he starts over.
        if (bot.inControl() && !bot.runUntil([&] { return !bot.inControl(); }, 600)) return false;
        bot.runUntil([&] { return bot.inControl() || bot.engine().activeSceneName() != "Scene"; }, 20);
    }
    return false;
}

}  // namespace scenario

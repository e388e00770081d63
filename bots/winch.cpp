#include "bots/winch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bots/held_item.h"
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

bool walkToFeet(Bot& bot, const Vec3& feet, float radius, double maxSeconds) {
    return bot.navigate([&] { return feet; }, radius, maxSeconds) == Bot::Walk::Arrived;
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

// Through the living room's jump window, out (`out`) or in: up to the volume by it where the jump is
// offered, facing it, the open button; then a step away from it on the far side.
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

bool fetchItem(Bot& bot, BotReport& report, const char* tag) {
    SceneObject* p = bot.player();
    if (!p) return false;
    for (const auto& marker : layoutItems(bot.engine(), p->position()))
        for (const LooseItem& l : marker) {
            if (std::string(l.item->tag) != tag) continue;
            const Vec3 at = l.object->position();
            // The back door is locked: the way between the house and the yard is the window.
            const bool out = outdoors(p->position());
            if (outdoors(at) && !out && !throughTheWindow(bot, true)) return false;
            if (!outdoors(at) && out &&
                (!walkToFeet(bot, {-4.0f, 0, 3.0f}, 0.5f, 120) || !throughTheWindow(bot, false)))
                return false;
            auto* nav = bot.engine().module<NavModule>();
            const Vec3 beside = nav ? nav->samplePosition(at, 3.0f).value_or(at) : at;
            // Up to a step from it: walked into, an item lying on the floor tips over and clatters.
            const auto near = [&] {
                SceneObject* q = bot.player();
                return q && glm::length(Vec2{q->position().x - at.x, q->position().z - at.z}) < 1.4f &&
                       std::fabs(q->position().y - 1.38f - beside.y) < 1.0f;  // on its floor
            };
            const Bot::Walk w = bot.navigate([&] { return beside; }, 0.4f, 90, near);
            if (w != Bot::Walk::Arrived && w != Bot::Walk::Stopped) return false;
            return pickUpItem(bot, report, l);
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
    if (!walkToFeet(bot, kInTheCell, 0.4f, 30)) return false;
    SceneObject* door = bot.object("prisonDoor");
    if (!door || !bot.runUntil([&] { return door->tag() == "prisondoorlocked"; }, 4)) return false;
    note(bot, report, "shut in");
    return true;
}

bool escapeTheCell(Bot& bot, BotReport& report) {
    if (!walkToFeet(bot, kByThePins, 0.3f, 20)) return trace(bot, "not across from the pins");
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
    if (!walkToFeet(bot, kCellarHall, 0.5f, 30)) return trace(bot, "not out");
    note(bot, report, "out of the cell");
    return true;
}

bool playWinch(Bot& bot, BotReport& report) {
    if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
    SceneObject* p = bot.player();
    if (!p) return false;
    // Where the run's layout put the handle. Unless it lies in his room, he waits in the bedroom's
    // corner till she is well away from it: up in the attic for one in the cellar, else down in the
    // cellar.
    Vec3 handle{0};
    bool found = false;
    for (const auto& marker : layoutItems(bot.engine(), p->position()))
        for (const LooseItem& l : marker)
            if (std::string(l.item->tag) == "brunnsvevpickup") {
                handle = l.object->position();
                found = true;
            }
    if (!found) return false;
    const Vec3 feet = p->position() - Vec3(0, 1.38f, 0);
    const bool inHisRoom =
        std::fabs(handle.y - feet.y) < 1.5f && glm::distance(Vec2(handle.x, handle.z), Vec2(feet.x, feet.z)) < 4;
    if (!inHisRoom) {
        const bool inTheCellar = handle.y < -1.8f;
        if (!waitInTheCorner(
                bot, [&] { return inTheCellar ? sheIsInTheAttic(bot) : sheIsInTheCellar(bot); }, 1800))
            return false;
        note(bot, report, inTheCellar ? "she is in the attic" : "she is in the cellar");
    }
    if (!fetchItem(bot, report, "brunnsvevpickup")) return false;
    // Out to the well while she is down in the cellar, down to the cell while she is upstairs.
    p = bot.player();
    if (!p) return false;
    const bool out = outdoors(p->position());
    if (!sheIsInTheAttic(bot)) {  // still up there: straight on to the well
        if (!out && p->position().y < 3.0f && !walkToFeet(bot, {3.1f, 3.6f, 10.6f}, 0.5f, 120)) return false;
        if (!(out ? bot.runUntil([&] { return sheIsInTheCellar(bot); }, 1800)
                  : waitInTheCorner(
                        bot, [&] { return sheIsInTheCellar(bot); }, 1800)))
            return false;
        note(bot, report, "she is in the cellar");
    }
    // The back door is locked: out to the backyard through the living room's window, and back in.
    if (!out && !throughTheWindow(bot, true)) return false;
    if (!putTheHandleOn(bot, report) || !crankTheWinch(bot, report)) return false;
    if (!walkToFeet(bot, {-4.0f, 0, 3.0f}, 0.5f, 120) || !throughTheWindow(bot, false)) return false;
    if (!bot.runUntil([&] { return sheIsUpstairs(bot); }, 900)) return false;
    note(bot, report, "she is upstairs");
    return getShutInTheCell(bot, report) && escapeTheCell(bot, report) && bot.inControl();
}

}  // namespace scenario

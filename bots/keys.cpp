#include "bots/keys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bots/held_item.h"
#include "bots/reach.h"
#include "bots/winch.h"
#include "engine/ui.h"
#include "run/startNewDay.h"

namespace scenario {

using namespace eng;
using reach::Step;

namespace {

constexpr float kCentreToFeet = 1.38f;  // the player object over the floor
constexpr double kMorning = 40;         // black, the day image, waking up
// Where he stands in front of the picture frame, in the volume that takes the pieces.
constexpr Vec3 kAtTheFrame{15.1f, 0, 3.0f};
// In the strip between the playhouse's north wall and the fence: the playhouse stands between him
// and the guillotine.
constexpr Vec3 kBehindThePlayhouse{18.6f, 0, 29.2f};

void note(const Bot& bot, BotReport& report, std::string what) {
    if (std::getenv("BOT_TRACE")) std::printf("bot %.1f: %s\n", bot.elapsed(), what.c_str());
    report.milestones.push_back({std::move(what), bot.elapsed()});
}

int today(const Bot& bot) {
    SceneObject* gc = bot.object("GameController");
    auto* d = gc ? gc->getComponent<startNewDay>() : nullptr;
    return d ? static_cast<int>(d->daysCounter) : 0;
}

bool sheIsAway(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    if (!v) return true;
    const Vec3 at = v->position();
    return at.y < -1.8f || at.y > 7.0f || at.x < 0 || at.x > 16 || at.z < 0 || at.z > 12;
}

// The morning: the controls back, then the bedroom's far corner (she passes the bed without seeing
// him there) until she is down in the cellar, up in the attic or out in the yard and the bedroom
// door is open for him.
// Hidden from her when a step gave up (under a bed, in a coffin), he comes out again.
void leaveHiding(Bot& bot) {
    if (bot.player()) return;
    for (const char* b :
         {"Canvas/allBedButtons/bedButton1", "Canvas/allBedButtons/bedButton2", "Canvas/allBedButtons/bedButton3",
          "Canvas/allBedButtons/CoffinButton1", "Canvas/allBedButtons/CoffinButton2"})
        if (bot.object(b)) {
            bot.tap(b);
            bot.runUntil([&] { return bot.inControl(); }, 2);
            return;
        }
}

// Held in one of her bear traps: he looks down at it until the remove button shows and holds the
// button until he is free.
void outOfATrap(Bot& bot) {
    SceneObject* p = bot.player();
    if (!p || bot.inControl()) return;
    SceneObject* trap = nullptr;
    for (SceneObject* t : bot.engine().findAllWithTag("BearTrapActivated"))
        if (t->activeInHierarchy() && glm::distance(t->position(), p->position()) < 2.5f) trap = t;
    if (!trap) return;
    const Vec3 point = trap->position() + Vec3(0, 0.05f, 0);
    constexpr const char* kRemove = "Canvas/trapButton";
    for (double t = 0; t < 5 && !bot.object(kRemove); t += bot.dt()) {
        SceneObject* cam = bot.object("Player/playerHead/Main Camera");
        if (!cam) return;
        const Vec3 to = point - cam->position();
        const Vec3 f = cam->forward();
        const float yawErr = std::atan2(f.z * to.x - f.x * to.z, f.x * to.x + f.z * to.z) * kRad2Deg;
        const float horizontal = std::max(1e-3f, std::sqrt(to.x * to.x + to.z * to.z));
        const float wantDown = std::atan2(-to.y, horizontal) * kRad2Deg;
        const float down = std::asin(std::clamp(-f.y, -1.0f, 1.0f)) * kRad2Deg;
        bot.look(std::clamp(yawErr * 0.5f, -30.0f, 30.0f), std::clamp(down - wantDown, -30.0f, 30.0f));
        bot.frame();
    }
    bot.look(0, 0);
    if (bot.object(kRemove))
        bot.hold(
            kRemove, [&] { return bot.inControl(); }, 6);
}

bool morning(Bot& bot, const std::function<bool()>& away) {
    leaveHiding(bot);
    outOfATrap(bot);
    if (!bot.runUntil([&] { return bot.inControl(); }, kMorning)) {
        if (std::getenv("BOT_TRACE")) std::printf("bot %.1f: no morning\n", bot.elapsed());
        return false;
    }
    SceneObject* p = bot.player();
    const float floor = p ? p->position().y - kCentreToFeet : 0;
    for (const Vec3& c : {Vec3{3.1f, floor, 10.6f}, Vec3{0.8f, floor, 11.2f}}) bot.walkTo(c, 0.3f, 10);
    const auto doorOpen = [&] {
        SceneObject* d = bot.object("door1");
        return !d || d->tag() != "innerdoorLocked";
    };
    bot.runUntil([&] { return !bot.inControl() || (away() && doorOpen()); }, 1800);
    return bot.inControl();
}
bool morning(Bot& bot) {
    return morning(bot, [&] { return sheIsAway(bot); });
}

// Up in the attic or far out in the yard: away from the cellar and the way down to it.
bool sheIsUpOrOut(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    if (!v) return true;
    const Vec3 at = v->position();
    return at.y > 7.0f || at.x < -6 || at.x > 22 || at.z < -6 || at.z > 18;
}

// Her storey (0 cellar, 1 ground floor and yard, 2 upper floor, 3 attic) and a point's.
int storey(float y) { return y < -1.8f ? 0 : y < 1.8f ? 1 : y < 5.4f ? 2 : 3; }

// Before going for something on another floor: waits where he is (out of her way when she comes)
// until she is neither on his floor nor on the one he goes to, so that the way there is clear.
void waitTillSheIsElsewhere(Bot& bot, const std::string& tag) {
    SceneObject* there = reach::nearest(bot, tag);
    SceneObject* p = bot.player();
    if (!there || !p) return;
    const int to = storey(there->position().y), from = storey(p->position().y - kCentreToFeet);
    const auto elsewhere = [&] {
        SceneObject* v = bot.object("VorlaParent");
        if (!v) return true;
        const int hers = storey(v->position().y);
        return hers != to && hers != from;
    };
    for (double t = 0; t < 600 && bot.inControl() && !elsewhere(); t += 0.5) {
        if (reach::inDanger(bot)) reach::keepAwayFromHer(bot);
        bot.run(0.5);
    }
}

Step fetchWhenClear(Bot& bot, const std::string& tag) {
    if (reach::holding(bot, tag)) return Step::Done;
    waitTillSheIsElsewhere(bot, tag);
    if (!bot.inControl()) return Step::Caught;
    return reach::fetch(bot, tag);
}

// Runs a step until it is done; caught on the way, he starts it over the next morning. False when
// it fails with him free, or the days run out.
bool untilDone(Bot& bot, const std::function<Step()>& step, const std::function<bool()>& away = {}) {
    for (int tries = 0; tries < 6; ++tries) {
        const Step s = step();
        if (std::getenv("BOT_TRACE")) std::printf("bot %.1f: step ended %d\n", bot.elapsed(), static_cast<int>(s));
        if (s == Step::Done) return true;
        if (s == Step::Failed || !(away ? morning(bot, away) : morning(bot))) return false;
    }
    return false;
}

// Walks into the volume in front of the frame until the piece has left his hand.
Step intoTheFrame(Bot& bot) {
    const auto empty = [&] { return itemInHand(bot) == nullptr; };
    for (int attempt = 0; attempt < 3 && !empty();) {
        if (reach::inDanger(bot)) reach::keepAwayFromHer(bot);
        if (!bot.inControl()) return Step::Caught;
        const Bot::Walk w = bot.navigate([] { return kAtTheFrame; }, 0.3f, 120,
                                         [&] { return empty() || !bot.inControl() || reach::inDanger(bot); });
        bot.stick(0, 0);
        if (w == Bot::Walk::Stopped && !empty()) continue;  // she came near: away from her first
        bot.runUntil(empty, 0.5);
        ++attempt;
    }
    if (!bot.inControl()) return Step::Caught;
    return empty() ? Step::Done : Step::Failed;
}

bool messageShows(const Bot& bot) {
    SceneObject* m = bot.object("Canvas/allTexts/playerGetExtraDay");
    auto* t = m ? m->getComponent<Text>() : nullptr;
    return t && t->enabled();
}

// Walks toward her until she has him, then waits for the next morning's controls.
bool caughtOnce(Bot& bot) {
    const double giveUpAt = bot.elapsed() + 1200;
    while (bot.inControl() && bot.elapsed() < giveUpAt) {
        SceneObject* v = bot.object("VorlaParent");
        if (!v) return false;
        const Bot::Walk w = bot.navigate([&] { return v->position(); }, 1.0f, 20, [&] { return !bot.inControl(); });
        if (w != Bot::Walk::Stopped) bot.run(1);  // behind a door locked again: she comes through it
    }
    if (bot.inControl()) return false;
    return bot.runUntil([&] { return bot.inControl() || bot.engine().activeSceneName() != "Scene"; }, kMorning + 20);
}

// In front of the weapon cabinet, the view on its door's middle (the door's own origin is its
// hinge, down at the floor), the action button.
Step pressTheCabinetDoor(Bot& bot) {
    SceneObject* door = bot.object("KeysAndPlaces/vapenskopDoorFrame/vapenskopDoor");
    if (!door) return Step::Failed;
    const Vec3 stand{13.6f, -3.6f, 10.4f};
    const Bot::Walk w =
        bot.navigate([&] { return stand; }, 0.3f, 120, [&] { return !bot.inControl() || reach::inDanger(bot); });
    if (!bot.inControl()) return Step::Caught;
    if (w == Bot::Walk::Stopped) {
        reach::keepAwayFromHer(bot);
        return bot.inControl() ? Step::Failed : Step::Caught;
    }
    if (w != Bot::Walk::Arrived) return Step::Failed;
    const Vec3 middle = door->position() + door->rotation() * Vec3(0.5f, 1.05f, 0);
    if (!aimAt(bot, middle, 1.5f, 8) || !bot.runUntil([&] { return bot.object(reach::kAction) != nullptr; }, 1))
        return Step::Failed;
    bot.tap(reach::kAction);
    bot.run(0.3);
    return door->tag() == "Untagged" ? Step::Done : Step::Failed;
}

bool indoors(const Vec3& p) { return p.x > 0 && p.x < 16 && p.z > 0 && p.z < 12; }

// Through the living-room window (the back door is locked for him), out to the yard west of the
// house or back in, once she is off the ground floor. On that side already, nothing to do.
Step throughTheWindowWhenClear(Bot& bot, bool out) {
    SceneObject* p = bot.player();
    if (!p) return Step::Failed;
    if (indoors(p->position()) != out) return Step::Done;
    for (double t = 0; t < 600 && bot.inControl(); t += 0.5) {
        SceneObject* v = bot.object("VorlaParent");
        // Out: she is neither in the ground floor's rooms nor in the yard; in: not in those rooms.
        if (!v || storey(v->position().y) != 1 || (!out && !indoors(v->position()))) break;
        if (reach::inDanger(bot)) reach::keepAwayFromHer(bot);
        bot.run(0.5);
    }
    if (!bot.inControl()) return Step::Caught;
    if (throughTheWindow(bot, out)) return Step::Done;
    return bot.inControl() ? Step::Failed : Step::Caught;
}

}  // namespace

bool openTheSafe(Bot& bot, BotReport& report) {
    if (!untilDone(bot, [&] { return fetchWhenClear(bot, "safekey"); })) return false;
    note(bot, report, "picked up safekey");
    const bool opened = untilDone(bot, [&] {
        SceneObject* safe = reach::nearest(bot, "safedoor");
        if (!safe) return Step::Done;
        const Step s = reach::pressOn(bot, *safe);
        bot.run(0.3);
        return s == Step::Done && reach::anyTagged(bot, "safedoor") ? Step::Failed : s;
    });
    if (opened) note(bot, report, "opened the safe");
    return opened;
}

bool completeThePicture(Bot& bot, BotReport& report) {
    for (const char* piece : {"tb1", "tb2", "tb3", "tb4"}) {
        const std::string tag = piece;
        const bool placed = untilDone(
            bot,
            [&] {
                const Step s = fetchWhenClear(bot, tag);
                return s == Step::Done ? intoTheFrame(bot) : s;
            },
            [&] { return sheIsUpOrOut(bot); });
        if (!placed) return false;
        note(bot, report, "placed " + tag);
    }
    if (bot.runUntil([&] { return messageShows(bot); }, 1)) note(bot, report, "extra day");
    return true;
}

bool splitTheMelon(Bot& bot, BotReport& report) {
    if (!untilDone(bot, [&] { return fetchWhenClear(bot, "melon"); })) return false;
    note(bot, report, "picked up melon");
    const bool laid = untilDone(bot, [&] {
        if (!reach::holding(bot, "melon")) {
            const Step s = fetchWhenClear(bot, "melon");  // dropped when she caught him
            if (s != Step::Done) return s;
        }
        const Step out = throughTheWindowWhenClear(bot, true);
        if (out != Step::Done) return out;
        SceneObject* block = reach::nearest(bot, "giljocutarea");
        return block ? reach::pressOn(bot, *block) : Step::Failed;
    });
    if (!laid || itemInHand(bot)) return false;
    note(bot, report, "melon under the blade");
    const auto split = [&] { return bot.object("giljotin/keyShow") != nullptr; };
    const bool pulled = untilDone(bot, [&] {
        if (split()) return Step::Done;
        const Step out = throughTheWindowWhenClear(bot, true);
        if (out != Step::Done) return out;
        SceneObject* lever = reach::nearest(bot, "giljotinspak");
        if (!lever) return Step::Failed;
        const Step s = reach::pressOn(bot, *lever, reach::kDoorButton);
        return s == Step::Done && !bot.runUntil(split, 3) ? Step::Failed : s;
    });
    if (!pulled) return false;
    note(bot, report, "melon split");
    if (!untilDone(bot, [&] {
            if (!reach::holding(bot, "weaponkey")) {
                const Step out = throughTheWindowWhenClear(bot, true);
                if (out != Step::Done) return out;
            }
            return reach::fetch(bot, "weaponkey");
        }))
        return false;
    note(bot, report, "picked up weaponkey");
    // The blade's fall calls her to the guillotine, by the way he came: behind the playhouse, out of
    // her sight from the guillotine, until she has gone in again.
    if (bot.navigate([] { return kBehindThePlayhouse; }, 0.4f, 60, [&] { return !bot.inControl(); }) ==
        Bot::Walk::Arrived)
        bot.runUntil(
            [&] {
                SceneObject* v = bot.object("VorlaParent");
                return !bot.inControl() || !v || indoors(v->position()) || storey(v->position().y) != 1;
            },
            300);
    return true;
}

bool openTheWeaponCabinet(Bot& bot, BotReport& report) {
    const bool opened = untilDone(bot, [&] {
        if (!reach::anyTagged(bot, "vapenskopdoor")) return Step::Done;
        if (!reach::holding(bot, "weaponkey")) {
            const Step s = fetchWhenClear(bot, "weaponkey");  // dropped when she caught him
            if (s != Step::Done) return s;
        }
        const Step in = throughTheWindowWhenClear(bot, false);
        if (in != Step::Done) return in;
        waitTillSheIsElsewhere(bot, "vapenskopdoor");
        if (!bot.inControl()) return Step::Caught;
        return pressTheCabinetDoor(bot);
    });
    if (!opened) return false;
    note(bot, report, "opened the weapon cabinet");
    return true;
}

bool caughtUntilDay(Bot& bot, BotReport& report, int day) {
    while (today(bot) < day) {
        if (bot.engine().activeSceneName() != "Scene") return false;
        if (!bot.runUntil([&] { return bot.inControl(); }, kMorning) || !caughtOnce(bot)) return false;
        note(bot, report, "caught");
    }
    return today(bot) == day;
}

bool playMelon(Bot& bot, BotReport& report) {
    return morning(bot) && splitTheMelon(bot, report) && openTheWeaponCabinet(bot, report);
}

bool playKeys(Bot& bot, BotReport& report) {
    // The melon first: it lies upstairs, and the way to the guillotine is out of the living-room
    // window while she is off the ground floor; the key it holds opens the weapon cabinet down in
    // the storage room. Then the pieces, carried while she is elsewhere: the way to them leads down
    // the cellar stairs she comes up by.
    return playMelon(bot, report) && completeThePicture(bot, report) && openTheSafe(bot, report) &&
           caughtUntilDay(bot, report, 6) && bot.runUntil([&] { return bot.inControl(); }, kMorning);
}

}  // namespace scenario

#include "bots/sauna_bot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "bots/held_item.h"
#include "engine/ui.h"

namespace scenario {

using namespace eng;

namespace {

constexpr double kMorning = 55;  // until the controls are handed over, after a capture too
constexpr float kCellar = -3.6f;
// How long he waits behind the sauna door for her to come to the noise: from the far end of the
// yard or the attic at a run she is there within a minute.
constexpr double kComeWithin = 75;
// He drops the item standing here, facing the sauna's east wall: it lands at the far end, 5.5 m in
// from the doorway, so that she comes well in before she counts as there (within 5 m of it, from
// inside the sauna).
const Vec3 kDropFrom{14.8f, kCellar, 2.0f};
const Vec3 kDropToward{16.0f, kCellar, 2.0f};
// Items that would not lie still where they fall (long, round, or the teddy that sets her on him).
bool fitForTheCorner(const PickUp::Item& it) {
    for (const char* tag : {"plankawalk", "shotgun", "armborst", "teddy", "melon", "meat", "brunnsvevpickup"})
        if (std::string(it.tag) == tag) return false;
    return it.hint != nullptr;
}
// Behind the sauna door: it opens out into the cellar hall, and its open leaf, along the wall south
// of the doorway, hides the corner behind it from her as she comes to the doorway and goes in.
// From there the leaf and the bar over the door are in reach of the ray, clear of the leaf's swing.
const Vec3 kBehindTheDoor{9.2f, kCellar, 0.65f};
// Where he works the lever beside the door from: the first of these clear of the traps she left.
const Vec3 kAtTheLever[] = {{9.0f, kCellar, 3.3f}, {9.3f, kCellar, 4.0f}, {8.6f, kCellar, 3.9f}, {9.2f, kCellar, 2.4f}};
// In the crypt, south of its doorway, out of sight of the cellar hall: where he waits for her back.
const Vec3 kInTheCrypt{4.8f, kCellar, 7.0f};
// The bedroom's far corner, round the bed from where he wakes, where he waits.
const Vec3 kBedroomMiddle{3.1f, 3.6f, 10.6f};
const Vec3 kCorner{0.8f, 3.6f, 11.2f};

void note(Bot& bot, BotReport& report, const std::string& what) {
    if (std::getenv("BOT_TRACE")) std::printf("bot %.1f: %s\n", bot.elapsed(), what.c_str());
    report.milestones.push_back({what, bot.elapsed()});
}

SceneObject* her(const Bot& bot) { return bot.object("VorlaParent"); }

bool sheIsInTheSauna(const Bot& bot) {
    SceneObject* v = her(bot);
    if (!v) return false;
    const Vec3 p = v->position();
    return p.y < -1.8f && p.x > 10.3f && p.x < 16 && p.z > 0 && p.z < 4;
}

// Far enough off for the walk down to the cellar and the sauna's far end unseen (at her walking
// pace, 1.2 m/s, with her stop at a waypoint): well into the attic, a long walk from the foot of its
// stairs on the landing he crosses, or out in the yard a long walk round from the hall (on the
// drive, in front of the house).
bool sheIsFarOff(const Bot& bot) {
    constexpr Vec3 kFootOfTheAtticStairs{9.15f, 3.6f, 3.5f};
    constexpr Vec3 kHall{7.2f, 0, 6.0f};
    SceneObject* v = her(bot);
    if (!v) return false;
    const Vec3 p = v->position();
    if (p.y > 7.0f) return enemyWalkTo(bot, kFootOfTheAtticStairs) >= 16;
    const bool outdoors = p.x < 0 || p.x > 16 || p.z < 0 || p.z > 12;
    return outdoors && enemyWalkTo(bot, kHall) >= 28;
}

// The first of the spots with no trap lying within a metre and a half of it (a trap is sprung by
// walking into it), or the first.
Vec3 clearOfTraps(Engine& e, const Vec3* spots, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        bool clear = true;
        for (const char* name : {"BearTrap(Clone)", "BearTrapOrganic(Clone)"})
            for (SceneObject* t : e.findAllNamed(name))
                if (t->activeInHierarchy() &&
                    glm::distance(Vec2{t->position().x, t->position().z}, Vec2{spots[i].x, spots[i].z}) < 1.5f)
                    clear = false;
        if (clear) return spots[i];
    }
    return spots[0];
}

// The middle of a door leaf (it hangs from its hinge along its own x axis).
Vec3 leafMiddle(const SceneObject& door) { return door.position() + door.rotation() * Vec3(0.74f, 1.5f, 0); }

// Keeps still in the bedroom's far corner until `away` holds and the bedroom door is not locked
// (on the second morning it is locked again until she unlocks it on her rounds).
bool waitInTheBedroom(Bot& bot, const std::function<bool()>& away) {
    SceneObject* p = bot.player();
    if (!p) return false;
    const Vec3 at = p->position();
    const bool inTheBedroom = at.y > 3.6f && at.y < 7.0f && at.x < 6 && at.z > 6;
    const auto caught = [&] { return !bot.inControl(); };
    if (!inTheBedroom && bot.navigate([&] { return kBedroomMiddle; }, 0.4f, 90, caught) != Bot::Walk::Arrived)
        return false;
    if (!bot.walkTo(kBedroomMiddle, 0.3f, 10) || !bot.walkTo(kCorner, 0.3f, 10)) return false;
    bot.stick(0, 0);
    SceneObject* door = bot.object("door1");
    const auto locked = [&] { return door && door->tag() == "innerdoorLocked"; };
    return bot.runUntil([&] { return (away() && !locked()) || caught(); }, 1800) && !caught();
}

// The nearest items of the run's layout lie in the children's room while its door is locked again
// (the third morning locks it till she unlocks it on her rounds).
bool nearestItemsLockedIn(const Bot& bot) {
    SceneObject* p = bot.player();
    SceneObject* door = bot.object("door2");
    if (!p || !door || door->tag() != "innerdoorLocked") return false;
    const auto markers = layoutItems(bot.engine(), p->position());
    if (markers.empty() || markers.front().empty()) return false;
    const Vec3 at = markers.front().front().object->position();
    return at.x < 6 && at.z < 6 && at.y > 3.5f && at.y < 7.2f;
}

// Aims the ray at a fitting, waits for the open button and taps it; then waits for `done`.
bool work(Bot& bot, const Vec3& at, const std::function<bool()>& done, double seconds, float toleranceDeg) {
    if (!aimAt(bot, at, toleranceDeg, 4)) return false;
    if (!bot.runUntil([&] { return bot.object("Canvas/openDoorButton") != nullptr; }, 0.5)) return false;
    bot.tap("Canvas/openDoorButton");
    return bot.runUntil(done, seconds);
}

// One day's go: an item to the sauna's far end, the noise, into the crypt; once she is in the
// sauna, the door shut on her, the bar down, the heater on. False when she caught him or a step
// failed.
bool trapHer(Bot& bot, BotReport& report) {
    Engine& e = bot.engine();
    const auto caught = [&] { return !bot.inControl(); };
    // 1. An item of the run's layout, fetched while she is down in the cellar or out of the house.
    if (!itemInHand(bot)) {
        if (!waitInTheBedroom(
                bot, [&] { return (sheIsInTheCellar(bot) || sheIsOutdoors(bot)) && !nearestItemsLockedIn(bot); }))
            return false;
        bool holding = false;
        for (const LooseItem& l : goToNearestItems(bot, report))
            if (!holding && fitForTheCorner(*l.item)) holding = pickUpItem(bot, report, l);
        if (!holding || caught()) return false;
    }
    // 2. Down to the sauna once she is far off, and the item dropped at its far end.
    if (!waitInTheBedroom(bot, [&] { return sheIsFarOff(bot); })) return false;
    note(bot, report, "she is far off");
    const auto caughtOrTrace = [&] {
        if (SceneObject* v = her(bot); v && std::getenv("BOT_TRACE") && std::fmod(bot.elapsed(), 1.0) < bot.dt())
            std::printf("bot %.1f: she is at (%.1f %.1f %.1f)\n", bot.elapsed(), v->position().x, v->position().y,
                        v->position().z);
        return caught();
    };
    if (bot.navigate([&] { return kDropFrom; }, 0.3f, 90, caughtOrTrace) != Bot::Walk::Arrived) return false;
    if (!bot.face(kDropToward, 3, 5)) return false;
    bot.look(0, 0);
    const PickUp::Item* dropped = itemInHand(bot);
    if (!dropped || !dropHeldItem(bot, report) || caught()) return false;
    SceneObject* marker = e.find("TempNavObjects(Clone)");
    if (!marker || marker->position().x < 15.1f) return false;
    note(bot, report, "noise in the sauna");
    // 3. Behind the door till she is in the sauna.
    if (bot.navigate([&] { return kBehindTheDoor; }, 0.3f, 30, caught) != Bot::Walk::Arrived) return false;
    note(bot, report, "behind the door");
    bot.stick(0, 0);
    const bool trace = std::getenv("BOT_TRACE") != nullptr;
    if (!bot.runUntil(
            [&] {
                if (SceneObject* v = her(bot); trace && v && std::fmod(bot.elapsed(), 2.0) < bot.dt())
                    std::printf("bot %.1f: she is at (%.1f %.1f %.1f)\n", bot.elapsed(), v->position().x,
                                v->position().y, v->position().z);
                return sheIsInTheSauna(bot) || caught();
            },
            kComeWithin)) {
        // She has not come (she lost the noise on her way, after her 80 s): he takes the item up
        // again and goes back up to wait for her to be far off once more.
        if (caught()) return false;
        note(bot, report, "she did not come");
        for (SceneObject* copy : e.findAllNamed(std::string(dropped->templ) + "(Clone)"))
            if (copy->position().x > 14 && copy->position().y < -1.8f &&
                bot.navigate([&] { return kDropFrom; }, 0.3f, 30, caught) == Bot::Walk::Arrived) {
                pickUpItem(bot, report, {Ref<SceneObject>(copy), dropped});
                break;
            }
        return false;
    }
    if (caught()) return false;
    note(bot, report, "she is in the sauna");
    // 4. The door shut on her, the bar dropped across it, the heater on.
    SceneObject* door = e.find("bastuDoor");
    SceneObject* bar = e.find("bastuBom");
    SceneObject* lever = e.find("bastuSpak");
    if (!door || !bar || !lever) return false;
    if (door->tag() == "innerdoorOpen" &&
        !work(
            bot, leafMiddle(*door), [&] { return door->tag() == "innerdoorClosed"; }, 2, 2.0f))
        return false;
    if (!sheIsInTheSauna(bot)) return false;
    note(bot, report, "door shut");
    if (!work(
            bot, bar->position(), [&] { return door->tag() == "bastudoorLocked"; }, 1, 1.0f))
        return false;
    note(bot, report, "bar down");
    const Vec3 atTheLever = clearOfTraps(e, kAtTheLever, std::size(kAtTheLever));
    if (bot.navigate([&] { return atTheLever; }, 0.3f, 10, caught) != Bot::Walk::Arrived) return false;
    if (!work(
            bot, lever->position(), [&] { return lever->tag() == "bastuspakOn"; }, 1, 1.0f))
        return false;
    note(bot, report, "heater on");
    return true;
}

// The start point she is back at, by its number, or 0 when she is at none of them.
int startPointAt(const Bot& bot) {
    SceneObject* v = her(bot);
    if (!v) return 0;
    for (int i = 1; i <= 4; ++i)
        if (SceneObject* m = bot.object("VorlaStartPos" + std::to_string(i)))
            if (glm::distance(m->position(), v->position()) < 0.5f) return i;
    return 0;
}

// One of the four gone texts of a knock-out that is no shot is on the screen.
bool goneTextShown(const Bot& bot) {
    for (const char* t : {"vorlaGoneNormalText1", "vorlaGoneEasyText1", "vorlaGoneHardText1", "vorlaGoneExtremeText1"})
        if (SceneObject* o = bot.object(std::string("Canvas/allTexts/") + t))
            if (auto* text = o->getComponent<Text>(); text && text->enabled()) return true;
    return false;
}

}  // namespace

bool playSauna(Bot& bot, BotReport& report) {
    Engine& e = bot.engine();
    // When she catches him on the way he goes on the next morning (the fifth capture ends the run).
    bool trapped = false;
    for (int day = 0; day < 5 && !trapped; ++day) {
        if (!bot.inControl() && !bot.runUntil([&] { return bot.inControl(); }, kMorning + 60)) return false;
        trapped = trapHer(bot, report);
        if (!trapped && bot.inControl()) bot.run(1);  // a step failed with him free: he goes again
    }
    if (!trapped) return false;
    // The heat knocks her out a quarter of a minute later; she falls as a ragdoll and the gone
    // text shows.
    bool text = false;
    if (!bot.runUntil(
            [&] {
                text = text || goneTextShown(bot);
                return e.find("VorlaRagdoll(Clone)") != nullptr;
            },
            25))
        return false;
    note(bot, report, "she fell");
    if (bot.runUntil([&] { return goneTextShown(bot); }, 1) || text) note(bot, report, "gone text");
    // Away from the cellar hall, where one of her start points is, into the crypt to wait for her.
    bot.navigate([&] { return kInTheCrypt; }, 0.4f, 30);
    bot.stick(0, 0);
    if (!bot.runUntil(
            [&] { return !e.find("VorlaRagdoll(Clone)") && bot.object("VorlaParent/animationHolder") != nullptr; },
            300))
        return false;
    const int at = startPointAt(bot);
    if (at == 0) return false;
    note(bot, report, "she is back at VorlaStartPos" + std::to_string(at));
    SceneObject* v = her(bot);
    const Vec3 from = v ? v->position() : Vec3{0};
    if (!bot.runUntil([&] { return her(bot) && glm::distance(her(bot)->position(), from) > 2; }, 30)) return false;
    note(bot, report, "she walks again");
    return true;
}

}  // namespace scenario

#include "bots/door.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "bots/bots.h"
#include "bots/reach.h"

namespace scenario {

using namespace eng;
using reach::anyTagged;
using reach::feetOf;
using reach::floorOf;
using reach::herDistance;
using reach::holding;
using reach::inDanger;
using reach::inHerView;
using reach::keepAwayFromHer;
using reach::nearest;
using reach::Step;
using reach::walkLength;

namespace {

constexpr float kCentreToFeet = 1.38f;  // the player object over the floor
constexpr double kMorning = 40;         // black, the day image, waking up

bool trace() { return std::getenv("BOT_TRACE") != nullptr; }

// The attic door locks itself again each time it closes, and only she opens it: what lies up
// there waits till she has opened it (he is up there, or it stands open).
bool behindTheAtticDoor(Bot& bot, const Vec3& at) {
    if (at.y < 6.5f || feetOf(bot).y > 6.5f) return false;
    SceneObject* d = bot.object("vindDoor");
    return d && d->tag() == "innerdoorLocked";
}

// One job: the item in the hand (none for the lever) and the targets it frees.
struct Job {
    std::string item;
    std::string target;
    std::vector<std::string> after;  // targets that stand in front of this one until they are gone
};

struct DoorOption {
    std::string difficulty = "Normal";
    bool locks = false;
    bool careful = false;  // waits before each job till she is well away (on by default on Hard)
};

DoorOption parse(const std::string& option) {
    DoorOption o;
    std::string rest = option;
    const size_t comma = rest.find(',');
    if (comma != std::string::npos) {
        o.locks = rest.substr(comma + 1) == "locks";
        rest = rest.substr(0, comma);
    }
    if (!rest.empty()) o.difficulty = rest;
    // On Hard she runs faster than on Normal and sees further, and the battery lock adds trips
    // across the house: he gives her more room.
    o.careful = o.difficulty == "Hard";
    return o;
}

// A storey by height: 0 cellar, 1 ground floor and yard, 2 upper floor, 3 attic.
int storey(float y) { return y < -1.8f ? 0 : y < 1.8f ? 1 : y < 5.4f ? 2 : 3; }
constexpr float kFarWalk = 25;     // her walk to him or to where he goes, to count as far off
constexpr double kMostWait = 300;  // he waits this long at most before a job

constexpr const char* kEntries[] = {"Extreme", "Hard", "Normal", "Easy", "Practice"};

// The menu: play, the difficulty, the extra locks if asked for, continue.
bool throughTheMenu(Bot& bot, BotReport& report, const DoorOption& o) {
    Engine& e = bot.engine();
    int entry = -1;
    for (int i = 0; i < 5; ++i)
        if (o.difficulty == kEntries[i]) entry = i;
    if (entry < 0) {
        report.milestones.push_back({"no difficulty '" + o.difficulty + "'", bot.elapsed()});
        return false;
    }
    const std::string menu = "Canvas/allButtons/Menu", page = "Canvas/allButtons/difficultyMenu",
                      options = "Canvas/OptionButtons";
    if (!bot.runUntil([&] { return bot.object(menu + "/helpButton") != nullptr; }, 20)) return false;
    bot.tap(menu + "/playButton");
    bot.frame();
    if (!bot.object(page)) return false;
    bot.tap(page + "/difficultyDropdown");
    if (!bot.tap("Canvas/Dropdown List/Item " + std::to_string(entry) + ": " + kEntries[entry])) return false;
    bot.run(0.1);
    bot.tap(page + "/playGame");
    bot.run(0.1);
    if (!bot.object(options)) return false;
    const bool locksOn = bot.object(options + "/locksToggle/Checkmark") != nullptr;
    if (o.locks && !locksOn) bot.tap(options + "/locksToggle");
    bot.run(0.1);
    report.milestones.push_back({std::string("difficulty ") + kEntries[entry] +
                                     (bot.object(options + "/locksToggle/Checkmark") ? ", extra locks" : ""),
                                 bot.elapsed()});
    bot.tap(options + "/continueButton");
    return bot.runUntil([&] { return e.activeSceneName() == "Scene"; }, 3);
}

}  // namespace

bool playDoor(Bot& bot, BotReport& report, const std::string& option) {
    Engine& e = bot.engine();
    const auto note = [&](std::string what) {
        if (trace()) std::printf("bot %.1f: %s\n", bot.elapsed(), what.c_str());
        report.milestones.push_back({std::move(what), bot.elapsed()});
    };
    const DoorOption o = parse(option);
    if (!throughTheMenu(bot, report, o)) return false;
    note("house");
    // Traced, where she is once a second next to where he walks.
    struct TraceHer {
        Bot& bot;
        std::function<void()> previous;
        ~TraceHer() { bot.observer = previous; }
    } traceHer{bot, bot.observer};
    if (trace())
        bot.observer = [&bot, prev = traceHer.previous, last = -1.0]() mutable {
            if (prev) prev();
            if (bot.elapsed() - last < 1.0) return;
            last = bot.elapsed();
            SceneObject* v = bot.object("VorlaParent");
            if (v)
                std::printf("bot %.1f: she is at (%.1f %.1f %.1f)%s\n", bot.elapsed(), v->position().x, v->position().y,
                            v->position().z, inHerView(bot) ? " seeing him" : "");
        };
    int day = 1;
    // Each morning he waits in the bedroom's far corner (she passes the bed on her rounds without
    // seeing him there) until she is down in the cellar, up in the attic (off its stairs: from
    // them she sees down the upper hall he must cross) or out in the yard.
    const auto morning = [&] {
        if (!bot.runUntil([&] { return bot.inControl() || e.activeSceneName() != "Scene"; }, kMorning) ||
            e.activeSceneName() != "Scene")
            return false;
        SceneObject* p = bot.player();
        const float floor = p ? p->position().y - kCentreToFeet : 0;
        for (const Vec3& c : {Vec3{3.1f, floor, 10.6f}, Vec3{0.8f, floor, 11.2f}}) bot.walkTo(c, 0.3f, 10);
        const auto away = [&] {
            SceneObject* v = bot.object("VorlaParent");
            if (!v) return true;
            const Vec3 at = v->position();
            return at.y < -1.8f || at.y > 7.0f || at.x < 0 || at.x > 16 || at.z < 0 || at.z > 12;
        };
        // The bedroom door locked again (the second morning) stays shut until she has come
        // through it on her rounds.
        const auto doorOpen = [&] {
            SceneObject* d = bot.object("door1");
            return !d || d->tag() != "innerdoorLocked";
        };
        bot.runUntil([&] { return !bot.inControl() || (away() && doorOpen()); }, 1800);
        if (bot.inControl()) note("she is away");
        return bot.inControl();
    };
    if (!morning()) return false;
    // Out of control: held in one of her traps he frees himself and goes on; taken by her, he goes
    // on the next morning.
    const auto lostControl = [&] {
        if (reach::outOfATrap(bot)) {
            note("out of a trap");
            return true;
        }
        ++day;
        return morning();
    };
    // He knows the boards that creak (the run has put its set down by now) and the clock that
    // strikes when he passes in front of it: he walks round them where there is room.
    for (const char* prefix : {"knarr", "knarrX"})
        for (int i = 1; i <= 16; ++i)
            if (SceneObject* o = e.find(prefix + std::to_string(i)))
                bot.quietSpots.push_back({o->position() - Vec3(0, 0.2f, 0), 1.3f});
    if (SceneObject* clock = e.find("klockaTrigger"))
        bot.quietSpots.push_back({clock->position() - Vec3(0, 1.3f, 0), 1.4f});

    // What the door carries, as he sees it on the first morning.
    std::vector<Job> jobs = {{"hammer", "planka", {}},
                             {"avbitare", "bluekabel", {}},
                             {"avbitare", "bluekabelcellar", {}},
                             {"hanglockkey", "hanglock", {}}};
    if (anyTagged(bot, "dpadlock")) jobs.push_back({"dpadlockCode", "dpadlock", {"planka"}});
    if (anyTagged(bot, "batteryholder")) jobs.push_back({"battery", "batteryholder", {"hanglock"}});
    if (bot.object("HallFurniture/extraLockExtreme")) jobs.push_back({"", "spak", {}});
    std::string locks = "two lamps, two planks, hanging lock";
    for (const auto& [tag, name] :
         {std::pair{"dpadlock", "code padlock"}, {"batteryholder", "battery lock"}, {"spak", "extreme lock"}})
        for (const Job& j : jobs)
            if (j.target == tag) locks += std::string(", ") + name;
    note("locks: " + locks);

    double stalledSince = -1;
    while (day <= 7) {
        // The next job: of those whose way is clear, the one whose item (or lever) is nearest; the
        // held item's own jobs first.
        const Job* next = nullptr;
        float bestLen = 1e9f;
        bool left = false;
        for (const Job& j : jobs) {
            if (!anyTagged(bot, j.target)) continue;
            left = true;
            if (std::any_of(j.after.begin(), j.after.end(), [&](const std::string& t) { return anyTagged(bot, t); }))
                continue;
            float len = 0;
            if (!j.item.empty() && !holding(bot, j.item)) {
                SceneObject* item = nearest(bot, j.item);
                if (!item) continue;
                const Vec3 at = item->position();
                // Not where she is now: he comes back for it once she has gone on.
                if (herDistance(bot, Vec3{at.x, floorOf(at), at.z}) < 10 || behindTheAtticDoor(bot, at)) continue;
                len = walkLength(bot, Vec3{at.x, floorOf(at), at.z}, 1.6f);
            } else if (SceneObject* t = nearest(bot, j.target)) {
                const Vec3 at = t->position();
                if (herDistance(bot, Vec3{at.x, floorOf(at), at.z}) < 10 || behindTheAtticDoor(bot, at)) continue;
            }
            if (len < bestLen) {
                bestLen = len;
                next = &j;
            }
        }
        Step s = Step::Done;
        if (left && !next && stalledSince < 0) stalledSince = bot.elapsed();
        if (next) stalledSince = -1;
        if (left && !next && bot.elapsed() - stalledSince < 900) {
            // What is left lies behind a door locked again: she opens it on her rounds.
            if (inDanger(bot)) {
                keepAwayFromHer(bot);
            } else {
                bot.run(2);
            }
            if (!bot.inControl() && !lostControl()) return false;
            continue;
        }
        if (left && !next) {
            if (trace())
                for (const Job& j : jobs) {
                    SceneObject* item = j.item.empty() ? nullptr : nearest(bot, j.item);
                    std::printf(
                        "bot: job %s -> %s: target %d, item %s, walk %.1f\n", j.item.c_str(), j.target.c_str(),
                        int(anyTagged(bot, j.target)), item ? item->name().c_str() : "-",
                        item ? walkLength(bot, Vec3{item->position().x, floorOf(item->position()), item->position().z},
                                          1.6f)
                             : -1.0f);
                    if (SceneObject* p = bot.player())
                        std::printf("bot: he is at (%.2f %.2f %.2f)\n", p->position().x, p->position().y,
                                    p->position().z);
                }
            note("no way to the locks left");
            return false;
        }
        if (next && o.careful) {
            // He goes only once her rounds keep her off his floor and the one he goes to, or far
            // off by her walk; till then he waits where he is, out of her way when she comes.
            SceneObject* to = !next->item.empty() && !holding(bot, next->item) ? nearest(bot, next->item)
                                                                               : nearest(bot, next->target);
            const Vec3 place = to ? to->position() : feetOf(bot);
            const auto clear = [&] {
                SceneObject* v = bot.object("VorlaParent");
                if (!v) return true;
                const int hers = storey(v->position().y);
                if (hers != storey(feetOf(bot).y) && hers != storey(place.y)) return true;
                return !inHerView(bot) && reach::herWalk(bot, feetOf(bot)) > kFarWalk &&
                       reach::herWalk(bot, place) > kFarWalk;
            };
            for (double waited = 0; waited < kMostWait && bot.inControl() && !clear(); waited += 0.5) {
                if (inDanger(bot)) keepAwayFromHer(bot);
                if (bot.inControl()) bot.run(0.5);
            }
            if (!bot.inControl()) {
                if (!lostControl()) return false;
                continue;
            }
        }
        if (next) {
            if (!next->item.empty() && !holding(bot, next->item)) {
                s = reach::fetch(bot, next->item, report);
                if (s == Step::Done) note("picked up " + next->item);
            }
            while (s == Step::Done && anyTagged(bot, next->target)) {
                SceneObject* t = nearest(bot, next->target);
                if (!t) break;
                Ref<SceneObject> target(t);
                const std::string tag = t->tag();
                s = reach::pressOn(bot, *t, report);
                bot.run(0.3);
                if (s == Step::Done && (!target || target->tag() != tag)) note("freed " + tag);
            }
        } else {
            // Every lock is gone: the house key, and the door.
            s = reach::fetch(bot, "exitkey", report);
            if (s == Step::Done) note("picked up exitkey");
            SceneObject* door = s == Step::Done ? nearest(bot, "exitdoor") : nullptr;
            if (s == Step::Done && !door) s = Step::Failed;
            if (s == Step::Done) s = reach::pressOn(bot, *door, report);
            if (s == Step::Done) note("tried the door");
            if (s == Step::Done || s == Step::Caught) {
                // The escape freezes him and blacks out the screen.
                if (bot.runUntil([&] { return e.activeSceneName() == "EndScene"; }, 7)) {
                    note("EndScene");
                    // The escape scene goes on to the menu; where it offers a button for it, he
                    // presses it after a moment.
                    const double arrived = bot.elapsed();
                    bool tapped = false;
                    const bool menu = bot.runUntil(
                        [&] {
                            if (e.activeSceneName() == "Menu") return true;
                            if (!tapped && bot.elapsed() - arrived > 3 && bot.object("Canvas/MenuButton")) {
                                tapped = true;
                                bot.tap("Canvas/MenuButton");
                            }
                            return e.activeSceneName() == "Menu";
                        },
                        120);
                    if (menu) note("back in the menu");
                    return menu;
                }
                if (s == Step::Done) s = Step::Failed;
            }
        }
        if (s == Step::Failed) {
            note("could not do it");
            return false;
        }
        if (s == Step::Caught && !lostControl()) return false;
    }
    return false;
}

}  // namespace scenario

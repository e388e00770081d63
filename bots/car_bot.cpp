#include "bots/car_bot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bots/held_item.h"
#include "bots/reach.h"
#include "engine/navigation.h"

namespace scenario {

using namespace eng;
using reach::Step;

namespace {

constexpr const char* kCarButtons = "Canvas/carButtons/";
constexpr const char* kInOut = "Canvas/allBedButtons/CarButton";
constexpr float kCentreToFeet = 1.38f;  // the player object over the floor
constexpr double kMorning = 40;
constexpr double kGiveUpAfter = 3000;  // game seconds: the five days are long over by then

bool trace() { return std::getenv("BOT_TRACE") != nullptr; }

void note(Bot& bot, BotReport& report, std::string what) {
    if (trace()) std::printf("bot %.1f: %s\n", bot.elapsed(), what.c_str());
    report.milestones.push_back({std::move(what), bot.elapsed()});
}

Vec3 feet(Bot& bot) {
    SceneObject* p = bot.player();
    return p ? p->position() - Vec3(0, kCentreToFeet, 0) : Vec3(0);
}

// Out of the house's walls (it stands on x 0..16, z 0..12): the yard and the garage.
bool outdoors(const Vec3& p) { return p.x < 0 || p.x > 16 || p.z < 0 || p.z > 12; }

// Up under the roof, behind the door that opens only for her.
bool inTheAttic(const Vec3& p) { return p.y > 6.5f; }

// She is far from his way: down in the cellar, up in the attic, or a long walk from him.
bool sheIsAway(Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    return !v || v->position().y < -1.8f || v->position().y > 7.0f || enemyWalkTo(bot, feet(bot)) > 30;
}

// She is on the ground floor near the living room (or out by the window).
bool sheIsByTheWindow(Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    if (!v || std::fabs(v->position().y) > 2.5f) return false;
    return glm::length(Vec2{v->position().x - 1.5f, v->position().z - 3.0f}) < 9;
}

// Through the living-room window, the player's one way between the house and the yard: into the
// volume by it, facing it, the open button; he comes down on the other side. (The shared reaching
// walks one side's mesh only.)
bool throughTheWindow(Bot& bot, bool out) {
    const float side = out ? 1.0f : -1.0f;
    // In only once she is away from the living room, where the window comes down.
    if (!out && !bot.runUntil([&] { return !bot.inControl() || !sheIsByTheWindow(bot); }, 900)) return false;
    const Bot::Walk w = bot.navigate([&] { return Vec3{side, 0, 3.0f}; }, 0.3f, 90);
    if (trace()) std::printf("bot %.1f: by the window (%d)\n", bot.elapsed(), static_cast<int>(w));
    if (w != Bot::Walk::Arrived) return false;
    // Level at the window: looking down at an item before tilted the view.
    if (!aimAt(bot, Vec3{0, 1.8f, 3.0f}, 2.0f, 5)) return false;
    if (!bot.runUntil([&] { return bot.object(reach::kDoorButton) != nullptr; }, 2)) return false;
    bot.tap(reach::kDoorButton);
    if (!bot.runUntil([&] { return bot.player() && bot.player()->position().x * side < -0.5f; }, 6)) return false;
    SceneObject* p = bot.player();
    // Away from the window: while he could jump back, the open button stays offered.
    return p && bot.walkTo({-4.0f * side, p->position().y, 3.0f}, 0.4f, 10);
}

// Onto the side of the window the point is on.
bool toSideOf(Bot& bot, const Vec3& at) {
    if (outdoors(at) == outdoors(feet(bot))) return true;
    if (trace()) std::printf("bot %.1f: through the window\n", bot.elapsed());
    return throughTheWindow(bot, outdoors(at));
}

// The shared press, after the window when the target lies on its other side.
Step press(Bot& bot, SceneObject& target, const std::string& button = reach::kAction) {
    const Ref<SceneObject> held(&target);
    if (!toSideOf(bot, target.position())) return bot.inControl() ? Step::Failed : Step::Caught;
    if (!held) return Step::Failed;
    return reach::pressOn(bot, *held, button);
}

// When no place round an item shows it square on (on a shelf by a wall), up beside it over the
// mesh and the pick-up of the item rounds, which tries from each side of it in turn.
Step pickUpFromBeside(Bot& bot, BotReport& report, const std::string& tag) {
    SceneObject* item = reach::nearest(bot, tag);
    const PickUp::Item* row = PickUp::itemOfTag(tag);
    auto* nav = bot.engine().module<NavModule>();
    if (!item || !row || !nav) return Step::Failed;
    const Vec3 at = item->position();
    const Vec3 beside = nav->samplePosition(Vec3{at.x, reach::floorOf(at), at.z}, 3.0f).value_or(at);
    const auto near = [&] { return glm::length(Vec2{feet(bot).x - at.x, feet(bot).z - at.z}) < 1.4f; };
    for (int attempt = 0; attempt < 4 && bot.inControl() && !near(); ++attempt) {
        bot.navigate([&] { return beside; }, 0.4f, 90,
                     [&] { return !bot.inControl() || near() || reach::inDanger(bot); });
        if (bot.inControl() && !near() && reach::inDanger(bot)) reach::keepAwayFromHer(bot);
    }
    if (!bot.inControl()) return Step::Caught;
    if (!near()) return Step::Failed;
    if (trace()) std::printf("bot %.1f: picks up %s from beside it\n", bot.elapsed(), tag.c_str());
    const bool ok = pickUpOneOf(bot, report, {LooseItem{Ref<SceneObject>(item), row}});
    return !bot.inControl() ? Step::Caught : ok && reach::holding(bot, tag) ? Step::Done : Step::Failed;
}

// Picks up the nearest item of the tag, on either side of the window.
Step fetch(Bot& bot, BotReport& report, const std::string& tag) {
    if (reach::holding(bot, tag)) return Step::Done;
    SceneObject* item = reach::nearest(bot, tag);
    if (!item) return Step::Failed;
    if (!toSideOf(bot, item->position())) return bot.inControl() ? Step::Failed : Step::Caught;
    Step s = reach::fetch(bot, tag);
    if (s == Step::Failed) s = pickUpFromBeside(bot, report, tag);
    if (s == Step::Done) note(bot, report, "picked up " + tag);
    return s;
}

// Uses the held item on every object of the tag; done when none is left.
Step useOnAll(Bot& bot, BotReport& report, const std::string& tag) {
    for (int attempt = 0; attempt < 12; ++attempt) {
        SceneObject* t = reach::nearest(bot, tag);
        if (!t) break;
        const Ref<SceneObject> target(t);
        const Step s = press(bot, *t);
        if (s == Step::Caught) return s;
        bot.run(0.2);
        if (!target || target->tag() != tag) note(bot, report, "fixed " + tag);
    }
    return reach::anyTagged(bot, tag) ? Step::Failed : Step::Done;
}

// Fetches the item and uses it on the place (one of the tag); done once the hand is empty.
Step fit(Bot& bot, BotReport& report, const std::string& item, const std::string& place) {
    const Step got = fetch(bot, report, item);
    if (got != Step::Done) return got;
    SceneObject* at = reach::nearest(bot, place);
    if (!at) return Step::Failed;
    const Step s = press(bot, *at);
    if (s != Step::Done) return s;
    bot.run(0.2);
    if (reach::holding(bot, item)) return Step::Failed;
    note(bot, report, "fixed " + place);
    return Step::Done;
}

// The padlock hangs on the port's latch, whose open button stays up over the action button once
// the view has swept the latch. From where the door ray (4 m) falls short of it and the action
// ray (5 m) still reaches it, only the action button shows.
Step padlockOff(Bot& bot, BotReport& report) {
    const Step got = fetch(bot, report, "hanglockkey");
    if (got != Step::Done) return got;
    SceneObject* padlock = reach::nearest(bot, "hanglockgarage");
    if (!padlock) return Step::Failed;
    const Ref<SceneObject> held(padlock);
    if (!toSideOf(bot, padlock->position())) return bot.inControl() ? Step::Failed : Step::Caught;
    const Vec3 lock = padlock->position();
    const Vec3 from{lock.x - 1.3f, 0, lock.z + 4.25f};  // beside the car's bonnet, looking past it
    for (int attempt = 0; attempt < 3 && held; ++attempt) {
        const Bot::Walk w =
            bot.navigate([&] { return from; }, 0.2f, 90, [&] { return !bot.inControl() || reach::inDanger(bot); });
        if (!bot.inControl()) return Step::Caught;
        if (w == Bot::Walk::Stopped) {
            reach::keepAwayFromHer(bot);
            continue;
        }
        if (w != Bot::Walk::Arrived || !aimAt(bot, lock, 0.5f, 5)) continue;
        bot.run(0.1);
        if (!bot.object(reach::kAction) || bot.object(reach::kDoorButton)) {
            if (trace())
                std::printf("bot %.1f: at the padlock: action %d, door %d\n", bot.elapsed(),
                            int(bot.object(reach::kAction) != nullptr), int(bot.object(reach::kDoorButton) != nullptr));
            continue;
        }
        bot.tap(reach::kAction);
        bot.run(0.3);
        if (!reach::anyTagged(bot, "hanglockgarage")) {
            note(bot, report, "padlock off");
            bot.run(1.5);  // it drops to the floor
            return Step::Done;
        }
    }
    return bot.inControl() ? Step::Failed : Step::Caught;
}

// The tank: the fill button held down until the meter has filled and gone.
Step fillTheTank(Bot& bot, BotReport& report) {
    const Step got = fetch(bot, report, "gascan");
    if (got != Step::Done) return got;
    SceneObject* tank = reach::nearest(bot, "fueltankPlace");
    if (!tank) return Step::Failed;
    const std::string fill = std::string(kCarButtons) + "fillFuelButton";
    const Step s = press(bot, *tank, fill);
    if (s != Step::Done) return s;
    const bool ok = bot.hold(
        fill, [&] { return bot.object(std::string(kCarButtons) + "fillFuelMeter") == nullptr; }, 15);
    if (!bot.inControl()) return Step::Caught;
    if (!ok || reach::anyTagged(bot, "fueltankPlace")) return Step::Failed;
    note(bot, report, "tank filled");
    return Step::Done;
}

// A door or a lid the door button works, and the tag it shows once done.
Step openWith(Bot& bot, BotReport& report, const std::string& name, const std::string& tag, const char* what) {
    SceneObject* o = bot.object(name);
    if (!o) return Step::Failed;
    const Ref<SceneObject> held(o);
    const Step s = press(bot, *o, reach::kDoorButton);
    if (s != Step::Done) return s;
    if (!bot.runUntil([&] { return !held || held->tag() == tag; }, 2)) return Step::Failed;
    bot.run(2.5);  // the port rolls up, the lid swings
    note(bot, report, what);
    return Step::Done;
}

// One piece of the work: whether it is still to do, the item it needs, and the doing.
struct Job {
    std::string item;  // empty: none
    std::function<bool()> toDo;
    std::function<Step()> run;
};

// The next piece of the work, read off the car as a player sees it: the car key last (it must be
// in the hand to start), and before it whatever lies in the attic.
const Job* nextJob(Bot& bot, const std::vector<Job>& jobs) {
    const auto inAttic = [&](const Job& j) {
        if (j.item.empty() || reach::holding(bot, j.item)) return false;
        SceneObject* it = reach::nearest(bot, j.item);
        return it && inTheAttic(it->position());
    };
    const Job* attic = nullptr;
    for (const Job& j : jobs) {
        if (!j.toDo()) continue;
        if (j.item == "carkey" || !inAttic(j)) {
            if (j.item != "carkey") return &j;
            continue;
        }
        if (!attic) attic = &j;
    }
    if (attic) return attic;
    for (const Job& j : jobs)
        if (j.toDo()) return &j;
    return nullptr;
}

constexpr const char* kEntries[] = {"Extreme", "Hard", "Normal", "Easy", "Practice"};

bool throughTheMenu(Bot& bot, BotReport& report, const std::string& difficulty) {
    int entry = -1;
    for (int i = 0; i < 5; ++i)
        if (difficulty == kEntries[i]) entry = i;
    if (entry < 0) return false;
    const std::string menu = "Canvas/allButtons/Menu", page = "Canvas/allButtons/difficultyMenu";
    if (!bot.runUntil([&] { return bot.object(menu + "/helpButton") != nullptr; }, 20)) return false;
    bot.tap(menu + "/playButton");
    bot.frame();
    bot.tap(page + "/difficultyDropdown");
    if (!bot.tap("Canvas/Dropdown List/Item " + std::to_string(entry) + ": " + kEntries[entry])) return false;
    bot.run(0.1);
    bot.tap(page + "/playGame");
    bot.run(0.1);
    report.milestones.push_back({std::string("difficulty ") + kEntries[entry], bot.elapsed()});
    bot.tap("Canvas/OptionButtons/continueButton");
    return bot.runUntil([&] { return bot.engine().activeSceneName() == "Scene"; }, 3);
}

// A run in the car: taps its button and waits for the other direction to be offered (the crash).
bool drive(Bot& bot, BotReport& report, const char* button, const char* next, const char* what) {
    if (!bot.runUntil([&] { return bot.object(std::string(kCarButtons) + button) != nullptr; }, 3)) return false;
    bot.tap(std::string(kCarButtons) + button);
    if (!bot.runUntil([&] { return bot.object(std::string(kCarButtons) + next) != nullptr; }, 10)) return false;
    report.milestones.push_back({what, bot.elapsed()});
    return true;
}

}  // namespace

bool playCar(Bot& bot, BotReport& report, const std::string& option) {
    Engine& e = bot.engine();
    if (!throughTheMenu(bot, report, option.empty() ? "Practice" : option)) return false;
    note(bot, report, "house");
    // Each morning he waits in the bedroom's far corner until she is down in the cellar or up in
    // the attic, then works on the car until it is ready or she catches him.
    const auto morning = [&] {
        if (!bot.runUntil([&] { return bot.inControl() || e.activeSceneName() != "Scene"; }, kMorning) ||
            e.activeSceneName() != "Scene")
            return false;
        const float floor = feet(bot).y;
        for (const Vec3& c : {Vec3{3.1f, floor, 10.6f}, Vec3{0.8f, floor, 11.2f}}) bot.walkTo(c, 0.3f, 10);
        bot.runUntil([&] { return !bot.inControl() || sheIsAway(bot); }, 1800);
        if (bot.inControl()) note(bot, report, "she is away");
        return bot.inControl();
    };
    if (!morning()) return false;

    const auto tagged = [&](const char* tag) { return [&bot, tag] { return reach::anyTagged(bot, tag); }; };
    const auto closed = [&](const char* name, const char* tag) {
        return [&bot, name, tag] {
            SceneObject* o = bot.object(name);
            return o && o->tag() == tag;
        };
    };
    // The bonnet is opened for the repairs under it only (a walk past it may shut it again).
    const auto underTheBonnet = [&] {
        return closed("motorhuv", "motorhuvClosed")() &&
               (reach::anyTagged(bot, "topplocksskruv") || reach::anyTagged(bot, "topplockPlace") ||
                reach::anyTagged(bot, "carbatteryPlace") || bot.object("sparkPlugCable") != nullptr);
    };
    const std::vector<Job> jobs = {
        {"", underTheBonnet, [&] { return openWith(bot, report, "motorhuv", "motorhuvOpen", "bonnet open"); }},
        {"wrench", tagged("topplocksskruv"),
         [&] {
             const Step s = fetch(bot, report, "wrench");
             return s == Step::Done ? useOnAll(bot, report, "topplocksskruv") : s;
         }},
        {"topplock", tagged("topplockPlace"), [&] { return fit(bot, report, "topplock", "topplockPlace"); }},
        {"carbattery", tagged("carbatteryPlace"), [&] { return fit(bot, report, "carbattery", "carbatteryPlace"); }},
        // the cable goes once the plug sits
        {"sparkplug", [&] { return bot.object("sparkPlugCable") != nullptr; },
         [&] { return fit(bot, report, "sparkplug", "sparkplugPlace"); }},
        {"gascan", tagged("fueltankPlace"), [&] { return fillTheTank(bot, report); }},
        {"hanglockkey", tagged("hanglockgarage"), [&] { return padlockOff(bot, report); }},
        {"", [&] { return !reach::anyTagged(bot, "hanglockgarage") && reach::anyTagged(bot, "garageport"); },
         [&] { return openWith(bot, report, "garagePortLatch", "", "port open"); }},
        {"carkey", [&] { return !reach::holding(bot, "carkey"); }, [&] { return fetch(bot, report, "carkey"); }},
    };
    int failures = 0;
    while (const Job* job = nextJob(bot, jobs)) {
        if (bot.elapsed() > kGiveUpAfter) return false;
        if (!job->item.empty() && !reach::holding(bot, job->item)) {
            SceneObject* it = reach::nearest(bot, job->item);
            if (it && inTheAttic(it->position())) {
                note(bot, report, "to the attic for the " + job->item);
                return false;  // the attic door opens only for her
            }
        }
        const Step s = job->run();
        // A jump through the window takes the controls away for a moment; a capture for the night.
        if (s == Step::Caught && bot.runUntil([&] { return bot.inControl(); }, 3)) continue;
        if (s == Step::Caught) {
            note(bot, report, "caught");
            if (!morning()) return false;
        } else if (s == Step::Failed && ++failures > 6) {
            note(bot, report, "could not do it");
            return false;
        }
    }

    // Into the car, the engine.
    SceneObject* side = bot.object("carTrigger");
    if (!side) return false;
    const Vec3 by = side->position();
    bot.navigate([&] { return Vec3{by.x, 0, by.z}; }, 0.4f, 60, [&] { return bot.object(kInOut) != nullptr; });
    bot.stick(0, 0);
    if (!bot.runUntil([&] { return bot.object(kInOut) != nullptr; }, 2)) return false;
    bot.tap(kInOut);
    if (!bot.runUntil([&] { return bot.object(std::string(kCarButtons) + "startCarButton") != nullptr; }, 2))
        return false;
    note(bot, report, "in the car");
    bot.tap(std::string(kCarButtons) + "startCarButton");
    if (!bot.runUntil([&] { return bot.object(std::string(kCarButtons) + "reverseCarButton") != nullptr; }, 2))
        return false;
    note(bot, report, "engine started");
    // Back, into the wall, back, into the wall again, back: the wall is cracked twice.
    const char* what[] = {"backed up", "hit the wall", "backed up", "hit the wall", "backed up"};
    for (int i = 0; i < 5; ++i) {
        const bool back = i % 2 == 0;
        if (!drive(bot, report, back ? "reverseCarButton" : "forwardCarButton",
                   back ? "forwardCarButton" : "reverseCarButton", what[i]))
            return false;
    }
    bot.tap(std::string(kCarButtons) + "forwardCarButton");
    const auto escaped = [&] {
        return bot.object("escapeCam") != nullptr || bot.object("escapeCamNoVorla") != nullptr;
    };
    if (!bot.runUntil(escaped, 10)) return false;
    note(bot, report, "broke through");
    if (!bot.runUntil([&] { return bot.object("Canvas/theEndText") != nullptr; }, 20)) return false;
    note(bot, report, "the end text");
    if (!bot.runUntil([&] { return e.activeSceneName() == "Menu"; }, 40)) return false;
    note(bot, report, "back in the menu");
    return true;
}

}  // namespace scenario

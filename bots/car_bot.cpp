#include "bots/car_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/navigation.h"
#include "engine/physics.h"

namespace scenario {

using namespace eng;

namespace {

constexpr const char* kCamera = "Player/playerHead/Main Camera";
constexpr const char* kEye = "Player/playerHead/Main Camera/seeHolder";
constexpr const char* kHand = "Player/playerHead/Main Camera/handHolder/";
constexpr const char* kAction = "Canvas/pickupButton";
constexpr const char* kOpen = "Canvas/openDoorButton";
constexpr const char* kCarButtons = "Canvas/carButtons/";
constexpr const char* kInOut = "Canvas/allBedButtons/CarButton";
constexpr float kEyeAboveFeet = 2.17f;  // the camera over the floor he stands on
constexpr float kCentreToFeet = 1.38f;  // the player object over the floor
constexpr float kRay = 3.8f;            // short of the filling ray's 4 m (the action ray reaches 5)
constexpr double kMorning = 40;
constexpr double kWalkSeconds = 90;
constexpr double kGiveUpAfter = 3000;  // game seconds: the five days are long over by then

bool trace() { return std::getenv("BOT_TRACE") != nullptr; }

float flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

float floorUnder(const Vec3& p) {
    float best = -3.6f;
    for (float f : {-3.6f, 0.0f, 3.6f, 7.2f})
        if (f <= p.y + 0.3f) best = f;
    return best;
}

// What the middle of the screen rests on, as the rays name it (a body's object for its parts).
SceneObject* underTheRing(Bot& bot) {
    SceneObject* eye = bot.object(kEye);
    if (!eye) return nullptr;
    auto hit = bot.engine().module<PhysicsModule>()->raycast(eye->position(), eye->forward(), kRay, -257);
    if (!hit) return nullptr;
    return hit->body ? &hit->body->object() : hit->object;
}

bool seesFrom(Bot& bot, const Vec3& from, const Vec3& at, const SceneObject& target) {
    const Vec3 d = at - from;
    const float n = glm::length(d);
    if (n < 0.05f || n > kRay) return false;
    auto hit = bot.engine().module<PhysicsModule>()->raycast(from, d / n, kRay, -257);
    if (!hit) return false;
    return (hit->body ? &hit->body->object() : hit->object) == &target;
}

float walkLength(Bot& bot, const Vec3& to, float slack = 0.4f) {
    SceneObject* p = bot.player();
    auto* nav = bot.engine().module<NavModule>();
    if (!p || !nav) return 1e9f;
    const Vec3 feet = p->position() - Vec3(0, kCentreToFeet, 0);
    const NavPath path = nav->findPath(nav->samplePosition(feet, 1.0f).value_or(feet), to);
    if (path.status == NavPathStatus::Invalid || path.corners.empty()) return 1e9f;
    if (flat(path.corners.back(), to) > slack || std::fabs(path.corners.back().y - to.y) > 1.0f) return 1e9f;
    float len = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) len += glm::distance(path.corners[i - 1], path.corners[i]);
    return len;
}

// A point on the walkable floor round `at` from which his eye sees the target square on, the one
// he walks to soonest.
std::optional<Vec3> standPoint(Bot& bot, const SceneObject& target, const Vec3& at) {
    auto* nav = bot.engine().module<NavModule>();
    if (!nav) return std::nullopt;
    const float floor = floorUnder(at);
    std::optional<Vec3> best;
    float bestLen = 1e9f;
    for (float r : {1.1f, 1.5f, 1.9f, 2.4f}) {
        for (int k = 0; k < 16; ++k) {
            const float a = static_cast<float>(k) * kPi / 8;
            const Vec3 want{at.x + r * std::cos(a), floor, at.z + r * std::sin(a)};
            const std::optional<Vec3> on = nav->samplePosition(want, 0.4f);
            if (!on || flat(*on, want) > 0.3f || std::fabs(on->y - floor) > 0.5f) continue;
            const Vec3 eye = *on + Vec3(0, kEyeAboveFeet, 0);
            Vec3 side = glm::cross(at - eye, Vec3(0, 1, 0));
            side = glm::length(side) > 1e-4f ? glm::normalize(side) * 0.02f : Vec3(0.02f, 0, 0);
            if (!seesFrom(bot, eye, at, target) || !seesFrom(bot, eye, at + side, target) ||
                !seesFrom(bot, eye, at - side, target))
                continue;
            const float len = walkLength(bot, *on);
            if (len < bestLen) {
                bestLen = len;
                best = *on;
            }
        }
        if (best) return best;
    }
    return best;
}

SceneObject* nearestTagged(Bot& bot, const std::string& tag) {
    SceneObject* best = nullptr;
    float bestLen = 1e9f;
    for (SceneObject* o : bot.engine().findAllWithTag(tag)) {
        if (!o->activeInHierarchy()) continue;
        const Vec3 at = o->position();
        const float len = walkLength(bot, Vec3{at.x, floorUnder(at), at.z}, 1.6f) + 0.01f * std::fabs(at.y);
        if (len < bestLen || !best) {
            bestLen = len;
            best = o;
        }
    }
    return best;
}

// Turns body and head until the centre of the screen rests on the target (or, without one, on the
// point `at`).
bool aimAt(Bot& bot, SceneObject* target, const Vec3& at, double maxSeconds) {
    bot.stick(0, 0);
    const Ref<SceneObject> held(target);
    for (double t = 0; t < maxSeconds; t += bot.dt()) {
        SceneObject* p = bot.player();
        SceneObject* eye = bot.object(kEye);
        if (!p || !eye || (target && !held)) return false;
        const Vec3 to = (held ? held->position() : at) - eye->position();
        const Vec3 f = p->forward();
        const float yawErr = std::atan2(f.z * to.x - f.x * to.z, f.x * to.x + f.z * to.z) * kRad2Deg;
        const float want = std::atan2(to.y, glm::length(Vec2{to.x, to.z})) * kRad2Deg;
        const float have = std::asin(std::clamp(eye->forward().y, -1.0f, 1.0f)) * kRad2Deg;
        const float pitchErr = want - have;
        if (std::fabs(yawErr) < 1.0f && std::fabs(pitchErr) < 1.0f && (!target || underTheRing(bot) == held.get())) {
            bot.look(0, 0);
            bot.frame();
            return !target || (held && underTheRing(bot) == held.get());
        }
        bot.look(std::clamp(yawErr * 5, -30.0f, 30.0f), std::clamp(pitchErr * 10, -30.0f, 30.0f));
        bot.frame();
    }
    bot.look(0, 0);
    return false;
}
bool aimAt(Bot& bot, SceneObject& target, double maxSeconds) { return aimAt(bot, &target, Vec3(0), maxSeconds); }

// Keeping out of her way, as the door bot does: into a hiding place near by, or away from her.

// She is close on his floor with nothing between her eyes and his.
bool sheIsNear(Bot& bot, float within) {
    SceneObject* v = bot.object("VorlaParent");
    SceneObject* eye = bot.object("VorlaParent/VorlaEye");
    SceneObject* cam = bot.object(kCamera);
    SceneObject* p = bot.player();
    if (!v || !eye || !cam || !p) return false;
    const Vec3 feet = p->position() - Vec3(0, kCentreToFeet, 0);
    if (std::fabs(v->position().y - feet.y) > 2.5f || flat(v->position(), feet) > within) return false;
    const Vec3 d = cam->position() - eye->position();
    const float n = glm::length(d);
    auto hit = bot.engine().module<PhysicsModule>()->raycast(eye->position(), d / n, n, -257);
    return !hit || hit->object == p || (hit->body && &hit->body->object() == p);
}

// She could see him: her eyes turned his way and nothing between, on any floor.
bool inHerView(Bot& bot) {
    SceneObject* eye = bot.object("VorlaParent/VorlaEye");
    SceneObject* cam = bot.object(kCamera);
    SceneObject* p = bot.player();
    if (!eye || !cam || !p) return false;
    const Vec3 d = cam->position() - eye->position();
    const float n = glm::length(d);
    if (n > 25 || n < 1e-3f) return n < 1e-3f;
    if (glm::dot(eye->forward(), d / n) < std::cos(glm::radians(55.0f))) return false;
    auto hit = bot.engine().module<PhysicsModule>()->raycast(eye->position(), d / n, n, -257);
    return !hit || hit->object == p || (hit->body && &hit->body->object() == p);
}

// She is a danger: close on his floor (he hears her), or in sight of him further off.
bool danger(Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    SceneObject* p = bot.player();
    if (!v || !p) return false;
    const Vec3 feet = p->position() - Vec3(0, kCentreToFeet, 0);
    if (inHerView(bot)) return true;
    if (std::fabs(v->position().y - feet.y) > 2.5f) return false;
    return flat(v->position(), feet) < 8 || sheIsNear(bot, 20);
}

// Whether the walk to `to` passes near her: a point of the planned path within `within` of her
// on her floor (he hears her steps there).
bool wayPassesHer(Bot& bot, const Vec3& to, float within) {
    SceneObject* v = bot.object("VorlaParent");
    SceneObject* p = bot.player();
    auto* nav = bot.engine().module<NavModule>();
    if (!v || !p || !nav) return false;
    const Vec3 her = v->position();
    const Vec3 feet = p->position() - Vec3(0, kCentreToFeet, 0);
    const NavPath path = nav->findPath(nav->samplePosition(feet, 1.0f).value_or(feet), to);
    for (size_t i = 1; i < path.corners.size(); ++i) {
        const Vec3 a = path.corners[i - 1], b = path.corners[i];
        const float n = glm::distance(a, b);
        for (float t = 0; t <= n; t += 0.5f) {
            const Vec3 q = n > 0 ? a + (b - a) * (t / n) : a;
            if (std::fabs(q.y - her.y) < 2.0f && flat(q, her) < within) return true;
        }
    }
    return false;
}

// Away from her: to the patrol point on his floor or the next that lies farthest from her and
// not past her, until she is well behind him.
void flee(Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    SceneObject* p = bot.player();
    if (!v || !p) return;
    const Vec3 her = v->position(), me = p->position() - Vec3(0, kCentreToFeet, 0);
    std::optional<Vec3> best;
    float bestScore = -1e9f;
    for (int i = 1; i <= 16; ++i) {
        SceneObject* nav = bot.object("Nav" + std::to_string(i));
        if (!nav) continue;
        const Vec3 at = nav->position();
        if (std::fabs(at.y - me.y) > 4.0f) continue;
        const Vec3 toIt = at - me, toHer = her - me;
        if (glm::dot(Vec2{toIt.x, toIt.z}, Vec2{toHer.x, toHer.z}) > 0 && std::fabs(her.y - me.y) < 2.5f) continue;
        const float len = walkLength(bot, at);
        if (len > 40) continue;
        const float score = glm::distance(at, her) - 0.2f * len;
        if (score > bestScore) {
            bestScore = score;
            best = at;
        }
    }
    if (trace())
        std::printf("bot %.1f: she is near (%.1f %.1f %.1f), in view %d; away from her\n", bot.elapsed(), her.x, her.y,
                    her.z, int(inHerView(bot)));
    if (!best) {
        bot.run(1.0);
        return;
    }
    const Vec3 to = *best;
    bot.navigate([&] { return to; }, 0.5f, 4, [&] { return !bot.inControl(); });
}

// The hiding places he knows: the volume by each, its button and the hidden view it switches on.
struct Hideout {
    const char* volume;
    const char* button;
    const char* view;
};
constexpr Hideout kHideouts[] = {
    {"bedTrigger1", "Canvas/allBedButtons/bedButton1", "bedCam1Holder"},
    {"bedTrigger2", "Canvas/allBedButtons/bedButton2", "bedCam2Holder"},
    {"bedTrigger3", "Canvas/allBedButtons/bedButton3", "bedCam3Holder"},
    {"coffinTrigger4", "Canvas/allBedButtons/CoffinButton1", "coffinHead1"},
};

// Her distance from a point on its floor (far when she is on another).
float herDistance(Bot& bot, const Vec3& at) {
    SceneObject* v = bot.object("VorlaParent");
    if (!v || std::fabs(v->position().y - at.y) > 2.5f) return 1e9f;
    return flat(v->position(), at);
}

// Into the nearest hiding place he reaches before her, and out again once her steps are gone;
// false when none is near (or she found him there: the day ends).
bool hideFromHer(Bot& bot) {
    SceneObject* p = bot.player();
    if (!p) return false;
    const Hideout* best = nullptr;
    float bestLen = 9;
    for (const Hideout& h : kHideouts) {
        SceneObject* v = bot.object(h.volume);
        if (!v) continue;
        const Vec3 at{v->position().x, floorUnder(v->position()), v->position().z};
        const float len = walkLength(bot, at);
        if (len < bestLen && !wayPassesHer(bot, at, 2.5f)) {
            bestLen = len;
            best = &h;
        }
    }
    if (!best) return false;
    SceneObject* v = bot.object(best->volume);
    const Vec3 at = v->position();
    const Hideout h = *best;
    if (trace()) std::printf("bot %.1f: hides at %s\n", bot.elapsed(), h.volume);
    bot.navigate([&] { return at; }, 0.4f, 8, [&] { return !bot.inControl() || bot.object(h.button) != nullptr; });
    bot.stick(0, 0);
    if (!bot.inControl() || !bot.runUntil([&] { return bot.object(h.button) != nullptr; }, 1) || !bot.tap(h.button))
        return false;
    if (!bot.runUntil([&] { return bot.object(h.view) != nullptr; }, 1)) return false;
    SceneObject* view = bot.object(h.view);
    const Vec3 where = view ? view->position() : at;
    double away = 0;
    for (double t = 0; t < 240; t += bot.dt()) {
        if (!bot.object(h.view)) return false;  // she found him: the day ends
        away = herDistance(bot, where) > 11 ? away + bot.dt() : 0;
        if (away > 4) break;
        bot.frame();
    }
    if (trace()) std::printf("bot %.1f: out of %s\n", bot.elapsed(), h.volume);
    bot.tap(h.button);
    return bot.runUntil([&] { return bot.inControl(); }, 2);
}

// Keeps away from her until she has not been a danger for two seconds (half a minute at most):
// into a hiding place near by, or away from her.
void keepAway(Bot& bot) {
    double calm = 0;
    for (double t = 0; t < 30 && bot.inControl(); t += bot.dt()) {
        if (danger(bot)) {
            calm = 0;
            const double before = bot.elapsed();
            // Hidden while she is after him, she finds him: then he runs.
            const bool seen =
                inHerView(bot) || herDistance(bot, bot.player()->position() - Vec3(0, kCentreToFeet, 0)) < 5;
            if ((seen || !hideFromHer(bot)) && bot.inControl()) flee(bot);
            t += bot.elapsed() - before;
            continue;
        }
        if ((calm += bot.dt()) > 2) return;
        bot.frame();
    }
}

// Out of the house's walls (it stands on x 0..16, z 0..12).
bool outdoors(const Vec3& p) { return p.x < 0 || p.x > 16 || p.z < 0 || p.z > 12; }

// She is far from his way: down in the cellar or up in the attic.
bool sheIsAway(Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    return !v || v->position().y < -1.8f || v->position().y > 7.0f;
}

// Through the living-room window, the player's one way between the house and the yard: into the
// volume by it, facing it, the open button; he comes down on the other side.
bool throughTheWindow(Bot& bot, bool out) {
    const float side = out ? 1.0f : -1.0f;
    // In only once she is down in the cellar or up in the attic: the window comes down in the
    // living room, on her rounds.
    if (!out && !bot.runUntil([&] { return !bot.inControl() || sheIsAway(bot); }, 900)) return false;
    const Bot::Walk w = bot.navigate([&] { return Vec3{side, 0, 3.0f}; }, 0.3f, kWalkSeconds);
    SceneObject* p = bot.player();
    if (trace() && p)
        std::printf("bot %.1f: by the window (%d) at (%.1f %.1f %.1f)\n", bot.elapsed(), static_cast<int>(w),
                    p->position().x, p->position().y, p->position().z);
    if (w != Bot::Walk::Arrived) return false;
    SceneObject* window = bot.object("jumpWindow");
    if (!p || !window || !aimAt(bot, *window, 5)) return false;
    if (!bot.runUntil([&] { return bot.object(kOpen) != nullptr; }, 2)) return false;
    bot.tap(kOpen);
    if (!bot.runUntil([&] { return bot.player() && bot.player()->position().x * side < -0.5f; }, 6)) return false;
    p = bot.player();
    // Away from the window: while he could jump back, the open button stays offered.
    return p && bot.walkTo({-4.0f * side, p->position().y, 3.0f}, 0.4f, 10);
}

// Walks to where he sees the target and aims at it; false when there is no such place.
bool reach(Bot& bot, SceneObject& target) {
    const Ref<SceneObject> held(&target);
    int retreats = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!held) return false;
        const Vec3 at = held->position();
        SceneObject* p = bot.player();
        if (p && outdoors(at) != outdoors(p->position())) {
            if (trace()) std::printf("bot %.1f: through the window\n", bot.elapsed());
            if (!throughTheWindow(bot, outdoors(at))) return false;
        }
        std::optional<Vec3> stand = standPoint(bot, *held, at);
        if (!stand) {
            // Out of sight from everywhere near it (a shut door between): up to it and look again.
            auto* nav = bot.engine().module<NavModule>();
            const auto near = nav ? nav->samplePosition(Vec3{at.x, floorUnder(at), at.z}, 1.5f) : std::nullopt;
            if (!near) return false;
            const Vec3 to = *near;
            bot.navigate([&] { return to; }, 0.8f, kWalkSeconds);
            continue;
        }
        const Vec3 to = *stand;
        if (trace())
            std::printf("bot %.1f: to %s from (%.1f %.1f %.1f)\n", bot.elapsed(), held->name().c_str(), to.x, to.y,
                        to.z);
        const Bot::Walk w =
            bot.navigate([&] { return to; }, 0.3f, kWalkSeconds, [&] { return !bot.inControl() || danger(bot); });
        if (!bot.inControl()) return false;
        if (w == Bot::Walk::Stopped) {
            keepAway(bot);
            if (++retreats < 12) --attempt;
            continue;
        }
        if (w != Bot::Walk::Arrived) continue;
        if (held && aimAt(bot, *held, 6)) return true;
        if (trace()) {
            SceneObject* under = underTheRing(bot);
            SceneObject* q = bot.player();
            std::printf("bot %.1f: could not aim; under the ring: %s; at (%.2f %.2f %.2f)\n", bot.elapsed(),
                        under ? under->path().c_str() : "nothing", q ? q->position().x : 0, q ? q->position().y : 0,
                        q ? q->position().z : 0);
        }
    }
    return false;
}

// Aims at the target and taps `button` once it shows; false when it never does.
bool pressOn(Bot& bot, SceneObject& target, const char* button) {
    if (!reach(bot, target)) return false;
    // A door's button left on from the way the ray swept stands over the action button: wait a
    // frame for the rays to settle on the target.
    const Ref<SceneObject> held(&target);
    for (int i = 0; i < 3 && std::string(button) == kAction && bot.object(kOpen) && held; ++i) {
        // The open button left on by a lid the view swept over stands over the action button: a
        // look at the floor takes it away, and back up onto the target from below.
        SceneObject* p = bot.player();
        const Vec3 at = held->position();
        const Vec3 me = p ? p->position() : at;
        aimAt(bot, nullptr, Vec3{me.x + (at.x - me.x) * 0.3f, floorUnder(at), me.z + (at.z - me.z) * 0.3f}, 3);
        bot.run(0.1);
        if (!held || !aimAt(bot, *held, 4)) return false;
    }
    const bool shows = held && bot.runUntil([&] { return bot.object(button) != nullptr; }, 0.5);
    if (trace()) {
        SceneObject* under = underTheRing(bot);
        std::printf("bot %.1f: at %s: button %d, open button %d, under the ring %s\n", bot.elapsed(),
                    held ? held->name().c_str() : "-", int(shows), int(bot.object(kOpen) != nullptr),
                    under ? under->path().c_str() : "nothing");
    }
    if (!shows || (std::string(button) == kAction && bot.object(kOpen))) return false;
    bot.tap(button);
    bot.run(0.2);
    return true;
}

std::string handFor(const std::string& tag) {
    if (tag == "carkey") return "carKey";
    if (tag == "hanglockkey") return "hanglockKey";
    return tag;  // wrench, topplock, carbattery, gascan, sparkplug
}

bool holding(Bot& bot, const std::string& tag) { return bot.object(kHand + handFor(tag)) != nullptr; }

bool fetch(Bot& bot, BotReport& report, const std::string& tag) {
    for (int attempt = 0; attempt < 4 && !holding(bot, tag); ++attempt) {
        SceneObject* item = nearestTagged(bot, tag);
        if (!item) return false;
        pressOn(bot, *item, kAction);
        bot.run(0.2);
    }
    if (!holding(bot, tag)) return false;
    report.milestones.push_back({"picked up " + tag, bot.elapsed()});
    return true;
}

// Uses the held item on every object of the tag; true when none is left.
bool useOnAll(Bot& bot, BotReport& report, const std::string& tag) {
    for (int attempt = 0; attempt < 12; ++attempt) {
        SceneObject* t = nearestTagged(bot, tag);
        if (!t) break;
        const Ref<SceneObject> target(t);
        pressOn(bot, *t, kAction);
        bot.run(0.2);
        if (!target || target->tag() != tag) report.milestones.push_back({"fixed " + tag, bot.elapsed()});
    }
    return nearestTagged(bot, tag) == nullptr;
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

// A run in the car: taps its button and waits for the other direction to be offered (the crash)
// or, at the end, for the escape camera.
bool drive(Bot& bot, BotReport& report, const char* button, const char* next, const char* what) {
    if (!bot.runUntil([&] { return bot.object(std::string(kCarButtons) + button) != nullptr; }, 3)) return false;
    bot.tap(std::string(kCarButtons) + button);
    if (!bot.runUntil([&] { return bot.object(std::string(kCarButtons) + next) != nullptr; }, 10)) return false;
    report.milestones.push_back({what, bot.elapsed()});
    return true;
}

enum class Step { Done, Failed, Caught };

// The next piece of the repair, read off the car as a player sees it, done with what it needs.
Step nextStep(Bot& bot, BotReport& report, bool& ready) {
    const auto result = [&](bool ok) { return !bot.inControl() ? Step::Caught : ok ? Step::Done : Step::Failed; };
    SceneObject* bonnet = bot.object("motorhuv");
    if (bonnet && bonnet->tag() == "motorhuvClosed") {
        const bool ok =
            pressOn(bot, *bonnet, kOpen) && bot.runUntil([&] { return bonnet->tag() == "motorhuvOpen"; }, 2);
        if (ok) report.milestones.push_back({"bonnet open", bot.elapsed()});
        return result(ok);
    }
    if (nearestTagged(bot, "topplocksskruv"))
        return result(fetch(bot, report, "wrench") && useOnAll(bot, report, "topplocksskruv"));
    for (const auto& [item, place] : {std::pair{"topplock", "topplockPlace"}, {"carbattery", "carbatteryPlace"}}) {
        if (!nearestTagged(bot, place)) continue;
        if (!fetch(bot, report, item)) return result(false);
        SceneObject* at = nearestTagged(bot, place);
        const bool ok = at && pressOn(bot, *at, kAction) && !holding(bot, item);
        if (ok) report.milestones.push_back({std::string("fixed ") + place, bot.elapsed()});
        return result(ok);
    }
    if (SceneObject* plug = bot.object("sparkPlugCable")) {  // the cable goes once the plug sits
        (void)plug;
        if (!fetch(bot, report, "sparkplug")) return result(false);
        SceneObject* at = nearestTagged(bot, "sparkplugPlace");
        const bool ok = at && pressOn(bot, *at, kAction) && !holding(bot, "sparkplug");
        if (ok) report.milestones.push_back({"fixed sparkplugPlace", bot.elapsed()});
        return result(ok);
    }
    if (nearestTagged(bot, "fueltankPlace")) {
        // The tank: held down until the meter has filled and gone.
        if (!fetch(bot, report, "gascan")) return result(false);
        SceneObject* tank = nearestTagged(bot, "fueltankPlace");
        const std::string fill = std::string(kCarButtons) + "fillFuelButton";
        bool ok = tank && reach(bot, *tank) && bot.runUntil([&] { return bot.object(fill) != nullptr; }, 1);
        ok = ok && bot.hold(
                       fill, [&] { return bot.object(std::string(kCarButtons) + "fillFuelMeter") == nullptr; }, 15);
        ok = ok && nearestTagged(bot, "fueltankPlace") == nullptr;
        if (ok) report.milestones.push_back({"tank filled", bot.elapsed()});
        return result(ok);
    }
    if (nearestTagged(bot, "hanglockgarage")) {
        if (!fetch(bot, report, "hanglockkey")) return result(false);
        SceneObject* padlock = nearestTagged(bot, "hanglockgarage");
        const bool ok = padlock && pressOn(bot, *padlock, kAction) && !nearestTagged(bot, "hanglockgarage");
        if (ok) report.milestones.push_back({"padlock off", bot.elapsed()});
        bot.run(1.5);  // it drops to the floor
        return result(ok);
    }
    if (SceneObject* latch = nearestTagged(bot, "garageport")) {
        const bool ok =
            pressOn(bot, *latch, kOpen) && bot.runUntil([&] { return !nearestTagged(bot, "garageport"); }, 1);
        bot.run(2.5);  // the port rolls up
        if (ok) report.milestones.push_back({"port open", bot.elapsed()});
        return result(ok);
    }
    const bool ok = fetch(bot, report, "carkey");
    ready = ok;
    return result(ok);
}

}  // namespace

bool playCar(Bot& bot, BotReport& report, const std::string& option) {
    Engine& e = bot.engine();
    const auto note = [&](std::string what) {
        if (trace()) std::printf("bot %.1f: %s\n", bot.elapsed(), what.c_str());
        report.milestones.push_back({std::move(what), bot.elapsed()});
    };
    if (!throughTheMenu(bot, report, option.empty() ? "Practice" : option)) return false;
    note("house");
    // Each morning he waits in the bedroom's far corner until she is down in the cellar or up in
    // the attic, then works on the car until it is ready or she catches him.
    const auto morning = [&] {
        if (!bot.runUntil([&] { return bot.inControl() || e.activeSceneName() != "Scene"; }, kMorning) ||
            e.activeSceneName() != "Scene")
            return false;
        SceneObject* p = bot.player();
        const float floor = p ? p->position().y - kCentreToFeet : 0;
        for (const Vec3& c : {Vec3{3.1f, floor, 10.6f}, Vec3{0.8f, floor, 11.2f}}) bot.walkTo(c, 0.3f, 10);
        bot.runUntil([&] { return !bot.inControl() || sheIsAway(bot); }, 1800);
        if (bot.inControl()) note("she is away");
        return bot.inControl();
    };
    if (!morning()) return false;
    bool ready = false;
    int failures = 0;
    while (!ready) {
        if (bot.elapsed() > kGiveUpAfter) return false;
        const Step s = nextStep(bot, report, ready);
        // A jump through the window takes the controls away for a moment; a capture for the night.
        if (s == Step::Caught && bot.runUntil([&] { return bot.inControl(); }, 3)) continue;
        if (s == Step::Caught) {
            note("caught");
            if (!morning()) return false;
        } else if (s == Step::Failed && ++failures > 6) {
            note("could not do it");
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
    note("in the car");
    bot.tap(std::string(kCarButtons) + "startCarButton");
    if (!bot.runUntil([&] { return bot.object(std::string(kCarButtons) + "reverseCarButton") != nullptr; }, 2))
        return false;
    note("engine started");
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
    note("broke through");
    if (!bot.runUntil([&] { return bot.object("Canvas/theEndText") != nullptr; }, 20)) return false;
    note("the end text");
    if (!bot.runUntil([&] { return e.activeSceneName() == "Menu"; }, 40)) return false;
    note("back in the menu");
    return true;
}

}  // namespace scenario

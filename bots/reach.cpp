#include "bots/reach.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "bots/bots.h"
#include "bots/held_item.h"
#include "engine/navigation.h"
#include "engine/physics.h"

namespace scenario::reach {

using namespace eng;

namespace {

constexpr const char* kCamera = "Player/playerHead/Main Camera";
constexpr const char* kEye = "Player/playerHead/Main Camera/seeHolder";
constexpr float kEyeAboveFeet = 2.17f;  // the camera over the floor he stands on
constexpr float kCentreToFeet = 1.38f;  // the player object over the floor
constexpr float kRay = 4.8f;            // a little short of the action ray's 5 m
constexpr double kSearchSeconds = 120;  // to walk to one place

bool trace() { return std::getenv("BOT_TRACE") != nullptr; }

float flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

// What the middle of the screen rests on: the object a ray from the eye meets (the body's object
// for a part of a moving thing), as a player sees it under the centre ring.
SceneObject* underTheRing(Bot& bot) {
    SceneObject* eye = bot.object(kEye);
    if (!eye) return nullptr;
    auto hit = bot.engine().module<PhysicsModule>()->raycast(eye->position(), eye->forward(), kRay, -257);
    if (!hit) return nullptr;
    return hit->body ? &hit->body->object() : hit->object;
}

// Whether a line from an eye at `from` meets `target` first.
bool seesFrom(Bot& bot, const Vec3& from, const Vec3& at, const SceneObject& target) {
    const Vec3 d = at - from;
    const float n = glm::length(d);
    if (n < 0.05f || n > kRay) return false;
    auto hit = bot.engine().module<PhysicsModule>()->raycast(from, d / n, kRay, -257);
    if (!hit) return false;
    const SceneObject* o = hit->body ? &hit->body->object() : hit->object;
    return o == &target;
}

// Where he can stand to reach `at` on `target` with the ray: a point on the walkable floor round
// it from which his eye sees it, the one he walks to soonest.
std::optional<Vec3> standPoint(Bot& bot, const SceneObject& target, const Vec3& at,
                               const std::vector<Vec3>& avoid = {}) {
    auto* nav = bot.engine().module<NavModule>();
    if (!nav) return std::nullopt;
    const float floor = floorOf(at);
    std::optional<Vec3> best;
    float bestLen = 1e9f;
    for (float r : {1.1f, 1.5f, 1.9f}) {
        for (int k = 0; k < 16; ++k) {
            const float a = static_cast<float>(k) * kPi / 8;
            const Vec3 want{at.x + r * std::cos(a), floor, at.z + r * std::sin(a)};
            const std::optional<Vec3> on = nav->samplePosition(want, 0.4f);
            if (!on || flat(*on, want) > 0.3f || std::fabs(on->y - floor) > 0.5f) continue;
            if (std::any_of(avoid.begin(), avoid.end(), [&](const Vec3& a) { return flat(a, *on) < 0.6f; })) continue;
            // The main door he opens from the hall, the way out of the house.
            if (target.tag() == "exitdoor" && outdoors(*on)) continue;
            // It must show square on, not only at its middle: a target seen edge-on past a wall
            // slips out from under the ring.
            const Vec3 eye = *on + Vec3(0, kEyeAboveFeet, 0);
            Vec3 side = glm::cross(at - eye, Vec3(0, 1, 0));
            side = glm::length(side) > 1e-4f ? glm::normalize(side) * 0.03f : Vec3(0.03f, 0, 0);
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

// The nearest active object of a tag (by the walk to where he would stand for it).
SceneObject* nearestTagged(Bot& bot, const std::string& tag) {
    SceneObject* best = nullptr;
    float bestLen = 1e9f;
    for (SceneObject* o : bot.engine().findAllWithTag(tag)) {
        if (!o->activeInHierarchy()) continue;
        const Vec3 at = o->position();
        const float len = walkLength(bot, Vec3{at.x, floorOf(at), at.z}, 1.6f) + 0.01f * std::fabs(at.y);
        if (len < bestLen || !best) {
            bestLen = len;
            best = o;
        }
    }
    return best;
}

// Where on a target he aims: its middle; on the main door, its leaf above the locks.
Vec3 aimPoint(const SceneObject& o) {
    if (o.tag() == "exitdoor") return o.position() + o.rotation() * Vec3(1.1f, 2.65f, 0);
    return o.position();
}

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

// Her steps are heard this far off by the way she walks (up or down the stairs too).
constexpr float kHearWalk = 11;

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
        // The back door stays locked for him: no running out to the yard by it, or in.
        if (outdoors(at) != outdoors(me)) continue;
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
        // Cornered (every way leads toward her, a dead-end room): the place he reaches well before
        // her, by ways that do not pass her.
        float bestLead = 3;
        for (int i = 1; i <= 16; ++i) {
            SceneObject* nav = bot.object("Nav" + std::to_string(i));
            if (!nav) continue;
            const Vec3 at = nav->position();
            if (outdoors(at) != outdoors(me)) continue;
            const float len = walkLength(bot, at);
            if (len > 40) continue;
            const float lead = herWalk(bot, at) - len;
            if (lead > bestLead && !wayPassesHer(bot, at, 3.0f)) {
                bestLead = lead;
                best = at;
            }
        }
    }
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
        const Vec3 at{v->position().x, floorOf(v->position()), v->position().z};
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

// The crawl hole in the cellar hall: crouched in it he is hidden and she cannot take him, even
// when she saw him go in. He goes in from the east and waits there until she is long gone.
constexpr Vec3 kHoleMouth{7.7f, -3.6f, 11.4f};
constexpr Vec3 kHoleInside{6.55f, -3.6f, 11.45f};

// Crouched: his eye well under its standing height over the floor he is on.
bool crouching(Bot& bot) {
    SceneObject* cam = bot.object(kCamera);
    return cam && cam->position().y - floorOf(cam->position() - Vec3(0, 0.9f, 0)) < 1.6f;
}

// Up from crouching; under a low ceiling he cannot, so he steps on toward `open` and tries again.
void standUp(Bot& bot, const Vec3& open) {
    for (int i = 0; i < 4 && crouching(bot) && bot.inControl(); ++i) {
        bot.tap("Canvas/crouchButton");
        bot.run(0.3);
        if (crouching(bot)) bot.walkTo(open, 0.3f, 2);
    }
    bot.stick(0, 0);
}

bool intoTheHole(Bot& bot) {
    const Vec3 me = feetOf(bot);
    if (std::fabs(me.y - kHoleMouth.y) > 1.0f) return false;
    const float len = walkLength(bot, kHoleMouth);
    if (len > 12 || herWalk(bot, kHoleMouth) < len + 1.5f || wayPassesHer(bot, kHoleMouth, 2.5f)) return false;
    if (trace()) std::printf("bot %.1f: to the crawl hole\n", bot.elapsed());
    bot.navigate([] { return kHoleMouth; }, 0.4f, 10, [&] { return !bot.inControl(); });
    if (!bot.inControl() || flat(feetOf(bot), kHoleMouth) > 0.6f) return false;
    if (!crouching(bot)) bot.tap("Canvas/crouchButton");
    bot.run(0.3);
    bot.walkTo(kHoleInside, 0.25f, 4);
    bot.stick(0, 0);
    double away = 0;
    for (double t = 0; t < 300 && bot.inControl(); t += bot.dt()) {
        away = herWalk(bot, kHoleMouth) > 16 ? away + bot.dt() : 0;
        if (away > 5) break;
        bot.frame();
    }
    if (trace()) std::printf("bot %.1f: out of the crawl hole\n", bot.elapsed());
    bot.walkTo(kHoleMouth, 0.3f, 4);
    standUp(bot, kHoleMouth + Vec3(1.0f, 0, 0));
    return bot.inControl();
}

// Out of the living room by the window when she comes: she has to go round by the back door. He
// waits outside till she is well away from the window, or until she comes out, and goes back in.
bool outByTheWindow(Bot& bot) {
    const Vec3 me = feetOf(bot), by{1.0f, 0, 3.0f};
    if (std::fabs(me.y) > 1.0f || me.x < 0 || me.x > 6 || me.z < 0 || me.z > 6.5f) return false;
    if (walkLength(bot, by) > 7 || wayPassesHer(bot, by, 2.0f)) return false;
    if (!throughTheWindow(bot, true, true)) return false;
    double calm = 0;
    for (double t = 0; t < 180 && bot.inControl(); t += bot.dt()) {
        SceneObject* v = bot.object("VorlaParent");
        if (v && outdoors(v->position()) && herWalk(bot, feetOf(bot)) < 14) break;  // she came out
        calm = (!inHerView(bot) && herWalk(bot, by) > 14) ? calm + bot.dt() : 0;
        if (calm > 6) break;
        bot.frame();
    }
    // Back in, so that whoever called goes on in the house.
    if (bot.inControl()) throughTheWindow(bot, false, true);
    return bot.inControl();
}

// Turns the body (look pad across) and the head (look pad up and down) until the centre of the
// screen rests on `target` at `at`.
bool aimAt(Bot& bot, SceneObject& target, const Vec3& at, double maxSeconds) {
    bot.stick(0, 0);
    for (double t = 0; t < maxSeconds; t += bot.dt()) {
        SceneObject* p = bot.player();
        SceneObject* eye = bot.object(kEye);
        if (!p || !eye || !bot.inControl()) return false;
        const Vec3 to = at - eye->position();
        const Vec3 f = p->forward();
        const float yawErr = std::atan2(f.z * to.x - f.x * to.z, f.x * to.x + f.z * to.z) * kRad2Deg;
        const Vec3 ef = eye->forward();
        const float want = std::atan2(to.y, glm::length(Vec2{to.x, to.z})) * kRad2Deg;
        const float have = std::asin(std::clamp(ef.y, -1.0f, 1.0f)) * kRad2Deg;
        const float pitchErr = want - have;
        if (inDanger(bot)) {
            bot.look(0, 0);
            return false;
        }
        if (std::fabs(yawErr) < 1.5f && std::fabs(pitchErr) < 1.5f && underTheRing(bot) == &target) {
            bot.look(0, 0);
            bot.frame();
            return underTheRing(bot) == &target;
        }
        bot.look(std::clamp(yawErr * 5, -30.0f, 30.0f), std::clamp(pitchErr * 10, -30.0f, 30.0f));
        bot.frame();
    }
    bot.look(0, 0);
    return false;
}

}  // namespace

float floorOf(const Vec3& p) {
    float best = -3.6f;
    for (float f : {-3.6f, 0.0f, 3.6f, 7.2f})
        if (f <= p.y + 0.3f) best = f;
    return best;
}

Vec3 feetOf(const Bot& bot) {
    SceneObject* p = bot.player();
    return p ? p->position() - Vec3(0, kCentreToFeet, 0) : Vec3(0);
}

// Out in the yard (the garage too): on the ground outside the house's walls.
bool outdoors(const Vec3& feet) {
    return feet.y > -1.0f && feet.y < 2.0f && (feet.x < 0 || feet.x > 16 || feet.z < 0 || feet.z > 12);
}

namespace {

constexpr float kHalfLeaf = 0.74f;  // a door leaf's middle from its hinge

float fromSegment(const Vec3& c, const Vec3& a, const Vec3& b) {
    const Vec2 ab{b.x - a.x, b.z - a.z}, ac{c.x - a.x, c.z - a.z};
    const float n = glm::dot(ab, ab);
    const float t = n > 1e-6f ? std::clamp(glm::dot(ac, ab) / n, 0.0f, 1.0f) : 0.0f;
    return glm::length(ac - ab * t);
}

// Whether a planned way crosses the doorway of a door locked for him: the mesh runs on through a
// shut leaf, so the plan alone does not show it.
bool throughALockedDoor(Bot& bot, const NavPath& path) {
    for (SceneObject* d : bot.engine().findAllWithTag("innerdoorLocked")) {
        if (!d->activeInHierarchy()) continue;
        const Vec3 mid = d->position() + d->rotation() * Vec3(kHalfLeaf, 0, 0);
        for (size_t i = 1; i < path.corners.size(); ++i) {
            const Vec3 a = path.corners[i - 1], b = path.corners[i];
            if (mid.y < std::min(a.y, b.y) - 1.0f || mid.y > std::max(a.y, b.y) + 1.0f) continue;
            if (fromSegment(mid, a, b) < kHalfLeaf) return true;
        }
    }
    return false;
}

}  // namespace

// How far he walks to a point over the navigation mesh. A way that ends short of it, or crosses a
// door locked for him, is no way.
float walkLength(Bot& bot, const Vec3& to, float slack) {
    SceneObject* p = bot.player();
    auto* nav = bot.engine().module<NavModule>();
    if (!p || !nav) return 1e9f;
    const Vec3 feet = p->position() - Vec3(0, kCentreToFeet, 0);
    const auto length = [&](const Vec3& a, const Vec3& b, float within) {
        const NavPath path = nav->findPath(nav->samplePosition(a, 1.0f).value_or(a), b);
        if (path.status == NavPathStatus::Invalid || path.corners.empty()) return 1e9f;
        if (flat(path.corners.back(), b) > within || std::fabs(path.corners.back().y - b.y) > 1.0f) return 1e9f;
        if (throughALockedDoor(bot, path)) return 1e9f;
        float len = 0;
        for (size_t i = 1; i < path.corners.size(); ++i) len += glm::distance(path.corners[i - 1], path.corners[i]);
        return len;
    };
    // Between house and yard he goes by the living-room window.
    if (outdoors(feet) != outdoors(to)) {
        const Vec3 inside{1.0f, 0, 3.0f}, outside{-1.0f, 0, 3.0f};
        const bool out = outdoors(to);
        return std::min(1e9f,
                        length(feet, out ? inside : outside, 0.4f) + 2 + length(out ? outside : inside, to, slack));
    }
    return length(feet, to, slack);
}

// How far she walks to a point over the navigation mesh (far when no way is planned): her steps
// carry up and down the stairs, so this is how near he hears her.
float herWalk(Bot& bot, const Vec3& to) {
    SceneObject* v = bot.object("VorlaParent");
    auto* nav = bot.engine().module<NavModule>();
    if (!v || !nav) return 1e9f;
    const std::optional<Vec3> from = nav->samplePosition(v->position(), 1.5f);
    const std::optional<Vec3> end = nav->samplePosition(to, 1.5f);
    if (!from || !end) return 1e9f;
    const NavPath path = nav->findPath(*from, *end);
    if (path.status == NavPathStatus::Invalid || path.corners.empty()) return 1e9f;
    // A way that stops short (a locked door between) does not bring her.
    if (flat(path.corners.back(), *end) > 0.5f || std::fabs(path.corners.back().y - end->y) > 1.0f) return 1e9f;
    float len = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) len += glm::distance(path.corners[i - 1], path.corners[i]);
    return len;
}

// Her distance from a point on its floor (far when she is on another).
float herDistance(Bot& bot, const Vec3& at) {
    SceneObject* v = bot.object("VorlaParent");
    if (!v || std::fabs(v->position().y - at.y) > 2.5f) return 1e9f;
    return flat(v->position(), at);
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

// She is a danger: close on his floor (he hears her), in sight of him further off, or close by
// way of the stairs.
bool inDanger(Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    SceneObject* p = bot.player();
    if (!v || !p) return false;
    const Vec3 feet = p->position() - Vec3(0, kCentreToFeet, 0);
    if (inHerView(bot)) return true;
    if (std::fabs(v->position().y - feet.y) < 2.5f && (flat(v->position(), feet) < 8 || sheIsNear(bot, 20)))
        return true;
    return glm::distance(v->position(), feet) < kHearWalk + 4 && herWalk(bot, feet) < kHearWalk;
}

// Keeps away from her until she has not been a danger for two seconds (half a minute at most):
// into the crawl hole, out by the window, into a hiding place near by, or away from her.
void keepAwayFromHer(Bot& bot) {
    double calm = 0;
    for (double t = 0; t < 30 && bot.inControl(); t += bot.dt()) {
        if (inDanger(bot)) {
            calm = 0;
            const double before = bot.elapsed();
            // Hidden while she is after him, she finds him: then he runs.
            const bool seen =
                inHerView(bot) || herDistance(bot, bot.player()->position() - Vec3(0, kCentreToFeet, 0)) < 5;
            if (intoTheHole(bot) || outByTheWindow(bot)) {
                t += bot.elapsed() - before;
                continue;
            }
            if ((seen || !hideFromHer(bot)) && bot.inControl()) flee(bot);
            t += bot.elapsed() - before;
            continue;
        }
        if ((calm += bot.dt()) > 2) return;
        bot.frame();
    }
}

// The back door stays locked for him and the main door is the way out at the end, so he goes
// between house and yard by the living-room window: into the volume by it, facing it, the open
// button; then a step away from it on the other side (the button there takes him back).
bool throughTheWindow(Bot& bot, bool out, bool fleeing) {
    const Vec3 by = out ? Vec3{1.0f, 0, 3.0f} : Vec3{-1.0f, 0, 3.0f};
    const Vec3 beyond = out ? Vec3{-3.0f, 0, 3.0f} : Vec3{2.6f, 0, 3.0f};
    if (trace()) std::printf("bot %.1f: through the window %s\n", bot.elapsed(), out ? "out" : "in");
    if (bot.navigate([&] { return by; }, 0.3f, fleeing ? 8 : kSearchSeconds,
                     [&] { return !bot.inControl() || (!fleeing && inDanger(bot)); }) != Bot::Walk::Arrived)
        return false;
    SceneObject* p = bot.player();
    if (!p || !bot.face({out ? -2.0f : 2.0f, p->position().y, 3.0f}, 2.0f, 5)) return false;
    // Head up: he may still look down at the last thing he picked up, and the ray would meet the wall.
    for (double t = 0; t < 2; t += bot.dt()) {
        SceneObject* eye = bot.object(kEye);
        if (!eye || std::fabs(eye->forward().y) < 0.05f) break;
        bot.look(0, std::clamp(-std::asin(std::clamp(eye->forward().y, -1.0f, 1.0f)) * kRad2Deg * 10, -30.0f, 30.0f));
        bot.frame();
    }
    if (!bot.runUntil([&] { return bot.object(kDoorButton) != nullptr; }, 2)) {
        if (trace()) {
            SceneObject* under = underTheRing(bot);
            SceneObject* eye = bot.object(kEye);
            std::printf(
                "bot %.1f: no open button at the window; under the ring: %s; eye (%.2f %.2f %.2f) "
                "looking (%.2f %.2f %.2f)\n",
                bot.elapsed(), under ? under->name().c_str() : "nothing", eye->position().x, eye->position().y,
                eye->position().z, eye->forward().x, eye->forward().y, eye->forward().z);
        }
        return false;
    }
    bot.tap(kDoorButton);
    if (!bot.runUntil([&] { return bot.player() && (bot.player()->position().x < 0) == out; }, 5)) return false;
    if (!bot.runUntil([&] { return bot.inControl(); }, 5)) return false;
    p = bot.player();
    return p && bot.walkTo({beyond.x, p->position().y, beyond.z}, 0.4f, 10);
}

namespace {

Step pressWith(Bot& bot, SceneObject& target, const std::string& button, BotReport* report) {
    Ref<SceneObject> held(&target);
    const double giveUpAt = bot.elapsed() + 900;
    int attempt = 0;
    std::vector<Vec3> avoid;  // where the door button took the press
    while (attempt < 3 && bot.elapsed() < giveUpAt) {
        if (!held) return Step::Done;
        const Vec3 at = aimPoint(*held);
        std::optional<Vec3> stand = standPoint(bot, *held, at, avoid);
        if (!stand && !avoid.empty()) {
            avoid.clear();
            stand = standPoint(bot, *held, at);
        }
        if (!stand) {
            // Out of sight from everywhere near (a shut door between): walk up to it over the
            // mesh, opening the doors on the way, and look again.
            auto* nav = bot.engine().module<NavModule>();
            const std::optional<Vec3> near =
                nav ? nav->samplePosition(Vec3{at.x, floorOf(at), at.z}, 1.5f) : std::nullopt;
            if (near && attempt < 2) {
                ++attempt;
                const Vec3 to = *near;
                bot.navigate([&] { return to; }, 0.8f, kSearchSeconds,
                             [&] { return !bot.inControl() || inDanger(bot); });
                if (!bot.inControl()) return Step::Caught;
                if (inDanger(bot)) keepAwayFromHer(bot);
                continue;
            }
        }
        if (!stand) {
            if (trace())
                std::printf("bot %.1f: no place to reach %s at (%.2f %.2f %.2f)\n", bot.elapsed(), held->name().c_str(),
                            at.x, at.y, at.z);
            return Step::Failed;
        }
        if (trace())
            std::printf("bot %.1f: to %s at (%.1f %.1f %.1f) from (%.1f %.1f %.1f)\n", bot.elapsed(),
                        held->name().c_str(), at.x, at.y, at.z, stand->x, stand->y, stand->z);
        if (outdoors(*stand) != outdoors(feetOf(bot))) {
            const bool out = outdoors(*stand);
            if (throughTheWindow(bot, out, false)) {
                if (report)
                    report->milestones.push_back({out ? "out by the window" : "in by the window", bot.elapsed()});
            } else {
                if (!bot.inControl()) return Step::Caught;
                if (inDanger(bot)) keepAwayFromHer(bot);
                if (!bot.inControl()) return Step::Caught;
                ++attempt;
            }
            continue;
        }
        // He listens first: with her steps on his way he waits where he is, out of her way when
        // she comes.
        while (bot.inControl() && bot.elapsed() < giveUpAt && wayPassesHer(bot, *stand, 7)) {
            if (inDanger(bot)) {
                keepAwayFromHer(bot);
            } else {
                bot.run(0.2);
            }
        }
        if (!bot.inControl()) return Step::Caught;
        double checked = bot.elapsed();
        const Bot::Walk w = bot.navigate([&] { return *stand; }, 0.3f, kSearchSeconds,
                                         [&] {
                                             if (!bot.inControl() || inDanger(bot)) return true;
                                             if (bot.elapsed() - checked < 0.5) return false;
                                             checked = bot.elapsed();
                                             return wayPassesHer(bot, *stand, 6);
                                         });
        if (!bot.inControl()) return Step::Caught;
        if (w == Bot::Walk::Stopped) {
            // She came near or onto his way: away from her, then plan again.
            if (inDanger(bot)) keepAwayFromHer(bot);
            if (!bot.inControl()) return Step::Caught;
            continue;
        }
        ++attempt;
        if (w != Bot::Walk::Arrived) {
            if (trace()) std::printf("bot %.1f: did not get there (%d)\n", bot.elapsed(), static_cast<int>(w));
            continue;
        }
        if (!held || !aimAt(bot, *held, aimPoint(*held), 6)) {
            if (inDanger(bot)) {
                --attempt;
                keepAwayFromHer(bot);
                if (!bot.inControl()) return Step::Caught;
                continue;
            }
            if (trace()) {
                SceneObject* under = underTheRing(bot);
                std::printf("bot %.1f: could not aim; under the ring: %s\n", bot.elapsed(),
                            under ? under->name().c_str() : "nothing");
            }
            avoid.push_back(*stand);  // something stands between: from elsewhere
            continue;
        }
        if (!bot.object(button)) {
            if (trace()) std::printf("bot %.1f: the button does not show\n", bot.elapsed());
            continue;
        }
        if (button == kAction && bot.object(kDoorButton)) {
            // A door in view puts its own button over the action button: from elsewhere.
            avoid.push_back(*stand);
            --attempt;
            if (avoid.size() > 6) return Step::Failed;
            continue;
        }
        bot.tap(button);
        bot.frame();
        if (trace()) {
            SceneObject* under = underTheRing(bot);
            std::printf("bot %.1f: pressed; under the ring now: %s; door button %d\n", bot.elapsed(),
                        under ? under->name().c_str() : "-", int(bot.object(kDoorButton) != nullptr));
        }
        return bot.inControl() ? Step::Done : Step::Caught;
    }
    return bot.inControl() ? Step::Failed : Step::Caught;
}

Step fetchWith(Bot& bot, const std::string& tag, BotReport* report) {
    for (int attempt = 0; attempt < 4 && !holding(bot, tag); ++attempt) {
        SceneObject* item = nearestTagged(bot, tag);
        if (!item) return Step::Failed;
        const Step s = pressWith(bot, *item, kAction, report);
        if (s != Step::Done) return s;
        bot.run(0.1);
    }
    return holding(bot, tag) ? Step::Done : Step::Failed;
}

}  // namespace

Step pressOn(Bot& bot, SceneObject& target, const std::string& button) {
    return pressWith(bot, target, button, nullptr);
}
Step pressOn(Bot& bot, SceneObject& target, BotReport& report, const std::string& button) {
    return pressWith(bot, target, button, &report);
}
Step fetch(Bot& bot, const std::string& tag) { return fetchWith(bot, tag, nullptr); }
Step fetch(Bot& bot, const std::string& tag, BotReport& report) { return fetchWith(bot, tag, &report); }

bool outOfATrap(Bot& bot) {
    SceneObject* p = bot.player();
    if (!p || bot.inControl()) return bot.inControl();
    SceneObject* trap = nullptr;
    for (SceneObject* t : bot.engine().findAllWithTag("BearTrapActivated"))
        if (t->activeInHierarchy() && glm::distance(t->position(), p->position()) < 2.5f) trap = t;
    if (!trap) return false;
    if (trace()) std::printf("bot %.1f: held in a trap\n", bot.elapsed());
    const Vec3 point = trap->position() + Vec3(0, 0.05f, 0);
    constexpr const char* kRemove = "Canvas/trapButton";
    // The button may still show from a look before: it frees him only while he looks at the trap.
    for (double t = 0; t < 5; t += bot.dt()) {
        SceneObject* cam = bot.object(kCamera);
        if (!cam) return false;
        const Vec3 to = point - cam->position();
        const Vec3 f = cam->forward();
        const float yawErr = std::atan2(f.z * to.x - f.x * to.z, f.x * to.x + f.z * to.z) * kRad2Deg;
        const float horizontal = std::max(1e-3f, std::sqrt(to.x * to.x + to.z * to.z));
        const float wantDown = std::atan2(-to.y, horizontal) * kRad2Deg;
        const float down = std::asin(std::clamp(-f.y, -1.0f, 1.0f)) * kRad2Deg;
        if (std::fabs(yawErr) < 4 && std::fabs(down - wantDown) < 4 && bot.object(kRemove)) break;
        bot.look(std::clamp(yawErr * 2.0f, -30.0f, 30.0f), std::clamp(down - wantDown, -30.0f, 30.0f));
        bot.frame();
    }
    bot.look(0, 0);
    if (bot.object(kRemove))
        bot.hold(
            kRemove, [&] { return bot.inControl(); }, 6);
    if (trace()) {
        SceneObject* cam = bot.object(kCamera);
        std::printf("bot %.1f: remove button %d, free %d; trap (%.2f %.2f %.2f), looking (%.2f %.2f %.2f)\n",
                    bot.elapsed(), int(bot.object(kRemove) != nullptr), int(bot.inControl()), point.x, point.y, point.z,
                    cam ? cam->forward().x : 0.0f, cam ? cam->forward().y : 0.0f, cam ? cam->forward().z : 0.0f);
    }
    return bot.inControl();
}

SceneObject* nearest(Bot& bot, const std::string& tag) { return nearestTagged(bot, tag); }

bool anyTagged(Bot& bot, const std::string& tag) {
    for (SceneObject* o : bot.engine().findAllWithTag(tag))
        if (o->activeInHierarchy()) return true;
    return false;
}

bool holding(const Bot& bot, const std::string& tag) {
    const PickUp::Item* it = itemInHand(bot);
    return it && tag == it->tag;
}

}  // namespace scenario::reach

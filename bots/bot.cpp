#include "bots/bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/input.h"
#include "engine/navigation.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "engine/user_paths.h"

namespace scenario {

using namespace eng;

namespace {
std::unique_ptr<Engine> startIn(const std::string& scene, uint64_t seed, const std::string& prefsFile,
                                const std::string& contentRoot, const std::function<void(Engine&)>& before = {}) {
    EngineConfig cfg;
    cfg.contentRoot = contentRoot.empty() ? defaultContentDir() : contentRoot;
    cfg.seed = seed;
    cfg.prefsFile = prefsFile;
    auto e = std::make_unique<Engine>(cfg);
    installSimModules(*e);
    e->loadProject();
    if (before) before(*e);
    if (!e->startScene(scene.empty() ? e->project().startScene : scene)) return nullptr;
    return e;
}
}  // namespace

std::unique_ptr<Engine> startAt(const std::string& scene, uint64_t seed, const std::function<void(Engine&)>& before) {
    return startIn(scene, seed, "", "", before);
}

std::unique_ptr<Engine> startHouse(uint64_t seed, const std::string& prefsFile, const std::string& contentRoot) {
    return startIn("Scene", seed, prefsFile, contentRoot);
}

std::unique_ptr<Engine> startGame(uint64_t seed, const std::string& prefsFile, const std::string& contentRoot) {
    return startIn("", seed, prefsFile, contentRoot);
}

Bot::Bot(Engine& e, double dt) : m_engine(e), m_dt(dt) {}

void Bot::limitFrames(long long frames, std::function<void()> beforeLast) {
    m_frameBudget = m_frames + frames;
    m_beforeLast = std::move(beforeLast);
}

void Bot::frame() {
    if (m_frameBudget >= 0 && m_frames >= m_frameBudget) throw OutOfFrames{};
    if (m_frames + 1 == m_frameBudget && m_beforeLast) m_beforeLast();
    ++m_frames;
    const double before = m_engine.time().time;
    m_engine.frame(m_dt);
    m_elapsed += m_engine.time().time - before;
    if (observer) observer();
}

void Bot::run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += m_dt) frame();
}

void Bot::stick(float x, float y) {
    Input& in = *m_engine.module<Input>();
    in.feedAxis("Horizontal", x);
    in.feedAxis("Vertical", y);
}

void Bot::look(float dx, float dy) {
    Input& in = *m_engine.module<Input>();
    in.feedAxis("Mouse X", dx);
    in.feedAxis("Mouse Y", dy);
}

bool Bot::tap(const std::string& buttonPath) {
    SceneObject* b = m_engine.find(buttonPath);
    auto* rect = b ? b->getComponent<UiRect>() : nullptr;
    if (!rect) return false;
    const UiBox box = rect->screenRect();
    const Vec2 c = (box.min + box.max) * 0.5f;
    Input& in = *m_engine.module<Input>();
    const int finger = m_finger++;
    in.feed({InputEvent::Kind::TouchDown, finger, "", c.x, c.y});
    frame();
    in.feed({InputEvent::Kind::TouchUp, finger, "", c.x, c.y});
    frame();
    return true;
}

bool Bot::hold(const std::string& buttonPath, const std::function<bool()>& done, double maxSeconds) {
    SceneObject* b = m_engine.find(buttonPath);
    auto* rect = b ? b->getComponent<UiRect>() : nullptr;
    if (!rect) return false;
    const Vec2 c = rect->screenRect().center();
    Input& in = *m_engine.module<Input>();
    const int finger = m_finger++;
    in.feed({InputEvent::Kind::TouchDown, finger, "", c.x, c.y});
    bool ok = false;
    for (double t = 0; t < maxSeconds && !ok; t += m_dt) {
        frame();
        ok = done();
    }
    in.feed({InputEvent::Kind::TouchUp, finger, "", c.x, c.y});
    frame();
    return ok;
}

SceneObject* Bot::object(const std::string& path) const {
    Ref<SceneObject>& held = m_seen[path];
    if (!held) held = Ref<SceneObject>(m_engine.find(path));
    return held && held->activeInHierarchy() ? held.get() : nullptr;
}

SceneObject* Bot::player() const { return object("Player"); }

bool Bot::inControl() const { return player() && object("Canvas/joystick"); }

namespace {
// Signed angle from the body's forward to the target, about +Y (positive: turn right).
float headingError(const SceneObject& p, const Vec3& target) {
    Vec3 to = target - p.position();
    const Vec3 f = p.forward();
    return std::atan2(f.z * to.x - f.x * to.z, f.x * to.x + f.z * to.z) * kRad2Deg;
}

// The look pad turns the body by Mouse X × yaw speed × 5 × dt degrees; a finger swiping fast
// across the pad gives up to about 30 a frame. Half the error keeps the turn from overshooting.
float lookFor(float headingErrorDeg) { return std::clamp(headingErrorDeg * 0.5f, -30.0f, 30.0f); }
}  // namespace

bool Bot::face(const Vec3& target, float toleranceDeg, double maxSeconds) {
    stick(0, 0);
    for (double t = 0; t < maxSeconds; t += m_dt) {
        SceneObject* p = player();
        if (!p) return false;
        const float err = headingError(*p, target);
        if (std::fabs(err) <= toleranceDeg) {
            look(0);
            frame();
            return true;
        }
        look(lookFor(err));
        frame();
    }
    look(0);
    return false;
}

bool Bot::walkTo(const Vec3& target, float radius, double maxSeconds) {
    for (double t = 0; t < maxSeconds; t += m_dt) {
        SceneObject* p = player();
        if (!p) return false;
        Vec3 to = target - p->position();
        to.y = 0;
        if (glm::length(to) <= radius) {
            stick(0, 0);
            look(0);
            frame();
            return true;
        }
        const float err = headingError(*p, target);
        steer(err);
        frame();
    }
    stick(0, 0);
    look(0);
    return false;
}

void Bot::steer(float headingErrorDeg, float walkWithinDeg) {
    look(lookFor(headingErrorDeg));
    stick(0, std::fabs(headingErrorDeg) < walkWithinDeg ? 1.0f : 0.0f);
}

namespace {
float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }
// The player object stands this far above the floor (the middle of his capsule).
constexpr float kCentreToFeet = 1.38f;

// A trap she dropped springs on a player whose capsule touches the volume round it (0.9 m
// square, his capsule 0.5 m round): a walk passes its middle at least this far off, by a point this far to its side.
constexpr float kTrapClearance = 1.3f;
constexpr float kTrapReach = 1.05f;  // nearer than this he steps into it
constexpr float kTrapDetour = 1.5f;

// How far `c` lies from the segment a-b (flat).
float fromSegment(const Vec2& c, const Vec2& a, const Vec2& b) {
    const Vec2 ab = b - a;
    const float n = glm::dot(ab, ab);
    const float t = n > 1e-6f ? std::clamp(glm::dot(c - a, ab) / n, 0.0f, 1.0f) : 0.0f;
    return glm::length(c - (a + ab * t));
}

// The way round the first open trap on the walk from `a` to `b` (`a` his feet or a corner he is
// about to reach), near the floor of either end and not at the goal itself: the point on the mesh
// round it from which neither leg passes it, the shortest way; none when no trap lies on the way
// or no such point is on the mesh (then `blocked` when the way steps into it).
std::optional<Vec3> roundATrap(Engine& e, NavModule& nav, const Vec3& from, const Vec3& to, const Vec3& goal,
                               bool& blocked) {
    const Vec2 a{from.x, from.z}, b{to.x, to.z};
    for (const char* name : {"BearTrap(Clone)", "BearTrapOrganic(Clone)"})
        for (SceneObject* t : e.findAllNamed(name)) {
            if (!t->activeInHierarchy() || t->tag() == "BearTrapActivated") continue;
            const Vec3 tp = t->position();
            if (std::min(std::fabs(tp.y - from.y), std::fabs(tp.y - to.y)) > 1.0f || flatDistance(tp, goal) < 1.5f)
                continue;
            const Vec2 c{tp.x, tp.z};
            if (fromSegment(c, a, b) >= kTrapClearance) continue;
            std::optional<Vec3> best;
            float bestLen = 1e9f;
            for (float r : {kTrapDetour, 1.2f}) {
                for (int k = 0; k < 16; ++k) {
                    const float ang = static_cast<float>(k) * kPi / 8;
                    const Vec2 w = c + Vec2{std::cos(ang), std::sin(ang)} * r;
                    if (fromSegment(c, a, w) < 0.9f * kTrapClearance || fromSegment(c, w, b) < 0.9f * kTrapClearance)
                        continue;
                    const Vec3 want{w.x, tp.y, w.y};
                    const std::optional<Vec3> on = nav.samplePosition(want, 0.4f);
                    if (!on || flatDistance(*on, want) > 0.2f) continue;
                    const float len = glm::length(w - a) + glm::length(b - w);
                    if (len < bestLen) {
                        bestLen = len;
                        best = on;
                    }
                }
                if (best) return best;
            }
            blocked = blocked || fromSegment(c, a, b) < kTrapReach;
        }
    return std::nullopt;
}

// The way round the first quiet spot on the walk from `a` to `b` that the mesh leaves room for: a
// point beside it from which neither leg comes within its clearance, the shortest way; none when
// no spot lies on the way or there is no room round it (then he walks on over it).
std::optional<Vec3> roundAQuietSpot(NavModule& nav, const std::vector<Bot::QuietSpot>& spots, const Vec3& from,
                                    const Vec3& to, const Vec3& goal) {
    const Vec2 a{from.x, from.z}, b{to.x, to.z};
    for (const Bot::QuietSpot& q : spots) {
        const Vec3 sp = q.at;
        if (std::min(std::fabs(sp.y - from.y), std::fabs(sp.y - to.y)) > 1.0f || flatDistance(sp, goal) < q.clearance)
            continue;
        const Vec2 c{sp.x, sp.z};
        if (glm::length(c - a) < q.clearance || fromSegment(c, a, b) >= q.clearance) continue;
        std::optional<Vec3> best;
        float bestLen = 1e9f;
        for (float r : {q.clearance + 0.3f, q.clearance + 0.7f}) {
            for (int k = 0; k < 24; ++k) {
                const float ang = static_cast<float>(k) * kPi / 12;
                const Vec2 w = c + Vec2{std::cos(ang), std::sin(ang)} * r;
                if (fromSegment(c, a, w) < q.clearance || fromSegment(c, w, b) < q.clearance) continue;
                const Vec3 want{w.x, sp.y, w.y};
                const std::optional<Vec3> on = nav.samplePosition(want, 0.3f);
                if (!on || flatDistance(*on, want) > 0.15f) continue;
                // Both legs must stay on the mesh: a point past a wall is no way round.
                const NavPath leg = nav.findPath(nav.samplePosition(from, 1.0f).value_or(from), *on);
                if (leg.status != NavPathStatus::Complete || leg.corners.size() > 2) continue;
                const float len = glm::length(w - a) + glm::length(b - w);
                if (len < bestLen) {
                    bestLen = len;
                    best = on;
                }
            }
            if (best) return best;
        }
    }
    return std::nullopt;
}
}  // namespace

bool Bot::shove(SceneObject& thing, const std::function<bool()>& done, double maxSeconds) {
    const double end = m_elapsed + maxSeconds;
    while (m_elapsed < end && !done()) {
        SceneObject* p = player();
        if (!p) break;
        const float err = headingError(*p, thing.position());
        if (std::getenv("BOT_TRACE") && std::fmod(m_elapsed, 0.5) < m_dt) {
            const Vec3 up = thing.rotation() * Vec3(0, 1, 0);
            std::printf("bot %.1f: shoves %s at (%.2f %.2f %.2f) up.y %.2f from (%.2f %.2f %.2f) err %.0f\n", m_elapsed,
                        thing.name().c_str(), thing.position().x, thing.position().y, thing.position().z, up.y,
                        p->position().x, p->position().y, p->position().z, err);
        }
        steer(err, 30);
        frame();
    }
    stick(0, 0);
    look(0);
    frame();
    return done();
}

Bot::Walk Bot::navigate(const std::function<Vec3()>& goal, float radius, double maxSeconds,
                        const std::function<bool()>& stop, double replanSeconds) {
    auto* nav = m_engine.module<NavModule>();
    const auto halt = [&] {
        stick(0, 0);
        look(0);
    };
    std::vector<Vec3> corners;
    size_t next = 0;
    double plannedAt = -1e9;
    // Headway toward the corner being walked to: the best distance so far and since when.
    Vec3 aimOf{1e9f};
    float best = 1e9f;
    double bestAt = m_elapsed;
    double tappedAt = -1e9;
    float side = 1;              // which way to step when wedged
    std::optional<Vec3> detour;  // the point beside a trap he walks round by
    const double end = m_elapsed + maxSeconds;
    while (m_elapsed < end) {
        if (stop && stop()) {
            halt();
            return Walk::Stopped;
        }
        SceneObject* p = player();
        if (!p) {
            halt();
            return Walk::NoPlayer;
        }
        const Vec3 g = goal();
        const Vec3 at = p->position();
        if (flatDistance(at, g) <= radius && std::fabs(at.y - g.y) < 2.5f) {
            halt();
            frame();
            return Walk::Arrived;
        }
        if (m_elapsed - plannedAt >= replanSeconds && nav) {
            // Plan from the player's feet: from the middle of his capsule the nearest part of the
            // mesh can be the flight of stairs under him.
            const Vec3 feet = at - Vec3(0, kCentreToFeet, 0);
            const Vec3 from = nav->samplePosition(feet, 1.0f).value_or(feet);
            const Vec3 to = nav->samplePosition(g, 3.0f).value_or(g);
            NavPath path = nav->findPath(from, to);
            corners = path.status == NavPathStatus::Invalid ? std::vector<Vec3>{} : std::move(path.corners);
            next = corners.empty() ? 0 : 1;
            plannedAt = m_elapsed;
        }
        while (next < corners.size() && next + 1 < corners.size() && flatDistance(at, corners[next]) < 0.5f) ++next;
        Vec3 aim = next < corners.size() ? corners[next] : g;
        // Round a trap she left on the way: by a point beside it, then on as planned.
        if (detour && flatDistance(at, *detour) < 0.35f) detour.reset();
        bool blocked = false;
        if (!detour && nav) {
            const Vec3 feet = at - Vec3(0, kCentreToFeet, 0);
            detour = roundATrap(m_engine, *nav, feet, aim, g, blocked);
            // The leg after the corner just ahead too: a trap right round it is too near to
            // plan round from there.
            if (!detour && !blocked && next + 1 < corners.size() && flatDistance(at, aim) < 2.0f)
                detour = roundATrap(m_engine, *nav, aim, corners[next + 1], g, blocked);
        }
        if (!detour && !blocked && nav && !quietSpots.empty())
            detour = roundAQuietSpot(*nav, quietSpots, at - Vec3(0, kCentreToFeet, 0), aim, g);
        if (detour) aim = *detour;
        if (blocked && flatDistance(at, aim) < 2.5f) {
            // A trap fills the way with no room round it: he waits for it to go (it lies a few
            // minutes), still listening for whatever stops the walk.
            halt();
            if (std::getenv("BOT_TRACE") && std::fmod(m_elapsed, 1.0) < m_dt)
                std::printf("bot %.1f: a trap fills the way at (%.1f %.1f %.1f)\n", m_elapsed, at.x, at.y, at.z);
            frame();
            bestAt = m_elapsed;
            continue;
        }
        if (flatDistance(aim, aimOf) > 0.01f) {
            aimOf = aim;
            best = 1e9f;
            bestAt = m_elapsed;
        }
        const float d = flatDistance(at, aim);
        if (d < best - 0.05f) {
            best = d;
            bestAt = m_elapsed;
        }
        // No headway for a while with the door button showing: a shut door stands in the way.
        if (m_elapsed - bestAt > 0.6 && m_elapsed - tappedAt > 2.0 && object("Canvas/openDoorButton")) {
            halt();
            if (std::getenv("BOT_TRACE")) std::printf("bot %.1f: taps the door button\n", m_elapsed);
            tap("Canvas/openDoorButton");
            tappedAt = m_elapsed;
            run(1.0);  // the leaf swings out of the way
            best = 1e9f;
            bestAt = m_elapsed;
            continue;
        }
        // No headway and no door to open: wedged against furniture or in a corner. Step back
        // and to one side (the other side the next time) and plan again.
        if (m_elapsed - bestAt > 1.5) {
            stick(side, -1);
            look(0);
            run(0.5);
            side = -side;
            plannedAt = -1e9;
            best = 1e9f;
            bestAt = m_elapsed;
            continue;
        }
        const float err = headingError(*p, aim);
        if (std::getenv("BOT_TRACE") && std::fmod(m_elapsed, 1.0) < m_dt)
            std::printf("bot %.1f: at (%.1f %.1f %.1f) aim (%.1f %.1f %.1f) goal (%.1f %.1f %.1f) corners %zu/%zu\n",
                        m_elapsed, at.x, at.y, at.z, aim.x, aim.y, aim.z, g.x, g.y, g.z, next, corners.size());
        steer(err);
        frame();
    }
    halt();
    return Walk::TimedOut;
}

float enemyWalkTo(const Bot& bot, const Vec3& to) {
    SceneObject* v = bot.object("VorlaParent");
    auto* nav = bot.engine().module<NavModule>();
    if (!v || !nav) return 1e9f;
    const NavPath path = nav->findPath(nav->samplePosition(v->position(), 1.0f).value_or(v->position()),
                                       nav->samplePosition(to, 1.0f).value_or(to));
    if (path.status == NavPathStatus::Invalid) return 1e9f;
    float length = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) length += glm::distance(path.corners[i - 1], path.corners[i]);
    return length;
}

bool enemyWellAwayInTheYard(const Bot& bot) {
    constexpr Vec3 kHall{7.2f, 0, 6.0f};
    constexpr float kFarFromTheHall = 20;
    SceneObject* v = bot.object("VorlaParent");
    if (!v) return false;
    const Vec3 p = v->position();
    const bool outdoors = p.x < 0 || p.x > 16 || p.z < 0 || p.z > 12;
    return outdoors && enemyWalkTo(bot, kHall) >= kFarFromTheHall;
}

}  // namespace scenario

/*
 * Boots the house scene and drives the player through fed input: stick and look values go to axes,
 * taps become touch events at a button's centre. Input takes effect through the engine's frames,
 * which all go through one fixed step of 0.02 s. The steering loops read the player's pose afresh
 * before each frame, correct the axes, then step, so they end on a pose or a time limit.
 */
#include "scenarios/bot.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"

namespace scenario {

using namespace eng;

std::unique_ptr<Engine> startHouse(uint64_t seed, const std::string& prefsFile) {
    EngineConfig cfg;
    cfg.contentRoot = FIVEDAYS_SOURCE_DIR "/content";
    cfg.seed = seed;
    cfg.prefsFile = prefsFile;
    auto e = std::make_unique<Engine>(cfg);
    installSimModules(*e);
    e->loadProject();
    if (!e->startScene("Scene")) return nullptr;
    return e;
}

Bot::Bot(Engine& e) : m_engine(e) {}

void Bot::frame() { m_engine.frame(kDt); }

// The small margin absorbs rounding in the summed steps: 1.0 s stays 50 frames even if fifty
// additions of 0.02 land just under 1.
void Bot::run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kDt) frame();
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

// Returns false before any frame runs when the button or its rectangle is not found. The centre is
// taken once, so press and release hit the same point even if the button moves in between.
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

SceneObject* Bot::player() const { return m_engine.find("Player"); }

namespace {
// Signed angle from the body's forward to the target, about +Y (positive: turn right).
float headingError(const SceneObject& p, const Vec3& target) {
    Vec3 to = target - p.position();
    const Vec3 f = p.forward();
    // Forward (0, 0, 1) with the target along +X gives atan2(1, 0), so +90 degrees.
    return std::atan2(f.z * to.x - f.x * to.z, f.x * to.x + f.z * to.z) * kRad2Deg;
}
}  // namespace

bool Bot::face(const Vec3& target, float toleranceDeg, double maxSeconds) {
    stick(0, 0);
    for (double t = 0; t < maxSeconds; t += kDt) {
        SceneObject* p = player();
        if (!p) return false;
        const float err = headingError(*p, target);
        if (std::fabs(err) <= toleranceDeg) {
            look(0);
            frame();
            return true;
        }
        // Proportional turn, capped beyond 15 degrees: an error of 10 feeds 2, an error of 40
        // feeds 3.
        look(std::clamp(err * 0.2f, -3.0f, 3.0f));
        frame();
    }
    look(0);
    return false;
}

bool Bot::walkTo(const Vec3& target, float radius, double maxSeconds) {
    for (double t = 0; t < maxSeconds; t += kDt) {
        SceneObject* p = player();
        if (!p) return false;
        Vec3 to = target - p->position();
        // Height is dropped, so a target above or below him still counts as reached.
        to.y = 0;
        if (glm::length(to) <= radius) {
            stick(0, 0);
            look(0);
            frame();
            return true;
        }
        // Signed angle from the body's forward to the target, about +Y (positive: turn right).
        const Vec3 f = p->forward();
        float err = std::atan2(f.z * to.x - f.x * to.z, f.x * to.x + f.z * to.z) * kRad2Deg;
        // The look pad turns the body by Mouse X × yaw speed × 5 × dt degrees.
        look(std::clamp(err * 0.2f, -3.0f, 3.0f));
        // At 40 degrees off he turns on the spot; at 10 he walks while still correcting.
        stick(0, std::fabs(err) < 25 ? 1.0f : 0.0f);
        frame();
    }
    stick(0, 0);
    look(0);
    return false;
}

}  // namespace scenario

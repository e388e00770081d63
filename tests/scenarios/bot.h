#pragma once
// A pilot for scenarios: it plays the real "Scene" through the input a player has (the stick and
// look axes, taps on on-screen buttons) and never writes game fields.
#include <memory>
#include <string>

#include "engine/engine.h"

namespace scenario {

/// The house scene loaded headless with every module, as the game starts it.
std::unique_ptr<eng::Engine> startHouse(uint64_t seed = 1, const std::string& prefsFile = "");

class Bot {
public:
    explicit Bot(eng::Engine& e);

    /// Runs `seconds` of frames at 50 frames per second.
    void run(double seconds);
    /// Runs frames until `done()` or `maxSeconds`; false when it timed out.
    template <class F>
    bool runUntil(F done, double maxSeconds) {
        for (double t = 0; t < maxSeconds; t += kDt) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    void frame();

    /// Holds the stick (−1..1 each way) until changed.
    void stick(float x, float y);
    /// Turns with the look pad this frame (cleared after the frame).
    void look(float dx, float dy = 0);
    /// Presses and releases an on-screen button like a finger would (a frame down, a frame up).
    bool tap(const std::string& buttonPath);
    /// Walks the player toward a point on its floor: turns with the look axis, walks with the
    /// stick; true once within `radius` (horizontal distance).
    bool walkTo(const eng::Vec3& target, float radius, double maxSeconds);

    /// Turns the player on the spot (look axis only) until it faces the point within
    /// `toleranceDeg` degrees; true once it does.
    bool face(const eng::Vec3& target, float toleranceDeg, double maxSeconds);

    eng::SceneObject* player() const;

    static constexpr double kDt = 0.02;

private:
    eng::Engine& m_engine;
    int m_finger = 5;
};

}  // namespace scenario

#pragma once
// A pilot for scenarios: it plays the real "Scene" through the input a player has (the stick and
// look axes, taps on on-screen buttons) and never writes game fields. It may read the scene to
// decide what to do, as a player reads the screen. With BOT_TRACE set in the environment it
// prints where it walks once a second, its taps and its shoves.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace scenario {

/// The house scene loaded headless with every module, as the game starts it, from the content
/// folder `contentRoot` (empty: the one the game finds itself, `eng::defaultContentDir()`).
std::unique_ptr<eng::Engine> startHouse(uint64_t seed = 1, const std::string& prefsFile = "",
                                        const std::string& contentRoot = "");
/// The game's own start scene (the first of the build list), headless with every module.
std::unique_ptr<eng::Engine> startGame(uint64_t seed = 1, const std::string& prefsFile = "",
                                       const std::string& contentRoot = "");
/// A build-list scene (empty: the start scene) of the content the game finds itself, headless
/// with every module; `before` runs before the scene loads (tests write the stored settings a
/// player would have).
std::unique_ptr<eng::Engine> startAt(const std::string& scene, uint64_t seed = 1,
                                     const std::function<void(eng::Engine&)>& before = {});

class Bot {
public:
    explicit Bot(eng::Engine& e, double dt = kDt);

    /// Runs `seconds` of frames.
    void run(double seconds);
    /// Runs frames until `done()` or `maxSeconds`; false when it timed out.
    template <class F>
    bool runUntil(F done, double maxSeconds) {
        for (double t = 0; t < maxSeconds; t += m_dt) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    /// One frame; the observer (if any) sees the world after it. Past the frame budget it throws
    /// `Bot::OutOfFrames`, which ends the bot's play wherever it is (playBot catches it).
    void frame();
    /// Caps the bot's play at `frames` frames; `beforeLast` runs just before the last of them
    /// (the game takes its screenshot of that frame).
    void limitFrames(long long frames, std::function<void()> beforeLast = {});
    struct OutOfFrames {};
    /// Called after every frame the bot runs (tests record timings with it).
    std::function<void()> observer;
    /// Game seconds (scaled) this bot has run.
    double elapsed() const { return m_elapsed; }
    double dt() const { return m_dt; }

    /// Holds the stick (−1..1 each way) until changed.
    void stick(float x, float y);
    /// Turns with the look pad this frame (cleared after the frame).
    void look(float dx, float dy = 0);
    /// Presses and releases an on-screen button like a finger would (a frame down, a frame up).
    bool tap(const std::string& buttonPath);
    /// Puts a finger down on an on-screen button and keeps it there (a press-and-hold) until
    /// `done()` or `maxSeconds`, then lifts it; false when there is no such button or `done()`
    /// never came.
    bool hold(const std::string& buttonPath, const std::function<bool()>& done, double maxSeconds);
    /// Walks the player toward a point on its floor: turns with the look axis, walks with the
    /// stick; true once within `radius` (horizontal distance).
    bool walkTo(const eng::Vec3& target, float radius, double maxSeconds);

    /// Turns the player on the spot (look axis only) until it faces the point within
    /// `toleranceDeg` degrees; true once it does.
    bool face(const eng::Vec3& target, float toleranceDeg, double maxSeconds);

    enum class Walk { Arrived, Stopped, TimedOut, NoPlayer };
    /// Walks the navigation mesh toward a goal that may move: plans a path from the player to
    /// `goal()`, steers from corner to corner and plans again every `replanSeconds`. When the
    /// player stops making headway and the door button shows, it taps it (a shut door in the
    /// way); with no button it steps back and aside and plans again (wedged on furniture or in a
    /// corner). Ends when within `radius` of the goal, when `stop()` is true, or at `maxSeconds`.
    Walk navigate(const std::function<eng::Vec3()>& goal, float radius, double maxSeconds,
                  const std::function<bool()>& stop = {}, double replanSeconds = 0.5);

    /// Spots a walk goes round where the mesh leaves room (the floorboards that creak, the volume in
    /// front of the clock): a soft `navigate` detour, unlike her traps, which it never steps into.
    struct QuietSpot {
        eng::Vec3 at;
        float clearance;  // how far off its middle his walk passes
    };
    std::vector<QuietSpot> quietSpots;

    /// Walks into a loose object and on after it as it moves (steering at where it is now, stick
    /// held forward) until `done()` or `maxSeconds`; true when `done()`.
    bool shove(eng::SceneObject& thing, const std::function<bool()>& done, double maxSeconds);

    /// True while the player has the controls: the player is in the house and the stick shows.
    bool inControl() const;

    eng::SceneObject* player() const;
    eng::Engine& engine() const { return m_engine; }
    /// An object found by name or path, as `Engine::find` finds it (null while it or a parent is
    /// switched off), held by its handle after the first find: bots look at the same few objects
    /// every frame.
    eng::SceneObject* object(const std::string& path) const;

    static constexpr double kDt = 0.02;

private:
    /// Turns toward a heading error (degrees) with the look pad and walks on only while it is
    /// within `walkWithinDeg`, so that the player turns on the spot first.
    void steer(float headingErrorDeg, float walkWithinDeg = 25);

    eng::Engine& m_engine;
    double m_dt;
    double m_elapsed = 0;
    int m_finger = 5;
    long long m_frames = 0;
    long long m_frameBudget = -1;  // -1: no cap
    std::function<void()> m_beforeLast;
    mutable std::map<std::string, eng::Ref<eng::SceneObject>, std::less<>> m_seen;
};

/// How far the enemy walks from where she is to `to` along the navigation mesh; 1e9 when there is
/// no way (or no enemy).
float enemyWalkTo(const Bot& bot, const eng::Vec3& to);

/// The enemy is out in the yard and well away: she walks 20 m or more to the middle of the
/// ground-floor hall, which every way in from the yard crosses (a step outside the back door she
/// is a few metres from it, and back before an errand is done).
bool enemyWellAwayInTheYard(const Bot& bot);

}  // namespace scenario

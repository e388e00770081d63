#pragma once
// Head-bob clip playback and footstep sounds (on the camera rig).
#include <string>
#include <vector>

#include "engine/audio_source.h"
#include "engine/clip_player.h"
#include "engine/engine.h"

/// The head-bob clip of the day: "HeadBobAnimation2" on day 2, "HeadBobAnimation3" on day 3,
/// else "HeadBobAnimation".
inline const char* headBobClipFor(bool day2, bool day3) {
    return day2 ? "HeadBobAnimation2" : day3 ? "HeadBobAnimation3" : "HeadBobAnimation";
}

class Footsteps : public eng::Behaviour {
    ENGINE_COMPONENT(Footsteps)
public:
    std::vector<std::string> footstepConcrete;        // hard floor
    std::vector<std::string> footstepConcreteSticky;  // hard floor, nightmare mode
    std::vector<std::string> footstepGrus;            // gravel
    std::vector<std::string> footstepStairs;          // stair treads (empty: the hard floor's)
    std::vector<std::string> footstepGrass;           // grass (empty: the hard floor's)
    bool isWalking = true;
    bool walkGrus = false;
    eng::Ref<eng::SceneObject> headBob;  // has the head-bob clip player
    bool day2 = false;
    bool day3 = false;
    eng::Ref<eng::ClipPlayer> headBobA;  // cached at start
    eng::Ref<eng::AudioSource> aus;      // cached at start

    void describe(eng::Fields& f) override;
    void start() override;

    /// Plays the day's head-bob clip while walking, else stops it; leaves "playerHurt" alone.
    void walk();
    void stopwalk();
    /// One footstep sound (called by the head-bob clips at each footfall).
    void step();
    const char* dayClip() const { return headBobClipFor(day2, day3); }
};

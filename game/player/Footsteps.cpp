/*
 * Runs the head-bob clip and picks the footstep sounds. Joystick calls walk() or stopwalk() on
 * each update, while FPSControllerNEW writes isWalking and walkGrus in its fixed step; step()
 * reads both when a footfall comes. start() caches the clip player and the audio source the other
 * methods use.
 */
#include "player/Footsteps.h"

#include "audio/floor_surface.h"
#include "core/MyHelper.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "engine/random.h"

using namespace eng;

void Footsteps::describe(Fields& f) {
    f.field("footstepConcrete", footstepConcrete);
    f.field("footstepConcreteSticky", footstepConcreteSticky);
    f.field("footstepGrus", footstepGrus);
    f.field("footstepStairs", footstepStairs);
    f.field("footstepGrass", footstepGrass);
    f.field("isWalking", isWalking);
    f.field("walkGrus", walkGrus);
    f.field("headBob", headBob);
    f.field("day2", day2);
    f.field("day3", day3);
    f.field("headBobA", headBobA);
    f.field("aus", aus);
    f.op("walk", &Footsteps::walk);
    f.op("stopwalk", &Footsteps::stopwalk);
    f.op("step", &Footsteps::step);
    f.optional("aus");       // its own AudioSource, taken at start
    f.optional("headBobA");  // headBob's ClipPlayer, taken at start
}

void Footsteps::start() {
    if (headBob) headBobA = headBob->getComponent<ClipPlayer>();
    aus = getComponent<AudioSource>();
}

void Footsteps::walk() {
    if (!headBobA) return;
    if (MyHelper::IsPlaying(headBobA.get(), "playerHurt")) return;
    // A pushed stick is not enough: isWalking comes from the capsule's measured speed, so a
    // blocked player stops bobbing.
    if (isWalking)
        MyHelper::PlayAnim(headBobA.get(), dayClip());
    else
        MyHelper::StopAnim(headBobA.get(), dayClip());
}

void Footsteps::stopwalk() {
    if (aus) aus->stop();
    if (headBobA) MyHelper::StopAnim(headBobA.get(), dayClip());
}

void Footsteps::step() {
    if (!isWalking || !aus) return;
    // Gravel wins over nightmare mode, and nightmare mode over the floor's own surface. With
    // walkGrus and the setting both on, a gravel clip plays; the surface is looked up only when
    // both are off.
    const bool sticky = storedInt(engine(), keys::NightMareOnOff) == 1;
    const std::vector<std::string>& clips = walkGrus ? footstepGrus
                                            : sticky ? footstepConcreteSticky
                                                     : stepClips(floorSurfaceBelow(engine(), object().position()),
                                                                 footstepConcrete, footstepStairs, footstepGrass);
    // An empty list would make the upper bound below -1.
    if (clips.empty()) return;
    const int i = engine().random().randomInt(0, static_cast<int>(clips.size()) - 1);
    aus->playOneShot(clips[static_cast<size_t>(i)], 1.0f);
}

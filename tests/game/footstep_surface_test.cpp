// Footsteps by floor: the treads of a staircase and grass have their own steps, the player's and
// hers; boards and anything unnamed keep the hard floor's.
#include <gtest/gtest.h>

#include "audio/floor_surface.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "enemy/VorlaFootstep.h"
#include "player/Footsteps.h"

using namespace eng;

namespace {

std::string stepOn(const char* parent, const char* floor, bool hers) {
    Engine e;
    installSimModules(e);
    AudioModule& audio = *e.module<AudioModule>();
    for (const char* c : {"boards", "stairs", "grass"}) audio.addClip(AudioClip::silence(c, 0.2));
    SceneObject& p = e.createObject(parent);
    SceneObject& f = e.createObject(floor, &p);
    auto* box = f.addComponent<BoxCollider>();
    box->size = {4, 0.2f, 4};
    box->refresh();
    SceneObject& feet = e.createObject("feet");
    feet.setPosition({0, hers ? 0.1f : 1.6f, 0});
    feet.addComponent<AudioSource>();
    if (hers) {
        auto* s = feet.addComponent<VorlaFootstep>();
        s->footstepVorla = {"boards"};
        s->footstepStairsVorla = {"stairs"};
        s->footstepGrassVorla = {"grass"};
        e.frame(0.02f);
        s->step();
    } else {
        auto* s = feet.addComponent<Footsteps>();
        s->footstepConcrete = {"boards"};
        s->footstepStairs = {"stairs"};
        s->footstepGrass = {"grass"};
        e.frame(0.02f);
        s->step();
    }
    // The empty name stands for a step that made no sound; it matches no row, so silence fails the
    // comparison instead of reading the back of an empty list.
    return audio.voices().empty() ? "" : audio.voices().back().clip->name();
}

}  // namespace

TEST(FootstepSurface, EachFloorItsSteps) {
    struct Row {
        const char *parent, *floor, *clip;
    };
    // In the last row the floor's own name says nothing, so grass must come from the parent.
    // "Rooms" and "Floor" take the fallback.
    const Row rows[] = {{"Stairs", "StairColliderC", "stairs"},
                        {"Yard", "GrassPatch", "grass"},
                        {"Rooms", "Floor", "boards"},
                        {"Lawn", "piece", "grass"}};
    for (const Row& r : rows)
        for (bool hers : {false, true}) {
            SCOPED_TRACE(std::string(r.floor) + (hers ? " (hers)" : " (player)"));
            EXPECT_EQ(stepOn(r.parent, r.floor, hers), r.clip);
        }
}

#include "engine/sim_modules.h"

#include "engine/animation_module.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/publisher.h"
#include "engine/render.h"
#include "engine/touchkit.h"
#include "engine/ui.h"

namespace eng {

void installSimModules(Engine& engine) {
    // Input first: later modules (UI routing) read this frame's input in the same phase.
    engine.moduleOrAdd<Input>();
    uiModule(engine);
    touchControls(engine);
    PhysicsModule& p = physics(engine);
    navigation(engine);
    AnimationModule::of(engine);
    AudioModule::of(engine);
    // Particles collide with the physics world.
    RenderModule::of(engine).setParticleCollisionQuery(&p);
    // The publisher's answers come after UI routing in phase 1. There is no activity on desktop
    // or headless: the stand-in takes the calls (a phone build attaches its own platform side).
    installPublisherStandIn(engine);
}

}  // namespace eng

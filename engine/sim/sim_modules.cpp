#include "engine/sim_modules.h"

#include "engine/acoustics.h"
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

namespace {
template <class M, class... A>
M& addOnce(Engine& engine, A&... args) {
    if (M* m = engine.module<M>()) return *m;
    return engine.addModule<M>(args...);
}
}  // namespace

void installSimModules(Engine& engine) {
    // Input first: later modules of phase 1 read this frame's input. Then UI routing, then the
    // touch controls, which leave the fingers the UI took.
    addOnce<Input>(engine);
    addOnce<UiModule>(engine, engine);
    addOnce<TouchControls>(engine, engine);
    PhysicsModule& p = addOnce<PhysicsModule>(engine, engine);
    addOnce<NavModule>(engine, engine);
    addOnce<AnimationModule>(engine, engine);
    // Sound is occluded by the solids between it and the listener and echoes by the room.
    AudioModule& audio = addOnce<AudioModule>(engine, engine);
    if (!audio.acoustics()) audio.setAcoustics(std::make_unique<PhysicsAcoustics>(p));
    // Particles collide with the physics world.
    addOnce<RenderModule>(engine, engine).setParticleCollisionQuery(&p);
    // The publisher's answers come after UI routing in phase 1. There is no activity on desktop
    // or headless: the stand-in takes the calls (a phone build attaches its own platform side).
    addOnce<PublisherBridge>(engine, engine);
    installPublisherStandIn(engine);
}

}  // namespace eng

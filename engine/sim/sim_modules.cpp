#include "engine/sim_modules.h"

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/navigation.h"
#include "engine/physics.h"

namespace eng {

void installSimModules(Engine& engine) {
    // Input first: later modules (UI routing) read this frame's input in the same phase.
    engine.moduleOrAdd<Input>();
    physics(engine);
    navigation(engine);
}

}  // namespace eng

/*
 * Copies the raw axes into `position`, which FPSControllerNEW reads in its fixed step; exactly
 * zero on both axes calls stopwalk(), anything else walk().
 */
#include "player/Joystick.h"

#include "engine/input.h"
#include "player/Footsteps.h"

using namespace eng;

void Joystick::describe(Fields& f) {
    f.field("footstepScriptHolder", footstepScriptHolder);
    f.field("position", position);
}

void Joystick::update() {
    const Input& in = *engine().module<Input>();
    position = Vec3(in.axisRaw("Horizontal"), in.axisRaw("Vertical"), 0);
    if (!footstepScriptHolder) return;
    if (position.x == 0 && position.y == 0)
        footstepScriptHolder->stopwalk();
    else
        footstepScriptHolder->walk();
}

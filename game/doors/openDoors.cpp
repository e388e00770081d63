#include "doors/openDoors.h"

void openDoors::describe(eng::Fields& f) {
    f.field("canJumpOut", canJumpOut);
    f.field("canJumpIn", canJumpIn);
}

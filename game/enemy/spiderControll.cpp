#include "enemy/spiderControll.h"

using namespace eng;

void spiderControll::describe(Fields& f) {
    f.field("spiderParent", spiderParent);
    f.field("spiderStartPosition", spiderStartPosition);
    f.field("playerCaught", playerCaught);
    f.field("huntPlayer", huntPlayer);
    f.op("vorlaCaughtPlayerReset", &spiderControll::vorlaCaughtPlayerReset);
}

void spiderControll::vorlaCaughtPlayerReset() {
    if (spiderParent && spiderStartPosition)
        spiderParent->setPositionAndRotation(spiderStartPosition->position(), spiderStartPosition->rotation());
    playerCaught = huntPlayer = false;
}

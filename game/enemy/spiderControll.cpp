#include "enemy/spiderControll.h"

using namespace eng;

void spiderControll::describe(Fields& f) {
    f.field("spiderParent", spiderParent);
    f.field("spiderStartPosition", spiderStartPosition);
    f.field("playerCaught", playerCaught);
    f.field("huntPlayer", huntPlayer);
    f.op("vorlaCaughtPlayerReset", &spiderControll::vorlaCaughtPlayerReset);
    f.op("vorlaCaughtPlayer", &spiderControll::vorlaCaughtPlayer);
}

void spiderControll::vorlaCaughtPlayerReset() {
    if (spiderParent && spiderStartPosition)
        spiderParent->setPositionAndRotation(spiderStartPosition->position(), spiderStartPosition->rotation());
    playerCaught = huntPlayer = false;
}

// The spider's own part (its clip, its nest, its triggers) arrives with the spider; what the
// enemy's capture relies on is that it stands still from now on.
void spiderControll::vorlaCaughtPlayer() { playerCaught = true; }

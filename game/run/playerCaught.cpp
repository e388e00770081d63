#include "run/playerCaught.h"

#include "player/FPSControllerNEW.h"
#include "player/Footsteps.h"

using namespace eng;

void playerCaught::describe(Fields& f) {
    f.field("player", player);
    f.field("footstepScriptHolder", footstepScriptHolder);
    f.field("vorlaTakePlayer", vorlaTakePlayer);
    f.field("startFOV", startFOV);
    f.op("fallingDead", &playerCaught::fallingDead);
}

Routine playerCaught::fallingDead() {
    if (footstepScriptHolder)
        if (auto* fs = footstepScriptHolder->getComponent<Footsteps>()) fs->stopwalk();
    if (player)
        if (auto* c = player->getComponent<FPSControllerNEW>()) c->freeze();
    co_await wait(0.2f);
}

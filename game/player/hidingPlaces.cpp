#include "player/hidingPlaces.h"

#include "player/CameraFollowExample.h"

using namespace eng;

void bedEyes::describe(Fields& f) {
    f.field("lookAtVorla", lookAtVorla);
    f.field("vorla", vorla);
    f.field("speed", speed);
    f.field("playerStopscript", playerStopscript);
    f.field("playerStop", playerStop);
}

void bedButton::describe(Fields& f) { f.field("PlayerHiding", PlayerHiding); }

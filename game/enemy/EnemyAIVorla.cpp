#include "enemy/EnemyAIVorla.h"

void EnemyAIVorla::describe(eng::Fields& f) {
    f.field("seePlayer", seePlayer);
    f.field("playerGetCaught", playerGetCaught);
    f.field("playerFallDeath", playerFallDeath);
    f.field("timerBed", timerBed);
    f.field("playerNearVorla", playerNearVorla);
    f.field("playerHaveTeddy", playerHaveTeddy);
    f.field("playerHiding", playerHiding);
    f.field("vorlaInBastu", vorlaInBastu);
    f.field("bastuTimer", bastuTimer);
    f.field("bastuDoorTimer", bastuDoorTimer);
    f.field("bastuTimeOff", bastuTimeOff);
    f.field("playerInPrison", playerInPrison);
    f.field("vorlaIsFollow", vorlaIsFollow);
    f.field("vorlaHearObject", vorlaHearObject);
    f.field("bastuswitchOn", bastuswitchOn);
    f.field("bastuBomNere", bastuBomNere);
    f.field("bastuSafeTimer", bastuSafeTimer);
}

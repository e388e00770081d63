#include "enemy/EnemyAIVorla.h"

void EnemyAIVorla::describe(eng::Fields& f) {
    f.field("seePlayer", seePlayer);
    f.field("playerGetCaught", playerGetCaught);
    f.field("playerFallDeath", playerFallDeath);
}

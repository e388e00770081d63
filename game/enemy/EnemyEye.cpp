#include "enemy/EnemyEye.h"

void EnemyEye::describe(eng::Fields& f) { f.field("seeRange", seeRange); }

#include "run/furnitureControlls.h"

void furnitureControlls::describe(eng::Fields& f) {
    f.field("cleanUpsStarted", cleanUpsStarted);
    f.op("cleanUp", &furnitureControlls::cleanUp);
}

eng::Routine furnitureControlls::cleanUp() {
    ++cleanUpsStarted;
    co_return;
}

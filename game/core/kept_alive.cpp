/*
 * Asks the engine on waking to keep each holder's object.
 */
#include "core/kept_alive.h"

using namespace eng;

void SaveSensitivityData::awake() { engine().keepAlive(object()); }

void BetweenScenesValues::awake() { engine().keepAlive(object()); }

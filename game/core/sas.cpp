/*
 * Switches its object off at start when the stored difficulty's row says so; a value without a row
 * leaves it on.
 */
#include "core/sas.h"

#include "core/difficulty.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"

using namespace eng;

void sas::start() {
    const difficulty::Rules* r = difficulty::of(storedInt(engine(), keys::DiffData));
    if (r && !r->sasActive) object().setActive(false);
}

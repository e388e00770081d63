/*
 * Reads integers from the settings store, with 0 for an absent key, so an untouched "slideData"
 * gives a look sensitivity of 1.
 */
#include "core/stored_settings.h"

#include "core/settings_keys.h"
#include "engine/settings_store.h"

using namespace eng;

int storedInt(Engine& e, const char* key) { return e.settings().getInt(key, 0); }

void saveSensitivityData::describe(Fields& f) { f.field("sliderValue", sliderValue); }

float lookSensitivity(Engine& e) { return static_cast<float>(storedInt(e, keys::slideData)) + 1.0f; }

void saveSensitivityData::start() { sliderValue = lookSensitivity(engine()); }

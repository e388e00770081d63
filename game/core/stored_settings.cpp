#include "core/stored_settings.h"

#include "core/difficulty.h"
#include "core/settings_keys.h"
#include "engine/mesh_renderer.h"
#include "engine/settings_store.h"

using namespace eng;

int storedInt(Engine& e, const char* key) { return e.settings().getInt(key, 0); }

void saveSensitivityData::describe(Fields& f) { f.field("sliderValue", sliderValue); }

float lookSensitivity(Engine& e) { return static_cast<float>(storedInt(e, keys::slideData)) + 1.0f; }

void saveSensitivityData::start() { sliderValue = lookSensitivity(engine()); }

void SaveSensitivityData::awake() { engine().keepAlive(object()); }

void BetweenScenesValues::awake() { engine().keepAlive(object()); }

void sas::start() {
    const difficulty::Rules* r = difficulty::of(storedInt(engine(), keys::DiffData));
    if (r && !r->sasActive) object().setActive(false);
}

namespace {
void nightmareTextureOn(Component& c, size_t slot, const std::string& nightmare, const std::string& normal) {
    auto* r = c.getComponent<MeshRenderer>();
    if (!r || r->materialCount() <= slot) return;
    r->material(slot).mainTexture = storedInt(c.engine(), keys::NightMareOnOff) == 1 ? nightmare : normal;
}
}  // namespace

void changeTextureNightmare::describe(Fields& f) {
    f.field("nightmareTexture", nightmareTexture);
    f.field("normalTexture", normalTexture);
}
void changeTextureNightmare::start() { nightmareTextureOn(*this, 0, nightmareTexture, normalTexture); }

void changeTextureNightmareSecond::describe(Fields& f) {
    f.field("nightmareTexture", nightmareTexture);
    f.field("normalTexture", normalTexture);
}
void changeTextureNightmareSecond::start() { nightmareTextureOn(*this, 1, nightmareTexture, normalTexture); }

/*
 * Picks one of two textures for a renderer's material from a stored setting. Both components share
 * one helper and differ only in the slot, 0 or 1. The setting is read in start, so a later change
 * of it does not reach a component that has already started.
 */
#include "core/changeTextureNightmare.h"

#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "engine/mesh_renderer.h"

using namespace eng;

namespace {
void nightmareTextureOn(Component& c, size_t slot, const std::string& nightmare, const std::string& normal) {
    auto* r = c.getComponent<MeshRenderer>();
    // Slot 1 needs at least two materials; with one, nothing is changed.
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

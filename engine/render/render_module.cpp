/*
 * Holds the state a renderer reads: quality levels, screen size, scene fog, shared materials, the
 * room graph and the enabled emitters. Bad values from JSON files or callers are logged, and a
 * default or the current value stands in. lateStep() advances particles and delivers their
 * collisions, render() turns the requested quality level into the applied one, and a scene build
 * resets the settings and marks the room graph for rebuilding.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/camera.h"
#include "engine/content_names.h"
#include "engine/json_lines.h"
#include "engine/light.h"
#include "engine/log.h"
#include "engine/mesh_renderer.h"
#include "engine/particles.h"
#include "engine/render.h"

namespace eng {

namespace {

// The result depends on the order of the calls as well as on the values, so hashState() has to
// visit its state in a fixed order.
void mix(uint64_t& h, uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); }
// Copies the exact bit pattern, so even the smallest difference between two floats reaches the
// hash.
uint64_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Used when content has no quality.json: a phone-friendly low, a middle and a full level.
std::vector<QualityLevel> builtInLevels() {
    // The constructor starts at index 2, High, so this list must keep at least three entries.
    return {{"Low", 0.5f, 1, FogQuality::Vertex},
            {"Medium", 0.75f, 2, FogQuality::Vertex},
            {"High", 1, 4, FogQuality::Pixel}};
}

// All elements are checked before `c` is written, so on false the caller's colour is untouched. A
// missing alpha becomes 1; the range of the components is not checked.
bool readColor(const nlohmann::json& j, Color& c) {
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
    for (const auto& v : j)
        if (!v.is_number()) return false;
    c = Color{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
    return true;
}

}  // namespace

bool Material::isTransparentShader(std::string_view shader) {
    // The match is case-sensitive and may be anywhere in the name.
    return shader.find("Transparent") != std::string_view::npos;
}

bool Material::isKnownShader(std::string_view shader) {
    static constexpr std::string_view kOpaque[] = {"Standard",
                                                   "Mobile/Diffuse",
                                                   "Mobile/Unlit",
                                                   "Unlit/Color",
                                                   "Unlit/Texture",
                                                   "Legacy Shaders/Diffuse",
                                                   "Legacy Shaders/VertexLit"};
    return isTransparentShader(shader) ||
           std::find(std::begin(kOpaque), std::end(kOpaque), shader) != std::end(kOpaque);
}

float FogSettings::visibility(float d) const {
    if (!enabled) return 1;
    d = std::max(0.0f, d);
    switch (mode) {
        case FogMode::Linear:
            // With start 10 and end 110, a distance of 60 leaves (110 - 60) / 100 = 0.5. When end
            // is not beyond start there is no ramp to divide by, and fog becomes a hard step at
            // start.
            return end > start ? std::clamp((end - d) / (end - start), 0.0f, 1.0f) : (d < start ? 1.0f : 0.0f);
        case FogMode::Exponential: return std::exp(-density * d);
        // With density 0.01, both exponential modes leave about 0.37 at distance 100; at 50 the
        // plain one leaves about 0.61 and the squared one about 0.78, so the squared one stays
        // clearer close up.
        case FogMode::ExponentialSquared: return std::exp(-(density * d) * (density * d));
    }
    return 1;
}

// The built-in levels are in place before the file is read, so a failed loadQuality() still leaves
// a non-empty list with valid indices.
RenderModule::RenderModule(Engine& e)
    : m_engine(&e), m_levels(builtInLevels()), m_requestedLevel(2), m_appliedLevel(2) {
    m_random.seed(e.config().seed ^ 0x9A27'1C1E'5EEDull);  // particles never draw from the game's generator
    const auto path = std::filesystem::path(e.config().contentRoot) / "quality.json";
    // With the error code, a path that cannot be examined counts as not found instead of throwing
    // out of the constructor.
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        loadQuality(path.string());
    else
        logInfo(path.string(), ": not found; using the built-in quality levels Low, Medium, High");
}

// Parses into a local list and installs it only at the end, so an unreadable file or an unusable
// "levels" leaves the current levels and both indices alone. A bad field inside one level costs
// only that field.
bool RenderModule::loadQuality(const std::string& path) {
    std::string err;
    auto doc = loadJsonFile(path, err);
    if (!doc) {
        logError(err, "; quality levels unchanged");
        return false;
    }
    const auto& root = doc->root;
    // An empty list is refused because appliedQuality() indexes m_levels without a check.
    if (!root.is_object() || !root.contains("levels") || !root["levels"].is_array() || root["levels"].empty()) {
        logError(doc->where("/levels"), ": levels: expected a non-empty list; quality levels unchanged");
        return false;
    }
    std::vector<QualityLevel> levels;
    for (size_t i = 0; i < root["levels"].size(); ++i) {
        const auto& j = root["levels"][i];
        const std::string ptr = "/levels/" + std::to_string(i);
        QualityLevel q;
        q.name = "Level " + std::to_string(i);
        if (!j.is_object()) {
            logError(doc->where(ptr), ": levels[", i, "]: expected an object; defaults used");
            // A malformed entry still takes its place in the list, so "default" and later entries
            // keep the index they have in the file.
            levels.push_back(q);
            continue;
        }
        auto bad = [&](const char* key, const char* want) {
            logError(doc->where(ptr + "/" + key), ": levels[", i, "].", key, ": expected ", want, "; default kept");
        };
        if (j.contains("name")) {
            if (j["name"].is_string())
                q.name = j["name"];
            else
                bad("name", "a string");
        }
        if (j.contains("resolutionScale")) {
            const auto& v = j["resolutionScale"];
            if (v.is_number() && v.get<float>() >= 0.25f && v.get<float>() <= 2)
                q.resolutionScale = v;
            else
                bad("resolutionScale", "a number in 0.25..2");
        }
        if (j.contains("pixelLightCount")) {
            const auto& v = j["pixelLightCount"];
            // The second test also turns away a number written as 4.0, which the JSON library
            // stores as floating point.
            if (const auto n = jsonInteger(v, 0, 8); n && v.is_number_integer())
                q.pixelLightCount = static_cast<int>(*n);
            else
                bad("pixelLightCount", "an integer in 0..8");
        }
        if (j.contains("fog")) {
            const auto& v = j["fog"];
            // Comparing a JSON value of another type with a string is simply false, so numbers or
            // objects end up in the error branch without a separate type check.
            if (v == "off")
                q.fog = FogQuality::Off;
            else if (v == "vertex")
                q.fog = FogQuality::Vertex;
            else if (v == "pixel")
                q.fog = FogQuality::Pixel;
            else
                bad("fog", "\"off\", \"vertex\" or \"pixel\"");
        }
        levels.push_back(q);
    }
    // Without a usable "default" the last level is chosen, for example index 2 of three.
    int def = static_cast<int>(levels.size()) - 1;
    if (root.contains("default")) {
        const auto& v = root["default"];
        if (const auto n = jsonInteger(v, 0, static_cast<long long>(levels.size()) - 1); n && v.is_number_integer())
            def = static_cast<int>(*n);
        else
            logError(doc->where("/default"), ": default: expected a level index in 0..", levels.size() - 1, "; using ",
                     def);
    }
    m_levels = std::move(levels);
    // Both indices change together and at once, without waiting for render(): the old applied
    // index might lie beyond the end of the new list.
    m_requestedLevel = m_appliedLevel = def;
    return true;
}

std::vector<std::string> RenderModule::qualityNames() const {
    std::vector<std::string> out;
    for (const auto& q : m_levels) out.push_back(q.name);
    return out;
}

void RenderModule::setQualityLevel(int level) {
    // render() copies the requested level unchecked into the applied one, so this test is what
    // keeps later indexing in range.
    if (level < 0 || level >= static_cast<int>(m_levels.size())) {
        logError("setQualityLevel(", level, "): quality level out of range 0..", m_levels.size() - 1, "; kept ",
                 m_requestedLevel);
        return;
    }
    m_requestedLevel = level;
}

void RenderModule::setScreenSize(int width, int height) {
    // Positive sizes keep screenAspect() and the cameras' aspect and pixel conversions from
    // dividing by zero.
    if (width <= 0 || height <= 0) {
        logError("setScreenSize(", width, ", ", height, "): sizes must be positive; kept ", m_width, "x", m_height);
        return;
    }
    m_width = width;
    m_height = height;
}

// Every outcome is cached, failures included, so a missing or broken material is logged on its
// first request only, and a file changed later is not read again. Fields are read independently:
// one bad value leaves the others in effect.
std::shared_ptr<Material> RenderModule::sharedMaterial(std::string_view name) {
    // The map's transparent comparison looks up the string_view directly, without building a
    // string for each call.
    if (auto it = m_materials.find(name); it != m_materials.end()) return it->second;
    auto m = std::make_shared<Material>();
    m->name = std::string(name);
    if (m_engine) {
        const auto path = contentFile(m_engine->config().contentRoot, "materials", name, ".json", "material");
        std::string err;
        auto doc = path.empty() ? std::nullopt : loadJsonFile(path, err);
        if (path.empty()) {
            logError("material '", quoteShort(std::string(name)), "' drawn plain white");
        } else if (!doc) {
            logError(err, "; material '", name, "' drawn plain white");
        } else if (!doc->root.is_object()) {
            logError(doc->where(""), ": material '", name, "': expected an object; drawn plain white");
        } else {
            const auto& j = doc->root;
            if (j.contains("shader")) {
                if (j["shader"].is_string() && Material::isKnownShader(j["shader"].get<std::string>()))
                    m->shader = j["shader"];
                else
                    logError(doc->where("/shader"), ": shader: unknown shader ", quoteShort(j["shader"]), "; using ",
                             m->shader);
            }
            if (j.contains("color") && !readColor(j["color"], m->color))
                logError(doc->where("/color"), ": color: expected [r, g, b] or [r, g, b, a]; white kept");
            if (j.contains("mainTexture")) {
                if (j["mainTexture"].is_string())
                    m->mainTexture = j["mainTexture"];
                else
                    logError(doc->where("/mainTexture"), ": mainTexture: expected a texture name");
            }
            if (j.contains("tileMetres")) {
                // An explicit 0 is logged as an error as well; a material that should follow the
                // mesh's coordinates leaves the key out.
                if (j["tileMetres"].is_number() && j["tileMetres"].get<double>() > 0 &&
                    j["tileMetres"].get<double>() < 1000)
                    m->tileMetres = j["tileMetres"].get<float>();
                else
                    logError(doc->where("/tileMetres"),
                             ": tileMetres: expected metres (above 0, below 1000); the "
                             "texture follows the mesh");
            }
        }
    }
    m_materials.emplace(std::string(name), m);
    return m;
}

void RenderModule::addMaterial(std::shared_ptr<Material> m) {
    // std::move is only a cast here, so m->name can still be read for the key before the
    // assignment takes the pointer. An existing entry of that name is replaced, while renderers
    // that already hold the old material keep it.
    if (m) m_materials[m->name] = std::move(m);
}

Camera* RenderModule::mainCamera() const {
    if (!m_engine) return nullptr;
    for (Camera* c : m_engine->findObjectsOfType<Camera>())
        if (c->enabled() && c->object().compareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> RenderModule::cameras() const {
    std::vector<Camera*> out;
    if (!m_engine) return out;
    for (Camera* c : m_engine->findObjectsOfType<Camera>())
        if (c->enabled()) out.push_back(c);
    // The sort must be stable, since std::sort could swap cameras of equal depth.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

std::vector<Light*> RenderModule::lights() const {
    std::vector<Light*> out;
    if (m_engine)
        for (Light* l : m_engine->findObjectsOfType<Light>())
            if (l->enabled()) out.push_back(l);
    return out;
}

std::vector<MeshRenderer*> RenderModule::renderers() const {
    // hasMesh() remembers its answer for each renderer's current mesh name, so asking on each walk
    // does not repeat the lookup.
    std::vector<MeshRenderer*> out;
    if (m_engine)
        for (MeshRenderer* r : m_engine->findObjectsOfType<MeshRenderer>())
            if (r->enabled() && r->hasMesh()) out.push_back(r);
    return out;
}

// Rebuilds lazily, on the first call after something changed. The returned reference is to the
// module's own graph, which a later call may rebuild, so pointers into its rooms or openings
// should not be kept across calls.
const RoomGraph& RenderModule::roomGraph() {
    if (!m_engine) return m_graph;
    size_t rooms = 0, openings = 0;
    for (VisibilityRoom* r : m_engine->findObjectsOfType<VisibilityRoom>()) rooms += r->isActiveAndEnabled();
    for (VisibilityOpening* o : m_engine->findObjectsOfType<VisibilityOpening>()) openings += o->isActiveAndEnabled();
    // The dirty flag covers a new scene that happens to have the same number of rooms and openings
    // as the last one.
    if (m_graphDirty || rooms != m_graphRooms || openings != m_graphOpenings) {
        m_graph.build(*m_engine);
        m_graphDirty = false;
        m_graphRooms = rooms;
        m_graphOpenings = openings;
        ++m_graphVersion;
    }
    return m_graph;
}

void RenderModule::emitterEnabled(ParticleEmitter& e) {
    // An emitter listed twice would be stepped twice per frame.
    if (std::find(m_emitters.begin(), m_emitters.end(), &e) == m_emitters.end()) m_emitters.emplace_back(&e);
}

void RenderModule::emitterDisabled(ParticleEmitter& e) {
    // References whose emitter is gone are swept out in the same pass.
    std::erase_if(m_emitters, [&](const Ref<ParticleEmitter>& r) { return !r || r.get() == &e; });
}

void RenderModule::lateStep(float scaledDt, float /*realDt*/) {
    // Particles move in scaled time: a time scale of 0 freezes them. Collisions are gathered
    // for every emitter first and delivered afterwards, so a handler that destroys or disables
    // something cannot disturb the step.
    struct Event {
        // References rather than plain pointers, because an earlier handler may have destroyed
        // either side by the time an event is delivered.
        Ref<ParticleEmitter> emitter;
        Ref<SceneObject> other;
    };
    std::vector<Event> events;
    std::vector<Ref<SceneObject>> hits;
    const auto emitters = m_emitters;  // a handler may enable or disable emitters
    for (const auto& e : emitters) {
        if (!e || !e->isActiveAndEnabled()) continue;
        // Cleared for each emitter, since step() drops duplicates within this list: one object hit
        // by two emitters must give two events.
        hits.clear();
        // Passing a null query makes step() skip its collision test, which is how `collisions`
        // takes effect.
        e->step(scaledDt, e->collisions ? m_query : nullptr, hits);
        for (auto& h : hits) events.push_back({e, h});
    }
    for (auto& ev : events) {
        if (!ev.emitter || !ev.other) continue;
        SceneObject& self = ev.emitter->object();
        // The list size is read again on each turn because a handler may add or remove components.
        for (size_t i = 0; i < self.components().size() && ev.other; ++i)
            self.components()[i]->onParticleCollision(*ev.other);
        // The emitter's side hears of the hit first; its handlers may have destroyed either
        // object, and then the other side is not told.
        if (!ev.other || !ev.emitter) continue;
        SceneObject& other = *ev.other;
        for (size_t i = 0; i < other.components().size() && ev.emitter; ++i)
            other.components()[i]->onParticleCollision(ev.emitter->object());
    }
}

void RenderModule::render() {
    // A quality change asked for during the frame applies here, before anything is drawn.
    m_appliedLevel = m_requestedLevel;
    ++m_renders;
}

void RenderModule::sceneBuilt(const std::vector<SceneObject*>& /*roots*/) {
    if (!m_engine) return;
    // Starting from defaults keeps one scene's fog and ambient light from leaking into the next,
    // which may have no fog block at all.
    m_settings = RenderSettings{};
    m_graphDirty = true;
    const auto& s = m_engine->sceneSettings();
    if (s.is_object() && s.contains("fog")) readFog(s["fog"]);
}

// Expects m_settings to be freshly reset, as sceneBuilt() does: a key that is absent or invalid
// leaves the value already there, so what remains is the default.
void RenderModule::readFog(const nlohmann::json& j) {
    const std::string where = "scene '" + m_engine->activeSceneName() + "' settings.fog";
    FogSettings& f = m_settings.fog;
    if (!j.is_object()) {
        logError(where, ": expected an object; fog off");
        return;
    }
    // `lo` is the smallest accepted value: an "end" of -5 is logged and the default 300 stays.
    auto num = [&](const char* key, float& out, float lo) {
        if (!j.contains(key)) return;
        if (j[key].is_number() && j[key].get<float>() >= lo)
            out = j[key];
        else
            logError(where, ".", key, ": expected a number >= ", lo, "; kept ", out);
    };
    if (j.contains("enabled")) {
        if (j["enabled"].is_boolean())
            f.enabled = j["enabled"];
        else
            logError(where, ".enabled: expected true or false");
    }
    if (j.contains("color") && !readColor(j["color"], f.color))
        logError(where, ".color: expected [r, g, b] or [r, g, b, a]");
    if (j.contains("mode")) {
        const auto& m = j["mode"];
        if (m == "linear")
            f.mode = FogMode::Linear;
        else if (m == "exponential")
            f.mode = FogMode::Exponential;
        else if (m == "exponentialSquared")
            f.mode = FogMode::ExponentialSquared;
        else
            logError(where, ".mode: unknown mode ", m.dump(),
                     " (linear, exponential, exponentialSquared); kept linear");
    }
    // The two distances are not compared with each other here; visibility() copes with an end at
    // or before the start.
    num("start", f.start, 0);
    num("end", f.end, 0);
    num("density", f.density, 0);
}

void RenderModule::hashState(uint64_t& h) const {
    // The applied level is hashed, not the requested one, so a pending change does not show until
    // render() has run.
    mix(h, static_cast<uint64_t>(m_appliedLevel));
    mix(h, m_settings.fog.enabled);
    // The two 32-bit patterns fill separate halves of the word, so swapping start and end changes
    // the value.
    mix(h, bitsOf(m_settings.fog.start) ^ (bitsOf(m_settings.fog.end) << 32));
    // Emitters are visited in the order they were enabled, so that order is part of the hash.
    for (const auto& e : m_emitters) {
        if (!e) continue;
        // The count goes in even when it is 0, so an enabled emitter without particles still
        // affects the hash.
        mix(h, e->particleCount());
        for (const Particle& p : e->particles())
            mix(h, bitsOf(p.position.x) ^ (bitsOf(p.position.y) << 21) ^ (bitsOf(p.position.z) << 42));
    }
}

}  // namespace eng

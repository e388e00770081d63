#pragma once
/// The render module: screen size, scene fog, quality levels, the shared-material cache, the
/// particle collision hook (engine/particle_collision.h), and the lists a renderer walks (cameras by depth, lights,
/// renderers, emitters). Headless it is pure state; the platform renderer reads it in render().
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/material.h"
#include "engine/random.h"
#include "engine/visibility.h"

namespace eng {

class Camera;
class Light;
class MeshRenderer;
class ParticleEmitter;
class ParticleCollisionQuery;  // engine/particle_collision.h

enum class FogMode { Linear, Exponential, ExponentialSquared };

/// Scene fog. Reset and read from the scene file's settings "fog" block on every scene load:
/// { "enabled": b, "color": [r,g,b(,a)], "mode": "linear"|"exponential"|"exponentialSquared",
///   "start": m, "end": m, "density": d }.
struct FogSettings {
    bool enabled = false;
    Color color{0.5f, 0.5f, 0.5f, 1};
    FogMode mode = FogMode::Linear;
    float start = 0;
    float end = 300;
    float density = 0.01f;
    /// How much of the surface colour is left at `distance` (1 = no fog, 0 = all fog colour).
    float visibility(float distance) const;
};

struct RenderSettings {
    FogSettings fog;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1};
};

enum class FogQuality { Off, Vertex, Pixel };

/// One entry of content/quality.json:
/// { "default": i, "levels": [ { "name", "resolutionScale" (0.25..2), "pixelLightCount" (0..8),
///   "fog": "off"|"vertex"|"pixel" } ] }.
struct QualityLevel {
    std::string name;
    float resolutionScale = 1;
    int pixelLightCount = 4;
    FogQuality fog = FogQuality::Pixel;
};

class RenderModule : public EngineModule {
public:
    /// Reads the quality levels from <content>/quality.json (built-in ones when it is missing).
    explicit RenderModule(Engine& e);

    // --- screen ---
    /// The window or phone screen in pixels; 1280×720 headless.
    void setScreenSize(int width, int height);
    int screenWidth() const { return m_width; }
    int screenHeight() const { return m_height; }
    float screenAspect() const { return static_cast<float>(m_width) / static_cast<float>(m_height); }

    // --- fog and ambient ---
    RenderSettings& settings() { return m_settings; }
    const RenderSettings& settings() const { return m_settings; }

    // --- quality ---
    /// Reads quality levels from a file (see QualityLevel); on error keeps what it had and logs.
    bool loadQuality(const std::string& path);
    const std::vector<QualityLevel>& qualityLevels() const { return m_levels; }
    std::vector<std::string> qualityNames() const;
    /// Takes effect before the next render; out of range logs and is ignored.
    void setQualityLevel(int level);
    /// The level last asked for (what a settings menu shows).
    int qualityLevel() const { return m_requestedLevel; }
    /// The level the render state uses; changes to the asked one at the start of render().
    int appliedQualityLevel() const { return m_appliedLevel; }
    const QualityLevel& appliedQuality() const { return m_levels[static_cast<size_t>(m_appliedLevel)]; }

    // --- materials ---
    /// A shared material by name (content/materials/NAME.json), loaded once. A missing or
    /// broken file logs and gives a plain white material of that name.
    std::shared_ptr<Material> sharedMaterial(std::string_view name);
    void addMaterial(std::shared_ptr<Material> m);

    // --- what a renderer walks ---
    /// The first enabled camera on an active object tagged "MainCamera", or null.
    Camera* mainCamera() const;
    /// Enabled cameras on active objects, lowest depth first (ties: find order).
    std::vector<Camera*> cameras() const;
    std::vector<Light*> lights() const;
    std::vector<MeshRenderer*> renderers() const;
    const std::vector<Ref<ParticleEmitter>>& emitters() const { return m_emitters; }
    uint64_t renderCount() const { return m_renders; }
    /// The scene's rooms and openings (engine/visibility.h), read again after a scene is built
    /// and whenever the number of enabled rooms or openings changes; `roomGraphVersion()` counts
    /// the rebuilds.
    const RoomGraph& roomGraph();
    uint64_t roomGraphVersion() const { return m_graphVersion; }

    // --- particles ---
    /// Not owned; null turns particle collisions off.
    void setParticleCollisionQuery(ParticleCollisionQuery* q) { m_query = q; }
    ParticleCollisionQuery* particleCollisionQuery() const { return m_query; }
    Random& particleRandom() { return m_random; }
    void emitterEnabled(ParticleEmitter& e);
    void emitterDisabled(ParticleEmitter& e);

    // --- engine hooks ---
    void lateStep(float scaledDt, float realDt) override;
    void render() override;
    void sceneBuilt(const std::vector<SceneObject*>& roots) override;
    void hashState(uint64_t& h) const override;

private:
    void readFog(const nlohmann::json& fog);

    Engine* m_engine = nullptr;
    int m_width = 1280, m_height = 720;
    RenderSettings m_settings;
    std::vector<QualityLevel> m_levels;
    int m_requestedLevel = 0, m_appliedLevel = 0;
    std::map<std::string, std::shared_ptr<Material>, std::less<>> m_materials;
    std::vector<Ref<ParticleEmitter>> m_emitters;
    ParticleCollisionQuery* m_query = nullptr;
    Random m_random;
    uint64_t m_renders = 0;
    RoomGraph m_graph;
    bool m_graphDirty = true;
    size_t m_graphRooms = 0, m_graphOpenings = 0;
    uint64_t m_graphVersion = 0;
};

}  // namespace eng

#pragma once
/// Navigation as scene components: the mesh baked from the scene's static geometry, agents that
/// walk their objects along it and obstacles that carve it.
///
/// The NavModule bakes when a scene has been built (before anything wakes), from every active
/// static, solid collider on the layers in the scene's "navigation" settings; the bake is cached
/// on disk by a hash of geometry and settings. In the navigation phase it applies obstacle
/// changes, moves the agents, then writes their poses to their objects.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/nav_world.h"

namespace eng {

/// Walks its object over the navigation mesh.
class NavAgent : public Component {
    ENGINE_COMPONENT(NavAgent)
public:
    float speed = 3.5f;
    float angularSpeed = 120.0f;  // degrees per second
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    bool autoBraking = true;
    float radius = 0.5f;
    float height = 2.0f;
    bool updateRotation = true;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    /// Plans a path; false when the point is not near the mesh. A destination within 1 cm of
    /// the current one does nothing; a new one re-plans without zeroing velocity.
    bool setDestination(const Vec3& target);
    std::optional<Vec3> destination() const;
    void resetPath();
    /// Halts in place keeping the path (isStopped = true), or walks on.
    void setStopped(bool stopped);
    bool isStopped() const;
    /// Jumps to the mesh point nearest `pos`, clearing path and velocity.
    bool warp(const Vec3& pos);
    /// Exactly zero when halted: speed 0, stopped, no path or within the stopping distance.
    Vec3 velocity() const;
    float remainingDistance() const;
    bool hasPath() const;
    bool pathPending() const;
    NavPathStatus pathStatus() const;
    bool isOnNavMesh() const { return static_cast<bool>(m_id); }
    NavAgentId id() const { return m_id; }

private:
    friend class NavModule;
    NavAgentParams params() const;
    NavAgentId m_id;
    NavAgentParams m_applied;
    uint64_t m_syncedVersion = 0;
    Vec3 m_syncedPosition{0};  // where the navigation phase last put the object
};

/// A box or upright cylinder that agents go around: carving cuts it out of the mesh (closed
/// doors), otherwise agents steer around it.
class NavObstacle : public Component {
    ENGINE_COMPONENT(NavObstacle)
public:
    std::string shape = "box";  // "box" or "cylinder"
    Vec3 center{0};
    Vec3 size{1};  // box: full size; cylinder: x = diameter, y = height
    bool carve = true;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class NavModule;
    void place(NavWorld& w);
    NavObstacleId m_id;
    uint64_t m_syncedVersion = 0;
    bool m_placedCarve = true;  // the mode it was added with
    double m_placedAt = -1e9;   // game time of its last move on the mesh
};

class NavModule : public EngineModule {
public:
    /// Game seconds between two placements of an obstacle whose object keeps moving.
    static constexpr double kMovingObstacleInterval = 0.2;
    explicit NavModule(Engine& engine);
    ~NavModule() override;

    NavWorld& world() { return *m_world; }
    /// Where baked meshes are cached; empty: no cache.
    std::filesystem::path cacheFolder;

    /// Bakes from the static colliders of every active object now (scenes bake by themselves).
    NavBakeResult bakeNow();
    std::optional<Vec3> samplePosition(const Vec3& pos, float maxDistance) const;
    std::optional<Vec3> randomPointInRadius(const Vec3& centre, float radius);
    NavPath findPath(const Vec3& from, const Vec3& to) const;

    void sceneBuilt(const std::vector<SceneObject*>& roots) override;
    void navigationStep(float dt) override;

    void addAgent(NavAgent& a);
    void removeAgent(NavAgent& a);
    void addObstacle(NavObstacle& o);
    void removeObstacle(NavObstacle& o);

private:
    NavBakeResult bake(const std::vector<SceneObject*>& roots, const std::string& cacheName);
    Engine& m_engine;
    std::unique_ptr<NavWorld> m_world;
    std::vector<Ref<NavAgent>> m_agents;
    std::vector<Ref<NavObstacle>> m_obstacles;
};

}  // namespace eng

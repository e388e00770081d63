/*
 * Ties scene objects to a NavWorld: static colliders become the geometry it bakes, and agent and
 * obstacle components are mirrored in it under an id. Components register when enabled and leave
 * when disabled; an empty id means the world does not hold them, and their calls then return
 * neutral values. Each navigationStep() first carries changed transforms and parameters into the
 * world, then updates it, then writes the moved agents back to their objects. The pose version and
 * position noted at each sync tell writes by other code from the module's own.
 */
#include "engine/navigation.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/physics.h"
#include "engine/primitives.h"
#include "engine/random.h"

namespace eng {

namespace {

// Mesh indices count from 0, so they are shifted by the vertices already present: with 8 in the
// list, index 0 becomes 8. The base has to be read before the new vertices are added.
void addTransformed(NavGeometry& g, const MeshData& m, const Mat4& toWorld) {
    const uint32_t base = static_cast<uint32_t>(g.vertices.size());
    for (const Vec3& p : m.positions) g.vertices.push_back(Vec3(toWorld * Vec4(p, 1)));
    for (uint32_t i : m.indices) g.indices.push_back(base + i);
}

// Adds an object's static solid colliders (no body above them) to the walkable geometry.
void collect(SceneObject& o, int32_t layers, NavGeometry& g) {
    // An inactive object hides its whole subtree, whereas a wrong layer or a body skips only the
    // object's own colliders and its children are still visited. The mask has one bit per layer: 5
    // selects layers 0 and 2.
    if (!o.activeSelf()) return;
    if ((layers & (1 << o.layer())) && !o.getComponentInParent<Body>()) {
        for (Collider* c : o.getComponents<Collider>()) {
            if (!c->enabled() || c->isTrigger || dynamic_cast<CharacterCapsule*>(c)) continue;
            const Mat4& w = o.localToWorld();
            if (auto* b = dynamic_cast<BoxCollider*>(c)) {
                addTransformed(g, *primitiveMesh("box"),
                               w * glm::translate(Mat4(1), b->center) * glm::scale(Mat4(1), b->size));
            } else if (auto* m = dynamic_cast<MeshCollider*>(c)) {
                // A mesh collider whose mesh cannot be found adds nothing.
                if (const MeshData* md = primitiveMesh(m->mesh)) addTransformed(g, *md, w);
            } else if (auto* s = dynamic_cast<SphereCollider*>(c)) {
                // A sphere is baked as its enclosing box, with sides of twice the radius.
                addTransformed(g, *primitiveMesh("box"),
                               w * glm::translate(Mat4(1), s->center) * glm::scale(Mat4(1), Vec3(2 * s->radius)));
            } else if (auto* k = dynamic_cast<CapsuleCollider*>(c)) {
                // A capsule is baked as a cylinder, without its round ends.
                addTransformed(g, *primitiveMesh("cylinder"),
                               w * glm::translate(Mat4(1), k->center) *
                                   glm::scale(Mat4(1), Vec3(2 * k->radius, k->height / 2, 2 * k->radius)));
            }
        }
    }
    for (SceneObject* ch : o.children()) collect(*ch, layers, g);
}

// Reads the scene's "navigation" settings; a bad field is logged and keeps its default.
NavBakeSettings readSettings(const nlohmann::json& all, const std::string& scene, int32_t& layers) {
    NavBakeSettings s;
    // All bits set, meaning every layer. Assigned before the early returns so that the caller gets
    // a usable mask in each case.
    layers = -1;
    auto it = all.find("navigation");
    if (it == all.end()) return s;
    if (!it->is_object()) {
        logWarn("scene '", scene, "': settings field 'navigation': expected an object; defaults used");
        return s;
    }
    // A missing key keeps the default silently; a zero, negative or non-numeric value keeps it
    // with a warning.
    auto num = [&](const char* key, float& out) {
        auto f = it->find(key);
        if (f == it->end()) return;
        if (f->is_number() && f->get<float>() > 0)
            out = f->get<float>();
        else
            logWarn("scene '", scene, "': settings field 'navigation.", key,
                    "': expected a positive number; default kept");
    };
    num("agentRadius", s.agentRadius);
    num("agentHeight", s.agentHeight);
    num("agentMaxClimb", s.agentMaxClimb);
    num("agentMaxSlope", s.agentMaxSlopeDeg);
    num("cellSize", s.cellSize);
    num("cellHeight", s.cellHeight);
    if (auto f = it->find("layers"); f != it->end()) {
        // Any integer is taken, even 0, which selects no layer and so leaves bake() without
        // geometry.
        if (f->is_number_integer())
            layers = f->get<int32_t>();
        else
            logWarn("scene '", scene, "': settings field 'navigation.layers': expected a layer mask; all layers used");
    }
    return s;
}

// A relative or empty XDG_CACHE_HOME is passed over in favour of HOME. With neither usable the
// path is empty, which turns caching off in bake().
std::filesystem::path defaultCacheFolder() {
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/')
        return std::filesystem::path(x) / "fivedays" / "nav";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".cache" / "fivedays" / "nav";
    return {};
}

// The navigation module of an agent or obstacle that registered with it (its id is set).
NavModule& navigation(Engine& e) { return *e.module<NavModule>(); }
// The module to register with, if the engine has one; without it nothing walks.
NavModule* navigationOf(const Component& c) { return c.hasEngine() ? c.engine().module<NavModule>() : nullptr; }

}  // namespace

NavModule::NavModule(Engine& engine)
    : cacheFolder(defaultCacheFolder()), m_engine(engine), m_world(std::make_unique<NavWorld>()) {}
NavModule::~NavModule() = default;

NavBakeResult NavModule::bake(const std::vector<SceneObject*>& roots, const std::string& cacheName) {
    int32_t layers = -1;
    // The cache name also serves as the scene name in the warnings.
    const NavBakeSettings settings = readSettings(m_engine.sceneSettings(), cacheName, layers);
    NavGeometry g;
    for (SceneObject* r : roots) collect(*r, layers, g);
    // Returns before the world is touched, so with no walkable geometry the previous mesh stays in
    // use.
    if (g.indices.empty()) return NavBakeResult::Failed;
    std::filesystem::path cache;
    if (!cacheFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(cacheFolder, ec);
        // If the folder cannot be created the path stays empty and the bake goes on without a
        // cache.
        if (!ec) cache = cacheFolder / (cacheName.empty() ? "scene.navcache" : cacheName + ".navcache");
    }
    return m_world->bake(g, settings, cache);
}

// Passes only objects without a parent, because collect() walks down to the children; listing
// those too would add their geometry twice.
NavBakeResult NavModule::bakeNow() {
    std::vector<SceneObject*> roots;
    for (auto& o : m_engine.objects())
        if (!o->parent()) roots.push_back(o.get());
    return bake(roots, "");
}

void NavModule::sceneBuilt(const std::vector<SceneObject*>& roots) {
    // Agents of the previous scene are gone; kept ones re-attach on the new mesh.
    bake(roots, m_engine.activeSceneName());
    // Agents with an id were already seated again by the bake; this tries those that had no mesh
    // near them before. They are in m_agents already, so addAgent() does not append to the list
    // while it is being walked.
    for (auto& r : m_agents)
        if (NavAgent* a = r.get(); a && !a->m_id) addAgent(*a);
}

std::optional<Vec3> NavModule::samplePosition(const Vec3& pos, float maxDistance) const {
    auto p = m_world->nearestPoint(pos, Vec3(maxDistance));
    // The search covers a box, so its corners need this test: with maxDistance 1, a point offset
    // by (1, 0, 1) is 1.41 away and is refused.
    if (!p || glm::distance(*p, pos) > maxDistance) return std::nullopt;
    return p;
}

// Draws from the engine's own generator and so advances it, by a number of draws that varies with
// how many points miss the circle.
std::optional<Vec3> NavModule::randomPointInRadius(const Vec3& centre, float radius) {
    Random& rng = m_engine.random();
    return m_world->randomPointInRadius(centre, radius, [&rng] {
        return static_cast<float>(rng.nextU32() >> 8) * (1.0f / 16777216.0f);  // [0, 1)
    });
}

NavPath NavModule::findPath(const Vec3& from, const Vec3& to) const { return m_world->findPath(from, to); }

// Puts the agent into the world and its object onto the mesh. An agent that finds no mesh is still
// listed, so that sceneBuilt() can try it again.
void NavModule::addAgent(NavAgent& a) {
    SceneObject& o = a.object();
    a.m_applied = a.params();
    a.m_id = m_world->addAgent(o.position(), a.m_applied, o.eulerAngles().y);
    if (a.m_id) {
        o.setPosition(m_world->position(a.m_id));
        // Noted after the module's own write; otherwise the next navigationStep() would take the
        // snap for a move by other code and warp the agent.
        a.m_syncedPosition = o.position();
    } else {
        logWarn("object '", o.name(), "': NavAgent is not near the navigation mesh");
    }
    a.m_syncedVersion = o.poseVersion();
    for (auto& r : m_agents)
        if (r.get() == &a) return;
    m_agents.emplace_back(&a);
}

void NavModule::removeAgent(NavAgent& a) {
    if (a.m_id) m_world->removeAgent(a.m_id);
    a.m_id = {};
    // Clears out refs to destroyed agents along the way.
    std::erase_if(m_agents, [&](const Ref<NavAgent>& r) { return !r || r.get() == &a; });
}

void NavModule::addObstacle(NavObstacle& o) {
    o.place(*m_world);
    m_obstacles.emplace_back(&o);
}

void NavModule::removeObstacle(NavObstacle& o) {
    if (o.m_id) m_world->removeObstacle(o.m_id);
    o.m_id = {};
    std::erase_if(m_obstacles, [&](const Ref<NavObstacle>& r) { return !r || r.get() == &o; });
}

void NavModule::navigationStep(float dt) {
    // Moved obstacles and agents whose transforms code wrote come first.
    for (auto& r : m_obstacles) {
        NavObstacle* o = r.get();
        // A world obstacle keeps the mode it was created with, so it is removed and created anew.
        // place() also takes the current pose, hence no pose check follows.
        if (o && o->m_id && o->carve != o->m_placedCarve) {
            // Carving switched on or off: the obstacle is placed again in its new mode.
            m_world->removeObstacle(o->m_id);
            o->place(*m_world);
            continue;
        }
        if (!o || !o->m_id || o->object().poseVersion() == o->m_syncedVersion) continue;
        // A moving obstacle (a door leaf on its swing) follows its object a few times a second
        // rather than every frame: each placement re-carves tiles or re-seats a steering agent.
        // The pose it comes to rest in is placed within one interval after it stops.
        const double now = m_engine.time().time;
        // The synced version is left alone here, so the difference is seen again in later steps
        // until the interval has passed. That is how the final pose gets through.
        if (now - o->m_placedAt < kMovingObstacleInterval) continue;
        const SceneObject& so = o->object();
        m_world->setObstaclePose(o->m_id, so.transformPoint(o->center), so.eulerAngles().y);
        o->m_syncedVersion = so.poseVersion();
        o->m_placedAt = now;
    }
    for (auto& r : m_agents) {
        NavAgent* a = r.get();
        if (!a || !a->m_id) continue;
        const NavAgentParams p = a->params();
        // A reference to the values last sent, so it must not be used after m_applied is
        // overwritten below.
        const NavAgentParams& q = a->m_applied;
        if (p.radius != q.radius || p.height != q.height || p.speed != q.speed || p.acceleration != q.acceleration ||
            p.angularSpeedDeg != q.angularSpeedDeg || p.stoppingDistance != q.stoppingDistance ||
            p.autoBraking != q.autoBraking) {
            m_world->setAgentParams(a->m_id, p);
            a->m_applied = p;
        }
        if (a->object().poseVersion() != a->m_syncedVersion) {
            // Only a moved position warps the agent; turning its object leaves the path alone.
            if (glm::distance(a->object().position(), a->m_syncedPosition) > 1e-4f) {
                // A warp clears the destination, so code that moves the object has to set a new
                // one. If there is no mesh at the new place the agent stays, and the next line
                // puts the object back to it.
                m_world->warp(a->m_id, a->object().position());
                a->object().setPosition(m_world->position(a->m_id));
                a->m_syncedPosition = a->object().position();
            }
            a->m_syncedVersion = a->object().poseVersion();
        }
    }
    m_world->update(dt);
    for (auto& r : m_agents) {
        NavAgent* a = r.get();
        if (!a || !a->m_id) continue;
        SceneObject& o = a->object();
        const Vec3 v = m_world->velocity(a->m_id);
        // Exact comparison is enough, since NavWorld::velocity() returns a true zero for halted
        // agents.
        if (v == Vec3(0)) continue;  // a halted agent neither moves nor turns its object
        o.setPosition(m_world->position(a->m_id));
        if (a->updateRotation) o.setRotation(quatFromEuler({0, m_world->yaw(a->m_id), 0}));
        // Recorded after writing position and rotation, or the next step would mistake this
        // movement for a write by other code.
        a->m_syncedPosition = o.position();
        a->m_syncedVersion = o.poseVersion();
    }
    // Dead refs are dropped only now, after the loops over both lists are done.
    std::erase_if(m_agents, [](const Ref<NavAgent>& r) { return !r; });
    std::erase_if(m_obstacles, [](const Ref<NavObstacle>& r) { return !r; });
}

// ---------------------------------------------------------------------------------------------
void NavAgent::describe(Fields& f) {
    f.field("speed", speed);
    f.field("angularSpeed", angularSpeed);
    f.field("acceleration", acceleration);
    f.field("stoppingDistance", stoppingDistance);
    f.field("autoBraking", autoBraking);
    f.field("radius", radius);
    f.field("height", height);
    f.field("updateRotation", updateRotation);
}

// Rebuilt from the fields in each step and compared with the set last sent, so a field can be
// changed at any time. updateRotation is missing because only navigationStep() uses it, not the
// world.
NavAgentParams NavAgent::params() const {
    NavAgentParams p;
    p.radius = radius;
    p.height = height;
    p.speed = speed;
    p.acceleration = acceleration;
    p.angularSpeedDeg = angularSpeed;
    p.stoppingDistance = stoppingDistance;
    p.autoBraking = autoBraking;
    return p;
}

void NavAgent::onEnable() {
    if (NavModule* n = navigationOf(*this)) n->addAgent(*this);
}
void NavAgent::onDisable() {
    if (NavModule* n = navigationOf(*this)) n->removeAgent(*this);
}

// Use only once m_id is known to be set: navigation() dereferences the module without a check, and
// an id exists only if one took the agent in.
#define NAV_WORLD() navigation(engine()).world()
bool NavAgent::setDestination(const Vec3& t) { return m_id && NAV_WORLD().setDestination(m_id, t); }
std::optional<Vec3> NavAgent::destination() const { return m_id ? NAV_WORLD().destination(m_id) : std::nullopt; }
void NavAgent::resetPath() {
    if (m_id) NAV_WORLD().clearDestination(m_id);
}
void NavAgent::setStopped(bool s) {
    if (!m_id) return;
    s ? NAV_WORLD().stop(m_id) : NAV_WORLD().resume(m_id);
}
bool NavAgent::isStopped() const { return m_id && NAV_WORLD().isStopped(m_id); }
bool NavAgent::warp(const Vec3& pos) {
    // The object is moved only if the world accepted the warp. The pose is then noted, so that the
    // next navigationStep() does not warp again and clear a destination set in between.
    if (!m_id || !NAV_WORLD().warp(m_id, pos)) return false;
    object().setPosition(NAV_WORLD().position(m_id));
    m_syncedPosition = object().position();
    m_syncedVersion = object().poseVersion();
    return true;
}
Vec3 NavAgent::velocity() const { return m_id ? NAV_WORLD().velocity(m_id) : Vec3(0); }
float NavAgent::remainingDistance() const { return m_id ? NAV_WORLD().remainingDistance(m_id) : 0.0f; }
bool NavAgent::hasPath() const { return m_id && NAV_WORLD().hasPath(m_id); }
bool NavAgent::pathPending() const { return m_id && NAV_WORLD().pathPending(m_id); }
NavPathStatus NavAgent::pathStatus() const { return m_id ? NAV_WORLD().pathStatus(m_id) : NavPathStatus::None; }
#undef NAV_WORLD

void NavObstacle::describe(Fields& f) {
    f.field("shape", shape);
    f.field("center", center);
    f.field("size", size);
    f.field("carve", carve);
}

void NavObstacle::place(NavWorld& w) {
    const SceneObject& o = object();
    // The absolute value keeps mirrored objects at a positive size. A cylinder takes its diameter
    // from x and ignores z: size (2, 3, 2) at scale 1 gives radius 1 and height 3.
    const Vec3 s = glm::abs(size * o.lossyScale());
    const NavObstacleMode mode = carve ? NavObstacleMode::Carve : NavObstacleMode::Steer;
    // Remembered so that navigationStep() notices when carve is switched later.
    m_placedCarve = carve;
    if (shape == "cylinder")
        m_id = w.addCylinderObstacle(o.transformPoint(center), s.x * 0.5f, s.y, mode);
    else
        m_id = w.addBoxObstacle(o.transformPoint(center), s * 0.5f, o.eulerAngles().y, mode);
    // An unknown shape has already been placed as a box by the else branch above; this only
    // reports it.
    if (shape != "box" && shape != "cylinder")
        logWarn("object '", o.name(), "': NavObstacle field 'shape': unknown '", shape, "'; used a box");
    m_syncedVersion = o.poseVersion();
}

void NavObstacle::onEnable() {
    if (NavModule* n = navigationOf(*this)) n->addObstacle(*this);
}
void NavObstacle::onDisable() {
    if (NavModule* n = navigationOf(*this)) n->removeObstacle(*this);
}

}  // namespace eng

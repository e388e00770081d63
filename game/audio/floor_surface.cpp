/*
 * Chooses footstep clips in two steps: floorSurfaceBelow() names the surface, then stepClips()
 * turns it into a list of clips. Boards are the answer whenever physics, a hit or a known name is
 * missing.
 */
#include "audio/floor_surface.h"

#include "engine/physics.h"

using namespace eng;

FloorSurface floorSurfaceBelow(Engine& e, const Vec3& at) {
    auto* physics = e.module<PhysicsModule>();
    if (!physics) return FloorSurface::Boards;
    const auto hit = physics->raycast(at, Vec3(0, -1, 0), 3.0f, kAllLayers, QueryTriggers::Ignore);
    if (!hit || !hit->object) return FloorSurface::Boards;
    // The nearest match going up decides: "Plank" under "Stairs_A" under "GrassYard" gives Stairs.
    for (const SceneObject* o = hit->object; o; o = o->parent()) {
        const std::string& n = o->name();
        if (n.rfind("Stair", 0) == 0) return FloorSurface::Stairs;
        if (n.rfind("Grass", 0) == 0 || n.rfind("Lawn", 0) == 0) return FloorSurface::Grass;
    }
    return FloorSurface::Boards;
}

// Returns a reference to one of the arguments, so the lists passed in must outlive the result.
const std::vector<std::string>& stepClips(FloorSurface surface, const std::vector<std::string>& boards,
                                          const std::vector<std::string>& stairs,
                                          const std::vector<std::string>& grass) {
    if (surface == FloorSurface::Stairs && !stairs.empty()) return stairs;
    if (surface == FloorSurface::Grass && !grass.empty()) return grass;
    return boards;
}

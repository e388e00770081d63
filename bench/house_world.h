/*
 * Parses the JSON once, on the first call to world(), and hands every later caller the same
 * constant object. Static boxes, triggers and moving bodies keep their file order, and rotations
 * become quaternions on the way in. The walker's start and capsule sizes come along as plain
 * numbers. Nothing here creates physics or navigation objects; that is left to the caller.
 */
#pragma once
// The shared benchmark house (../shared/bench/house-world.json) read into plain values, so
// every benchmark builds the very same world.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/math.h"

namespace housebench {

struct Box {
    eng::Vec3 size;  // full extents
    eng::Vec3 pos;
    eng::Quat rot = eng::identityQuat();
};
// `sphere` decides which shape field counts: `radius` for a sphere, `size` for a box. The other
// one stays zero.
struct Dynamic {
    eng::Vec3 pos;
    eng::Quat rot;
    float mass;
    bool sphere;
    eng::Vec3 size;
    float radius;
};
struct World {
    std::vector<Box> statics, triggers;
    std::vector<Dynamic> bodies;
    eng::Vec3 walkerStart{4, 1, 0};
    float walkerRadius = 0.4f, walkerCylinder = 1.0f;
};

inline eng::Vec3 vec(const nlohmann::json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }
// Euler radians applied X, then Y, then Z.
inline eng::Quat eulerXYZ(const nlohmann::json& j) {
    const eng::Vec3 r = vec(j);
    // Quaternion products act right to left, so X stands last. With 90 degrees about X and Y,
    // (0,1,0) goes to (0,0,1), then to (1,0,0).
    return glm::normalize(glm::angleAxis(r.z, eng::Vec3(0, 0, 1)) * glm::angleAxis(r.y, eng::Vec3(0, 1, 0)) *
                          glm::angleAxis(r.x, eng::Vec3(1, 0, 0)));
}

// The reference stays valid until the program exits. Malformed JSON throws out of the first call.
inline const World& world() {
    static const World w = [] {
        World out;
        const char* path = FIVEDAYS_SOURCE_DIR "/../shared/bench/house-world.json";
        std::ifstream f(path);
        if (!f) {
            // Timing an empty house would print figures that mean nothing.
            std::fprintf(stderr, "house bench: cannot open %s (is <source>/../shared the shared folder?)\n", path);
            std::exit(2);
        }
        const auto j = nlohmann::json::parse(f);
        auto rot = [](const nlohmann::json& o) {
            return o.contains("rot_rad") ? eulerXYZ(o["rot_rad"]) : eng::identityQuat();
        };
        for (const auto& s : j["static_boxes"]) out.statics.push_back({vec(s["size"]), vec(s["pos"]), rot(s)});
        for (const auto& s : j["triggers"]) out.triggers.push_back({vec(s["size"]), vec(s["pos"]), rot(s)});
        for (const auto& b : j["bodies"]) {
            // A body without "mass" weighs 1, and the mere presence of "sphere_radius" makes it a
            // sphere.
            Dynamic d{vec(b["pos"]), rot(b), b.value("mass", 1.0f), b.contains("sphere_radius"), eng::Vec3(0), 0};
            if (d.sphere)
                d.radius = b["sphere_radius"].get<float>();
            else
                d.size = vec(b["box"]);
            out.bodies.push_back(d);
        }
        const auto& wk = j["walker"];
        // The file's values replace the defaults in World.
        out.walkerStart = vec(wk["start"]);
        out.walkerRadius = wk["capsule_radius"].get<float>();
        out.walkerCylinder = wk["capsule_cylinder_height"].get<float>();
        return out;
    }();
    return w;
}

}  // namespace housebench

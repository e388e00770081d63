#pragma once
/// Visibility by rooms and openings: the renderer draws only what lies in the rooms the camera
/// can see into, room by room through the openings (doorways, arches, windows, stair wells)
/// that are on screen.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace eng {

/// A room: a world-axis box of `size` (full extents) centred on its object. Rooms may nest (the
/// yard round the house); a point belongs to the smallest room that holds it. Rooms are read
/// when the scene is built and when their number changes; moving one later is not seen.
class VisibilityRoom : public Component {
    ENGINE_COMPONENT(VisibilityRoom)
public:
    Vec3 size{1};
    void describe(Fields& f) override;
};

/// An opening between two rooms: a world-axis box of `size` centred on its object; its thinnest
/// axis is the way through. It joins the rooms just beyond its two faces on that axis.
class VisibilityOpening : public Component {
    ENGINE_COMPONENT(VisibilityOpening)
public:
    Vec3 size{1};
    void describe(Fields& f) override;
};

/// Axis-aligned box by corners.
struct Aabb {
    Vec3 min{0}, max{0};
};

/// The rooms and openings of a scene as a graph, and the questions the renderer asks of it.
/// At most 64 rooms (room sets are bit masks); further rooms are logged and left out.
class RoomGraph {
public:
    static constexpr int kMaxRooms = 64;
    struct Room {
        std::string name;
        Aabb box;
        bool holdsRooms = false;  // another room lies inside it (the yard round the house)
    };
    struct Opening {
        std::string name;
        Aabb box;
        int a = -1, b = -1;  // the rooms on its two sides (-1: none)
    };

    /// Builds from boxes; openings are joined to the rooms beyond their faces.
    void build(std::vector<Room> rooms, std::vector<Opening> openings);
    /// Reads every enabled room and opening on active objects.
    void build(const Engine& e);
    bool empty() const { return m_rooms.empty(); }
    const std::vector<Room>& rooms() const { return m_rooms; }
    const std::vector<Opening>& openings() const { return m_openings; }
    /// The smallest room holding the point, or -1.
    int roomAt(const Vec3& p) const;
    int roomNamed(std::string_view name) const;
    /// The rooms a box (an object's bounds) reaches into: every room without rooms inside that
    /// it overlaps, and the innermost room of each of its corners and its centre. 0: none.
    uint64_t roomsTouching(const Aabb& box) const;
    /// The rooms seen from `eye` through a view-projection matrix: the eye's own room, then room
    /// after room through the openings whose screen rectangle overlaps what is still seen of the
    /// opening before. All rooms when the eye is in no room. With `rects`, per room the part of
    /// the screen it is seen in (x0, y0, x1, y1 in -1..1; empty for rooms not seen).
    uint64_t visibleRooms(const Vec3& eye, const Mat4& viewProj, std::vector<Vec4>* rects = nullptr) const;
    /// A box's rectangle on screen (x0, y0, x1, y1 in -1..1, as visibleRooms gives); the whole
    /// screen when part of it is behind the eye, an empty one when all of it is.
    static Vec4 screenRect(const Aabb& box, const Mat4& viewProj);

private:
    void walk(int room, const Vec3& eye, const Mat4& viewProj, Vec4 rect, uint64_t path, uint64_t& seen,
              std::vector<Vec4>* rects, int depth) const;
    std::vector<Room> m_rooms;
    std::vector<Opening> m_openings;
    std::vector<std::vector<int>> m_openingsOf;  // per room, its openings
};

}  // namespace eng

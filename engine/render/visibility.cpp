/*
 * Finds which rooms can be seen from an eye point by walking from room to room through openings
 * and narrowing a screen rectangle at each one. Building stores the rooms and ties each opening to
 * the rooms on its two sides, so it has to run before any query. Queries answer with 64-bit masks
 * in which bit i stands for the room at index i; those indices hold only until the next build.
 * Points are assigned to rooms by one shared rule, the smallest box that contains them.
 */
#include "engine/visibility.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/fields.h"
#include "engine/log.h"

namespace eng {

namespace {

constexpr float kInset = 0.01f;       // a box touching a room's face does not reach into it
constexpr float kBeyond = 0.05f;      // how far past an opening's faces its rooms are looked for
constexpr float kNearOpening = 0.5f;  // an eye this close to an opening sees through all of it
constexpr int kMaxDepth = 10;         // rooms seen one through another, at most

// Needs i in 0..63, as shifting a 64-bit value by 64 or more is undefined.
uint64_t bit(int i) { return uint64_t{1} << static_cast<unsigned>(i); }

float volume(const Aabb& b) {
    const Vec3 s = b.max - b.min;
    return s.x * s.y * s.z;
}

bool holds(const Aabb& b, const Vec3& p) {
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z && p.z <= b.max.z;
}

bool overlaps(const Aabb& a, const Aabb& b) {
    return a.max.x > b.min.x + kInset && a.min.x < b.max.x - kInset && a.max.y > b.min.y + kInset &&
           a.min.y < b.max.y - kInset && a.max.z > b.min.z + kInset && a.min.z < b.max.z - kInset;
}

// Only position and size count, so the box stays axis-aligned however the object is turned; abs
// keeps min below max for a negative size.
Aabb boxOf(const Component& c, const Vec3& size) {
    const Vec3 centre = c.object().position(), half = glm::abs(size) * 0.5f;
    return {centre - half, centre + half};
}

}  // namespace

void VisibilityRoom::describe(Fields& f) { f.field("size", size); }
void VisibilityOpening::describe(Fields& f) { f.field("size", size); }

void RoomGraph::build(std::vector<Room> rooms, std::vector<Opening> openings) {
    if (rooms.size() > static_cast<size_t>(kMaxRooms)) {
        logError("visibility: ", rooms.size(), " rooms; only the first ", kMaxRooms, " are used");
        rooms.resize(static_cast<size_t>(kMaxRooms));
    }
    m_rooms = std::move(rooms);
    // The strict volume test stops two identical boxes from marking each other as containers.
    for (Room& r : m_rooms) {
        r.holdsRooms = false;
        for (const Room& o : m_rooms)
            if (&o != &r && holds(r.box, o.box.min) && holds(r.box, o.box.max) && volume(o.box) < volume(r.box))
                r.holdsRooms = true;
    }
    m_openings.clear();
    m_openingsOf.assign(m_rooms.size(), {});
    for (Opening& o : openings) {
        const Vec3 size = o.box.max - o.box.min;
        // The thinnest axis is taken as the way through. A 1 × 2 × 0.2 opening gives axis 2, and
        // its two probe points lie 0.15 either side of the centre on z.
        const int axis = size.x <= size.y && size.x <= size.z ? 0 : (size.y <= size.z ? 1 : 2);
        Vec3 a = (o.box.min + o.box.max) * 0.5f, b = a;
        a[axis] = o.box.min[axis] - kBeyond;
        b[axis] = o.box.max[axis] + kBeyond;
        o.a = roomAt(a);
        o.b = roomAt(b);
        if (o.a < 0 || o.b < 0 || o.a == o.b) continue;  // leads nowhere the renderer tells apart
        // Numbered after the skip above, so indices match positions in m_openings, not in the
        // input.
        const int index = static_cast<int>(m_openings.size());
        m_openingsOf[static_cast<size_t>(o.a)].push_back(index);
        m_openingsOf[static_cast<size_t>(o.b)].push_back(index);
        m_openings.push_back(std::move(o));
    }
}

void RoomGraph::build(const Engine& e) {
    std::vector<Room> rooms;
    std::vector<Opening> openings;
    for (VisibilityRoom* r : e.findObjectsOfType<VisibilityRoom>())
        if (r->isActiveAndEnabled()) rooms.push_back({r->object().name(), boxOf(*r, r->size)});
    for (VisibilityOpening* o : e.findObjectsOfType<VisibilityOpening>())
        if (o->isActiveAndEnabled()) openings.push_back({o->object().name(), boxOf(*o, o->size)});
    build(std::move(rooms), std::move(openings));
}

// The smallest containing box wins, so a closet inside a hall is found before the hall; equal
// volumes keep the earlier room, and -1 means no room.
int RoomGraph::roomAt(const Vec3& p) const {
    int best = -1;
    float bestVolume = 0;
    for (size_t i = 0; i < m_rooms.size(); ++i) {
        const float v = volume(m_rooms[i].box);
        if (holds(m_rooms[i].box, p) && (best < 0 || v < bestVolume)) {
            best = static_cast<int>(i);
            bestVolume = v;
        }
    }
    return best;
}

int RoomGraph::roomNamed(std::string_view name) const {
    for (size_t i = 0; i < m_rooms.size(); ++i)
        if (m_rooms[i].name == name) return static_cast<int>(i);
    return -1;
}

// A room that contains others is counted only through the sample points below. Otherwise a box
// wholly inside a closet would also count for the surrounding hall.
uint64_t RoomGraph::roomsTouching(const Aabb& box) const {
    uint64_t out = 0;
    for (size_t i = 0; i < m_rooms.size(); ++i)
        if (!m_rooms[i].holdsRooms && overlaps(box, m_rooms[i].box)) out |= bit(static_cast<int>(i));
    // Corners pulled in a little, so a wall on a room's face counts for the rooms it stands in.
    const Vec3 lo = glm::min(box.min + kInset, box.max), hi = glm::max(box.max - kInset, box.min);
    // Values 0 to 7 pick corners by their bits and 8 is the centre. For a box thinner than kInset,
    // lo and hi may swap but stay inside it.
    for (int c = 0; c < 9; ++c) {
        const Vec3 p = c == 8 ? (box.min + box.max) * 0.5f
                              : Vec3((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
        const int r = roomAt(p);
        if (r >= 0) out |= bit(r);
    }
    return out;
}

uint64_t RoomGraph::visibleRooms(const Vec3& eye, const Mat4& viewProj, std::vector<Vec4>* rects) const {
    const int start = roomAt(eye);
    // The inverted rectangle marks a room as unseen and lets the first union in walk replace it
    // outright.
    if (rects) rects->assign(m_rooms.size(), start < 0 ? Vec4(-1, -1, 1, 1) : Vec4(1, 1, -1, -1));
    // Outside every room nothing can be ruled out, so all are reported: 3 rooms give 8 - 1 = 7. A
    // full 64 needs its own case because bit(64) is undefined.
    if (start < 0) return m_rooms.size() >= 64 ? ~uint64_t{0} : bit(static_cast<int>(m_rooms.size())) - 1;
    uint64_t seen = 0;
    walk(start, eye, viewProj, Vec4(-1, -1, 1, 1), 0, seen, rects, 0);
    return seen;
}

Vec4 RoomGraph::screenRect(const Aabb& box, const Mat4& viewProj) {
    Vec4 bounds(1e9f, 1e9f, -1e9f, -1e9f);
    int behind = 0, beyondFar = 0;
    for (int c = 0; c < 8; ++c) {
        const Vec3 p((c & 1) ? box.max.x : box.min.x, (c & 2) ? box.max.y : box.min.y, (c & 4) ? box.max.z : box.min.z);
        const Vec4 clip = viewProj * Vec4(p, 1);
        // Dividing by a w near zero or below would throw the corner far off or mirror it.
        if (clip.w <= 1e-4f) {
            ++behind;
            continue;
        }
        if (clip.z > clip.w) ++beyondFar;
        const float x = clip.x / clip.w, y = clip.y / clip.w;
        bounds = {std::min(bounds.x, x), std::min(bounds.y, y), std::max(bounds.z, x), std::max(bounds.w, y)};
    }
    // Must precede the next test, which would otherwise turn a box entirely behind the eye into a
    // full-screen one.
    if (behind == 8 || beyondFar == 8) return {1, 1, -1, -1};
    if (behind > 0) return {-1, -1, 1, 1};
    return bounds;
}

// Depth first; path is passed by value and blocks only loops on the current route, while seen
// gathers every route. A room reached through two doors is therefore walked twice, and its
// rectangle grows to span both views.
void RoomGraph::walk(int room, const Vec3& eye, const Mat4& viewProj, Vec4 rect, uint64_t path, uint64_t& seen,
                     std::vector<Vec4>* rects, int depth) const {
    seen |= bit(room);
    path |= bit(room);
    if (rects) {
        Vec4& u = (*rects)[static_cast<size_t>(room)];
        u = {std::min(u.x, rect.x), std::min(u.y, rect.y), std::max(u.z, rect.z), std::max(u.w, rect.w)};
    }
    // Tested after marking, so the room at the limit still counts but nothing is followed beyond
    // it.
    if (depth >= kMaxDepth) return;
    for (int oi : m_openingsOf[static_cast<size_t>(room)]) {
        const Opening& o = m_openings[static_cast<size_t>(oi)];
        const int other = o.a == room ? o.b : o.a;
        if (path & bit(other)) continue;
        // The opening's rectangle on screen, cut to what is still seen; an opening the eye
        // stands in, or one reaching behind the eye, keeps the whole of it.
        Vec4 r = rect;
        const Aabb near{o.box.min - kNearOpening, o.box.max + kNearOpening};
        if (!holds(near, eye)) {
            const Vec4 b = screenRect(o.box, viewProj);
            r = {std::max(rect.x, b.x), std::max(rect.y, b.y), std::min(rect.z, b.z), std::min(rect.w, b.w)};
        }
        // An opening spanning 1.2 to 1.5 on x, cut to a view ending at 1, leaves 1.2 >= 1 and is
        // skipped.
        if (r.x >= r.z || r.y >= r.w) continue;
        walk(other, eye, viewProj, r, path, seen, rects, depth + 1);
    }
}

}  // namespace eng

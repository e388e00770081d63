#include "engine/mesh_lod.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// A surface of revolution: `segments` + 1 columns of `rings` vertices each, column s starting at
// base + s * rings, each quad drawn as (i0, i0+1, i1, i1, i0+1, i1+1).
struct Lathe {
    uint32_t base, rings, segments;
};
// A triangle fan around `centre` over rim vertices first .. first + segments.
struct Fan {
    uint32_t centre, first, segments;
    bool up;  // (centre, a, a+1) when true, (centre, a+1, a) when false
};
struct Piece {
    enum class Kind { Triangles, Lathe, Fan } kind;
    size_t begin = 0, end = 0;  // index range in the full list (triangles kept as they are)
    Lathe lathe{};
    Fan fan{};
};

constexpr uint32_t kMinSegments = 6;     // a round piece needs this many to be worth recognising
constexpr uint32_t kMinLodSegments = 5;  // and is never drawn with fewer than this

// How many quads from `i` on follow one lathe's pattern.
Piece lathePiece(const std::vector<uint32_t>& idx, size_t i) {
    Piece none{Piece::Kind::Triangles, i, i + 3};
    auto quad = [&](size_t j, uint32_t a, uint32_t d) {
        return j + 6 <= idx.size() && idx[j] == a && idx[j + 1] == a + 1 && idx[j + 2] == a + d &&
               idx[j + 3] == a + d && idx[j + 4] == a + 1 && idx[j + 5] == a + d + 1;
    };
    if (i + 6 > idx.size()) return none;
    const uint32_t a0 = idx[i];
    if (idx[i + 2] <= a0 + 1) return none;
    const uint32_t rings = idx[i + 2] - a0;
    const uint32_t perColumn = rings - 1;
    uint32_t quads = 0;
    while (quad(i + static_cast<size_t>(quads) * 6, a0 + (quads / perColumn) * rings + quads % perColumn, rings))
        ++quads;
    const uint32_t segments = quads / perColumn;
    if (segments < kMinSegments) return none;
    Piece p{Piece::Kind::Lathe, i, i + static_cast<size_t>(segments) * perColumn * 6};
    p.lathe = {a0, rings, segments};
    return p;
}

Piece fanPiece(const std::vector<uint32_t>& idx, size_t i) {
    Piece none{Piece::Kind::Triangles, i, i + 3};
    if (i + 3 > idx.size()) return none;
    const uint32_t c = idx[i];
    const bool up = idx[i + 2] == idx[i + 1] + 1;
    if (!up && idx[i + 1] != idx[i + 2] + 1) return none;
    const uint32_t first = up ? idx[i + 1] : idx[i + 2];
    uint32_t tris = 0;
    for (size_t j = i; j + 3 <= idx.size(); j += 3, ++tris) {
        const uint32_t a = first + tris;
        const bool ok =
            idx[j] == c && (up ? (idx[j + 1] == a && idx[j + 2] == a + 1) : (idx[j + 1] == a + 1 && idx[j + 2] == a));
        if (!ok) break;
    }
    if (tris < kMinSegments) return none;
    Piece p{Piece::Kind::Fan, i, i + static_cast<size_t>(tris) * 3};
    p.fan = {c, first, tris, up};
    return p;
}

std::vector<Piece> split(const std::vector<uint32_t>& idx) {
    std::vector<Piece> pieces;
    size_t i = 0;
    while (i + 3 <= idx.size()) {
        Piece p = lathePiece(idx, i);
        if (p.kind == Piece::Kind::Triangles) p = fanPiece(idx, i);
        if (p.kind == Piece::Kind::Triangles && !pieces.empty() && pieces.back().kind == Piece::Kind::Triangles) {
            pieces.back().end = p.end;  // runs of plain triangles stay one piece
        } else {
            pieces.push_back(p);
        }
        i = p.end;
    }
    return pieces;
}

float radiusXz(const Vec3& p) { return std::sqrt(p.x * p.x + p.z * p.z); }

// Distance of p from the segment a-b (2D).
float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// The rings a coarser lathe keeps: the first and last, and as few between as keep every dropped
// ring within `tolerance` of the simplified profile. Adds the largest deviation to `error`.
std::vector<uint32_t> keptRings(const MeshData& m, const Lathe& l, float tolerance, float& error) {
    std::vector<Vec2> profile(l.rings);
    for (uint32_t r = 0; r < l.rings; ++r) {
        const Vec3& p = m.positions[l.base + r];
        profile[r] = {radiusXz(p), p.y};
    }
    auto deviation = [&](uint32_t from, uint32_t to) {
        float d = 0;
        for (uint32_t t = from + 1; t < to; ++t)
            d = std::max(d, segmentDistance(profile[t], profile[from], profile[to]));
        return d;
    };
    std::vector<uint32_t> kept{0};
    uint32_t last = 0;
    for (uint32_t r = 2; r < l.rings; ++r) {
        if (deviation(last, r) > tolerance) {
            error = std::max(error, deviation(last, r - 1));
            kept.push_back(last = r - 1);
        }
    }
    if (l.rings > 1) {
        error = std::max(error, deviation(last, l.rings - 1));
        kept.push_back(l.rings - 1);
    }
    return kept;
}

// One coarser level: round pieces whose segment count `step` divides draw every step-th column.
MeshLod coarser(const MeshData& m, const std::vector<uint32_t>& idx, const std::vector<Piece>& pieces, uint32_t step) {
    MeshLod lod;
    for (const Piece& p : pieces) {
        const uint32_t segments = p.kind == Piece::Kind::Lathe ? p.lathe.segments
                                  : p.kind == Piece::Kind::Fan ? p.fan.segments
                                                               : 0;
        if (segments == 0 || segments % step != 0 || segments / step < kMinLodSegments) {
            lod.indices.insert(lod.indices.end(), idx.begin() + static_cast<std::ptrdiff_t>(p.begin),
                               idx.begin() + static_cast<std::ptrdiff_t>(p.end));
            continue;
        }
        // A chord over `step` columns sags this far (relative to the radius) from the circle.
        const float sag = 1.0f - std::cos(kPi * static_cast<float>(step) / static_cast<float>(segments));
        if (p.kind == Piece::Kind::Lathe) {
            const Lathe& l = p.lathe;
            float rmax = 0;
            for (uint32_t r = 0; r < l.rings; ++r) rmax = std::max(rmax, radiusXz(m.positions[l.base + r]));
            lod.error = std::max(lod.error, rmax * sag);
            // Rings thin out as far as the columns do: an even error over the surface.
            const std::vector<uint32_t> rings = keptRings(m, l, rmax * sag * 1.001f, lod.error);
            for (uint32_t s = 0; s < l.segments; s += step)
                for (size_t k = 0; k + 1 < rings.size(); ++k) {
                    const uint32_t i0 = l.base + s * l.rings + rings[k], i1 = i0 + step * l.rings;
                    const uint32_t d = rings[k + 1] - rings[k];
                    lod.indices.insert(lod.indices.end(), {i0, i0 + d, i1, i1, i0 + d, i1 + d});
                }
        } else {
            const Fan& f = p.fan;
            const Vec3 rim = m.positions[f.first] - m.positions[f.centre];
            lod.error = std::max(lod.error, radiusXz(rim) * sag);
            for (uint32_t s = 0; s < f.segments; s += step) {
                const uint32_t a = f.first + s, b = a + step;
                if (f.up)
                    lod.indices.insert(lod.indices.end(), {f.centre, a, b});
                else
                    lod.indices.insert(lod.indices.end(), {f.centre, b, a});
            }
        }
    }
    return lod;
}

}  // namespace

std::vector<MeshLod> buildMeshLods(const MeshData& mesh) {
    std::vector<MeshLod> lods;
    lods.push_back({mesh.indices, 0.0f});
    const std::vector<Piece> pieces = split(mesh.indices);
    const bool round =
        std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.kind != Piece::Kind::Triangles; });
    if (!round) return lods;
    for (uint32_t step : {2u, 3u, 4u}) {
        MeshLod lod = coarser(mesh, mesh.indices, pieces, step);
        if (lod.indices.size() < lods.back().indices.size()) lods.push_back(std::move(lod));
    }
    return lods;
}

int pickMeshLod(const std::vector<MeshLod>& lods, float pixelsPerUnit, float maxErrorPixels) {
    for (int i = static_cast<int>(lods.size()) - 1; i > 0; --i)
        if (lods[static_cast<size_t>(i)].error * pixelsPerUnit <= maxErrorPixels) return i;
    return 0;
}

}  // namespace eng

// The polygon graph the world's path queries search: built once per mesh change, searched with
// A* over portal midpoints (see PolyGraph in nav_internal.h).
#include <algorithm>
#include <functional>

#include "nav_internal.h"

namespace eng::nav {

namespace {

// A polygon with no flags set fails under any filter, since at least one included flag is
// required. With include 1 and exclude 2, flags 1 passes and flags 3 does not.
bool passes(const dtQueryFilter& f, const dtPoly& p) {
    return (p.flags & f.getIncludeFlags()) != 0 && (p.flags & f.getExcludeFlags()) == 0;
}

}  // namespace

void PolyGraph::build(const dtNavMesh& nm, const dtQueryFilter& filter) {
    tileBase_.assign(static_cast<std::size_t>(nm.getMaxTiles()), -1);
    refs_.clear();
    firstEdge_.clear();
    edgeTo_.clear();
    edgeMid_.clear();
    for (int t = 0; t < nm.getMaxTiles(); ++t) {
        const dtMeshTile* tile = nm.getTile(t);
        if (!tile->header) continue;
        tileBase_[std::size_t(t)] = static_cast<int>(refs_.size());
        const dtPolyRef base = nm.getPolyRefBase(tile);
        // Polygons that fail the filter get a node too, so a node index stays the tile's base plus
        // the polygon's index, which node() relies on.
        for (int i = 0; i < tile->header->polyCount; ++i) refs_.push_back(base | dtPolyRef(i));
    }
    // Edges need a second pass because a link may lead to a tile numbered later, whose base must
    // already be known.
    for (dtPolyRef ref : refs_) {
        // Recorded before the filter can skip the polygon, so a rejected one keeps an empty edge
        // range.
        firstEdge_.push_back(static_cast<int>(edgeTo_.size()));
        const dtMeshTile* tile;
        const dtPoly* poly;
        nm.getTileAndPolyByRefUnsafe(ref, &tile, &poly);
        if (poly->getType() != DT_POLYTYPE_GROUND || !passes(filter, *poly)) continue;
        for (unsigned k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
            const dtLink& link = tile->links[k];
            const int to = node(nm, link.ref);
            if (to < 0) continue;
            const dtMeshTile* ntile;
            const dtPoly* npoly;
            nm.getTileAndPolyByRefUnsafe(link.ref, &ntile, &npoly);
            if (npoly->getType() != DT_POLYTYPE_GROUND || !passes(filter, *npoly)) continue;
            const float* v0 = &tile->verts[poly->verts[link.edge] * 3];
            const float* v1 = &tile->verts[poly->verts[(link.edge + 1) % poly->vertCount] * 3];
            Vec3 a = toVec(v0), b = toVec(v1);
            // A link across a tile border may cover only part of the edge, with bmin and bmax in
            // 255ths of its length. On an edge from 0 to 10, bmin 51 and bmax 204 leave 2 to 8.
            if (link.side != 0xff && (link.bmin != 0 || link.bmax != 255)) {
                const Vec3 d = b - a;
                // The far end comes first because both ends are measured from the untrimmed a.
                b = a + d * (float(link.bmax) / 255.0f);
                a = a + d * (float(link.bmin) / 255.0f);
            }
            edgeTo_.push_back(to);
            edgeMid_.push_back((a + b) * 0.5f);
        }
    }
    // Closing entry, so that search() can read firstEdge_[n + 1] for the last node as well.
    firstEdge_.push_back(static_cast<int>(edgeTo_.size()));
    const std::size_t n = refs_.size();
    g_.assign(n, 0);
    total_.assign(n, 0);
    pos_.assign(n, Vec3(0));
    parent_.assign(n, -1);
    stamp_.assign(n, 0);
    gen_ = 0;
}

bool PolyGraph::search(const dtNavMesh& nm, dtPolyRef startRef, dtPolyRef endRef, const Vec3& startPos,
                       const Vec3& endPos, std::vector<dtPolyRef>& path, bool& reached) const {
    const int start = node(nm, startRef), goal = node(nm, endRef);
    if (start < 0 || goal < 0) return false;
    // Raising the generation makes every node unseen without clearing the arrays. When the counter
    // wraps to 0, old stamps could match again, so they are wiped.
    if (++gen_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        gen_ = 1;
    }
    constexpr float kHeuristicScale = 0.999f;
    heap_.clear();
    const auto push = [&](float f, int n) {
        heap_.push_back({f, n});
        // std::greater turns the heap into a min-heap: lowest total first, then lowest node index.
        std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
    };
    stamp_[std::size_t(start)] = gen_;
    g_[std::size_t(start)] = 0;
    pos_[std::size_t(start)] = startPos;
    parent_[std::size_t(start)] = -1;
    float bestH = glm::distance(startPos, endPos) * kHeuristicScale;
    total_[std::size_t(start)] = bestH;
    int best = start;
    push(bestH, start);
    reached = false;
    while (!heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
        const auto [f, n] = heap_.back();
        heap_.pop_back();
        const std::size_t un = std::size_t(n);
        // Improved nodes are pushed again rather than updated in place. Only the entry equal to
        // the current total counts, and the exact comparison works because both hold the same
        // stored value.
        if (f != total_[un]) continue;  // superseded entry
        if (n == goal) {
            best = goal;
            reached = true;
            break;
        }
        for (int e = firstEdge_[un]; e < firstEdge_[un + 1]; ++e) {
            const int m = edgeTo_[std::size_t(e)];
            if (m == parent_[un]) continue;
            const std::size_t um = std::size_t(m);
            const bool seen = stamp_[um] == gen_;
            // A node keeps the portal midpoint it was first reached through, even when a cheaper
            // route later replaces its parent.
            const Vec3 mpos = seen ? pos_[um] : edgeMid_[std::size_t(e)];
            float cost = g_[un] + glm::distance(pos_[un], mpos);
            float h = 0;
            // The goal's cost includes the last leg to endPos, so its total has no estimate left
            // in it.
            if (m == goal)
                cost += glm::distance(mpos, endPos);
            else
                h = glm::distance(mpos, endPos) * kHeuristicScale;
            const float tot = cost + h;
            // Expanded nodes are not excluded, so a strictly cheaper route re-opens them.
            if (seen && tot >= total_[um]) continue;
            if (!seen) {
                stamp_[um] = gen_;
                pos_[um] = mpos;
            }
            g_[um] = cost;
            total_[um] = tot;
            parent_[um] = n;
            push(tot, m);
            if (h < bestH) {
                bestH = h;
                best = m;
            }
        }
    }
    path.clear();
    // If the goal was not reached, this walks back from the node with the smallest heuristic,
    // which may be the start alone. The result is still true, with `reached` false.
    for (int n = best; n >= 0; n = parent_[std::size_t(n)]) path.push_back(refs_[std::size_t(n)]);
    std::reverse(path.begin(), path.end());
    return true;
}

int PolyGraph::node(const dtNavMesh& nm, dtPolyRef ref) const {
    if (!ref) return -1;
    unsigned salt, it, ip;
    nm.decodePolyId(ref, salt, it, ip);
    if (it >= tileBase_.size() || tileBase_[it] < 0) return -1;
    const std::size_t n = std::size_t(tileBase_[it]) + ip;
    // The stored ref must match exactly, which rejects outdated refs and polygon indices that run
    // into the next tile's nodes.
    return n < refs_.size() && refs_[n] == ref ? static_cast<int>(n) : -1;
}

}  // namespace eng::nav

#pragma once
/// A compact bounding-volume hierarchy for ray casts: one array of 32-byte nodes, float
/// bounds, siblings side by side, leaves pointing at runs of an item order array. Built
/// once with a binned surface-area split (used for static colliders, which rarely change)
/// and refittable in place when the items only move (used for moving objects).
#include <algorithm>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>
#include <span>
#include <vector>

namespace eng::physics_detail {

struct Aabb {
    float mn[3];
    float mx[3];
};

struct BvhNode {
    float mn[3];
    uint32_t first;  // internal: index of the left child (right is first + 1); leaf: start in order()
    float mx[3];
    uint32_t count;  // 0 for internal nodes
};
static_assert(sizeof(BvhNode) == 32);

/// Four children side by side, bounds in lanes, for one four-wide slab test per node.
/// The binary tree is collapsed into these for the walk.
struct alignas(16) WideNode {
    float mnx[4], mny[4], mnz[4];
    float mxx[4], mxy[4], mxz[4];
    uint32_t child[4];   // kLeafBit set: a leaf, first item in the low bits, count in the top
    uint32_t count = 0;  // children in use (lanes 0..count-1)
    uint32_t pad[3] = {};
};
static_assert(sizeof(WideNode) == 128);

/// A ray prepared for slab tests: t = bound * inv - offset along each axis. A swept box
/// (lo..hi around the ray's point) is the same walk over boxes grown by it: the offsets
/// are (origin - lo) * inv for the low bound and (origin - hi) * inv for the high one.
struct BvhRay {
    float inv[3];
    float olo[3];
    float ohi[3];
    static BvhRay make(const float origin[3], const float dir[3], const float lo[3] = nullptr,
                       const float hi[3] = nullptr) {
        BvhRay r;
        for (int k = 0; k < 3; ++k) {
            r.inv[k] = dir[k] == 0 ? 1e30f : 1.0f / dir[k];
            r.olo[k] = (origin[k] - (lo ? lo[k] : 0.0f)) * r.inv[k];
            r.ohi[k] = (origin[k] - (hi ? hi[k] : 0.0f)) * r.inv[k];
        }
        return r;
    }
};

class FlatBvh {
public:
    /// Builds over boxes[0..n); item i of the tree is boxes[i].
    void build(std::span<const Aabb> boxes);
    /// Recomputes the walk's bounds from new boxes for the same items (same topology).
    void refit(std::span<const Aabb> boxes);
    /// The same, when only the items in `changed` have new boxes: only the nodes above them are
    /// recomputed (a player walking past hundreds of doors that stay put costs a few nodes).
    void refit(std::span<const Aabb> boxes, std::span<const uint32_t> changed);
    void clear();
    bool empty() const { return nodes_.empty(); }
    std::span<const WideNode> wideNodes() const { return wide_; }
    size_t itemCount() const { return order_.size(); }
    std::span<const BvhNode> nodes() const { return nodes_; }
    std::span<const uint32_t> order() const { return order_; }

    /// Entry distance of the ray into a node's box, clamped to [0, limit]; +inf when missed.
    [[gnu::always_inline]] static inline float enter(const BvhNode& n, const BvhRay& r, float limit) {
        const float x1 = n.mn[0] * r.inv[0] - r.olo[0], x2 = n.mx[0] * r.inv[0] - r.ohi[0];
        const float y1 = n.mn[1] * r.inv[1] - r.olo[1], y2 = n.mx[1] * r.inv[1] - r.ohi[1];
        const float z1 = n.mn[2] * r.inv[2] - r.olo[2], z2 = n.mx[2] * r.inv[2] - r.ohi[2];
        const float t0 = std::max(std::max(std::min(x1, x2), std::min(y1, y2)), std::max(std::min(z1, z2), 0.0f));
        const float t1 = std::min(std::min(std::max(x1, x2), std::max(y1, y2)), std::min(std::max(z1, z2), limit));
        return t0 <= t1 ? t0 : std::numeric_limits<float>::infinity();
    }

    /// Walks nodes hit by the ray nearest-first. `limit()` gives the current cut-off (the
    /// best hit so far, or the ray length); `leaf(item)` tests one item. Nodes entered
    /// beyond the cut-off are skipped, also when popped later.
    template <class Limit, class Leaf>
    void ray(const BvhRay& r, Limit&& limit, Leaf&& leaf) const {
        if (wide_.empty()) return;
        struct Entry {
            uint32_t code;
            float t;
        };
        Entry stack[kStackSize];
        int depth = 0;
        {
            const float t = enter(nodes_[0], r, limit());
            if (!(t <= limit())) return;
            stack[depth++] = {rootCode_, t};
        }
#if defined(__SSE2__)
        const __m128 ix = _mm_set1_ps(r.inv[0]), iy = _mm_set1_ps(r.inv[1]), iz = _mm_set1_ps(r.inv[2]);
        const __m128 lx = _mm_set1_ps(r.olo[0]), ly = _mm_set1_ps(r.olo[1]), lz = _mm_set1_ps(r.olo[2]);
        const __m128 hx = _mm_set1_ps(r.ohi[0]), hy = _mm_set1_ps(r.ohi[1]), hz = _mm_set1_ps(r.ohi[2]);
        const __m128 zero = _mm_setzero_ps();
#endif
        while (depth > 0) {
            const Entry e = stack[--depth];
            const float lim = limit();
            if (e.t > lim) continue;
            if (e.code & kLeafBit) {
                const uint32_t first = e.code & kFirstMask, count = (e.code & ~kLeafBit) >> kCountShift;
                for (uint32_t i = 0; i < count; ++i) leaf(order_[first + i]);
                continue;
            }
            const WideNode& n = wide_[e.code];
            alignas(16) float tn[4];
            int hitMask;
#if defined(__SSE2__)
            {
                const __m128 x1 = _mm_sub_ps(_mm_mul_ps(_mm_load_ps(n.mnx), ix), lx);
                const __m128 x2 = _mm_sub_ps(_mm_mul_ps(_mm_load_ps(n.mxx), ix), hx);
                const __m128 y1 = _mm_sub_ps(_mm_mul_ps(_mm_load_ps(n.mny), iy), ly);
                const __m128 y2 = _mm_sub_ps(_mm_mul_ps(_mm_load_ps(n.mxy), iy), hy);
                const __m128 z1 = _mm_sub_ps(_mm_mul_ps(_mm_load_ps(n.mnz), iz), lz);
                const __m128 z2 = _mm_sub_ps(_mm_mul_ps(_mm_load_ps(n.mxz), iz), hz);
                const __m128 t0 = _mm_max_ps(_mm_max_ps(_mm_min_ps(x1, x2), _mm_min_ps(y1, y2)),
                                             _mm_max_ps(_mm_min_ps(z1, z2), zero));
                const __m128 t1 = _mm_min_ps(_mm_min_ps(_mm_max_ps(x1, x2), _mm_max_ps(y1, y2)),
                                             _mm_min_ps(_mm_max_ps(z1, z2), _mm_set1_ps(lim)));
                hitMask = _mm_movemask_ps(_mm_cmple_ps(t0, t1)) & ((1 << n.count) - 1);
                _mm_store_ps(tn, t0);
            }
#else
            hitMask = 0;
            for (uint32_t k = 0; k < n.count; ++k) {
                const float x1 = n.mnx[k] * r.inv[0] - r.olo[0], x2 = n.mxx[k] * r.inv[0] - r.ohi[0];
                const float y1 = n.mny[k] * r.inv[1] - r.olo[1], y2 = n.mxy[k] * r.inv[1] - r.ohi[1];
                const float z1 = n.mnz[k] * r.inv[2] - r.olo[2], z2 = n.mxz[k] * r.inv[2] - r.ohi[2];
                tn[k] = std::max(std::max(std::min(x1, x2), std::min(y1, y2)), std::max(std::min(z1, z2), 0.0f));
                const float t1 =
                    std::min(std::min(std::max(x1, x2), std::max(y1, y2)), std::min(std::max(z1, z2), lim));
                if (tn[k] <= t1) hitMask |= 1 << k;
            }
#endif
            if (!hitMask) continue;
            // push the hit children farthest first, so the nearest is walked next
            Entry hit[4];
            int nh = 0;
            while (hitMask) {
                const int k = __builtin_ctz(unsigned(hitMask));
                hitMask &= hitMask - 1;
                Entry c{n.child[k], tn[k]};
                int j = nh++;
                while (j > 0 && hit[j - 1].t < c.t) {
                    hit[j] = hit[j - 1];
                    --j;
                }
                hit[j] = c;
            }
            for (int k = 0; k < nh; ++k) stack[depth++] = hit[k];
        }
    }

    /// The build never goes deeper than this (items left at that depth share a leaf), so
    /// the walk's fixed stack always suffices.
    static constexpr int kMaxDepth = 48;
    static constexpr uint32_t kLeafBit = 0x80000000u;
    static constexpr uint32_t kCountShift = 27;  // leaves hold at most kMaxLeafItems (< 16)
    static constexpr uint32_t kFirstMask = (1u << kCountShift) - 1;
    // Each popped node pushes at most four and removes one; the wide tree is at most
    // kMaxDepth levels deep.
    static constexpr int kStackSize = kMaxDepth * 3 + 4;

private:
    void collapse();
    uint32_t collapseNode(uint32_t binary);
    void refitNode(size_t i, std::span<const Aabb> boxes);
    void linkWide();
    uint32_t leafCode(const BvhNode& n) const { return kLeafBit | (n.count << kCountShift) | n.first; }
    void buildNode(std::span<const Aabb> boxes, const std::vector<float>& centres, uint32_t node, uint32_t begin,
                   uint32_t end, int depth);
    std::vector<BvhNode> nodes_;  // binary tree, as built
    std::vector<WideNode> wide_;  // the same tree, four children a node, for walks
    uint32_t rootCode_ = 0;
    std::vector<Aabb> wideBounds_;      // each wide node's total bounds, kept by refits
    std::vector<uint32_t> wideParent_;  // each wide node's parent (UINT32_MAX at the root)
    std::vector<uint32_t> itemWide_;    // each item's wide node (whose leaf lane holds it)
    std::vector<uint8_t> dirty_;        // scratch for partial refits
    std::vector<uint32_t> order_;
};

}  // namespace eng::physics_detail

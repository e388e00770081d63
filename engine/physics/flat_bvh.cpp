/*
 * Builds and refits a tree of bounding boxes for ray walks. build() splits item indices top-down
 * into a binary tree, collapse() folds that into nodes of up to four children, linkWide() records
 * the upward links, and a full refit() fills the bounds from the bottom up. Both trees reach items
 * through runs of order_, so a leaf's run must stay put once the leaf is made. build() has to come
 * before either refit, with boxes indexed the same way. Refits update wide_, wideBounds_ and
 * nodes_[0]; the other binary nodes keep their build-time bounds.
 */
#include "flat_bvh.h"

#include <algorithm>
#include <cmath>

namespace eng::physics_detail {
namespace {

constexpr int kBins = 8;
// Ranges this small are split at the median centre: binning them buys little.
constexpr uint32_t kSmallRange = 12;
constexpr uint32_t kMaxLeaf = 4;
static_assert(kMaxLeaf < 16, "leaf counts are packed in four bits");
// Relative cost of stepping into a node against testing one item.
constexpr float kTraversalCost = 1.0f;
constexpr float kItemCost = 1.5f;

// Starts inverted, so the first grow() takes over the box as it is, and merging an empty Bounds
// into another changes nothing.
struct Bounds {
    float mn[3] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                   std::numeric_limits<float>::infinity()};
    float mx[3] = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                   -std::numeric_limits<float>::infinity()};
    void grow(const float* lo, const float* hi) {
        for (int k = 0; k < 3; ++k) {
            mn[k] = std::min(mn[k], lo[k]);
            mx[k] = std::max(mx[k], hi[k]);
        }
    }
    void grow(const Aabb& b) { grow(b.mn, b.mx); }
    void grow(const Bounds& b) { grow(b.mn, b.mx); }
    // Half the surface area; the factor of two cancels in cost ratios. An empty Bounds has extents
    // of -inf whose products would be +inf, hence the early zero.
    float area() const {
        const float dx = mx[0] - mn[0], dy = mx[1] - mn[1], dz = mx[2] - mn[2];
        if (!(dx >= 0) || !(dy >= 0) || !(dz >= 0)) return 0.0f;
        return dx * dy + dy * dz + dz * dx;
    }
};

void setNode(BvhNode& n, const Bounds& b) {
    for (int k = 0; k < 3; ++k) {
        n.mn[k] = b.mn[k];
        n.mx[k] = b.mx[k];
    }
}

}  // namespace

// The link, bounds and dirty arrays keep old contents. Both refits return while wide_ is empty,
// and build() sizes the arrays again before they are read.
void FlatBvh::clear() {
    nodes_.clear();
    wide_.clear();
    order_.clear();
    rootCode_ = 0;
}

void FlatBvh::build(std::span<const Aabb> boxes) {
    clear();
    if (boxes.empty()) return;
    const uint32_t n = uint32_t(boxes.size());
    order_.resize(n);
    std::vector<float> centres(size_t(n) * 3);
    for (uint32_t i = 0; i < n; ++i) {
        order_[i] = i;
        for (int k = 0; k < 3; ++k) centres[size_t(i) * 3 + k] = 0.5f * (boxes[i].mn[k] + boxes[i].mx[k]);
    }
    // n items give at most n leaves and n - 1 inner nodes, so 2n slots are enough.
    nodes_.reserve(size_t(n) * 2);
    nodes_.emplace_back();
    buildNode(boxes, centres, 0, 0, n, 0);
    collapse();
    linkWide();
    // Needed even though collapse() copied the lane bounds: this fills wideBounds_, which a
    // partial refit reads for unchanged siblings.
    refit(boxes);
}

void FlatBvh::linkWide() {
    wideParent_.assign(wide_.size(), UINT32_MAX);
    itemWide_.assign(order_.size(), UINT32_MAX);
    dirty_.assign(wide_.size(), 0);
    for (uint32_t i = 0; i < wide_.size(); ++i) {
        const WideNode& w = wide_[i];
        for (uint32_t k = 0; k < w.count; ++k) {
            const uint32_t code = w.child[k];
            if (code & kLeafBit) {
                // For example, code 0x88000005 is a leaf with first 5 and count 1.
                const uint32_t first = code & kFirstMask, count = (code & ~kLeafBit) >> kCountShift;
                for (uint32_t j = 0; j < count; ++j) itemWide_[order_[first + j]] = i;
            } else {
                wideParent_[code] = i;
            }
        }
    }
}

void FlatBvh::collapse() {
    wide_.clear();
    if (nodes_.empty()) return;
    if (nodes_[0].count) {
        // a single leaf: wrap it so the walk always starts at a wide node
        WideNode w{};
        const BvhNode& l = nodes_[0];
        w.mnx[0] = l.mn[0], w.mny[0] = l.mn[1], w.mnz[0] = l.mn[2];
        w.mxx[0] = l.mx[0], w.mxy[0] = l.mx[1], w.mxz[0] = l.mx[2];
        w.child[0] = leafCode(l);
        w.count = 1;
        wide_.push_back(w);
        rootCode_ = 0;
        return;
    }
    // Each wide node absorbs at least one inner binary node: 7 binary nodes have 3 inner ones, and
    // 4 slots are reserved.
    wide_.reserve(nodes_.size() / 2 + 1);
    rootCode_ = collapseNode(0);
}

// Expects an inner node and returns its index in wide_. With root children 1 and 2 both inner,
// opening 1 (children 3, 4) and then 2 (children 5, 6) turns {1, 2} into {3, 2, 4} and then {3, 5,
// 4, 6}.
uint32_t FlatBvh::collapseNode(uint32_t binary) {
    // Gather up to four descendants: open the largest inner child until four are held.
    uint32_t kids[4] = {nodes_[binary].first, nodes_[binary].first + 1, 0, 0};
    uint32_t nk = 2;
    auto area = [&](uint32_t i) {
        const BvhNode& n = nodes_[i];
        const float dx = n.mx[0] - n.mn[0], dy = n.mx[1] - n.mn[1], dz = n.mx[2] - n.mn[2];
        return dx * dy + dy * dz + dz * dx;
    };
    while (nk < 4) {
        int best = -1;
        // Below zero so that an inner child with a flat, zero-area box can still be opened.
        float bestArea = -1;
        for (uint32_t k = 0; k < nk; ++k)
            if (!nodes_[kids[k]].count && area(kids[k]) > bestArea) {
                bestArea = area(kids[k]);
                best = int(k);
            }
        if (best < 0) break;
        const uint32_t open = kids[best];
        kids[best] = nodes_[open].first;
        kids[nk++] = nodes_[open].first + 1;
    }
    // The slot is claimed before recursing, so a parent's index is lower than its descendants'.
    // The backward passes of both refits depend on this.
    const uint32_t self = uint32_t(wide_.size());
    wide_.emplace_back();
    uint32_t codes[4];
    for (uint32_t k = 0; k < nk; ++k) {
        const BvhNode& c = nodes_[kids[k]];
        codes[k] = c.count ? leafCode(c) : collapseNode(kids[k]);
    }
    // Taken after the recursion, because the calls above append to wide_ and a reallocation would
    // leave an earlier reference dangling.
    WideNode& w = wide_[self];
    for (uint32_t k = 0; k < 4; ++k) {
        const bool used = k < nk;
        // Unused lanes repeat the first child's box to hold defined values; count keeps them out
        // of the walk.
        const BvhNode& c = nodes_[kids[used ? k : 0]];
        w.mnx[k] = c.mn[0], w.mny[k] = c.mn[1], w.mnz[k] = c.mn[2];
        w.mxx[k] = c.mx[0], w.mxy[k] = c.mx[1], w.mxz[k] = c.mx[2];
        w.child[k] = used ? codes[k] : 0;
    }
    w.count = nk;
    return self;
}

// Handles order_[begin, end) and permutes only that range, so runs owned by finished siblings stay
// intact.
void FlatBvh::buildNode(std::span<const Aabb> boxes, const std::vector<float>& centres, uint32_t node, uint32_t begin,
                        uint32_t end, int depth) {
    // cb bounds the centres rather than the boxes, since centres decide which side an item goes
    // to.
    Bounds bounds, cb;
    for (uint32_t i = begin; i < end; ++i) {
        bounds.grow(boxes[order_[i]]);
        const float* c = &centres[size_t(order_[i]) * 3];
        cb.grow(c, c);
    }
    setNode(nodes_[node], bounds);
    const uint32_t count = end - begin;
    auto makeLeaf = [&] {
        nodes_[node].first = begin;
        nodes_[node].count = count;
    };
    if (count == 1 || depth >= kMaxDepth) return makeLeaf();
    int longest = 0;
    for (int axis = 1; axis < 3; ++axis)
        if (cb.mx[axis] - cb.mn[axis] > cb.mx[longest] - cb.mn[longest]) longest = axis;
    if (count <= kSmallRange) {
        const uint32_t mid = begin + count / 2;
        // Only partitions around mid, without a full sort. Splitting by position keeps both halves
        // non-empty even when centres are equal; 12 items go to 6 and 6, then 3 and 3.
        std::nth_element(order_.data() + begin, order_.data() + mid, order_.data() + end, [&](uint32_t a, uint32_t b) {
            return centres[size_t(a) * 3 + longest] < centres[size_t(b) * 3 + longest];
        });
        const uint32_t left = uint32_t(nodes_.size());
        nodes_.emplace_back();
        nodes_.emplace_back();
        nodes_[node].first = left;
        nodes_[node].count = 0;
        buildNode(boxes, centres, left, begin, mid, depth + 1);
        buildNode(boxes, centres, left + 1, mid, end, depth + 1);
        return;
    }

    // Best binned split over all three axes.
    int bestAxis = -1, bestSplit = 0;
    float bestCost = std::numeric_limits<float>::infinity();
    // Only the axis along which the centres spread most: a third of the binning work for
    // nearly the same tree (static sets of a level are rebuilt when they change, and
    // moving sets now and then, so builds must stay cheap).
    for (int axis = longest; axis == longest; ++axis) {
        const float lo = cb.mn[axis], extent = cb.mx[axis] - cb.mn[axis];
        // Skipping here leaves bestAxis at -1, which selects the split by count below.
        if (!(extent > 1e-6f)) continue;
        const float scale = float(kBins) / extent;
        Bounds bin[kBins];
        uint32_t binCount[kBins] = {};
        for (uint32_t i = begin; i < end; ++i) {
            // The largest centre would land one past the end: with lo 0 and extent 4 the scale is
            // 2, so centre 4 gives 8 and is clamped to 7.
            const int b = std::min(kBins - 1, int((centres[size_t(order_[i]) * 3 + axis] - lo) * scale));
            bin[b].grow(boxes[order_[i]]);
            ++binCount[b];
        }
        float rightArea[kBins];
        uint32_t rightCount[kBins];
        Bounds acc;
        uint32_t cnt = 0;
        // Sweeps from the right so that rightArea[b] covers bins b to the last; the forward sweep
        // then prices each plane in constant time.
        for (int b = kBins - 1; b > 0; --b) {
            acc.grow(bin[b]);
            cnt += binCount[b];
            rightArea[b] = acc.area();
            rightCount[b] = cnt;
        }
        acc = Bounds{};
        cnt = 0;
        for (int b = 0; b < kBins - 1; ++b) {
            acc.grow(bin[b]);
            cnt += binCount[b];
            if (cnt == 0 || rightCount[b + 1] == 0) continue;
            const float cost = acc.area() * float(cnt) + rightArea[b + 1] * float(rightCount[b + 1]);
            if (cost < bestCost) {
                bestCost = cost;
                bestAxis = axis;
                bestSplit = b + 1;
            }
        }
    }
    const float parentArea = bounds.area();
    uint32_t mid;
    if (bestAxis < 0) {
        // all centres coincide: split by count
        if (count <= kMaxLeaf) return makeLeaf();
        mid = begin + count / 2;
    } else {
        const float splitCost = kTraversalCost + kItemCost * bestCost / std::max(parentArea, 1e-20f);
        if (count <= kMaxLeaf && splitCost >= kItemCost * float(count)) return makeLeaf();
        const float lo = cb.mn[bestAxis];
        const float scale = float(kBins) / (cb.mx[bestAxis] - cb.mn[bestAxis]);
        // Must use the same bin formula as the counting loop, or items would fall on a different
        // side than the one priced.
        const uint32_t* split = std::partition(order_.data() + begin, order_.data() + end, [&](uint32_t item) {
            return std::min(kBins - 1, int((centres[size_t(item) * 3 + bestAxis] - lo) * scale)) < bestSplit;
        });
        mid = uint32_t(split - order_.data());
        if (mid == begin || mid == end) mid = begin + count / 2;
    }
    const uint32_t left = uint32_t(nodes_.size());
    nodes_.emplace_back();
    nodes_.emplace_back();
    nodes_[node].first = left;
    nodes_[node].count = 0;
    buildNode(boxes, centres, left, begin, mid, depth + 1);
    buildNode(boxes, centres, left + 1, mid, end, depth + 1);
}

// Inner children must already have current wideBounds_. The total stored at the end is what this
// node's parent reads.
void FlatBvh::refitNode(size_t i, std::span<const Aabb> boxes) {
    WideNode& w = wide_[i];
    Bounds total;
    for (uint32_t k = 0; k < w.count; ++k) {
        Bounds b;
        const uint32_t code = w.child[k];
        if (code & kLeafBit) {
            const uint32_t first = code & kFirstMask, count = (code & ~kLeafBit) >> kCountShift;
            for (uint32_t j = 0; j < count; ++j) b.grow(boxes[order_[first + j]]);
        } else {
            b.grow(wideBounds_[code]);
        }
        w.mnx[k] = b.mn[0], w.mny[k] = b.mn[1], w.mnz[k] = b.mn[2];
        w.mxx[k] = b.mx[0], w.mxy[k] = b.mx[1], w.mxz[k] = b.mx[2];
        total.grow(b);
    }
    wideBounds_[i] = Aabb{{total.mn[0], total.mn[1], total.mn[2]}, {total.mx[0], total.mx[1], total.mx[2]}};
}

void FlatBvh::refit(std::span<const Aabb> boxes) {
    if (wide_.empty()) return;
    // Wide nodes sit after their parent, so one backward pass sees children first; only
    // the root of the binary tree is kept current (the walk starts with it).
    wideBounds_.resize(wide_.size());
    for (size_t i = wide_.size(); i-- > 0;) refitNode(i, boxes);
    Bounds root;
    root.grow(wideBounds_[rootCode_]);
    setNode(nodes_[0], root);
}

// boxes must still cover all items, since a recomputed leaf reads its whole run. If a changed item
// sits in node 5 under 2 under 0, all three are marked; a second one in node 6 under 2 marks only
// 6. Duplicates stop at once.
void FlatBvh::refit(std::span<const Aabb> boxes, std::span<const uint32_t> changed) {
    if (wide_.empty() || changed.empty()) return;
    // Mark each changed item's node and its ancestors (a marked node's ancestors are marked
    // already), then recompute the marked ones children first.
    size_t last = 0;
    for (uint32_t item : changed) {
        for (uint32_t i = itemWide_[item]; i != UINT32_MAX && !dirty_[i]; i = wideParent_[i]) {
            dirty_[i] = 1;
            last = std::max(last, size_t(i));
        }
    }
    // Nothing above last is marked. Clearing each mark here leaves dirty_ all zero, as the next
    // call's early stop requires.
    for (size_t i = last + 1; i-- > 0;) {
        if (!dirty_[i]) continue;
        dirty_[i] = 0;
        refitNode(i, boxes);
    }
    Bounds root;
    root.grow(wideBounds_[rootCode_]);
    setNode(nodes_[0], root);
}

}  // namespace eng::physics_detail

// The ray tree's partial refit: after some items move, recomputing only the nodes above them
// gives the same tree as recomputing every node, and rays find the moved items where they are.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../../engine/physics/flat_bvh.h"

using eng::physics_detail::Aabb;
using eng::physics_detail::BvhRay;
using eng::physics_detail::FlatBvh;

namespace {

std::vector<Aabb> scatter(uint32_t n) {
    std::vector<Aabb> boxes;
    uint32_t s = 12345;
    const auto next = [&] {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1 << 24);
    };
    for (uint32_t i = 0; i < n; ++i) {
        const float x = next() * 40, y = next() * 6, z = next() * 30, r = 0.1f + next();
        boxes.push_back({{x - r, y - r, z - r}, {x + r, y + r, z + r}});
    }
    return boxes;
}

// Items a ray from `from` along +x meets, in the order the walk reports them.
std::vector<uint32_t> hits(const FlatBvh& t, const std::vector<Aabb>& boxes, const float from[3]) {
    const float dir[3] = {1, 0, 0};
    const BvhRay r = BvhRay::make(from, dir);
    std::vector<uint32_t> out;
    t.ray(
        r, [] { return 100.0f; },
        [&](uint32_t i) {
            const Aabb& b = boxes[i];
            if (from[1] >= b.mn[1] && from[1] <= b.mx[1] && from[2] >= b.mn[2] && from[2] <= b.mx[2] &&
                b.mx[0] >= from[0])
                out.push_back(i);
        });
    return out;
}

}  // namespace

TEST(FlatBvh, RefittingOnlyTheMovedItemsMatchesAFullRefit) {
    for (const uint32_t n : {1u, 3u, 17u, 300u}) {
        std::vector<Aabb> boxes = scatter(n);
        FlatBvh partial, full;
        partial.build(boxes);
        full.build(boxes);
        for (int step = 0; step < 4; ++step) {
            // Move a few items (several times the same one), far beyond their old bounds.
            std::vector<uint32_t> moved;
            for (uint32_t i = uint32_t(step) % n; i < n; i += 7) {
                for (int k = 0; k < 3; ++k) {
                    boxes[i].mn[k] += 5.0f - float(step) * 3;
                    boxes[i].mx[k] += 5.0f - float(step) * 3;
                }
                moved.push_back(i);
            }
            partial.refit(boxes, moved);
            full.refit(boxes);
            ASSERT_EQ(partial.wideNodes().size(), full.wideNodes().size());
            EXPECT_EQ(
                std::memcmp(partial.wideNodes().data(), full.wideNodes().data(), partial.wideNodes().size_bytes()), 0)
                << n << " items, step " << step;
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(partial.nodes()[0].mn[k], full.nodes()[0].mn[k]);
                EXPECT_EQ(partial.nodes()[0].mx[k], full.nodes()[0].mx[k]);
            }
        }
        // A ray through a moved item's new place finds it.
        const Aabb& b = boxes[0];
        const float from[3] = {b.mn[0] - 1, 0.5f * (b.mn[1] + b.mx[1]), 0.5f * (b.mn[2] + b.mx[2])};
        const std::vector<uint32_t> found = hits(partial, boxes, from);
        EXPECT_NE(std::find(found.begin(), found.end(), 0u), found.end()) << n << " items";
    }
}

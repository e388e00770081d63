/*
 * Produces a sorted index order over a frame's items and a list of runs, each one instanced draw
 * over consecutive entries of that order. The order is fixed once; it is cut by exact light mask
 * first, then again with merged masks if the budget is exceeded.
 */
#include "engine/draw_batches.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace eng {

void batchDraws(const std::vector<DrawItem>& items, size_t budget, int maxLights, DrawBatches& out) {
    std::vector<uint32_t>& order = out.order;
    order.resize(items.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const DrawItem &x = items[a], &y = items[b];
        if (x.transparent != y.transparent) return !x.transparent;
        if (x.transparent) return x.depth > y.depth;
        if (x.key != y.key) return x.key < y.key;
        if (x.meshKey != y.meshKey) return x.meshKey < y.meshKey;
        if (x.lightMask != y.lightMask) return x.lightMask < y.lightMask;
        return x.depth < y.depth;
    });
    // The second pass replaces the first one's runs, and its result stands even if it is still
    // over budget.
    for (const bool share : {false, true}) {
        out.runs.clear();
        out.firstTransparent = 0;
        bool transparentSeen = false;
        uint32_t allowed = 0;  // what every item of the current run may be drawn with
        for (size_t i = 0; i < order.size(); ++i) {
            const DrawItem& it = items[order[i]];
            if (!out.runs.empty()) {
                DrawRun& run = out.runs.back();
                const DrawItem& prev = items[order[i - 1]];
                // Masks 01 and 10 that both allow 11 merge into 11 if maxLights is at least 2; if
                // the second item allows only 10, light 0 is left over and a new run starts.
                const uint32_t mask = run.lightMask | it.lightMask, allow = allowed & it.allowMask;
                if (prev.transparent == it.transparent && prev.key == it.key && prev.meshKey == it.meshKey &&
                    (it.lightMask == run.lightMask ||
                     (share && (mask & ~allow) == 0 && std::popcount(mask) <= maxLights))) {
                    ++run.count;
                    run.lightMask = mask;
                    run.occluder = run.occluder || it.occluder;
                    allowed = allow;
                    continue;
                }
            }
            // A transparent item cannot join an opaque run, so the run pushed next is the first
            // transparent one.
            if (it.transparent && !transparentSeen) {
                transparentSeen = true;
                out.firstTransparent = out.runs.size();
            }
            out.runs.push_back({static_cast<int>(i), 1, it.lightMask, it.occluder});
            allowed = it.allowMask;
        }
        if (!transparentSeen) out.firstTransparent = out.runs.size();
        if (out.runs.size() <= budget) break;
    }
}

}  // namespace eng

#pragma once
/// Grouping of a frame's visible objects into instanced draws: opaque ones by material, mesh and
/// lights, near to far inside a draw (early depth rejects more); transparent ones far to near
/// whatever their draw, runs of equal neighbours sharing one.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

struct DrawItem {
    uint64_t key = 0;      // blending, shading and texture: equal keys can share a draw
    uint64_t meshKey = 0;  // mesh and level of detail: equal ones can share a draw
    float depth = 0;       // distance from the camera
    bool transparent = false;
    uint32_t lightMask = 0;  // the frame's lights on it (bit i: light i)
    uint32_t allowMask = 0;  // lights it may be drawn with: its own and those that cannot reach it
    bool occluder = false;   // big enough on screen to go into the depth pass
};

struct DrawRun {
    int first = 0, count = 0;  // into the sorted order
    uint32_t lightMask = 0;    // the lights the draw's shader gets
    bool occluder = false;     // one of its objects is an occluder
};

struct DrawBatches {
    std::vector<uint32_t> order;  // item indices, in draw order
    std::vector<DrawRun> runs;
    size_t firstTransparent = 0;  // runs from here on are transparent
};

/// Sorts `items` and cuts them into draws. Neighbours of one key and mesh share a draw when they
/// have the same lights; when that gives more than `budget` draws, also when one light set of at
/// most `maxLights` serves them all, made of their own lights and lights that cannot reach them
/// (their light is zero there, so no pixel changes; some pixels pay for a light more).
void batchDraws(const std::vector<DrawItem>& items, size_t budget, int maxLights, DrawBatches& out);

}  // namespace eng

/*
 * Reads single pixels from a captured frame and writes the frame out as a PNG.
 */
#include <stb_image_write.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/platform.h"

namespace eng {

std::array<uint8_t, 4> CapturedImage::pixel(int x, int y) const {
    // This must come before the clamps: a width of 0 would give an upper bound of -1, below the
    // lower one, which std::clamp does not allow.
    if (empty()) return {0, 0, 0, 0};
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool CapturedImage::savePng(const std::string& path) const {
    if (empty()) {
        logError("screenshot ", path, ": nothing was captured");
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        logError("screenshot ", path, ": cannot write the file");
        return false;
    }
    return true;
}

}  // namespace eng

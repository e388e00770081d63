#pragma once
/// Materials: a shader by name, a colour and a main texture. Shared ones come from
/// content/materials/NAME.json through the render module.
#include <string>
#include <string_view>

#include "engine/math.h"

namespace eng {

struct Material {
    std::string name;
    std::string shader = "Standard";
    Color color;
    std::string mainTexture;  // texture name, empty for none
    Vec2 textureScale{1};
    Vec2 textureOffset{0};
    /// > 0: the texture repeats every this many metres over the object's faces whatever its
    /// size (by the object's scale; `textureScale` and `textureOffset` still apply); 0: it
    /// follows the mesh's own texture coordinates. Scene field "tileMetres".
    float tileMetres = 0;

    /// Drawn blended (after opaque geometry, no depth write).
    bool isTransparent() const { return isTransparentShader(shader); }
    /// "Mobile/Transparent/Vertex Color", "Legacy Shaders/Transparent/VertexLit" and any name
    /// containing "Transparent".
    static bool isTransparentShader(std::string_view shader);
    /// A shader the renderer has: the opaque set plus every transparent name.
    static bool isKnownShader(std::string_view shader);
};

}  // namespace eng

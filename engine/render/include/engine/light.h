#pragma once
/// Lights as render state.
#include "engine/component.h"
#include "engine/math.h"

namespace eng {

enum class LightType { Directional, Point, Spot };

/// A directional, point or spot light; the renderer uses directional lights first, then the
/// strongest near the camera, up to the quality level's light count.
class Light : public Component {
    ENGINE_COMPONENT(Light)
public:
    LightType type = LightType::Point;
    Color color;
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;  // full cone angle, degrees

    void describe(Fields& f) override;
};

}  // namespace eng

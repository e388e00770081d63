#include "engine/light.h"

#include "engine/fields.h"

namespace eng {

void Light::describe(Fields& f) {
    f.field("lightType", type);  // "type" names the component in scene files
    f.field("color", color);
    f.field("intensity", intensity);
    f.field("range", range);
    f.field("spotAngle", spotAngle);
}

}  // namespace eng

/*
 * Fades an image's alpha in a routine that writes once per frame and then waits for the next.
 */
#include "core/image_fade.h"

#include <algorithm>

namespace game {

eng::Routine fadeImage(eng::Ref<eng::Image> img, float from, float to, float speed) {
    if (!(speed > 0)) {
        eng::logWarn("fadeImage on '", img ? img->object().path() : std::string("(none)"), "': speed ", speed,
                     " must be above 0; no fade");
        co_return;
    }
    float t = 0;
    for (;;) {
        if (!img) co_return;
        // From 0 to 1 at speed 1 with frames of 0.25 s this writes 0, 0.25, 0.5 and 0.75.
        img->color.a = from + (to - from) * std::clamp(t, 0.0f, 1.0f);
        co_await eng::nextFrame();
        // The image may have been destroyed during the wait.
        if (!img) co_return;
        t += img->deltaTime() * speed;
        if (t >= 1) co_return;  // the end value itself is never written
    }
}

}  // namespace game

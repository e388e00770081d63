#pragma once
// The one fade every screen fader uses: an image's colour alpha goes from `from` to `to` as
// from + (to − from) × clamp(t, 0, 1), t growing by the frame time × `speed` each frame. The
// routine ends as soon as t reaches 1, so the last alpha it writes is the one before the end
// value; callers that need the exact end value set it themselves.
#include "engine/ui.h"

namespace game {

/// Start it on the caller: `startRoutine(fadeImage(image, 0, 1, 2))`. Frame time is scaled, so
/// a paused game holds the fade. A null image ends it; a speed of 0 or less logs and ends it.
eng::Routine fadeImage(eng::Ref<eng::Image> img, float from, float to, float speed);

}  // namespace game

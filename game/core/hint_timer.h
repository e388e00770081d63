#pragma once
// A hint is a scene text object a component shows and hides again 3.0 seconds later. The pair
// textTimerOnOff / textTimer are the owning component's public fields (describe() lists them
// under those names); the timer grows by the frame time while the flag is set and the hint is
// hidden in the first frame in which it is above 3.0 (strictly).
#include <string>

#include "engine/ui.h"

namespace game {

struct HintTimer {
    static constexpr float kShowSeconds = 3.0f;

    bool textTimerOnOff = false;
    float textTimer = 0;
    eng::Ref<eng::SceneObject> hint;

    /// Activates the hint object and restarts the timer.
    void show(eng::SceneObject* textObject);
    /// The same, replacing the text of its Text component first.
    void show(eng::SceneObject* textObject, std::string message);
    /// Call once per frame step with the frame time. Returns true in the frame it hides.
    bool tick(float dt);
    /// Lists textTimerOnOff and textTimer for the owner's describe().
    void describe(eng::Fields& f);
};

}  // namespace game

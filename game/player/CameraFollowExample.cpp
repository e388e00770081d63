/*
 * Turns the mouse axes into yaw on the body and pitch on the head, asking for the sensitivity
 * again in each update, which overwrites the speeds set in the scene.
 */
#include "player/CameraFollowExample.h"

#include <algorithm>

#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "engine/input.h"

using namespace eng;

void CameraFollowExample::describe(Fields& f) {
    f.field("PitchSpeed", PitchSpeed);
    f.field("YawSpeed", YawSpeed);
    f.field("player", player);
    f.field("playerHead", playerHead);
    f.field("rotationx", rotationx);
    f.field("playerActive", playerActive);
    f.field("senseHolder", senseHolder);
    f.field("SensData", SensData);
    f.optional("SensData");  // senseHolder's settings, taken at start
}

void CameraFollowExample::start() {
    if (senseHolder) SensData = senseHolder->getComponent<saveSensitivityData>();
    const float sens = lookSensitivity(engine());
    PitchSpeed = sens * 0.5f;
    YawSpeed = sens;
}

void CameraFollowExample::update() {
    const float dt = deltaTime();
    const Input& in = *engine().module<Input>();
    // Pitch uses last frame's yaw speed.
    PitchSpeed = playerActive && playerActive->activeInHierarchy() ? YawSpeed * 0.5f : 0.0f;
    // Set after the pitch speed, so a new sensitivity reaches yaw in this frame and pitch in the
    // next.
    YawSpeed = lookSensitivity(engine());
    rotationx += in.axisRaw("Mouse Y") * PitchSpeed * 5 * dt;
    if (player) player->rotate({0, in.axisRaw("Mouse X") * YawSpeed * 5 * dt, 0}, Space::World);
    // Clamping the stored sum keeps no overshoot: 79 plus 3 stops at 80, and 3 back gives 77 at
    // once.
    rotationx = std::clamp(rotationx, -80.0f, 80.0f);
    if (playerHead) {
        const Vec3 prev = playerHead->localEulerAngles();
        // Written as an absolute angle: yaw is zeroed, roll kept.
        playerHead->setLocalEulerAngles({-rotationx, 0, prev.z});
    }
}

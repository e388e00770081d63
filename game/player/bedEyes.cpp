/*
 * Turns the view toward `vorla` at a limited rate while lookAtVorla is set, and switches off the
 * look control found in start() so the two do not both steer it.
 */
#include "player/bedEyes.h"

#include <algorithm>
#include <cmath>

#include "player/CameraFollowExample.h"

using namespace eng;

void BedEyesBase::describeBed(Fields& f) {
    f.field("lookAtVorla", lookAtVorla);
    f.field("vorla", vorla);
    f.field("speed", speed);
    f.field("playerStopscript", playerStopscript);
    f.field("playerStop", playerStop);
    f.looksUp(lookObject(), "playerStop");
    f.optional("playerStopscript");  // playerStop's camera, taken at start
}

void BedEyesBase::start() {
    object().setLocalEulerAngles({0, -90, 0});
    playerStop = engine().find(lookObject());
    playerStopscript = playerStop ? playerStop->getComponent<CameraFollowExample>() : nullptr;
}

void BedEyesBase::update() {
    if (!lookAtVorla || !vorla) return;
    const Vec3 to = vorla->position() - object().position();
    // A target at the eye itself has no direction to normalize.
    if (glm::dot(to, to) < 1e-10f) return;
    const Vec3 want = glm::normalize(to);
    const Vec3 fwd = glm::normalize(object().rotation() * Vec3(0, 0, 1));
    // Rounding can push the dot product past 1, where acos gives NaN.
    const float angle = std::acos(std::clamp(glm::dot(fwd, want), -1.0f, 1.0f));
    const float step = speed * deltaTime();
    Vec3 result = want;
    // At speed 2 and 0.02 s a step is 0.04 rad; a smaller remaining angle lands exactly on the
    // target.
    if (angle > step) {
        Vec3 axis = glm::cross(fwd, want);
        if (glm::dot(axis, axis) < 1e-12f) axis = object().rotation() * Vec3(0, 1, 0);  // straight behind
        result = glm::angleAxis(step, glm::normalize(axis)) * fwd;
    }
    object().setRotation(lookRotation(result));
    if (playerStopscript) playerStopscript->setEnabled(false);
}

/*
 * Copies the target's position, and with faceForward its forward direction, onto this object; an
 * unset target leaves it in place.
 */
#include "player/FollowTransform.h"

using namespace eng;

void FollowTransform::describe(Fields& f) {
    f.field("targetTransform", targetTransform);
    f.field("faceForward", faceForward);
}
void FollowTransform::update() {
    if (!targetTransform) return;
    object().setPosition(targetTransform->position());
    if (faceForward) object().setRotation(lookRotation(targetTransform->forward()));
}

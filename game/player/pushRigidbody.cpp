/*
 * Gives a loose body a flat velocity along the controller's move direction, ignoring kinematic
 * bodies and moves steeper downward than -0.3.
 */
#include "player/pushRigidbody.h"

using namespace eng;

void pushRigidbody::describe(Fields& f) { f.field("pushPower", pushPower); }
void pushRigidbody::onControllerHit(const ControllerHit& hit) {
    pushPower = 2;
    Body* b = hit.collider ? hit.collider->attachedBody() : nullptr;
    if (!b || b->isKinematic || hit.moveDirection.y < -0.3f) return;
    b->setVelocity(Vec3(hit.moveDirection.x, 0, hit.moveDirection.z) * pushPower);
}

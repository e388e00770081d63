#include "enemy/EnemyEye.h"

#include "core/difficulty.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/physics.h"
#include "player/playerCrawl.h"

using namespace eng;

void EnemyEye::describe(Fields& f) {
    f.field("layerMask", layerMask);
    f.field("myTransform", myTransform);
    f.field("target", target);
    f.field("cam", cam);
    f.field("vorla", vorla);
    f.field("seeRange", seeRange);
    f.field("playerCrouch", playerCrouch);
    f.optional("cam");  // its own Camera, taken at start
}

void EnemyEye::start() {
    layerMask = -1025;
    cam = getComponent<Camera>();
}

float EnemyEye::rangeFor(int diffData, bool crouching, bool hidden) {
    // Rows: crouching and hidden, one of the two, neither.
    const int row = crouching && hidden ? 0 : (crouching || hidden ? 1 : 2);
    static constexpr float kLow[] = {100, 150, 200};
    static constexpr float kMiddle[] = {300, 500, 700};
    static constexpr float kHigh[] = {400, 600, 800};
    // Value 5, never stored by the menu, sees as little as easy here.
    const difficulty::Rules* r = difficulty::of(diffData);
    const difficulty::Tier tier = r ? r->sightRange : difficulty::Tier::Low;
    switch (tier) {
        case difficulty::Tier::Middle: return kMiddle[row];
        case difficulty::Tier::High:
        case difficulty::Tier::Highest: return kHigh[row];
        case difficulty::Tier::Low: break;
    }
    return kLow[row];
}

namespace {
bool sameThing(const SceneObject* a, const SceneObject* b) {
    return a && b && (a == b || a->isDescendantOf(b) || b->isDescendantOf(a));
}
}  // namespace

bool EnemyEye::eyeBlocked(Engine& e, const Vec3& eye, const SceneObject* self, const SceneObject* target,
                          int layerMask) {
    const auto foreign = [&](const SceneObject* o) {
        return !(self && (o == self || o->isDescendantOf(self))) && !sameThing(o, target);
    };
    const auto inside = [&](const Vec3& p) {
        constexpr float kProbe = 0.01f;  // a point, as near as an overlap test gets
        for (Collider* c : e.module<PhysicsModule>()->overlapSphere(p, kProbe, layerMask, QueryTriggers::Ignore))
            if (foreign(&c->object())) return true;
        return false;
    };
    if (inside(eye)) return true;
    if (!self) return false;
    // From her axis, at the eye's height, out to the eye: a leaf she presses against lies across it
    // (or, half way through it, round her axis).
    const Vec3 axis(self->position().x, eye.y, self->position().z);
    if (inside(axis)) return true;
    if (glm::distance(axis, eye) < 1e-4f) return false;
    const std::optional<RayHit> hit = e.module<PhysicsModule>()->linecast(axis, eye, layerMask, QueryTriggers::Ignore);
    return hit && hit->object && foreign(hit->object);
}

bool EnemyEye::lineClear(Engine& e, const Vec3& from, const Vec3& to, const SceneObject* self,
                         const SceneObject& target, int layerMask) {
    if (eyeBlocked(e, from, self, &target, layerMask)) return false;
    const std::optional<RayHit> hit = e.module<PhysicsModule>()->linecast(from, to, layerMask, QueryTriggers::Ignore);
    return !hit || !hit->object || sameThing(hit->object, &target);
}

void EnemyEye::update() {
    if (!cam || !target || !myTransform || !vorla || !playerCrouch) return;  // a broken scene
    auto* ai = vorla->getComponent<EnemyAIVorla>();
    auto* crawl = playerCrouch->getComponent<playerCrawl>();
    if (!ai || !crawl) return;

    const Vec3 from = myTransform->position();
    const Vec3 to = target->position();
    const Vec3 view = cam->worldToViewport(to);
    seeRange = rangeFor(storedInt(engine(), keys::DiffData), crawl->PlayerHukarSig, ai->playerHiding);

    if (eyeBlocked(engine(), from, vorla.get(), target.get(), layerMask)) {
        ai->seePlayer = false;  // her eye is pressed into or through a shut leaf: she sees nothing
        return;
    }
    const std::optional<RayHit> hit = engine().module<PhysicsModule>()->linecast(from, to, layerMask);
    if (!hit || !hit->object) return;
    if (hit->object->name() != target->name()) {
        ai->seePlayer = false;  // something stands in the way
        return;
    }
    const Vec3 d = to - from;
    if (!(glm::dot(d, d) < seeRange)) return;
    const auto inside = [](const Vec3& v) { return v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1 && v.z > 0; };
    // His eyes count as well as his middle: face to face, within arm's reach, the middle of a
    // player taller than she is lies under the bottom of her view while she looks him in the eye.
    const bool inView = inside(view) || (ai->playerPos && inside(cam->worldToViewport(ai->playerPos->position())));
    if (!inView)
        ai->seePlayer = false;
    else if (!ai->playerInPrison && !ai->playerInHole)
        ai->seePlayer = true;
}

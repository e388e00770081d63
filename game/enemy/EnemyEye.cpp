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
        case difficulty::Tier::Middle:
            return kMiddle[row];
        case difficulty::Tier::High:
        case difficulty::Tier::Highest:
            return kHigh[row];
        case difficulty::Tier::Low:
            break;
    }
    return kLow[row];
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

    const std::optional<RayHit> hit = engine().module<PhysicsModule>()->linecast(from, to, layerMask);
    if (!hit || !hit->object) return;
    if (hit->object->name() != target->name()) {
        ai->seePlayer = false;  // something stands in the way
        return;
    }
    const Vec3 d = to - from;
    if (!(glm::dot(d, d) < seeRange)) return;
    const bool inView = view.x > 0 && view.x < 1 && view.y > 0 && view.y < 1 && view.z > 0;
    if (!inView)
        ai->seePlayer = false;
    else if (!ai->playerInPrison && !ai->playerInHole)
        ai->seePlayer = true;
}

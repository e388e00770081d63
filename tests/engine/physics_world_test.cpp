/*
 * Drives PhysicsWorld directly, with no scene objects or frame loop, and checks it through what a
 * caller can read back: poses, events, step counters and query results. Small helpers build
 * collider and body definitions, and each test makes its own world or worlds, so no physics state
 * passes between tests. The usual path is to change a pose, flag or force, call step, then read
 * the events at once, because the lists describe the latest step. Stage tables run in order on one
 * world, each stage starting from what the last one left, while case tables build a fresh world
 * per row. Character tests move a capsule through moveCharacter, which resolves contacts without a
 * step, and the ray tests compare a crowded world with worlds holding one collider each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/physics_world.h"

using namespace eng;

namespace {

// Seconds per step, so 50 steps make one second. Step counts and tolerances below depend on it:
// one step of gravity adds 9.81 * 0.02 = 0.196 m/s, and 300 steps are 6 s.
constexpr float kDt = 0.02f;

// Sizes are half extents, so Vec3(0.25f) gives a cube 0.5 m wide. The position is a world position
// when the collider is created without a body, and an offset from the body when it is attached to
// one.
ColliderDef boxDef(Vec3 half, Vec3 pos = Vec3(0.0f), Quat rot = identityQuat()) {
    ColliderDef d;
    d.shape = ShapeType::Box;
    d.halfExtents = half;
    d.localPosition = pos;
    d.localRotation = rot;
    return d;
}
ColliderDef sphereDef(float r) {
    ColliderDef d;
    d.shape = ShapeType::Sphere;
    d.radius = r;
    return d;
}
/// A 40 m floor whose top is at y = 0.
ColliderId addGround(PhysicsWorld& w) { return w.createCollider(boxDef({20, 0.5f, 20}, {0, -0.5f, 0})); }

// The body has to exist first, since createCollider takes its id to attach the shape. Only the
// body's id is returned; a test that needs the collider's id gets it back through firstCollider.
BodyId addBody(PhysicsWorld& w, const ColliderDef& c, Vec3 pos, BodyType type = BodyType::Dynamic,
               bool gravity = true) {
    BodyDef b;
    b.type = type;
    b.position = pos;
    b.useGravity = gravity;
    const BodyId id = w.createBody(b);
    w.createCollider(c, id);
    return id;
}
// A body without colliders yields a default id, which tests as false, so callers can assert on the
// result. On a compound body this gives just one of the colliders.
ColliderId firstCollider(PhysicsWorld& w, BodyId b) {
    const auto list = w.bodyColliders(b);
    return list.empty() ? ColliderId{} : list.front();
}

// Serves both as a tally and as an expected value. The braces in the tables follow the field
// order, so {0, 1, 0} means no enter, one stay and no leave.
struct EventCount {
    int enter = 0, stay = 0, leave = 0;
};
// Counts over the whole world, whichever trigger raised the event, so a stray pair shows up as a
// wrong total. The ids are left for the caller to check.
EventCount countTriggerEvents(const PhysicsWorld& w) {
    EventCount c;
    for (const TriggerEvent& e : w.triggerEvents()) {
        if (e.phase == ContactPhase::Enter) ++c.enter;
        if (e.phase == ContactPhase::Stay) ++c.stay;
        if (e.phase == ContactPhase::Leave) ++c.leave;
    }
    return c;
}

}  // namespace

TEST(PhysicsWorld, FallingBodyLandsAndSleeps) {
    PhysicsWorld w;
    const ColliderId ground = addGround(w);
    const BodyId box = addBody(w, boxDef(Vec3(0.25f)), {0, 3, 0});
    // The enter is listed only in the step where contact begins, so it must be caught inside the
    // loop. The drop is 2.75 m, about 0.75 s or 37 steps, which leaves most of the 300 steps for
    // settling and falling asleep.
    bool sawEnter = false;
    for (int i = 0; i < 300; ++i) {
        w.step(kDt);
        // Either side of the pair may be the ground, so both are compared.
        for (const CollisionEvent& e : w.collisionEvents())
            if (e.phase == ContactPhase::Enter && (e.a == ground || e.b == ground)) sawEnter = true;
    }
    EXPECT_NEAR(w.position(box).y, 0.25f, 0.03f);
    EXPECT_TRUE(w.isSleeping(box));
    EXPECT_TRUE(sawEnter);
    EXPECT_NEAR(w.gravity().y, -9.81f, 1e-5f);
}

TEST(PhysicsWorld, RayLayerMaskTable) {
    struct Case {
        int layer;
        bool trigger;
        int32_t mask;
        QueryTriggers triggers;
        bool hit;
    };
    // A collider on layer n is seen when bit n of the mask is set. -257 is every bit except bit 8,
    // so layer 8 misses and layer 9 hits; bit 31 is the sign bit and still has to work as a plain
    // layer bit; 1 << 4 admits layer 4 alone, so layer 5 misses. QueryTriggers::Ignore removes
    // triggers but leaves a solid on the same layer visible.
    const Case cases[] = {
        {0, false, kAllLayers, QueryTriggers::Hit, true},
        {8, false, -257, QueryTriggers::Hit, false},
        {9, false, -257, QueryTriggers::Hit, true},
        {8, true, -257, QueryTriggers::Hit, false},
        {3, true, kAllLayers, QueryTriggers::Hit, true},
        {3, true, kAllLayers, QueryTriggers::Ignore, false},
        {3, false, kAllLayers, QueryTriggers::Ignore, true},
        {31, false, int32_t(0x80000000u), QueryTriggers::Hit, true},
        {5, false, 1 << 4, QueryTriggers::Hit, false},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        // The near face lies at 5 - 0.5 = 4.5 along the ray, and it faces back towards the origin,
        // which gives the expected distance and the normal of -1 in x.
        ColliderDef d = boxDef(Vec3(0.5f), {5, 0, 0});
        d.layer = c.layer;
        d.isTrigger = c.trigger;
        // An arbitrary marker, set so the hit can be shown to carry the value of the collider it
        // found.
        d.userData = 77;
        const ColliderId id = w.createCollider(d);
        const auto hit = w.raycast({0, 0, 0}, {1, 0, 0}, 20, c.mask, c.triggers);
        SCOPED_TRACE("layer " + std::to_string(c.layer) + " mask " + std::to_string(c.mask));
        ASSERT_EQ(hit.has_value(), c.hit);
        if (hit) {
            EXPECT_EQ(hit->collider, id);
            EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
            EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
            EXPECT_EQ(hit->userData, 77u);
        }
    }
}

TEST(PhysicsWorld, CastsIgnoreCollidersContainingTheirOrigin) {
    ColliderDef capsule;
    capsule.shape = ShapeType::Capsule;
    capsule.radius = 0.4f;
    capsule.height = 1.8f;
    const ColliderDef shapes[] = {boxDef(Vec3(1.0f)), sphereDef(1.0f), capsule};
    for (bool trigger : {false, true}) {
        for (const ColliderDef& s : shapes) {
            PhysicsWorld w;
            ColliderDef around = s;
            around.isTrigger = trigger;
            const ColliderId inner = w.createCollider(around);
            const ColliderId wall = w.createCollider(boxDef({0.1f, 2, 2}, {5, 0, 0}));
            SCOPED_TRACE("shape " + std::to_string(int(s.shape)) + (trigger ? " trigger" : " solid"));
            // The origin is off centre yet inside all three shapes: the capsule's straight part
            // reaches 0.9 - 0.4 = 0.5 above its centre. The cast must pass through the surrounding
            // shape and report the wall, whose near face is at 5 - 0.1 = 4.9.
            const auto hit = w.raycast({0, 0.3f, 0}, {1, 0, 0}, 20);
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->collider, wall);
            EXPECT_NEAR(hit->distance, 4.9f, 1e-3f);
            // From outside, the same collider is hit first.
            const auto outside = w.linecast({-3, 0.3f, 0}, {6, 0.3f, 0});
            ASSERT_TRUE(outside);
            EXPECT_EQ(outside->collider, inner);
        }
    }
}

TEST(PhysicsWorld, RaycastAllIsSortedAndOverlapSphereFilters) {
    PhysicsWorld w;
    // The far box is created before the near one, so a result in creation order would fail the
    // sorting check below.
    const ColliderId far = w.createCollider(boxDef(Vec3(0.5f), {8, 0, 0}));
    const ColliderId near = w.createCollider(boxDef(Vec3(0.5f), {3, 0, 0}));
    ColliderDef t = boxDef(Vec3(0.5f), {5, 0, 0});
    t.isTrigger = true;
    t.layer = 8;
    const ColliderId trig = w.createCollider(t);
    const auto all = w.raycastAll({0, 0, 0}, {1, 0, 0}, 20);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, near);
    EXPECT_EQ(all[1].collider, trig);
    EXPECT_EQ(all[2].collider, far);
    // The trigger sits on layer 8, the one layer that -257 leaves out, so only the two solids
    // remain.
    EXPECT_EQ(w.raycastAll({0, 0, 0}, {1, 0, 0}, 20, -257).size(), 2u);

    // The sphere spans x from 3.4 to 4.6. It reaches 0.1 into the near box, which ends at 3.5, and
    // 0.1 into the trigger, which starts at 4.5; the far box starts at 7.5.
    auto found = w.overlapSphere({4, 0, 0}, 0.6f);
    // The order of overlap results is not part of what is tested, so they are sorted by index
    // first. The near box was created before the trigger and has the lower index.
    std::sort(found.begin(), found.end(), [](ColliderId a, ColliderId b) { return a.index < b.index; });
    EXPECT_EQ(found, (std::vector<ColliderId>{near, trig}));
    EXPECT_EQ(w.overlapSphere({4, 0, 0}, 0.6f, -257), std::vector<ColliderId>{near});
    // Raised to y = 3 the sphere's lowest point is 2.4, well above the boxes' top at 0.5.
    EXPECT_TRUE(w.overlapSphere({4, 3, 0}, 0.6f).empty());
}

TEST(PhysicsWorld, TriggerEnterStayLeaveAcrossDeactivationDestroyAndTeleport) {
    PhysicsWorld w;
    ColliderDef zone = boxDef(Vec3(1.0f));
    zone.isTrigger = true;
    const ColliderId trigger = w.createCollider(zone);
    // A static box and a trigger body inside the zone never raise events.
    w.createCollider(boxDef(Vec3(0.2f), {0.5f, 0, 0}));
    ColliderDef otherZone = sphereDef(0.2f);
    otherZone.isTrigger = true;
    addBody(w, otherZone, {-0.5f, 0, 0}, BodyType::Kinematic);

    // Without gravity the ball stays where it is put, so it enters or leaves only when a stage
    // acts on it.
    BodyId body = addBody(w, sphereDef(0.2f), {0, 0, 0}, BodyType::Dynamic, false);
    ColliderId ball = firstCollider(w, body);
    ASSERT_TRUE(ball);

    // The actions capture by reference, so they act on the current body and ball even after the
    // respawn stage has replaced them.
    struct Stage {
        const char* what;
        std::function<void()> action;
        EventCount expect;
    };
    // Switching off or destroying either side ends the overlap silently, with no leave, and
    // switching it on again counts as a new enter. A teleport keeps both sides alive, so moving
    // out does raise a leave. The order matters: "reactivated" is an enter only because the stages
    // before it switched the ball off.
    const Stage stages[] = {
        {"spawned inside", [] {}, {1, 0, 0}},
        {"still inside", [] {}, {0, 1, 0}},
        {"deactivated", [&] { w.setColliderEnabled(ball, false); }, {0, 0, 0}},
        {"still inactive", [] {}, {0, 0, 0}},
        {"reactivated", [&] { w.setColliderEnabled(ball, true); }, {1, 0, 0}},
        {"trigger side off", [&] { w.setColliderEnabled(trigger, false); }, {0, 0, 0}},
        {"trigger side on", [&] { w.setColliderEnabled(trigger, true); }, {1, 0, 0}},
        {"destroyed", [&] { w.destroyBody(body); }, {0, 0, 0}},
        {"respawned inside",
         [&] {
             // The destroyed body's ids are dead, so both variables are overwritten. The collider
             // has to be fetched again as well, because the id check after each step compares
             // against it.
             body = addBody(w, sphereDef(0.2f), {0.1f, 0, 0}, BodyType::Dynamic, false);
             ball = firstCollider(w, body);
         },
         {1, 0, 0}},
        {"teleported out",
         [&] {
             w.setPose(body, {10, 0, 0}, identityQuat());
         },
         {0, 0, 1}},
        {"outside", [] {}, {0, 0, 0}},
        {"teleported back",
         [&] {
             w.setPose(body, {0, 0, 0}, identityQuat());
         },
         {1, 0, 0}},
    };
    for (const Stage& s : stages) {
        s.action();
        // Exactly one step per stage. A second step would turn an enter into a stay, and the leave
        // would already be gone from the list.
        w.step(kDt);
        const EventCount c = countTriggerEvents(w);
        SCOPED_TRACE(s.what);
        EXPECT_EQ(c.enter, s.expect.enter);
        EXPECT_EQ(c.stay, s.expect.stay);
        EXPECT_EQ(c.leave, s.expect.leave);
        for (const TriggerEvent& e : w.triggerEvents()) {
            EXPECT_EQ(e.trigger, trigger);
            EXPECT_EQ(e.other, ball);
        }
    }
}

TEST(PhysicsWorld, RestingPairsWithoutADynamicBodyKeepTheirContactsWithoutWorkingThemOut) {
    struct Case {
        const char* name;
        bool triggerOnTheBody;  // else the static side is the trigger
    };
    const Case cases[] = {{"trigger on a kinematic body in a static frame", true},
                          {"kinematic solid in a static trigger", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        // The fixed side is a thin slab around the origin and the carried box starts at its
        // centre, so the pair overlaps from the first step. Exactly one of the two is a trigger in
        // each case, as two triggers would raise nothing.
        ColliderDef fixed = boxDef({1, 1, 0.1f});
        fixed.isTrigger = !c.triggerOnTheBody;
        w.createCollider(fixed);
        ColliderDef carried = boxDef(Vec3(0.3f));
        carried.isTrigger = c.triggerOnTheBody;
        const BodyId body = addBody(w, carried, {0, 0, 0}, BodyType::Kinematic, false);
        struct Stage {
            const char* what;
            std::function<void()> action;
            EventCount expect;
            int workedOut;  // -1: not checked
        };
        // A resting pair must keep its stay while pairsWorkedOut reads 0, meaning the contact was
        // carried over and not computed again. Setting the pose it already has does not count as a
        // move. Going to x = 0.2 does: the box then spans -0.1 to 0.5, still inside the slab's -1
        // to 1, so the event is a stay but one pair is worked out.
        const Stage stages[] = {
            {"first step", [] {}, {1, 0, 0}, 1},
            {"resting", [] {}, {0, 1, 0}, 0},
            {"still resting", [] {}, {0, 1, 0}, 0},
            {"posed where it is",
             [&] {
                 w.setPose(body, {0, 0, 0}, identityQuat());
             },
             {0, 1, 0},
             0},
            {"moved a little",
             [&] {
                 w.setPose(body, {0.2f, 0, 0}, identityQuat());
             },
             {0, 1, 0},
             1},
            {"resting there", [] {}, {0, 1, 0}, 0},
            {"moved out",
             [&] {
                 w.setPose(body, {5, 0, 0}, identityQuat());
             },
             {0, 0, 1},
             -1},
            {"outside", [] {}, {0, 0, 0}, -1},
            {"moved back",
             [&] {
                 w.setPose(body, {0, 0, 0}, identityQuat());
             },
             {1, 0, 0},
             1},
            {"resting again", [] {}, {0, 1, 0}, 0},
        };
        for (const Stage& s : stages) {
            SCOPED_TRACE(s.what);
            s.action();
            w.step(kDt);
            const EventCount e = countTriggerEvents(w);
            EXPECT_EQ(e.enter, s.expect.enter);
            EXPECT_EQ(e.stay, s.expect.stay);
            EXPECT_EQ(e.leave, s.expect.leave);
            // Where the two are apart the count is left open, because either looking at the pair
            // or skipping it would be correct there.
            if (s.workedOut >= 0) {
                EXPECT_EQ(w.pairsWorkedOut(), s.workedOut);
            }
        }
    }
}

// A settled world (a box asleep on the floor, a ball asleep inside a static volume, a kinematic
// block outside it) skips its steps: nothing is worked out, yet the resting pairs keep their
// stays; whatever is moved or woken after skipped steps gets its events and its motion.
TEST(PhysicsWorld, QuietStepsAreSkippedButKeepTheirStays) {
    PhysicsWorld w;
    const ColliderId ground = addGround(w);
    // The volume spans x from 5 to 7 and y from 0 to 2, so the ball resting on the floor at x = 6
    // is inside it while the box at x = 0 is not.
    ColliderDef zone = boxDef({1, 1, 1}, {6, 1, 0});
    zone.isTrigger = true;
    const ColliderId volume = w.createCollider(zone);
    const BodyId box = addBody(w, boxDef(Vec3(0.25f)), {0, 0.25f, 0});
    const BodyId ball = addBody(w, sphereDef(0.2f), {6, 0.2f, 0});
    const BodyId block = addBody(w, boxDef(Vec3(0.2f)), {-6, 1, 0}, BodyType::Kinematic, false);
    // Stops as soon as both are asleep, or after 400 steps, which is 8 s. The asserts below tell
    // the two endings apart.
    for (int i = 0; i < 400 && !(w.isSleeping(box) && w.isSleeping(ball)); ++i) w.step(kDt);
    ASSERT_TRUE(w.isSleeping(box));
    ASSERT_TRUE(w.isSleeping(ball));
    w.step(kDt);  // the step after the bodies fell asleep still looks at their final poses

    // The same tally for solid contacts. Both kinds are compared in each stage, since a skipped
    // step has to repeat floor contacts as well as trigger stays.
    auto collisions = [&] {
        EventCount c;
        for (const CollisionEvent& e : w.collisionEvents()) {
            if (e.phase == ContactPhase::Enter) ++c.enter;
            if (e.phase == ContactPhase::Stay) ++c.stay;
            if (e.phase == ContactPhase::Leave) ++c.leave;
        }
        return c;
    };
    struct Stage {
        const char* what;
        std::function<void()> action;
        bool skipped;
        EventCount triggers, collisions;  // ball and block against the volume; box and ball on the floor
    };
    // The ball inside the volume gives one trigger stay, and the box and the ball on the floor
    // give two collision stays. The block adds a second trigger pair while it is inside, but never
    // a floor contact, as it hangs at y = 1. In the last stage the ball loses both its volume and
    // its floor, so each list has a leave and only the box's floor stay remains.
    const Stage stages[] = {
        {"settled", [] {}, true, {0, 1, 0}, {0, 2, 0}},
        {"still settled", [] {}, true, {0, 1, 0}, {0, 2, 0}},
        {"block moved into the volume",
         [&] {
             w.setPose(block, {6, 1, 0.5f}, identityQuat());
         },
         false,
         {1, 1, 0},
         {0, 2, 0}},
        {"block resting there", [] {}, true, {0, 2, 0}, {0, 2, 0}},
        {"block resting on", [] {}, true, {0, 2, 0}, {0, 2, 0}},
        {"block moved out",
         [&] {
             w.setPose(block, {-6, 1, 0}, identityQuat());
         },
         false,
         {0, 1, 1},
         {0, 2, 0}},
        {"block away", [] {}, true, {0, 1, 0}, {0, 2, 0}},
        {"ball teleported out of the volume, in the air",
         [&] {
             w.setPose(ball, {0, 3, 5}, identityQuat());
         },
         false,
         {0, 0, 1},
         {0, 1, 1}},
    };
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.what);
        s.action();
        w.step(kDt);
        EXPECT_EQ(w.lastStepSkipped(), s.skipped);
        if (s.skipped) {
            EXPECT_EQ(w.pairsWorkedOut(), 0);
        }
        const EventCount t = countTriggerEvents(w), c = collisions();
        EXPECT_EQ(t.enter, s.triggers.enter);
        EXPECT_EQ(t.stay, s.triggers.stay);
        EXPECT_EQ(t.leave, s.triggers.leave);
        EXPECT_EQ(c.enter, s.collisions.enter);
        EXPECT_EQ(c.stay, s.collisions.stay);
        EXPECT_EQ(c.leave, s.collisions.leave);
        for (const CollisionEvent& e : w.collisionEvents()) EXPECT_TRUE(e.a == ground || e.b == ground);
        for (const TriggerEvent& e : w.triggerEvents()) EXPECT_EQ(e.trigger, volume);
    }

    // A force on the sleeping box wakes it, and it moves in that very step.
    for (int i = 0; i < 400 && !(w.isSleeping(box) && w.isSleeping(ball)); ++i) w.step(kDt);
    // The ball dropped by the last stage has come to rest again. The first extra step may still
    // handle the final poses; the second is the one that must be skipped, so the force below acts
    // on a world that is really quiet.
    w.step(kDt);
    w.step(kDt);
    ASSERT_TRUE(w.lastStepSkipped());
    // Taken before the force, so the comparison shows movement made by the one step after it. A
    // wake that took effect a step late would leave z unchanged.
    const Vec3 before = w.position(box);
    w.addForce(box, {0, 0, 200});
    w.step(kDt);
    EXPECT_FALSE(w.lastStepSkipped());
    EXPECT_GT(w.position(box).z, before.z + 1e-3f);
    EXPECT_FALSE(w.isSleeping(box));
}

TEST(PhysicsWorld, CharacterCapsuleRaisesTriggerEvents) {
    PhysicsWorld w;
    addGround(w);
    ColliderDef zone = boxDef({1, 1, 1}, {3, 1, 0});
    zone.isTrigger = true;
    const ColliderId trigger = w.createCollider(zone);
    CharacterDef cd;
    cd.radius = 0.4f;
    cd.height = 1.8f;
    // The centre is half the height, 0.9, plus a gap of 0.02 above the floor, so the capsule does
    // not start in contact with it.
    cd.position = {0, 0.92f, 0};
    const CharacterId ch = w.createCharacter(cd);
    std::vector<ContactPhase> phases;
    // 120 moves of 0.05 cover 6 m. The volume spans x from 2 to 4, so with a radius of 0.4 the
    // capsule is inside from about x = 1.6 to 4.4 and is well clear by the end.
    for (int i = 0; i < 120; ++i) {
        // The move comes before the step, as the step is what turns the capsule's new place into
        // trigger events. The small downward part keeps it on the floor.
        w.moveCharacter(ch, {0.05f, -0.05f, 0}, kDt);
        w.step(kDt);
        for (const TriggerEvent& e : w.triggerEvents()) {
            EXPECT_EQ(e.trigger, trigger);
            EXPECT_EQ(e.other, w.characterCollider(ch));
            // Stays repeat while the capsule is inside and are dropped, so the list must come out
            // as exactly one enter followed by one leave.
            if (e.phase != ContactPhase::Stay) phases.push_back(e.phase);
        }
    }
    EXPECT_EQ(phases, (std::vector<ContactPhase>{ContactPhase::Enter, ContactPhase::Leave}));
}

// With every body asleep, a walking capsule only changes which volumes it is in: those steps
// work out contacts alone (no dynamics), deliver the capsule's enter, stays and leave and the
// sleeping box's floor stay, and leave the box asleep. A solid kinematic block moved into the
// box runs the whole step again and wakes it.
TEST(PhysicsWorld, StepsWhereOnlyACapsuleMovedWorkOutContactsAlone) {
    PhysicsWorld w;
    addGround(w);
    ColliderDef zone = boxDef({1, 1, 1}, {3, 1, 0});
    zone.isTrigger = true;
    const ColliderId volume = w.createCollider(zone);
    // The box and the block stand at z = 4, away from the capsule's path along z = 0, so the walk
    // cannot touch or wake them.
    const BodyId box = addBody(w, boxDef(Vec3(0.25f)), {0, 0.25f, 4});
    const BodyId block = addBody(w, boxDef(Vec3(0.2f)), {-6, 1, 4}, BodyType::Kinematic, false);
    CharacterDef cd;
    cd.radius = 0.4f;
    cd.height = 1.8f;
    cd.position = {0, 0.92f, 0};
    const CharacterId ch = w.createCharacter(cd);
    for (int i = 0; i < 400 && !w.isSleeping(box); ++i) w.step(kDt);
    ASSERT_TRUE(w.isSleeping(box));
    // Two more steps let the final poses be handled and then reach a skipped step. From there on,
    // the capsule's moves are the only change.
    w.step(kDt);
    w.step(kDt);
    ASSERT_TRUE(w.lastStepSkipped());

    std::vector<ContactPhase> phases;
    int floorStays = 0, steps = 0;
    for (int i = 0; i < 120; ++i) {
        w.moveCharacter(ch, {0.05f, -0.05f, 0}, kDt);
        w.step(kDt);
        ++steps;
        EXPECT_TRUE(w.lastStepContactsOnly());
        EXPECT_TRUE(w.isSleeping(box));
        for (const TriggerEvent& e : w.triggerEvents()) {
            EXPECT_EQ(e.trigger, volume);
            if (e.phase != ContactPhase::Stay) phases.push_back(e.phase);
        }
        // A stay adds 1 and anything else adds 100, so one stray enter or leave throws the sum
        // off: 120 stays plus one leave would give 220 where 120 is expected.
        for (const CollisionEvent& e : w.collisionEvents()) floorStays += e.phase == ContactPhase::Stay ? 1 : 100;
    }
    EXPECT_EQ(phases, (std::vector<ContactPhase>{ContactPhase::Enter, ContactPhase::Leave}));
    EXPECT_EQ(floorStays, steps);  // the box's floor contact, a stay every step

    // The block now spans z from 4.1 to 4.5 and the box ends at 4.25, so they overlap by 0.15. A
    // solid contact on a dynamic body needs the full step, unlike the capsule's passage through
    // the volume.
    w.setPose(block, {0, 0.3f, 4.3f}, identityQuat());
    w.step(kDt);
    EXPECT_FALSE(w.lastStepContactsOnly());
    EXPECT_FALSE(w.lastStepSkipped());
    EXPECT_FALSE(w.isSleeping(box));
}

TEST(PhysicsWorld, HingeSwingsWithinLimits) {
    struct Case {
        float spin;  // initial angular velocity about the hinge axis, rad/s
        float limit;
    };
    // One run towards each stop. The limits differ in size, -30 and 45, so a swapped or mirrored
    // sign would show up as the wrong extreme.
    for (const Case c : {Case{6.0f, 45.0f}, Case{-6.0f, -30.0f}}) {
        PhysicsWorld w;
        // The box is 1 m wide with its centre at x = 0.5, so the anchor at x = 0 lies on its edge.
        // Gravity is off, leaving the spin and the hinge to decide the motion.
        const BodyId door = addBody(w, boxDef({0.5f, 1, 0.05f}), {0.5f, 1, 0}, BodyType::Dynamic, false);
        HingeDef h;
        h.bodyA = door;
        h.anchor = {0, 1, 0};
        h.axis = {0, 1, 0};
        h.useLimits = true;
        h.lowerDegrees = -30;
        h.upperDegrees = 45;
        const JointId j = w.createHinge(h);
        ASSERT_TRUE(j);
        w.setAngularVelocity(door, {0, c.spin, 0});
        // Keeps the furthest angle reached in the direction of the spin. The last angle would not
        // do, since the door may swing back from the stop before the 100 steps are over.
        float extreme = 0;
        for (int i = 0; i < 100; ++i) {
            w.step(kDt);
            const float a = w.hingeAngle(j);
            extreme = c.spin > 0 ? std::max(extreme, a) : std::min(extreme, a);
        }
        SCOPED_TRACE(c.limit);
        EXPECT_NEAR(extreme, c.limit, 4.0f);  // reaches the stop and does not pass it by much
        // The anchor edge stays on the axis.
        EXPECT_NEAR(glm::length(w.position(door) - Vec3(0, 1, 0)), 0.5f, 0.02f);
    }
}

TEST(PhysicsWorld, HingeMotorDrivesAndRemovalFrees) {
    PhysicsWorld w;
    const BodyId wheel = addBody(w, boxDef({0.5f, 0.5f, 0.1f}), {0, 2, 0}, BodyType::Dynamic, false);
    HingeDef h;
    h.bodyA = wheel;
    // The axis passes through the wheel's centre, so the motor turns it in place and the later
    // drop can come only from removing the joint.
    h.anchor = {0, 2, 0};
    h.axis = {0, 0, 1};
    h.useMotor = true;
    h.motorTargetVelocity = 90;
    h.motorMaxForce = 100;
    const JointId j = w.createHinge(h);
    for (int i = 0; i < 25; ++i) w.step(kDt);
    // The motor target is given in degrees per second while the body reports radians per second:
    // 90 becomes about 1.571.
    EXPECT_NEAR(w.angularVelocity(wheel).z, 90 * kDeg2Rad, 0.05f);
    w.destroyJoint(j);
    EXPECT_FALSE(w.isValid(j));
    // Gravity is switched on only after the joint is gone. In 25 steps, or 0.5 s, the wheel falls
    // about 1.2 m from y = 2, well past the limit of 1.5.
    w.setUseGravity(wheel, true);
    for (int i = 0; i < 25; ++i) w.step(kDt);
    EXPECT_LT(w.position(wheel).y, 1.5f);  // no longer held by the hinge
}

TEST(PhysicsWorld, IgnoreCollisionAndUndo) {
    struct Case {
        bool ignore, undo;
        bool lands;
    };
    // All four combinations are run. The last one undoes a pair that was never ignored, which must
    // leave the collision in place.
    for (const Case c :
         {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}, Case{false, true, true}}) {
        PhysicsWorld w;
        const ColliderId ground = addGround(w);
        const BodyId ball = addBody(w, sphereDef(0.25f), {0, 1, 0});
        const ColliderId ballCol = firstCollider(w, ball);
        if (c.ignore) w.setIgnoreCollision(ballCol, ground);
        if (c.undo) w.setIgnoreCollision(ballCol, ground, false);
        EXPECT_EQ(w.isIgnoringCollision(ballCol, ground), c.ignore && !c.undo);
        // 60 steps are 1.2 s. A ball that misses the floor falls about 7 m in that time, so -1
        // separates passing through from a deep landing.
        for (int i = 0; i < 60; ++i) w.step(kDt);
        SCOPED_TRACE(std::to_string(c.ignore) + std::to_string(c.undo));
        if (c.lands)
            EXPECT_NEAR(w.position(ball).y, 0.25f, 0.03f);
        else
            EXPECT_LT(w.position(ball).y, -1.0f);
    }
}

TEST(PhysicsWorld, KinematicSwitchOffWakesWithZeroVelocity) {
    PhysicsWorld w;
    addGround(w);
    const BodyId b = addBody(w, boxDef(Vec3(0.25f)), {0, 0.25f, 0});
    for (int i = 0; i < 200; ++i) w.step(kDt);
    ASSERT_TRUE(w.isSleeping(b));
    w.setKinematic(b, true);
    EXPECT_EQ(w.bodyType(b), BodyType::Kinematic);
    // Each pose is 0.1 m above the last, which amounts to 5 m/s upwards. That is the motion the
    // body must not keep when it becomes dynamic again.
    for (int i = 1; i <= 10; ++i) {
        w.setPose(b, {0, 2.0f + 0.1f * float(i), 0}, identityQuat());
        w.step(kDt);
    }
    w.setKinematic(b, false);
    EXPECT_FALSE(w.isSleeping(b));
    EXPECT_NEAR(w.position(b).y, 3.0f, 1e-4f);
    EXPECT_NEAR(glm::length(w.velocity(b)), 0.0f, 1e-6f);
    w.step(kDt);
    // One step of gravity from rest gives about -0.196 m/s, inside the two bounds. Any leftover
    // lift from the posed moves would push the value out of them.
    EXPECT_LT(w.velocity(b).y, -0.1f);  // falls from rest, no leftover push
    EXPECT_GT(w.velocity(b).y, -0.3f);
}

TEST(PhysicsWorld, RaysFindABodyWhereItIsAsItFallsSleepsAndIsPushedOn) {
    PhysicsWorld w;
    addGround(w);
    const BodyId box = addBody(w, boxDef(Vec3(0.25f)), {0, 2, 0});
    const BodyId other = addBody(w, boxDef(Vec3(0.25f)), {3, 0.25f, 0});  // asleep far away
    bool slept = false;
    for (int i = 0; i < 400; ++i) {
        // After 5 s the box has landed and fallen asleep. The impulse then wakes it, so the loop
        // covers falling, resting and sliding in a single run.
        if (i == 250) {
            ASSERT_TRUE(w.isSleeping(box));
            slept = true;
            w.addImpulse(box, {2, 0, 0});
        }
        w.step(kDt);
        for (BodyId b : {box, other}) {
            // The ray drops from y = 5 straight above the body's current place. It hits only if
            // queries use the pose that position reports, so a lookup structure still holding an
            // old place, for a moving or a sleeping body, fails at that step.
            const Vec3 p = w.position(b);
            const auto hit = w.raycast({p.x, 5, p.z}, {0, -1, 0}, 10, kAllLayers);
            ASSERT_TRUE(hit) << "step " << i;
            EXPECT_EQ(hit->body, b) << "step " << i;
        }
    }
    EXPECT_TRUE(slept);
    EXPECT_GT(w.position(box).x, 0.3f);
}

TEST(PhysicsWorld, StaleIdsAreLoggedNoOps) {
    PhysicsWorld w;
    std::vector<std::string> lines;
    // Captures log lines so that refused calls can be counted. The earlier sink is kept and put
    // back at the end, since the setting reaches beyond this world.
    LogSink old = setLogSink([&](LogLevel, std::string_view l) { lines.emplace_back(l); });
    const BodyId b = addBody(w, sphereDef(0.5f), {0, 0, 0});
    w.destroyBody(b);
    const BodyId reuse = addBody(w, sphereDef(0.5f), {1, 0, 0});
    // The new body takes over the freed slot, so the old id has the same index. Without this the
    // calls below would not show that an old id is told apart from the body now living in its
    // slot.
    ASSERT_EQ(reuse.index, b.index);
    // Drops whatever was logged while setting up, so the count covers just the five calls below:
    // one stale body used three times, an unknown collider and an empty character id.
    lines.clear();
    w.setPose(b, {5, 5, 5}, identityQuat());
    w.addImpulse(b, {0, 100, 0});
    w.destroyBody(b);
    w.setColliderEnabled(ColliderId{99, 1}, false);
    w.moveCharacter(CharacterId{}, {1, 0, 0}, kDt);
    EXPECT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("stale"), std::string::npos);
    EXPECT_TRUE(w.isValid(reuse));
    // The new body is still at x = 1, so neither the pose nor the impulse sent to the old id
    // reached it.
    EXPECT_NEAR(w.position(reuse).x, 1.0f, 1e-6f);
    EXPECT_FALSE(w.createCollider(boxDef({-1, 1, 1})));  // bad input: logged, no collider
    setLogSink(old);
}

// --- character capsule --------------------------------------------------------------------

namespace {

constexpr float kRadius = 0.4f;
constexpr float kHeight = 1.8f;

// Takes the foot position and converts it to the capsule's centre, 0.02 above contact. The
// movement table is built around these limits: slopes of 30 and 60 degrees lie either side of 45,
// and steps of 0.2 and 0.5 either side of 0.3.
CharacterId addCharacter(PhysicsWorld& w, Vec3 foot = {0, 0, 0}) {
    CharacterDef cd;
    cd.radius = kRadius;
    cd.height = kHeight;
    cd.stepOffset = 0.3f;
    cd.slopeLimit = 45;
    cd.position = foot + Vec3(0, kHeight * 0.5f + 0.02f, 0);
    return w.createCharacter(cd);
}
// Height of the capsule's lowest point. On a slope the contact is at the side of the round end, so
// this reads slightly above the surface straight below it.
float footY(PhysicsWorld& w, CharacterId c) { return w.characterPosition(c).y - kHeight * 0.5f; }

/// A ramp rising towards +x whose surface meets the ground at x = 1.
void addRamp(PhysicsWorld& w, float degrees) {
    const float a = degrees * kDeg2Rad;
    // Places the rotated box so that the near edge of its top face, local (-4, 0.5), lands on (1,
    // 0). At 30 degrees the centre is (4.71, 1.57); taking away the rotated offset (3.71, 1.57)
    // gives that point. The top edge is then at 1 + 8 * cos 30 = 7.93, 4 m up.
    const Vec3 c(1 + 4 * std::cos(a) + 0.5f * std::sin(a), 4 * std::sin(a) - 0.5f * std::cos(a), 0);
    w.createCollider(boxDef({4, 0.5f, 2}, c, glm::angleAxis(a, Vec3(0, 0, 1))));
}

}  // namespace

TEST(PhysicsWorld, CharacterMovementTable) {
    struct Case {
        const char* what;
        std::function<void(PhysicsWorld&)> build;
        Vec3 move;  // per step
        int steps;
        std::function<void(PhysicsWorld&, CharacterId)> check;
    };
    const Case cases[] = {
        {"flat ground",
         [](PhysicsWorld&) {},
         {0.02f, -0.05f, 0},
         10,
         [](PhysicsWorld& w, CharacterId c) {
             EXPECT_TRUE(w.isGrounded(c));
             EXPECT_NEAR(footY(w, c), 0.0f, 0.03f);
             // 10 moves of 0.02 make 0.2 m, and the reported velocity is a single move divided by
             // the step time, 0.02 / 0.02 = 1 m/s.
             EXPECT_NEAR(w.characterPosition(c).x, 0.2f, 1e-3f);
             EXPECT_NEAR(w.characterVelocity(c).x, 0.02f / kDt, 1e-2f);
         }},
        {"slope below limit climbs",
         [](PhysicsWorld& w) { addRamp(w, 30); },
         {0.05f, -0.05f, 0},
         80,
         [](PhysicsWorld& w, CharacterId c) {
             // 80 moves ask for 4 m along x. The bounds sit a little below that, and at x = 3.8
             // the ramp surface is already about 1.6 m high.
             EXPECT_GT(w.characterPosition(c).x, 3.8f);
             EXPECT_GT(footY(w, c), 1.2f);
             EXPECT_TRUE(w.isGrounded(c));
         }},
        {"slope above limit blocks",
         [](PhysicsWorld& w) { addRamp(w, 60); },
         {0.05f, -0.05f, 0},
         80,
         [](PhysicsWorld& w, CharacterId c) {
             // The ramp starts at x = 1 and the capsule may touch it but not climb, so it stays
             // near the foot of the slope with the side flag set.
             EXPECT_LT(w.characterPosition(c).x, 1.2f);
             EXPECT_LT(footY(w, c), 0.35f);
             EXPECT_TRUE(w.characterFlags(c) & kCharacterSides);
         }},
        {"step below offset is climbed",
         [](PhysicsWorld& w) {
             // The top is at 0.2, under the 0.3 offset, and the front face is at x = 1. The
             // capsule has to end on top, with its foot at 0.2.
             w.createCollider(boxDef({2, 0.1f, 2}, {3, 0.1f, 0}));
         },
         {0.05f, -0.05f, 0},
         60,
         [](PhysicsWorld& w, CharacterId c) {
             EXPECT_GT(w.characterPosition(c).x, 2.5f);
             EXPECT_NEAR(footY(w, c), 0.2f, 0.03f);
             EXPECT_TRUE(w.isGrounded(c));
         }},
        {"step above offset blocks",
         [](PhysicsWorld& w) {
             // The top is at 0.5, over the offset, so the face at x = 1 acts as a wall and the
             // centre stops one radius short, at 0.6.
             w.createCollider(boxDef({2, 0.25f, 2}, {3, 0.25f, 0}));
         },
         {0.05f, -0.05f, 0},
         60,
         [](PhysicsWorld& w, CharacterId c) {
             EXPECT_NEAR(w.characterPosition(c).x, 1.0f - kRadius, 0.03f);
             EXPECT_NEAR(footY(w, c), 0.0f, 0.03f);
         }},
        {"wall slide keeps tangential motion",
         [](PhysicsWorld& w) {
             w.createCollider(boxDef({0.1f, 2, 10}, {1.1f, 2, 0}));
         },
         {0.05f, -0.05f, 0.05f},
         40,
         [](PhysicsWorld& w, CharacterId c) {
             // The wall's face is at x = 1, so x is held at 0.6 while z keeps its full 40 * 0.05 =
             // 2 m. Losing z would mean the blocked part cancelled the whole move.
             EXPECT_NEAR(w.characterPosition(c).x, 1.0f - kRadius, 0.03f);
             EXPECT_NEAR(w.characterPosition(c).z, 2.0f, 0.05f);
             EXPECT_TRUE(w.characterFlags(c) & kCharacterSides);
         }},
        {"ceiling stops a jump",
         [](PhysicsWorld& w) {
             w.createCollider(boxDef({2, 0.1f, 2}, {0, 2.4f, 0}));
         },
         {0, 0.1f, 0},
         10,
         [](PhysicsWorld& w, CharacterId c) {
             // The slab's underside is at 2.4 - 0.1 = 2.3. The head starts at 1.82 and ten moves
             // ask for 1 m, so without the stop it would reach 2.82.
             EXPECT_NEAR(footY(w, c) + kHeight, 2.3f, 0.03f);
             EXPECT_TRUE(w.characterFlags(c) & kCharacterAbove);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        PhysicsWorld w;
        addGround(w);
        k.build(w);
        const CharacterId c = addCharacter(w);
        // There is no world step here: moveCharacter finds and resolves the contacts itself, and
        // the position, flags and velocity read afterwards come from the last move.
        for (int i = 0; i < k.steps; ++i) w.moveCharacter(c, k.move, kDt);
        k.check(w, c);
    }
}

TEST(PhysicsWorld, CharacterSlidesDownSteepSlope) {
    PhysicsWorld w;
    addGround(w);
    addRamp(w, 60);
    const CharacterId c = addCharacter(w);
    // At x = 3 the ramp surface is 2 * tan 60 = 3.46 high, so the capsule starts just above it,
    // with its foot at 4.1. The moves that follow are straight down, so any sideways travel comes
    // from sliding off a slope too steep to stand on.
    w.setCharacterPosition(c, {3, 5, 0});
    for (int i = 0; i < 100; ++i) w.moveCharacter(c, {0, -0.1f, 0}, kDt);
    EXPECT_LT(w.characterPosition(c).x, 1.2f);  // ended at the foot of the ramp
    EXPECT_NEAR(footY(w, c), 0.0f, 0.05f);
}

TEST(PhysicsWorld, CrouchRefusesToStandUnderCeiling) {
    for (bool ceiling : {false, true}) {
        PhysicsWorld w;
        addGround(w);
        // The underside is at 1.3: room for the crouched height of 1.0 but not for the full 1.8.
        if (ceiling) w.createCollider(boxDef({2, 0.1f, 2}, {0, 1.4f, 0}));
        const CharacterId c = addCharacter(w);
        w.setCharacterHeight(c, 1.0f);  // crouch keeps the centre; the next move settles it
        for (int i = 0; i < 20; ++i) w.moveCharacter(c, {0, -0.05f, 0}, kDt);
        // Half the crouched height plus a gap of about 0.01 that the capsule keeps from the floor.
        // It shows that the lowered capsule has settled and is not hanging where its centre was.
        EXPECT_NEAR(w.characterPosition(c).y, 0.5f + 0.01f, 0.03f);
        EXPECT_EQ(w.canStandUp(c, kHeight), !ceiling);
        if (!ceiling) {
            // Standing up in place pushes the capsule out of the floor, upwards.
            w.setCharacterHeight(c, kHeight);
            // Growing around a centre at about 0.51 puts the foot near -0.39, below the floor.
            // Even a move of zero length has to resolve that overlap and bring the foot back to 0.
            w.moveCharacter(c, {0, 0, 0}, kDt);
            EXPECT_NEAR(footY(w, c), 0.0f, 0.03f);
        }
    }
}

TEST(PhysicsWorld, CharacterDoesNotPushDynamicBodies) {
    PhysicsWorld w;
    addGround(w);
    const BodyId box = addBody(w, boxDef(Vec3(0.5f)), {2, 0.5f, 0});
    // Lets the box settle first, so the pose stored next is its resting place and later movement
    // can be blamed on the capsule.
    for (int i = 0; i < 100; ++i) w.step(kDt);
    const Vec3 rest = w.position(box);
    const ColliderId boxCol = firstCollider(w, box);
    const CharacterId c = addCharacter(w);
    bool touched = false;
    for (int i = 0; i < 60; ++i) {
        w.moveCharacter(c, {0.05f, -0.05f, 0}, kDt);
        w.step(kDt);
        // Read after each move, since touching is expected only once the capsule has come up to
        // the box.
        for (const CharacterHit& h : w.characterHits(c))
            if (h.collider == boxCol) touched = true;
    }
    EXPECT_TRUE(touched);
    EXPECT_LT(glm::length(w.position(box) - rest), 1e-3f);
    // The box's face is at 2 - 0.5 = 1.5, and the centre stops one radius before it, at 1.1. The
    // box is 1 m high, too tall to step onto.
    EXPECT_NEAR(w.characterPosition(c).x, 1.5f - kRadius, 0.03f);

    // Ignoring the pair lets the capsule walk through.
    w.setIgnoreCollision(w.characterCollider(c), boxCol);
    for (int i = 0; i < 60; ++i) w.moveCharacter(c, {0.05f, -0.05f, 0}, kDt);
    // Another 60 moves ask for 3 m from x = 1.1. The box ends at 2.5, so passing 3.0 means the
    // capsule went right through it.
    EXPECT_GT(w.characterPosition(c).x, 3.0f);
}

// --- ray casts against many colliders ------------------------------------------------------
// Ray casts walk acceleration trees; the reference for each collider is the same ray in a
// world holding that collider alone, where no tree can prune anything wrongly.
namespace {

// The static kinds have no body and carry their world pose in the collider. BodyTrigger rides on a
// dynamic body but, unlike Dynamic, is given no starting velocity.
enum class Kind { Static, StaticTrigger, Dynamic, Kinematic, BodyTrigger };
// The test's own record of a collider, from which the reference worlds are rebuilt. Whoever moves,
// disables or destroys the collider in the main world must update this too, or the comparison is
// made against a scene that no longer exists. enabled is false for destroyed pieces as well.
struct Piece {
    Kind kind;
    ColliderDef def;  // pose: world pose (static) or body pose (bodies)
    ColliderId id;
    BodyId body;
    bool enabled = true;
};

// A crowded world together with a slow but simple reference for it. Pieces go in through add,
// snapshot copies the current state into worlds of one collider, and reference casts the same ray
// in each and keeps the nearest hit. A snapshot goes out of date with any change or step, so it
// must be taken again before comparing.
struct RayScene {
    PhysicsWorld world;
    std::vector<Piece> pieces;
    // A fixed start value makes the scenes and rays the same in each run, so a failing ray number
    // can be reproduced. One extra draw anywhere shifts all the values after it.
    uint32_t rng = 12345u;
    float uniform(float lo, float hi) {
        // The unsigned product wraps, which is well defined. Dropping the low 8 bits leaves a
        // 24-bit number that a float holds exactly, so the fraction runs from 0 to just under 1:
        // half of that range in uniform(-12, 12) gives 0.
        rng = rng * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(rng >> 8) / float(1u << 24);
    }
    Vec3 point(float extent) { return {uniform(-extent, extent), uniform(-extent, extent), uniform(-extent, extent)}; }
    Quat turn() { return quatFromEuler({uniform(0, 360), uniform(0, 360), uniform(0, 360)}); }
    // The shape repeats every 3 indices and the layer every 4, so any 12 indices in a row cover
    // each pairing once. All sizes are drawn whatever the shape, which keeps the number of draws
    // per piece equal.
    ColliderDef shape(int i) {
        ColliderDef d;
        d.shape = i % 3 == 0 ? ShapeType::Box : i % 3 == 1 ? ShapeType::Sphere : ShapeType::Capsule;
        d.halfExtents = {uniform(0.1f, 2.0f), uniform(0.1f, 0.6f), uniform(0.1f, 3.0f)};
        d.radius = uniform(0.1f, 0.8f);
        // Height includes both round ends, so starting from twice the radius keeps the straight
        // part from becoming negative.
        d.height = d.radius * 2 + uniform(0.0f, 2.0f);
        d.layer = i % 4;
        return d;
    }
    void add(Kind kind, int i) {
        Piece p{kind, shape(i), {}, {}};
        const Vec3 pos = point(12.0f);
        const Quat rot = turn();
        p.def.isTrigger = kind == Kind::StaticTrigger || kind == Kind::BodyTrigger;
        // A static collider keeps its pose in the definition, while for a body the pose goes into
        // the body and the definition stays relative to it. snapshot relies on this split.
        if (kind == Kind::Static || kind == Kind::StaticTrigger) {
            p.def.localPosition = pos;
            p.def.localRotation = rot;
            p.id = world.createCollider(p.def);
        } else {
            BodyDef b;
            b.type = kind == Kind::Kinematic ? BodyType::Kinematic : BodyType::Dynamic;
            b.position = pos;
            b.rotation = rot;
            b.useGravity = false;
            p.body = world.createBody(b);
            p.id = world.createCollider(p.def, p.body);
            // Up to 2 m/s on each axis, so over 25 steps a piece can drift about 1 m and leave the
            // place it was created in.
            if (kind == Kind::Dynamic) world.setVelocity(p.body, point(2.0f));
        }
        pieces.push_back(p);
    }
    /// One world per enabled piece, holding it alone where it is now.
    std::vector<std::pair<ColliderId, std::unique_ptr<PhysicsWorld>>> singles;
    void snapshot() {
        singles.clear();
        for (const Piece& p : pieces) {
            if (!p.enabled) continue;
            auto one = std::make_unique<PhysicsWorld>();
            // A body's pose is read from the main world, since it may have drifted or been
            // teleported. The copy is kinematic because it is only there to be hit by rays. Static
            // pieces need no lookup, as their definition is kept up to date.
            if (p.body) {
                BodyDef b;
                b.type = BodyType::Kinematic;
                b.position = world.position(p.body);
                b.rotation = world.rotation(p.body);
                one->createCollider(p.def, one->createBody(b));
            } else {
                one->createCollider(p.def);
            }
            singles.emplace_back(p.id, std::move(one));
        }
    }
    /// Nearest hit over the one-collider worlds of the last snapshot.
    std::optional<RaycastHit> reference(const Vec3& o, const Vec3& d, float len, int32_t mask, QueryTriggers t,
                                        std::vector<std::pair<float, ColliderId>>* all = nullptr) {
        std::optional<RaycastHit> best;
        for (auto& [id, one] : singles) {
            const auto h = one->raycast(o, d, len, mask, t);
            if (!h) continue;
            // Gathers each hit in piece order, unsorted, for the check of raycastAll.
            if (all) all->push_back({h->distance, id});
            if (!best || h->distance < best->distance) {
                best = h;
                // The hit carries an id from the one-collider world, which means nothing in the
                // main one, so it is replaced by the piece's own id.
                best->collider = id;
            }
        }
        return best;
    }
};

}  // namespace

TEST(PhysicsWorld, RaycastsMatchOneColliderWorlds) {
    struct Case {
        const char* what;
        int statics, triggers, dynamics, kinematics, bodyTriggers;
        int steps;          // simulated before casting (bodies drift)
        int editStatics;    // after the first casts: 1 moves some statics, 2 also destroys and adds
        bool pendingPoses;  // teleport bodies right before casting, without a step
        bool disableSome;
        int32_t mask;
        QueryTriggers triggers_;
    };
    // The rows vary what is in the scene and what happens to it before casting. Mask 0b1010 admits
    // layers 1 and 3, which is half of the pieces, since layers are dealt out in turn.
    const Case cases[] = {
        {"statics only", 120, 0, 0, 0, 0, 0, 0, false, false, kAllLayers, QueryTriggers::Hit},
        {"statics and triggers", 80, 30, 0, 0, 0, 0, 0, false, false, kAllLayers, QueryTriggers::Hit},
        {"triggers ignored", 80, 30, 0, 0, 0, 0, 0, false, false, kAllLayers, QueryTriggers::Ignore},
        {"layer mask", 80, 30, 20, 0, 0, 3, 0, false, false, 0b1010, QueryTriggers::Hit},
        {"bodies drifting", 60, 10, 40, 10, 10, 25, 0, false, false, kAllLayers, QueryTriggers::Hit},
        {"statics moved", 100, 20, 10, 0, 0, 2, 1, false, false, kAllLayers, QueryTriggers::Hit},
        {"statics edited", 100, 20, 10, 0, 0, 2, 2, false, false, kAllLayers, QueryTriggers::Hit},
        {"pending teleports", 60, 10, 30, 10, 5, 5, 0, true, false, kAllLayers, QueryTriggers::Hit},
        {"some disabled", 80, 20, 20, 5, 5, 3, 0, false, true, kAllLayers, QueryTriggers::Hit},
    };
    setLogQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RayScene s;
        // One running index across all kinds, so shapes and layers keep cycling from one group to
        // the next. It also equals the piece's place in the list.
        int i = 0;
        for (int k = 0; k < c.statics; ++k) s.add(Kind::Static, i++);
        for (int k = 0; k < c.triggers; ++k) s.add(Kind::StaticTrigger, i++);
        for (int k = 0; k < c.dynamics; ++k) s.add(Kind::Dynamic, i++);
        for (int k = 0; k < c.kinematics; ++k) s.add(Kind::Kinematic, i++);
        for (int k = 0; k < c.bodyTriggers; ++k) s.add(Kind::BodyTrigger, i++);
        for (int k = 0; k < c.steps; ++k) s.world.step(kDt);

        auto check = [&](int rays) {
            // Taken anew for each round, so the second one compares against the scene after the
            // edits, teleports or disabling.
            s.snapshot();
            for (int r = 0; r < rays; ++r) {
                const Vec3 o = s.point(14.0f);
                // The small offset keeps an all-zero draw from reaching normalize as a zero
                // vector.
                const Vec3 d = glm::normalize(s.point(1.0f) + Vec3(1e-3f));
                const float len = s.uniform(1.0f, 40.0f);
                const auto got = s.world.raycast(o, d, len, c.mask, c.triggers_);
                const auto want = s.reference(o, d, len, c.mask, c.triggers_);
                // A failed assert leaves only this lambda; the rest of the case still runs. Both
                // sides must agree on a miss as well as on a hit.
                ASSERT_EQ(got.has_value(), want.has_value()) << "ray " << r;
                if (!got) continue;
                EXPECT_NEAR(got->distance, want->distance, 1e-3f) << "ray " << r;
                // This mismatch has just been reported, so comparing the colliders would only add
                // noise.
                if (std::fabs(got->distance - want->distance) > 1e-3f) continue;
                // equal distances may come from different colliders only when they touch
                if (got->collider != want->collider) {
                    EXPECT_NEAR(got->distance, want->distance, 1e-5f);
                }
            }
        };
        check(60);
        if (c.editStatics) {
            // Takes every third piece and edits the static ones. With editStatics at 2, even
            // places are destroyed and odd ones moved: 0 goes, 3 moves, 6 goes. With 1, all the
            // chosen ones move.
            for (size_t k = 0; k < s.pieces.size(); k += 3) {
                Piece& p = s.pieces[k];
                if (p.kind != Kind::Static) continue;
                if (k % 2 || c.editStatics == 1) {
                    // The definition is changed first and then passed on, so the record and the
                    // world agree when the next snapshot is built.
                    p.def.localPosition = s.point(12.0f);
                    s.world.setColliderPose(p.id, p.def.localPosition, p.def.localRotation);
                } else {
                    s.world.destroyCollider(p.id);
                    // The id is dead from here on, and this flag is what keeps the piece out of
                    // the next snapshot.
                    p.enabled = false;
                }
            }
            if (c.editStatics == 2)
                for (int k = 0; k < 5; ++k) s.add(Kind::Static, i++);
        }
        if (c.pendingPoses)
            for (Piece& p : s.pieces)
                if (p.body) s.world.setPose(p.body, s.point(12.0f), s.turn());
        if (c.disableSome)
            for (size_t k = 0; k < s.pieces.size(); k += 4) {
                s.world.setColliderEnabled(s.pieces[k].id, false);
                s.pieces[k].enabled = false;
            }
        check(60);

        // raycastAll (on the last snapshot): the same colliders, nearest first
        for (int r = 0; r < 10; ++r) {
            const Vec3 o = s.point(14.0f);
            const Vec3 d = glm::normalize(s.point(1.0f) + Vec3(1e-3f));
            std::vector<std::pair<float, ColliderId>> want;
            s.reference(o, d, 40.0f, c.mask, c.triggers_, &want);
            const auto got = s.world.raycastAll(o, d, 40.0f, c.mask, c.triggers_);
            // With equal sizes, finding each expected collider among the results below is enough
            // to show that the two sets match, with nothing extra reported.
            ASSERT_EQ(got.size(), want.size()) << "ray " << r;
            // Equal distances are allowed, as two colliders can be met at the same point.
            for (size_t k = 1; k < got.size(); ++k) EXPECT_LE(got[k - 1].distance, got[k].distance);
            for (const auto& [dist, id] : want) {
                const ColliderId wantId = id;  // clang 14 cannot capture a structured binding
                const auto it =
                    std::find_if(got.begin(), got.end(), [&](const RaycastHit& h) { return h.collider == wantId; });
                ASSERT_NE(it, got.end());
                EXPECT_NEAR(it->distance, dist, 1e-3f);
            }
        }
    }
    setLogQuiet(false);
}

TEST(PhysicsWorld, CompoundBodyReportsEachColliderPairOnce) {
    // A body of two boxes resting on the ground: one pair per box, entered once, then
    // staying, and both leaving when the body is lifted away.
    PhysicsWorld w;
    const ColliderId ground = addGround(w);
    BodyDef bd;
    // With half extents of 0.25 the boxes' undersides start exactly at the floor, so contact
    // begins in the first step and the first stage can expect an enter after one step.
    bd.position = {0, 0.25f, 0};
    const BodyId body = w.createBody(bd);
    const ColliderId left = w.createCollider(boxDef(Vec3(0.25f), {-0.5f, 0, 0}), body);
    const ColliderId right = w.createCollider(boxDef(Vec3(0.25f), {0.5f, 0, 0}), body);
    struct Stage {
        const char* what;
        std::function<void()> action;
        int steps;
        ContactPhase phase;  // expected for both pairs on the stage's last step
    };
    const Stage stages[] = {
        {"lands", [] {}, 1, ContactPhase::Enter},
        {"rests", [] {}, 10, ContactPhase::Stay},
        {"lifted",
         [&] {
             w.setPose(body, {0, 5, 0}, identityQuat());
         },
         1, ContactPhase::Leave},
    };
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.what);
        s.action();
        for (int i = 0; i < s.steps; ++i) w.step(kDt);
        // Counted per box, because a total of two could also come from one pair listed twice and
        // the other missing. One event per contact point would fail here too.
        int seenLeft = 0, seenRight = 0;
        for (const CollisionEvent& e : w.collisionEvents()) {
            const ColliderId other = e.a == ground ? e.b : e.a;
            ASSERT_TRUE(e.a == ground || e.b == ground);
            EXPECT_EQ(e.phase, s.phase);
            seenLeft += other == left;
            seenRight += other == right;
            // A leave has no contact left to describe, so its normal is not checked. In the other
            // phases the sign is turned when the ground is side a: the normal then points down,
            // about -1, and becomes +1, matching the opposite order.
            if (e.phase != ContactPhase::Leave) {
                // normal points from b towards a; the ground is below
                EXPECT_GT((e.a == ground ? -1.0f : 1.0f) * e.normal.y, 0.5f);
            }
        }
        EXPECT_EQ(seenLeft, 1);
        EXPECT_EQ(seenRight, 1);
    }
}

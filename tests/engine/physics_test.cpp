// Physics as components: transforms, events to both sides, queries in scene terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/physics.h"
#include "engine/physics_world.h"
#include "test_support.h"

using namespace eng;
using testing_support::runFrames;
using testing_support::SimEngine;

namespace {

// Counts the events it receives and names the other side.
class Listener : public Behaviour {
    ENGINE_COMPONENT(Listener)
public:
    std::vector<std::string> events;
    void onTriggerEnter(Collider& o) override { events.push_back("enter:" + o.object().name()); }
    void onTriggerExit(Collider& o) override { events.push_back("exit:" + o.object().name()); }
    void onCollisionEnter(const Collision& c) override { events.push_back("hit:" + c.object->name()); }
    void onControllerHit(const ControllerHit& h) override { events.push_back("touch:" + h.object->name()); }
    int stays = 0;
    void onTriggerStay(Collider&) override { ++stays; }
};

struct World {
    SimEngine e;
    SceneObject& box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
        SceneObject& o = e.createObject(name);
        o.setPosition(pos);
        auto* c = o.addComponent<BoxCollider>();
        c->size = size;
        c->setTrigger(trigger);
        c->refresh();
        return o;
    }
    SceneObject& ground() { return box("Ground", {0, -0.5f, 0}, {40, 1, 40}); }
};

// Switches its own volume off at the first thing that enters it, as a noise maker does once it
// has made its noise.
class OneShotVolume : public Behaviour {
    ENGINE_COMPONENT(OneShotVolume)
public:
    int enters = 0;
    void onTriggerEnter(Collider&) override {
        ++enters;
        getComponent<BoxCollider>()->setEnabled(false);
    }
};

}  // namespace

TEST(Physics, AVolumeSwitchedOffInItsOwnHandlerDropsTheRestOfItsEventsQuietly) {
    World w;
    SceneObject& zone = w.box("Zone", {0, 1, 0}, {3, 3, 3}, true);
    auto* once = zone.addComponent<OneShotVolume>();
    // Two objects inside at once: two enter events for the volume in the same step.
    for (const char* name : {"A", "B"})
        w.box(name, {0, 1, 0}, {0.5f, 0.5f, 0.5f}).addComponent<Body>()->setKinematic(true);
    std::vector<std::string> warnings;
    const LogSink previous = setLogSink([&](LogLevel level, std::string_view line) {
        if (level != LogLevel::Info) warnings.emplace_back(line);
    });
    runFrames(w.e, 3);
    setLogSink(previous);
    EXPECT_EQ(once->enters, 1) << "the second event belonged to a volume already off";
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST(Physics, ASettledSceneDoesNoWorkYetKeepsItsStays) {
    // A crate asleep on the floor inside a volume: while nothing moves a frame pushes no pose,
    // skips the step and works out no pair, and the volume still hears its stays.
    World w;
    w.ground();
    w.box("Wall", {5, 1, 0}, {0.2f, 2, 4});
    SceneObject& volume = w.box("Volume", {0, 1, 0}, {3, 2, 3}, true);
    auto* listener = volume.addComponent<Listener>();
    SceneObject& crate = w.box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    auto* body = crate.addComponent<Body>();
    for (int i = 0; i < 300 && !body->isSleeping(); ++i) runFrames(w.e, 1);
    ASSERT_TRUE(body->isSleeping());
    runFrames(w.e, 2);
    PhysicsModule& p = (*w.e.module<PhysicsModule>());
    for (int i = 0; i < 3; ++i) {
        const int stays = listener->stays;
        runFrames(w.e, 1);
        EXPECT_TRUE(p.world().lastStepSkipped());
        EXPECT_EQ(p.posesPushed(), 0);
        EXPECT_EQ(p.world().pairsWorkedOut(), 0);
        EXPECT_EQ(listener->stays, stays + 1);
    }
    // One wall written: only its collider looked at, one pose pushed and a step simulated; then
    // quiet again.
    w.e.find("Wall")->setPosition({6, 1, 0});
    runFrames(w.e, 1);
    EXPECT_FALSE(p.world().lastStepSkipped());
    EXPECT_EQ(p.posesPushed(), 1);
    EXPECT_EQ(p.posesChecked(), 1) << "the sync looked at colliders nobody wrote";
    runFrames(w.e, 1);
    EXPECT_TRUE(p.world().lastStepSkipped());
    EXPECT_EQ(p.posesPushed(), 0);
    const auto events = listener->events;
    EXPECT_EQ(std::count(events.begin(), events.end(), "enter:Crate"), 1);
}

TEST(Physics, DynamicBodyFallsWritesBackAndLandsOnGround) {
    World w;
    w.ground();
    SceneObject& crate = w.box("Crate", {0, 3, 0}, {1, 1, 1});
    auto* l = crate.addComponent<Listener>();
    auto* body = crate.addComponent<Body>();
    runFrames(w.e, 150);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.05f) << "the transform follows the body";
    EXPECT_TRUE(body->isSleeping() || glm::length(body->velocity()) < 0.05f);
    ASSERT_FALSE(l->events.empty());
    EXPECT_EQ(l->events.front(), "hit:Ground");
}

TEST(Physics, TransformWritesMoveStaticAndKinematicColliders) {
    World w;
    SceneObject& parent = w.e.createObject("Parent");
    SceneObject& wall = w.box("Wall", {0, 0, 5}, {4, 4, 0.2f});
    wall.setParent(&parent);
    auto ray = [&] { return w.e.module<PhysicsModule>()->raycast({0, 0, 0}, {0, 0, 1}, 20); };
    ASSERT_TRUE(ray());
    EXPECT_NEAR(ray()->distance, 4.9f, 1e-3);
    parent.setPosition({0, 0, 2});  // moving a parent moves the static collider
    EXPECT_NEAR(ray()->distance, 6.9f, 1e-3);
    SceneObject& door = w.box("Door", {0, 0, 3}, {4, 4, 0.2f});
    door.addComponent<Body>()->setKinematic(true);
    EXPECT_NEAR(ray()->distance, 2.9f, 1e-3);
    door.setPosition({0, 0, 1});  // an animated kinematic collider is where its transform is
    EXPECT_EQ(ray()->object, &door);
    EXPECT_NEAR(ray()->distance, 0.9f, 1e-3);
}

TEST(Physics, RayHitNamesObjectTagAndBodyOnAncestor) {
    World w;
    SceneObject& root = w.e.createObject("Cart");
    root.setPosition({0, 0, 4});
    auto* body = root.addComponent<Body>();
    body->setKinematic(true);
    SceneObject& panel = w.e.createObject("Panel", &root);
    panel.setTag("door");
    panel.addComponent<BoxCollider>();
    auto hit = w.e.module<PhysicsModule>()->raycast({0, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &panel);
    EXPECT_EQ(hit->tag(), "door");
    EXPECT_EQ(hit->body, body);
    EXPECT_NEAR(hit->point.z, 3.5f, 1e-3);
}

TEST(Physics, TriggerEventsReachBothSidesAndDeactivationSendsNoLeave) {
    World w;
    SceneObject& zone = w.box("Zone", {0, 1, 0}, {3, 3, 3}, true);
    auto* zl = zone.addComponent<Listener>();
    SceneObject& mover = w.box("Mover", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    mover.addComponent<Body>()->setKinematic(true);
    auto* ml = mover.addComponent<Listener>();
    runFrames(w.e, 2);
    EXPECT_EQ(zl->events, (std::vector<std::string>{"enter:Mover"}));
    EXPECT_EQ(ml->events, (std::vector<std::string>{"enter:Zone"}));
    EXPECT_GE(zl->stays, 1);
    // A hiding player is deactivated inside the volume: no leave; back active: enter again.
    mover.setActive(false);
    runFrames(w.e, 2);
    mover.setActive(true);
    runFrames(w.e, 2);
    EXPECT_EQ(zl->events, (std::vector<std::string>{"enter:Mover", "enter:Mover"}));
    // A teleport out is an ordinary move: leave.
    mover.setPosition({10, 1, 0});
    runFrames(w.e, 2);
    EXPECT_EQ(zl->events.back(), "exit:Mover");
    // Destroying one side mid-overlap: no leave.
    mover.setPosition({0, 1, 0});
    runFrames(w.e, 2);
    const size_t n = zl->events.size();
    w.e.destroy(mover);
    runFrames(w.e, 3);
    EXPECT_EQ(zl->events.size(), n);
}

// Physics skips objects whose components handle no contact event; the count behind that follows
// handlers added after the object is in the world, removed ones, and the copies a spawn makes.
TEST(Physics, ContactHandlersAddedRemovedOrCopiedStillHearTheirEvents) {
    World w;
    SceneObject& zone = w.box("Zone", {0, 1, 0}, {3, 3, 3}, true);
    SceneObject& mover = w.box("Mover", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    mover.addComponent<Body>()->setKinematic(true);
    EXPECT_FALSE(zone.hasContactListeners());
    runFrames(w.e, 2);  // nobody listens yet
    auto* late = zone.addComponent<Listener>();
    EXPECT_TRUE(zone.hasContactListeners());
    runFrames(w.e, 2);
    EXPECT_GE(late->stays, 1);
    w.e.destroy(*late);
    runFrames(w.e, 1);
    EXPECT_FALSE(zone.hasContactListeners());
    SceneObject* copy = w.e.spawn(mover, {0, 1, 0.5f}, identityQuat());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->hasContactListeners());
    copy->addComponent<Listener>();
    SceneObject* second = w.e.spawn(*copy, {0, 1, -0.5f}, identityQuat());
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->hasContactListeners());
    runFrames(w.e, 2);
    EXPECT_EQ(second->getComponent<Listener>()->events, (std::vector<std::string>{"enter:Zone"}));
}

TEST(Physics, CharacterCapsuleMovesTeleportsAndReportsTouches) {
    World w;
    w.ground();
    SceneObject& wall = w.box("Wall", {0, 1, 3}, {10, 2, 0.5f});
    SceneObject& player = w.e.createObject("Player");
    player.setPosition({0, 1.05f, 0});
    auto* cc = player.addComponent<CharacterCapsule>();
    auto* l = player.addComponent<Listener>();
    for (int i = 0; i < 60; ++i) {
        cc->move({0, -0.1f, 0.1f});
        w.e.frame(0.02);
    }
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_LT(player.position().z, 3.0f - 0.25f - 0.45f);
    EXPECT_NE(std::find(l->events.begin(), l->events.end(), "touch:Wall"), l->events.end());
    // Writing the transform teleports the capsule.
    player.setPosition({5, 1.05f, -5});
    cc->move({0, -0.1f, 0});
    EXPECT_NEAR(player.position().x, 5, 1e-3);
    EXPECT_NEAR(player.position().z, -5, 1e-3);
    // Ignoring the wall lets the capsule through.
    w.e.module<PhysicsModule>()->ignoreCollision(*cc, *wall.getComponent<Collider>());
    player.setPosition({0, 1.05f, 2});
    cc->move({0, 0, 2});
    EXPECT_GT(player.position().z, 3.5f);
}

TEST(Physics, RayFromInsideTheCapsuleSeesPastIt) {
    World w;
    SceneObject& player = w.e.createObject("Player");
    player.addComponent<CharacterCapsule>();
    w.box("Cupboard", {0, 0, 2}, {1, 1, 1});
    auto hit = w.e.module<PhysicsModule>()->raycast({0, 0.2f, 0}, {0, 0, 1}, 4, -257);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Cupboard");
}

TEST(Physics, HingeDoorSwingsWithinLimits) {
    World w;
    SceneObject& door = w.box("Door", {0.5f, 1, 0}, {1, 2, 0.1f});
    auto* b = door.addComponent<Body>();
    b->setUseGravity(false);
    auto* h = door.addComponent<Hinge>();
    h->anchor = {-0.5f, 0, 0};
    h->useLimits = true;
    h->minAngle = -60;  // pushing +Z at the free end turns it toward negative angles
    h->maxAngle = 0;
    runFrames(w.e, 1);
    for (int i = 0; i < 100; ++i) {
        b->addForceAtPosition({0, 0, 20}, door.transformPoint({0.5f, 0, 0}));
        w.e.frame(0.02);
    }
    EXPECT_LE(std::abs(h->angle()), 62.0f);
    EXPECT_GE(std::abs(h->angle()), 45.0f);
}

TEST(Physics, RemovingHingedBodiesTogetherLogsNothing) {
    // A ragdoll goes as one tree: the bodies' joints go with the first body, and the hinge that
    // held one finds it gone.
    World w;
    SceneObject& root = w.e.createObject("Ragdoll");
    SceneObject& torso = w.box("torso", {0, 2, 0}, {0.5f, 0.8f, 0.3f});
    torso.setParent(&root);
    auto* tb = torso.addComponent<Body>();
    SceneObject& head = w.box("head", {0, 2.6f, 0}, {0.3f, 0.3f, 0.3f});
    head.setParent(&root);
    head.addComponent<Body>();
    auto* h = head.addComponent<Hinge>();
    h->connectedBody = tb;
    h->anchor = {0, -0.15f, 0};
    runFrames(w.e, 3);
    testing_support::LogCapture log;
    w.e.destroy(root);
    runFrames(w.e, 1);
    EXPECT_TRUE(log.lines.empty()) << (log.lines.empty() ? "" : log.lines.front());
}

TEST(Physics, BodyFieldsWrittenAfterEnableTakeEffectAtTheNextStep) {
    World w;
    SceneObject& o = w.box("Door", {0, 2, 0}, {1, 2, 0.1f});
    auto* b = o.addComponent<Body>();
    b->isKinematic = true;  // written as a field, not through setKinematic
    w.e.frame(0.02);
    for (int i = 0; i < 50; ++i) w.e.frame(0.02);
    auto hit = w.e.module<PhysicsModule>()->raycast({0, 2, -2}, {0, 0, 1}, 4);
    ASSERT_TRUE(hit) << "a kinematic body stays where its transform is";
    EXPECT_EQ(hit->object, &o);
    b->isKinematic = false;
    b->useGravity = false;
    for (int i = 0; i < 50; ++i) w.e.frame(0.02);
    EXPECT_NEAR(o.position().y, 2, 1e-3) << "dynamic without gravity: it floats";
    b->useGravity = true;
    for (int i = 0; i < 50; ++i) w.e.frame(0.02);
    EXPECT_LT(o.position().y, 1.0f);
}

// Two volumes raise nothing on each other, so a creature whose own box is a volume never sets off
// the volumes it walks into. The way through is a solid box on a kinematic body on a layer of its
// own that collides with the volumes' layer only: it fires their enter and leave, yet the player's
// capsule walks through it and it pushes no loose body out of its way.
TEST(Physics, ASolidOnItsOwnLayerPairFiresVolumesAndTouchesNothingElse) {
    constexpr int kVolumes = 8, kCreature = 9;
    struct Case {
        const char* name;
        bool solid;  // the creature's box: solid (on its own layer) or a volume
        bool apart;  // its layer collides with the volumes' layer only
        std::vector<std::string> zoneEvents;
        bool capsuleBlocked;
        bool crateMoved;
    };
    const Case cases[] = {
        {"its own box a volume", false, true, {}, false, false},
        {"a solid on its own layer pair", true, true, {"enter:Creature", "exit:Creature"}, false, false},
        {"a solid on the default matrix", true, false, {"enter:Creature", "exit:Creature"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.ground();
        if (c.apart)
            for (int b = 0; b < 32; ++b)
                if (b != kVolumes) w.e.module<PhysicsModule>()->setLayerCollision(kCreature, b, false);
        SceneObject& zone = w.box("Zone", {0, 1, 4}, {2, 2, 2}, true);
        zone.setLayer(kVolumes);
        auto* zl = zone.addComponent<Listener>();
        SceneObject& creature = w.box("Creature", {0, 0.5f, 0}, {1, 1, 1}, !c.solid);
        creature.setLayer(kCreature);
        creature.addComponent<Body>()->setKinematic(true);
        SceneObject& crate = w.box("Crate", {3, 0.5f, 4}, {1, 1, 1});
        crate.addComponent<Body>();
        runFrames(w.e, 30);  // the crate settles
        const Vec3 crateAt = crate.position();
        // The creature walks into the volume, then on along x through the crate's place and out.
        for (int i = 0; i <= 60; ++i) {
            creature.setPosition({0.1f * float(std::max(0, i - 5)), 0.5f, 4});
            w.e.frame(0.02);
        }
        EXPECT_EQ(zl->events, c.zoneEvents);
        EXPECT_EQ(glm::length(crate.position() - crateAt) > 0.05f, c.crateMoved);
        // The player's capsule walks at the creature standing still.
        creature.setPosition({0, 0.5f, -4});
        SceneObject& player = w.e.createObject("Player");
        player.setPosition({0, 1.05f, -7});
        auto* cc = player.addComponent<CharacterCapsule>();
        for (int i = 0; i < 40; ++i) {
            cc->move({0, -0.05f, 0.15f});
            w.e.frame(0.02);
        }
        EXPECT_EQ(player.position().z < -4.5f, c.capsuleBlocked) << player.position().z;
    }
}

// The project file names the layer pairs that do not collide; the physics module keeps them apart
// in every scene it builds. A bad entry is logged with the file, line and field, and left out.
TEST(Physics, TheProjectsLayerCollisionsHoldInEveryScene) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("fivedays-layers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "scenes");
    std::ofstream(root / "project.json") << R"({
  "scenes": [ { "name": "one", "file": "scenes/one.json" } ],
  "layers": { "0": "Default", "8": "Interaction volumes", "9": "Spider body" },
  "layerCollisions": {
    "Spider body": [ "Interaction volumes", 9 ],
    "Nowhere": [ 0 ],
    "3": [ "Nothing" ],
    "4": 5
  }
})";
    std::ofstream(root / "scenes/one.json") << R"({ "objects": [ { "name": "A" } ] })";
    testing_support::LogCapture log;
    EngineConfig cfg;
    cfg.contentRoot = root.string();
    SimEngine e(cfg);
    EXPECT_TRUE(e.loadProject()) << "bad entries are logged, the project still loads";
    ASSERT_TRUE(e.startScene("one"));
    const PhysicsWorld& world = e.module<PhysicsModule>()->world();
    EXPECT_TRUE(world.layersCollide(9, 8));
    EXPECT_TRUE(world.layersCollide(9, 9));
    EXPECT_FALSE(world.layersCollide(9, 0));
    EXPECT_FALSE(world.layersCollide(0, 9));
    EXPECT_FALSE(world.layersCollide(9, 31));
    EXPECT_TRUE(world.layersCollide(0, 8));
    EXPECT_TRUE(world.layersCollide(3, 0)) << "an entry with a bad layer is left out whole";
    EXPECT_TRUE(world.layersCollide(4, 0));
    const std::string file = (root / "project.json").string();
    EXPECT_TRUE(log.contains(file + ":6: field 'layerCollisions': no layer \"Nowhere\""));
    EXPECT_TRUE(log.contains(file + ":7: field 'layerCollisions.3': no layer \"Nothing\""));
    EXPECT_TRUE(log.contains(file + ":8: field 'layerCollisions.4': expected a list of layers"));
    std::filesystem::remove_all(root);
}

TEST(Physics, KinematicPlankOnAHingeSwingsOnceDynamicAndFallsOnceTheHingeGoes) {
    // A plank nailed at one end: still while kinematic; let loose, it hangs on its nail; with the
    // nail gone, it drops.
    World w;
    w.ground();
    SceneObject& plank = w.box("Plank", {0, 3, 0}, {2, 0.2f, 0.1f});
    auto* b = plank.addComponent<Body>();
    b->isKinematic = true;
    auto* h = plank.addComponent<Hinge>();
    h->anchor = {-1, 0, 0};
    h->axis = {0, 0, 1};
    const Vec3 nail = plank.transformPoint({-1, 0, 0});
    runFrames(w.e, 25);
    EXPECT_NEAR(plank.position().y, 3.0f, 1e-4f) << "a kinematic plank stays where it was nailed";

    b->setKinematic(false);
    runFrames(w.e, 100);
    const Vec3 nailNow = plank.transformPoint({-1, 0, 0});
    EXPECT_LT(glm::distance(nailNow, nail), 0.05f) << "it hangs on its nail";
    EXPECT_LT(plank.position().y, 2.5f) << "its free end swung down";
    EXPECT_GT(std::abs(h->angle()), 30.0f);

    w.e.destroy(*h);
    runFrames(w.e, 100);
    EXPECT_LT(plank.position().y, 0.5f) << "without the hinge it falls to the ground";
}

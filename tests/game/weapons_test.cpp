// The weapons on a small range built in code: what each shot does to what it hits (her, a loose
// body, nothing, a gas can, a trap, the spider's nest), its noise and its load; the dart toward the
// aim; loading the gun and the crossbow through the action button; the workbench; the pepper spray's
// five sprays over the game, its cloud reaching her, and a spray that stops when the spray goes away.
#include <gtest/gtest.h>

#include <functional>

#include "enemy/EnemyAIVorla.h"
#include "enemy/knockout.h"
#include "enemy/spiderControll.h"
#include "engine/mesh_renderer.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "game/test_content.h"
#include "items/PickUp.h"
#include "weapons/weapons.h"

using namespace eng;

namespace {

/// Stands in for a trap: counts the shots reported to it.
class ShotRecorder : public Behaviour {
    ENGINE_COMPONENT(ShotRecorder)
public:
    int shots = 0;
    void describe(Fields& f) override { f.op(weapons::kShotOp, &ShotRecorder::shotByGun); }
    void shotByGun() { ++shots; }
};

// Shared scene for the fixtures below. The player stands at the origin with the eye 1.5 m up and
// the aim along +z, so a target put at x 0, y 1.5 lies on the ray, and its z is its distance. The
// pointers refer to objects made through the engine e and are of use only while those objects
// exist.
struct Range {
    Engine e{contentConfig()};
    SceneObject* player = nullptr;
    PickUp* pick = nullptr;
    SceneObject* eye = nullptr;  // the player's eye: origin and aim of every ray
    SceneObject* vorla = nullptr;
    EnemyAIVorla* ai = nullptr;
    SceneObject* button = nullptr;

    Range() {
        installSimModules(e);
        // Centred at -0.25 with a height of 0.5, the floor has its top at y 0. It reaches 30 m
        // each way from the origin.
        SceneObject& golv = block("Golv", {0, -0.25f, 0}, {60, 0.5f, 60});
        golv.setTag("golv");
        player = &e.createObject("Player");
        player->setTag("Player");
        pick = player->addComponent<PickUp>();
        eye = &e.createObject("eye", player);
        eye->setPosition({0, 1.5f, 0});
        pick->SeeRay = eye;
        SceneObject& drop = e.createObject("dropPoint", player);
        drop.setPosition({1, 1, 0});
        pick->dropPoint = &drop;
        button = &e.createObject("shootButton");
        vorla = &e.createObject("VorlaParent");
        vorla->setTag("vorla");
        vorla->setPosition({0, 0, 50});  // out of the way until a case puts her in front
        auto* b = vorla->addComponent<Body>();
        // Kinematic and without gravity, she stays exactly where a case puts her. She also needs
        // it while waiting at z 50, since the floor ends at 30.
        b->isKinematic = true;
        b->useGravity = false;
        auto* cap = vorla->addComponent<CapsuleCollider>();
        // Centre 1.1 and height 2.2 make the capsule stand on her origin and reach y 2.2, so a
        // level ray at 1.5 crosses it. With a radius of 0.35, her near side is at z 5.65 when she
        // is placed at z 6.
        cap->center = {0, 1.1f, 0};
        cap->radius = 0.35f;
        cap->height = 2.2f;
        cap->refresh();
        ai = vorla->addComponent<EnemyAIVorla>();
        frames(2);
    }
    SceneObject& block(const std::string& name, Vec3 pos, Vec3 size) {
        SceneObject& o = e.createObject(name);
        o.setPosition(pos);
        auto* c = o.addComponent<BoxCollider>();
        c->size = size;
        // The size is written straight into the field, so refresh() has to come after it.
        c->refresh();
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(0.02);
    }
    // Adding 0.5 before the cast rounds to the nearest frame. Without it, a quotient a hair under
    // a whole number would lose one. 0.5 s gives 25 frames, 1.1 s gives 55.
    void seconds(float s) { frames(static_cast<int>(s / 0.02f + 0.5f)); }
    // Matches the whole name, so spawned copies must be asked for with their "(Clone)" ending.
    // Inactive objects count too: the shell test gets 2 for "ammo" while the gun's own one is
    // switched off.
    int count(const std::string& name) const {
        int n = 0;
        for (auto& o : e.objects())
            if (o->name() == name) ++n;
        return n;
    }
};

// A loaded shotgun on the range. One object under the eye serves both as the origin of the shot
// and as the place its noise comes from. The load itself is a flag on the player's PickUp, which
// is why ammoCheckHolder is the player.
struct Gun : Range {
    SceneObject* ray = nullptr;
    shootGun* gun = nullptr;
    Gun() {
        ray = &e.createObject("shootRay", eye);
        gun = ray->addComponent<shootGun>();
        gun->SeeRay1 = ray;
        gun->noiceDP = ray;
        gun->Vorla = vorla;
        gun->shootButton = button;
        gun->ammoCheckHolder = player;
        gun->vorlaHearSound = e.prefab("vorlaHearSound");
        pick->oldShotgunLoaded = true;
        frames(1);
    }
    // Sets the flag a press would set, then lets two frames use it. It does not load the gun; the
    // constructor does that once.
    void fire() {
        gun->shooting = true;
        frames(2);
    }
};

}  // namespace

TEST(Weapons, EachShotgunHitByWhatItHits) {
    // One case: place sets the target up before the shot, check reads the result after it. Both
    // get the Gun as an argument, because each row runs on a new one.
    struct Row {
        const char* kind;
        std::function<void(Gun&)> place;
        std::function<void(Gun&)> check;
    };
    const Row rows[] = {
        {"her",
         [](Gun& g) {
             g.vorla->setPosition({0, 0, 6});
             // Both flags start true so that the check can see the hit clear them.
             g.ai->playerHaveTeddy = g.ai->spiderIsDead = true;
         },
         [](Gun& g) {
             EXPECT_TRUE(g.ai->hitByGun);
             EXPECT_FALSE(g.ai->playerHaveTeddy || g.ai->spiderIsDead);
         }},
        {"a loose body",
         [](Gun& g) {
             SceneObject& box = g.block("crate", {0, 1.5f, 5}, {0.5f, 0.5f, 0.5f});
             // Without gravity the crate is still at ray height when the shot comes, and its later
             // speed along z can be put down to the shot.
             box.addComponent<Body>()->setUseGravity(false);
         },
         [](Gun& g) {
             EXPECT_GT(g.e.find("crate")->getComponent<Body>()->velocity().z, 1.0f);
             EXPECT_FALSE(g.ai->hitByGun);
         }},
        {"nothing within 13 m",
         [](Gun& g) {
             // Centred at 14 m and 0.2 thick, the wall has its near face at 13.9 m, just past the
             // 13 m in the row's name.
             g.block("farWall", {0, 1.5f, 14}, {4, 4, 0.2f});
         },
         [](Gun& g) { EXPECT_FALSE(g.ai->hitByGun); }},
        {"a gas can",
         [](Gun& g) {
             SceneObject& can = g.block("can", {0, 1.5f, 4}, {0.3f, 0.6f, 0.3f});
             can.setTag("gascan");
             SceneObject& boom = g.e.createObject("explosion", &can);
             boom.setActive(false);
             // The model is a separate child because the explosion hides it by disabling its
             // renderer, while the explosion child is switched on beside it.
             SceneObject& model = g.e.createObject("model", &can);
             model.addComponent<MeshRenderer>();
             auto* x = can.addComponent<explode>();
             x->explosion = &boom;
             x->parent = &model;
         },
         [](Gun& g) {
             EXPECT_TRUE(g.e.find("can/explosion")->activeSelf());
             EXPECT_FALSE(g.e.find("can/model")->getComponent<MeshRenderer>()->enabled());
             EXPECT_TRUE(g.gun->shootingOnGascan);
         }},
        {"a trap",
         [](Gun& g) {
             SceneObject& trap = g.block("trap", {0, 1.5f, 3}, {0.4f, 0.2f, 0.4f});
             trap.setTag("beartrap");
             trap.addComponent<ShotRecorder>();
         },
         [](Gun& g) { EXPECT_EQ(g.e.find("trap")->getComponent<ShotRecorder>()->shots, 1); }},
        {"the spider's nest",
         [](Gun& g) {
             SceneObject& nest = g.block("nest", {0, 1.5f, 8}, {1, 1, 1});
             nest.setTag("spidernest");
             // The nest is only what gets hit. The reaction is read from a separate spider object,
             // which the gun must be given.
             SceneObject& spider = g.e.createObject("Spider");
             g.gun->Spider = &spider;
             spider.addComponent<spiderControll>();
         },
         [](Gun& g) { EXPECT_TRUE(g.e.find("Spider")->getComponent<spiderControll>()->huntPlayer); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        // A new range for each row, so the load, the button and the noise count start afresh and
        // no row sees the target of another.
        Gun g;
        r.place(g);
        g.frames(1);
        g.fire();
        r.check(g);
        // Whatever it hits, the shot spends the load, takes the button away and is heard.
        EXPECT_FALSE(g.pick->oldShotgunLoaded);
        EXPECT_FALSE(g.button->activeSelf());
        EXPECT_EQ(g.count("vorlaHearSound(Clone)"), 1);
        EXPECT_FALSE(g.gun->shooting);
    }
}

TEST(Weapons, TheGasCanGoesUpOnce) {
    Gun g;
    SceneObject& can = g.block("can", {0, 1.5f, 4}, {0.3f, 0.6f, 0.3f});
    can.setTag("gascan");
    SceneObject& boom = g.e.createObject("explosion", &can);
    boom.setActive(false);
    can.addComponent<explode>()->explosion = &boom;
    g.fire();
    ASSERT_TRUE(boom.activeSelf());
    // The explosion is put out by hand, so if a second shot set it off again it would show as
    // active.
    boom.setActive(false);
    g.fire();
    EXPECT_FALSE(boom.activeSelf());
}

TEST(Weapons, TheShotsNoiseFallsAndSheHearsIt) {
    Gun g;
    g.fire();
    // The noise starts at the height of the ray, 1.5 m up. These 75 frames give it time to come
    // down and be heard before the checks.
    g.seconds(1.5f);
    EXPECT_TRUE(g.ai->vorlaHearObject);
    EXPECT_EQ(g.count("TempNavObjects(Clone)"), 1);
}

namespace {
// A loaded crossbow on the range. laddad and the dart start visible and Oladdad hidden; a shot
// turns all three round. The two flags on PickUp together make the load, and a shot clears both.
struct Bow : Range {
    SceneObject* ray = nullptr;
    ShootArrow* bow = nullptr;
    SceneObject *laddad, *oladdad, *dart;
    Bow() {
        ray = &e.createObject("shootArrowRay", eye);
        bow = ray->addComponent<ShootArrow>();
        bow->SeeRay = ray;
        SceneObject& spawn = e.createObject("bulletSpawn", ray);
        // The dart does not start at the eye but 0.25 to the side, 0.2 below and 0.7 ahead, at
        // (0.25, 1.3, 0.7) in the world. Its path therefore has to be turned toward the aimed
        // point.
        spawn.setLocalPosition({0.25f, -0.2f, 0.7f});
        bow->bulletSpawn = &spawn;
        bow->arrow = e.prefab("arrowFlying");
        bow->shootButton = button;
        bow->arrowCheckHolder = player;
        laddad = &e.createObject("laddad", eye);
        oladdad = &e.createObject("oladdad", eye);
        oladdad->setActive(false);
        dart = &e.createObject("dart", eye);
        bow->laddad = laddad;
        bow->Oladdad = oladdad;
        bow->Arrow = dart;
        pick->haveArrow = pick->armborstArrowOK = true;
        frames(1);
    }
    // Null when no dart is in flight, which is also how a test sees that the dart is gone.
    SceneObject* flying() { return e.find("arrowFlying(Clone)"); }
};
}  // namespace

TEST(Weapons, TheDartFliesTowardTheAimOrAlongItAndAPressIsNeverKept) {
    struct Row {
        const char* kind;
        bool wall;
    };
    for (const Row& r : {Row{"aimed at a wall", true}, Row{"aimed at nothing", false}}) {
        SCOPED_TRACE(r.kind);
        Bow b;
        // Moved 20 m aside, so that in the second row the ray really meets nothing.
        b.vorla->setPosition({20, 0, 50});
        b.frames(1);
        if (r.wall) b.block("wall", {0, 1.5f, 20}, {10, 10, 0.2f});
        b.bow->shooting = true;
        // Just one frame, since the press has to be used up in the frame that sees it.
        b.frames(1);
        EXPECT_FALSE(b.bow->shooting) << "the press is used at once";
        SceneObject* d = b.flying();
        ASSERT_NE(d, nullptr);
        const Vec3 v = d->getComponent<Body>()->velocity();
        EXPECT_NEAR(glm::length(v), ShootArrow::kDartSpeed, 1.0f);
        // From the spawn point toward the aimed point: straight ahead of the eye at the wall, or
        // 100 m out along the aim.
        const Vec3 aimed = r.wall ? Vec3(0, 1.5f, 19.9f) : Vec3(0, 1.5f, 100);
        // Measured from the spawn point, not the eye. For the wall that is (-0.25, 0.2, 19.2)
        // before normalizing, a slight turn inward and up. The limit of 0.999 below allows about
        // 2.6 degrees for the velocity, 0.99 about 8 degrees for the dart's own heading.
        const Vec3 want = glm::normalize(aimed - b.bow->bulletSpawn->position());
        EXPECT_GT(glm::dot(glm::normalize(v), want), 0.999f);
        EXPECT_GT(glm::dot(d->forward(), want), 0.99f);
        EXPECT_FALSE(b.pick->haveArrow || b.pick->armborstArrowOK);
        EXPECT_FALSE(b.button->activeSelf() || b.laddad->activeSelf() || b.dart->activeSelf());
        EXPECT_TRUE(b.oladdad->activeSelf());
    }
}

TEST(Weapons, ADartKnocksHerOutOnlyInItsFirstTwoSeconds) {
    Bow b;
    // The 0.25 puts her in line with the spawn point, and the ray at x 0 still meets her capsule,
    // whose radius is 0.35.
    b.vorla->setPosition({0.25f, 0, 6});
    b.ai->playerHaveTeddy = true;
    b.bow->shooting = true;
    b.seconds(0.5f);
    EXPECT_TRUE(b.ai->hitByArrow);
    EXPECT_FALSE(b.ai->playerHaveTeddy);
    SceneObject* d = b.flying();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->parent(), b.vorla) << "it sticks in her";
    // With the 0.5 s before, this is 2.6 s after the shot: the flying dart has gone and one that
    // can be picked up has taken its place.
    b.seconds(2.1f);
    EXPECT_EQ(b.flying(), nullptr);
    EXPECT_EQ(b.count("newArrow(Clone)"), 1) << "a loose dart is left to pick up";

    // An old dart no longer hits.
    Bow late;
    // Spawned directly rather than shot, so it has no launch speed; with gravity off it hangs at
    // (5, 1, 5) while it ages.
    SceneObject* old = late.e.spawn(*late.e.prefab("arrowFlying"), {5, 1, 5}, Quat(1, 0, 0, 0));
    old->getComponent<Body>()->setUseGravity(false);
    late.seconds(2.1f);
    // Her capsule now encloses the dart, so the two touch, and only the dart's age can keep it
    // from counting as a hit.
    late.vorla->setPosition({5, 0, 5});
    late.seconds(0.3f);
    EXPECT_FALSE(late.ai->hitByArrow);
}

namespace {
// The range prepared for loading by the action button. The hints, rays, buttons and the gun's ammo
// all start switched off, so a test that finds one on knows the press did it.
struct Loader : Range {
    SceneObject *gunHand, *shootRay, *ammo, *bowRay, *arrowButton;
    SceneObject* target = nullptr;
    Loader() {
        // The first element spells out std::pair, which fixes the type for the braced ones after
        // it. The name of each object is the one the tests later look up.
        for (auto [ref, name] : {std::pair{&pick->NeedShotgunText, "NeedShotgunText"},
                                 {&pick->ShotgunLoadedText, "ShotgunLoadedText"},
                                 {&pick->NeedCrossbowText, "NeedCrossbowText"}}) {
            SceneObject& t = e.createObject(name);
            t.setActive(false);
            *ref = &t;
        }
        shootRay = &e.createObject("shootRay");
        shootRay->setActive(false);
        ammo = &e.createObject("ammo");
        ammo->setActive(false);
        bowRay = &e.createObject("shootArrowRay");
        bowRay->setActive(false);
        arrowButton = &e.createObject("arrowButton");
        arrowButton->setActive(false);
        button->setActive(false);
        pick->shootButton = button;
        pick->shootRay = shootRay;
        pick->ammo = ammo;
        pick->shootArrowRay = bowRay;
        pick->arrowButton = arrowButton;
        pick->newArrow = e.prefab("newArrow");
    }
    // Puts something to pick up 2 m ahead on the eye's ray. The tag doubles as the name, so after
    // lay("ammo") there are two objects called "ammo": these shells and the gun's own. The
    // collider is a trigger, and the ray must find it all the same.
    void lay(const char* tag) {
        SceneObject& o = block(tag, {0, 1.5f, 2}, {0.3f, 0.3f, 0.3f});
        o.setTag(tag);
        o.getComponent<BoxCollider>()->setTrigger(true);
        target = &o;
        frames(1);
    }
    // Stands in for the action button: raises the flag and gives PickUp two frames to act on it.
    void press() {
        pick->pickUp = true;
        frames(2);
    }
};
}  // namespace

TEST(Weapons, ShellsLoadOnlyAnEmptyHeldGun) {
    struct Row {
        const char* kind;
        bool held, loaded;
        const char* hint;  // null: it loads
    };
    // Being held is tested apart from being loaded: the first row fails for want of a gun, the
    // second because there is no room, and only the third loads.
    const Row rows[] = {{"no gun", false, false, "NeedShotgunText"},
                        {"a loaded gun", true, true, "ShotgunLoadedText"},
                        {"an empty gun", true, false, nullptr}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        Loader l;
        l.pick->haveoldShotgun = r.held;
        l.pick->oldShotgunLoaded = r.loaded;
        l.lay("ammo");
        l.press();
        EXPECT_FALSE(l.pick->pickUp);
        if (r.hint) {
            EXPECT_TRUE(l.e.find(r.hint) != nullptr);
            EXPECT_EQ(l.count("ammo"), 2) << "the shells stay where they lie";  // the shells and the gun's
            EXPECT_EQ(l.pick->oldShotgunLoaded, r.loaded);
        } else {
            EXPECT_TRUE(l.pick->oldShotgunLoaded);
            // The one left is the gun's own ammo object, now switched on.
            EXPECT_EQ(l.count("ammo"), 1) << "the shells are taken";
            EXPECT_TRUE(l.button->activeSelf() && l.shootRay->activeSelf() && l.ammo->activeSelf());
        }
    }
}

TEST(Weapons, ADartLoadsTheHeldCrossbowAndASecondDropsTheFirst) {
    Loader l;
    l.lay("arrow");
    l.press();
    EXPECT_NE(l.e.find("NeedCrossbowText"), nullptr);
    EXPECT_FALSE(l.pick->haveArrow);

    l.pick->havearmborst = true;
    // No new dart was laid: this press takes the one that the refused press left lying.
    l.press();
    EXPECT_TRUE(l.pick->haveArrow && l.pick->armborstArrowOK);
    EXPECT_TRUE(l.bowRay->activeSelf() && l.arrowButton->activeSelf());
    // The crossbow was empty, so there was no earlier dart to drop. The second load below must
    // make exactly one.
    EXPECT_EQ(l.count("newArrow(Clone)"), 0);
    l.lay("arrow");
    l.press();
    EXPECT_TRUE(l.pick->haveArrow);
    EXPECT_EQ(l.count("newArrow(Clone)"), 1) << "the first dart drops out at the drop point";
}

TEST(Weapons, TheWorkbenchMakesTheGunWithTheThirdPartInAnyOrder) {
    Range r;
    SceneObject& bench = r.e.createObject("bench");
    auto* d = bench.addComponent<DeliverShotgunParts>();
    d->Player = r.player;
    SceneObject* tables[3];
    SceneObject* hands[3];
    // Arrays of pointers to the fields let one loop wire all three parts; index 0 stands for part
    // 1.
    Ref<SceneObject>* tableRefs[] = {&d->shotgunPart1Table, &d->shotgunPart2Table, &d->shotgunPart3Table};
    Ref<SceneObject>* handRefs[] = {&d->shotgunPart1Hand, &d->shotgunPart2Hand, &d->shotgunPart3Hand};
    for (int i = 0; i < 3; ++i) {
        tables[i] = &r.e.createObject("table" + std::to_string(i));
        tables[i]->setActive(false);
        *tableRefs[i] = tables[i];
        hands[i] = &r.e.createObject("hand" + std::to_string(i));
        *handRefs[i] = hands[i];
    }
    SceneObject& gun = r.e.createObject("Shotgun");
    gun.setActive(false);
    SceneObject& shells = r.e.createObject("moreAmmo");
    shells.setActive(false);
    d->Shotgun = &gun;
    d->moreAmmo = &shells;
    auto* me = r.player->addComponent<BoxCollider>();
    // Pointers to members, so the loop below can set and read the flag of a part by its index.
    bool PickUp::*held[] = {&PickUp::havegunDel1, &PickUp::havegunDel2, &PickUp::havegunDel3};
    int step = 0;
    // Delivers part 2, then 3, then 1, so the gun cannot depend on part 3 coming last.
    for (int part : {1, 2, 0}) {
        r.pick->*held[part] = true;
        // Called by hand with the player's collider, so no overlap in the physics is needed. Each
        // call takes the one part now held.
        d->onTriggerStay(*me);
        EXPECT_FALSE(r.pick->*held[part]);
        EXPECT_FALSE(hands[part]->activeSelf());
        // Step grows once a round, as the macro evaluates its arguments once. The gun must stay
        // off at 1 and 2 and come on at 3.
        EXPECT_EQ(gun.activeSelf(), ++step == 3);
    }
    EXPECT_TRUE(shells.activeSelf());
    EXPECT_TRUE(d->shotgunPart1 && d->shotgunPart2 && d->shotgunPart3);
    for (SceneObject* t : tables) EXPECT_FALSE(t->activeSelf()) << "the parts became the gun";
}

namespace {
struct Spray : Range {
    SceneObject* sprayButton;
    sprayPepper* spray;
    checkSprayCounter* counter;
    SceneObject *cloud, *sound, *empty;
    Spray() {
        SceneObject& gc = e.createObject("GameController");
        // The count lives on another object than the button, so switching the button off and on
        // does not refill the spray.
        counter = gc.addComponent<checkSprayCounter>();
        empty = &e.createObject("sprayEmptyText");
        empty->setActive(false);
        counter->sprayEmptyText = empty;
        cloud = &e.createObject("sprayParticle");
        cloud->setActive(false);
        sound = &e.createObject("spraySoundHolder");
        sound->setActive(false);
        sprayButton = &e.createObject("sprayButton");
        spray = sprayButton->addComponent<sprayPepper>();
        spray->spray = cloud;
        spray->soundHolder = sound;
        spray->checkSpray = &gc;
        frames(1);
    }
    // Not the plain opposite of still(): if the flag, the cloud and the sound disagree, both are
    // false. Testing either one thus also proves that the three change together.
    bool spraying() const { return spray->sprayTime && cloud->activeSelf() && sound->activeSelf(); }
    bool still() const { return !spray->sprayTime && !cloud->activeSelf() && !sound->activeSelf(); }
};
}  // namespace

TEST(Weapons, FiveOneSecondSpraysForTheWholeGameThenTheEmptyText) {
    Spray s;
    EXPECT_FLOAT_EQ(s.counter->sprayCounter, 5);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        s.spray->TaskOnClick();
        EXPECT_TRUE(s.spraying());
        // The spray is paid for at the click, not at its end: 4 are left after the first, 0 after
        // the fifth.
        EXPECT_FLOAT_EQ(s.counter->sprayCounter, 5.0f - n);
        s.seconds(0.5f);
        s.spray->TaskOnClick();  // during a spray: nothing, and it costs nothing
        EXPECT_FLOAT_EQ(s.counter->sprayCounter, 5.0f - n);
        // Now 1.1 s after the click, just past the one second a spray lasts.
        s.seconds(0.6f);
        EXPECT_TRUE(s.still());
    }
    // The sixth click finds the count at 0: it starts no spray, leaves the count at 0 rather than
    // below it, and shows the text.
    s.spray->TaskOnClick();
    EXPECT_TRUE(s.still());
    EXPECT_FLOAT_EQ(s.counter->sprayCounter, 0);
    EXPECT_TRUE(s.empty->activeSelf());
    s.seconds(2.9f);
    EXPECT_TRUE(s.empty->activeSelf());
    // The text is still up at 2.9 s and gone at 3.1 s, which pins its time to about three seconds.
    s.seconds(0.2f);
    EXPECT_FALSE(s.empty->activeSelf());
}

TEST(Weapons, ASprayStopsWhenTheSprayGoesAwayAndTheNextOneWorks) {
    // Dropped or swapped (the release takes the button away) or the day over (so does the end of
    // the day): the running spray stops with it, and the spray picked up again sprays.
    Spray s;
    s.spray->TaskOnClick();
    s.seconds(0.3f);
    ASSERT_TRUE(s.spraying());
    // The spray component sits on this button, so switching it off must end the spray at once; no
    // frame runs before the check.
    s.sprayButton->setActive(false);
    EXPECT_TRUE(s.still());
    // Longer than a whole spray, so nothing of the stopped one is left to run into the next.
    s.seconds(2);
    s.sprayButton->setActive(true);
    s.spray->TaskOnClick();
    EXPECT_TRUE(s.spraying());
    // 5 less two clicks. The spray that was cut short costs a full one.
    EXPECT_FLOAT_EQ(s.counter->sprayCounter, 3);
    s.seconds(1.1f);
    EXPECT_TRUE(s.still());
}

TEST(Weapons, TheSpraysCloudReachesHerAndBlindsHer) {
    Range r;
    // Her near side is at z 1.65, about 1.35 m from the emitter. At a speed of 8 that takes under
    // 0.2 s, and a lifetime of 0.6 s would carry a particle 4.8 m, so half a second is enough for
    // hits.
    r.vorla->setPosition({0, 0, 2});
    SceneObject& cloud = r.e.createObject("sprayParticle", r.eye);
    cloud.setPosition({0, 1.5f, 0.3f});
    auto* p = cloud.addComponent<ParticleEmitter>();
    p->emissionRate = 40;
    p->startSpeed = 8;
    p->lifetime = 0.6f;
    p->spreadAngle = 8;
    p->collisions = true;
    // -257 is ~256: every bit set but bit 8.
    p->collisionMask = -257;
    auto* hit = cloud.addComponent<PepperSprayHit>();
    hit->vorla = r.vorla;
    r.seconds(0.5f);
    EXPECT_TRUE(r.ai->hitByPepper);
    EXPECT_TRUE(r.ai->hitByPepperStart);
}

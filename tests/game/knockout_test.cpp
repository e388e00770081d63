// Her knock-outs on the small enemy house: each cause on each level gives its ragdoll and gone
// text, the fade and the out time, and her return at a start point with the flags cleared and her
// walk given back; the once-only guard; the pepper blindness and its early end by a touch.
#include <gtest/gtest.h>

#include <algorithm>

#include "enemy/EnemyEye.h"
#include "enemy/knockout.h"
#include "enemy/vorlaRestart.h"
#include "enemy_rig.h"
#include "ui/VorlaGoneText.h"

using namespace eng;
using enemy_rig::Rig;

namespace {

enum class Cause { Arrow, Gun, Car, Sauna };

// The enemy rig with what a knock-out needs added to it: the restart component, four start points
// and the eight texts. Tests raise a cause through knockOut() and then run the rig to see it take
// effect.
struct Knockout {
    Rig rig;
    vorlaRestart* back = nullptr;
    SceneObject* starts[4] = {};
    std::map<std::string, VorlaGoneText*> texts;

    explicit Knockout(int diff) : rig(options(diff)) {
        EnemyAIVorla& ai = *rig.ai;
        SceneObject& gc = *rig.e.find("GameController");
        back = gc.addComponent<vorlaRestart>();
        back->Vorla = rig.vorla;
        back->VorlaBody = ai.animationHolder;
        // Pointers to the separately named fields let one loop fill them in order.
        Ref<SceneObject>* pos[] = {&back->VorlaStartPos1, &back->VorlaStartPos2, &back->VorlaStartPos3,
                                   &back->VorlaStartPos4};
        for (int i = 0; i < 4; ++i) {
            // The points stand at x = -15, -5, 5 and 15. Being 10 apart, they cannot be confused
            // by the half-unit check that looks for her after the return.
            starts[i] = &rig.marker("VorlaStartPos" + std::to_string(i + 1), {-15.0f + 10.0f * i, 0, 10}, "Untagged");
            *pos[i] = starts[i];
        }
        ai.vorlaRagdoll = rig.e.prefab("VorlaRagdoll");
        ai.vorlaForceRagdoll = rig.e.prefab("VorlaForceRagdoll");
        // This and VorlaBody above name the same object, the one the tests expect to be hidden
        // while she lies and shown again when she is back.
        ai.vorlaDisaper = ai.animationHolder;
        Ref<SceneObject>* gone[] = {&ai.vorlaGoneNormalText1,  &ai.vorlaGoneEasyText1,      &ai.vorlaGoneHardText1,
                                    &ai.vorlaGoneExtremeText1, &ai.vorlaGoneNormalShotText, &ai.vorlaGoneEasyShotText,
                                    &ai.vorlaGoneHardShotText, &ai.vorlaGoneExtremeShotText};
        // The entries pair up by index with the fields above, so both lists must keep the same
        // order: index 5 is vorlaGoneEasyShotText and "EasyShot".
        const char* names[] = {"Normal",     "Easy",     "Hard",     "Extreme",
                               "NormalShot", "EasyShot", "HardShot", "ExtremeShot"};
        for (int i = 0; i < 8; ++i) {
            SceneObject& t = rig.e.createObject(names[i]);
            texts[names[i]] = t.addComponent<VorlaGoneText>();
            *gone[i] = &t;
        }
        // Two steps after the wiring let the added components start before a test raises a cause.
        rig.run(2);
    }
    // Static because it is called while the rig member is still being built. The level has to be
    // in the settings before the rig exists.
    static Rig::Options options(int diff) {
        Rig::Options o;
        o.settings[keys::DiffData] = diff;
        return o;
    }
    int ragdolls() const { return rig.countNamed("VorlaRagdoll(Clone)") + rig.countNamed("VorlaForceRagdoll(Clone)"); }
    // Gives the first shown text in the map's alphabetical order, or an empty string when none is
    // shown, which is what the practice rows expect.
    std::string shownText() const {
        for (auto& [name, t] : texts)
            if (t->textOnOff) return name;
        return "";
    }
    // This only sets flags; the enemy reacts to them in the next step the rig runs.
    void knockOut(Cause c) {
        EnemyAIVorla& ai = *rig.ai;
        switch (c) {
            case Cause::Arrow: ai.hitByArrow = true; break;
            case Cause::Gun: ai.hitByGun = true; break;
            case Cause::Car: ai.hitByCar = true; break;
            case Cause::Sauna:
                ai.vorlaInBastu = ai.bastuswitchOn = ai.bastuBomNere = true;
                // Less than one step of 0.02 s, so the sauna's count runs out in the first step
                // and not after its full 15 s.
                ai.bastuTimer = 0.01f;
                break;
        }
    }
};

float fadeWait(int diff) { return diff == 3 ? 15.0f : 10.0f; }  // the prefab's fadeStartTime is 10 s

}  // namespace

TEST(Knockout, EachCauseOnEachLevelFallsFadesAndComesBackAfterTheOutTime) {
    struct Row {
        Cause cause;
        int diff;
        const char* ragdoll;
        const char* text;
        float out;  // seconds after the fade
    };
    const Row rows[] = {
        {Cause::Arrow, 0, "VorlaRagdoll(Clone)", "Normal", 30},
        {Cause::Arrow, 1, "VorlaRagdoll(Clone)", "Easy", 90},
        {Cause::Arrow, 2, "VorlaRagdoll(Clone)", "Hard", 0},
        {Cause::Arrow, 3, "VorlaRagdoll(Clone)", "Extreme", 0},
        {Cause::Arrow, 4, "VorlaRagdoll(Clone)", "", 0},  // practice: no text, the timer as it stood (0)
        {Cause::Gun, 0, "VorlaForceRagdoll(Clone)", "NormalShot", 60},
        {Cause::Gun, 1, "VorlaForceRagdoll(Clone)", "EasyShot", 120},
        {Cause::Gun, 2, "VorlaForceRagdoll(Clone)", "HardShot", 30},
        {Cause::Gun, 3, "VorlaForceRagdoll(Clone)", "ExtremeShot", 15},
        {Cause::Gun, 4, "VorlaForceRagdoll(Clone)", "", 0},
        {Cause::Car, 0, "VorlaRagdoll(Clone)", "Normal", 30},
        {Cause::Car, 2, "VorlaRagdoll(Clone)", "Hard", 0},
        {Cause::Sauna, 0, "VorlaRagdoll(Clone)", "Normal", 30},
        {Cause::Sauna, 3, "VorlaRagdoll(Clone)", "Extreme", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("cause " + std::to_string(static_cast<int>(r.cause)) + " level " + std::to_string(r.diff));
        Knockout k(r.diff);
        EnemyAIVorla& ai = *k.rig.ai;
        k.knockOut(r.cause);
        k.rig.run(1);
        EXPECT_TRUE(ai.ragdollSpawn);
        EXPECT_TRUE(ai.disabled());
        EXPECT_FLOAT_EQ(k.rig.agent->speed, 0);
        EXPECT_TRUE(k.rig.huntFade->vorlaDead);
        // An arrow or the sauna brings the ragdoll only after about 3 s, while the gun and the car
        // bring it in the first step. The 3.05 s below pass that delay by a small margin.
        const bool delayed = r.cause == Cause::Arrow || r.cause == Cause::Sauna;
        if (delayed) {
            EXPECT_EQ(k.ragdolls(), 0) << "she plays her hit first";
            EXPECT_TRUE(MyHelper::IsPlaying(k.rig.anim, "arrowHit") || r.cause == Cause::Sauna);
            k.rig.seconds(3.05f);
        }
        EXPECT_EQ(k.rig.countNamed(r.ragdoll), 1);
        // The total over both kinds is checked as well, so a ragdoll of the wrong kind beside the
        // right one is noticed.
        EXPECT_EQ(k.ragdolls(), 1);
        EXPECT_EQ(k.shownText(), r.text);
        EXPECT_FALSE(ai.animationHolder->activeSelf()) << "her body is gone while she lies";
        // The ragdoll lies, then fades for 5 s, then the out time runs.
        k.rig.seconds(fadeWait(r.diff) - 0.3f);
        EXPECT_EQ(k.ragdolls(), 1);
        float waited = 0;
        // Steps until she is released, counting 0.02 s for each. The longest row, the gun on level
        // 1, needs 0.3 + 5 + 120 = 125.3 s, so the limit of 200 is reached only if she does not
        // come back.
        while (ai.ragdollSpawn && waited < 200) {
            k.rig.run(1);
            waited += 0.02f;
        }
        EXPECT_EQ(k.ragdolls(), 0);
        EXPECT_NEAR(waited, 0.3f + 5 + r.out, 0.15f);
        // Back at one of the four start points, every knock-out flag cleared, her tag and body back.
        const Vec3 at = k.rig.flat(*k.rig.vorla);
        EXPECT_TRUE(std::any_of(std::begin(k.starts), std::end(k.starts),
                                [&](SceneObject* s) { return glm::distance(at, k.rig.flat(*s)) < 0.5f; }));
        EXPECT_GE(k.back->RandomNR, 1);
        EXPECT_LE(k.back->RandomNR, 4);
        EXPECT_FALSE(ai.hitByArrow || ai.hitByGun || ai.hitByCar || ai.bastuKilled || ai.vorlaInBastu || ai.disabled());
        EXPECT_FALSE(k.back->startTimer || k.back->startTimer2);
        EXPECT_TRUE(k.rig.vorla->compareTag("vorla"));
        EXPECT_TRUE(ai.animationHolder->activeSelf());
        // She walks again: a new waypoint at patrol pace (her start-up ran again).
        EXPECT_FLOAT_EQ(k.rig.agent->speed, EnemyAIVorla::kPatrolSpeed);
        k.rig.seconds(2);
        EXPECT_GT(glm::distance(k.rig.flat(*k.rig.vorla), at), 1.0f);
    }
}

TEST(Knockout, APlayerDeathEndsTheFadeAndTheOutTimeAtOnce) {
    Knockout k(1);
    k.knockOut(Cause::Gun);
    k.rig.run(2);
    ASSERT_EQ(k.ragdolls(), 1);
    k.back->playerFallDead = true;
    // Without the death this case would take 10 s of lying, 5 s of fading and 120 s out. Here the
    // 5 s fade plus a small margin must be enough.
    k.rig.seconds(5.3f);  // the fade runs out without its wait
    EXPECT_EQ(k.ragdolls(), 0);
    EXPECT_FALSE(k.rig.ai->ragdollSpawn);
    // The flag is cleared along with the return, so it does not cut the next knock-out short.
    EXPECT_FALSE(k.back->playerFallDead);
}

TEST(Knockout, ASecondHitDuringAKnockOutStartsNothing) {
    // A dart, a shot or the car while she lies; and a dart while the sauna has her.
    for (Cause first : {Cause::Arrow, Cause::Gun, Cause::Sauna}) {
        SCOPED_TRACE(static_cast<int>(first));
        Knockout k(0);
        k.knockOut(first);
        k.rig.run(1);
        k.rig.ai->hitByArrow = true;
        k.rig.run(1);
        k.rig.ai->hitByCar = true;
        // Four seconds outlast the 3 s delay of an arrow hit, so a second ragdoll set off by the
        // late dart would have appeared by now.
        k.rig.seconds(4);
        EXPECT_EQ(k.ragdolls(), 1);
    }
}

TEST(Knockout, TheSaunaCountsOnlyWithTheHeaterOnAndTheBarDown) {
    Knockout k(0);
    EnemyAIVorla& ai = *k.rig.ai;
    SceneObject& door = k.rig.door("bastuDoor", {5, 1.25f, 5}, "bastudoorLocked");
    ai.bastuDoor = &door;
    ai.vorlaInBastu = ai.bastuBomNere = true;
    // Heater off: the door gives way after 20 s and opens 30 s after that.
    k.rig.seconds(19.9f);
    EXPECT_FALSE(ai.bastuTimeOff);
    k.rig.seconds(0.2f);
    EXPECT_TRUE(ai.bastuTimeOff);
    EXPECT_TRUE(door.compareTag("innerdoorLocked"));
    k.rig.seconds(30.1f);
    EXPECT_TRUE(MyHelper::IsPlaying(&door, "InnerdoorOpen"));
    EXPECT_FALSE(ai.bastuKilled);
    // The bar up: the door's count starts over.
    ai.bastuBomNere = false;
    // An odd value is put in so that the reset to 20 can be seen. A timer already at 20 would
    // prove nothing.
    ai.bastuDoorTimer = 3;
    k.rig.run(1);
    EXPECT_FLOAT_EQ(ai.bastuDoorTimer, 20);
    // Heater on and bar down: 15 s and she is out.
    ai.bastuTimeOff = false;
    ai.bastuswitchOn = ai.bastuBomNere = true;
    k.rig.seconds(14.9f);
    EXPECT_FALSE(ai.bastuKilled);
    k.rig.seconds(0.2f);
    EXPECT_TRUE(ai.bastuKilled);
    EXPECT_FALSE(ai.vorlaInBastu);
}

namespace {
// Adds the parts used by the pepper spray to the rig on level 0. The lock and the sensor start
// switched off, so a test can tell when the blindness turns them on.
struct Blind : Knockout {
    SceneObject* lock;
    SceneObject* sensor;
    PepperSprayHit* spray;
    VorlaCloseSensor* close;
    Blind() : Knockout(0) {
        EnemyAIVorla& ai = *rig.ai;
        lock = &rig.e.createObject("vorlaLock", rig.vorla);
        lock->setActive(false);
        ai.vorlaLock = lock;
        sensor = &rig.e.createObject("vorlaCloseTrigger", rig.vorla);
        sensor->setActive(false);
        ai.vorlaCloseTrigger = sensor;
        close = sensor->addComponent<VorlaCloseSensor>();
        close->vorla = rig.vorla;
        close->vorlaEye = ai.vorlaEye;
        ai.vorlaEye->addComponent<EnemyEye>();
        SceneObject& emitter = rig.e.createObject("sprayParticle");
        spray = emitter.addComponent<PepperSprayHit>();
        spray->vorla = rig.vorla;
        spray->VorlaClosetrigger = sensor;
        // The base has already run its own two steps, so the components added here need steps of
        // their own to start.
        rig.run(2);
    }
    bool eyeOn() { return rig.ai->vorlaEye->getComponent<EnemyEye>()->enabled(); }
    bool volumeOn() { return rig.vorla->getComponent<SphereCollider>()->enabled(); }
};
}  // namespace

TEST(Knockout, PepperBlindsHerForThirtySecondsWithTheReactionAtEitherEnd) {
    Blind b;
    EnemyAIVorla& ai = *b.rig.ai;
    // Set to true first, so that the check below shows the blindness clearing them.
    ai.seePlayer = ai.huntPlayer = ai.vorlaIsFollow = true;
    // The handler is called directly, without simulating particles. It sets the two flags and the
    // sensor at once; the lock, the eye and the rest are checked only after the enemy's next step.
    b.spray->onParticleCollision(*b.rig.vorla);
    EXPECT_TRUE(ai.hitByPepper && ai.hitByPepperStart);
    EXPECT_TRUE(b.sensor->activeSelf());
    b.rig.run(1);
    EXPECT_TRUE(b.lock->activeSelf());
    EXPECT_FALSE(ai.seePlayer || ai.huntPlayer || ai.vorlaIsFollow);
    EXPECT_FALSE(b.eyeOn());
    EXPECT_FALSE(b.volumeOn());
    EXPECT_TRUE(MyHelper::IsPlaying(b.rig.anim, "pepperHit"));
    EXPECT_FLOAT_EQ(b.rig.agent->speed, 0);
    // The reaction over (its clip is 2 s), she wanders blind toward a new waypoint.
    b.rig.seconds(2.2f);
    EXPECT_FALSE(ai.hitByPepperStart);
    EXPECT_TRUE(ai.hitByPepper);
    EXPECT_FLOAT_EQ(b.rig.agent->speed, EnemyAIVorla::kPatrolSpeed);
    // Thirty seconds after the hit she sees again and reacts once more.
    b.rig.seconds(27.6f);
    EXPECT_TRUE(ai.hitByPepper);
    b.rig.seconds(0.3f);
    EXPECT_FALSE(ai.hitByPepper);
    EXPECT_FLOAT_EQ(ai.blindTimer, 30);
    EXPECT_FALSE(b.lock->activeSelf());
    EXPECT_FALSE(b.sensor->activeSelf());
    EXPECT_TRUE(b.eyeOn());
    EXPECT_TRUE(b.volumeOn());
    EXPECT_TRUE(MyHelper::IsPlaying(b.rig.anim, "pepperHit"));
    EXPECT_FLOAT_EQ(b.rig.agent->speed, 0);
}

TEST(Knockout, TouchingHerEndsTheBlindnessWithHerEyeLockAndAFullTimerForTheNext) {
    Blind b;
    EnemyAIVorla& ai = *b.rig.ai;
    b.spray->onParticleCollision(*b.rig.vorla);
    b.rig.seconds(10);
    ASSERT_TRUE(b.lock->activeSelf());
    ASSERT_LT(ai.blindTimer, 21);
    // The touch is also a direct call, with a collider added to the player for it. No step runs
    // before the checks that follow, so the handler itself must undo the blindness.
    b.close->onTriggerEnter(*b.rig.playerObj->addComponent<BoxCollider>());
    EXPECT_FALSE(ai.hitByPepper);
    EXPECT_TRUE(b.eyeOn());
    EXPECT_TRUE(b.volumeOn());
    EXPECT_FALSE(b.sensor->activeSelf());
    EXPECT_FALSE(b.lock->activeSelf()) << "her eye lock goes with the blindness";
    EXPECT_FLOAT_EQ(ai.blindTimer, 30) << "the next spray blinds her for the full time";
    // A few more steps make sure that the enemy's own update does not switch the lock back on.
    b.rig.run(5);
    EXPECT_FALSE(b.lock->activeSelf());
}

TEST(Knockout, SprayOnSomethingElseBlindsNobody) {
    Blind b;
    b.spray->onParticleCollision(*b.rig.playerObj);
    EXPECT_FALSE(b.rig.ai->hitByPepper);
    EXPECT_FALSE(b.sensor->activeSelf());
}

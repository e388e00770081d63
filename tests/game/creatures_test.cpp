// The lesser creatures on small fixtures: a rat on the enemy rig's floor (sitting, waiting,
// running, its bite volume, what its bite and a scare do, the noise the bite leaves for her), the
// mannequin's gaze and its going, the ghost's fading and the flying head's timings.
#include <gtest/gtest.h>

#include "audio/soundEffects.h"
#include "enemy/apparitions.h"
#include "enemy/rats.h"
#include "enemy_rig.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "player/playerInBeartrap.h"

using namespace eng;
using enemy_rig::Rig;

namespace {

// Counts the voices now in the mixer that play a clip of exactly this name. Voices without a clip
// are skipped. A clip that has finished no longer counts, so call this soon after the sound is
// expected.
int voicesOf(Engine& e, const std::string& clip) {
    int n = 0;
    for (const Voice& v : e.module<AudioModule>()->voices())
        if (v.clip && v.clip->name() == clip) ++n;
    return n;
}

/// A rat far from her path: agent, kinematic body, the content's "rat" animator, its bite volume
/// (with the real noise template) and the drop point above it.
struct RatRig : Rig {
    SceneObject* rat = nullptr;
    NavAgent* ratAgent = nullptr;
    Animator* animator = nullptr;
    ratController* ctl = nullptr;
    ratBite* bite = nullptr;
    BoxCollider* volume = nullptr;
    ClipPlayer* hurt = nullptr;
    playerInBeartrap* overlay = nullptr;

    // Builds on the base rig's camera and GameController, which must already exist. Every
    // component gets its fields here, before the first frame of a test runs.
    RatRig() {
        // Silent clips of 0.2 seconds stand under the names the rat is given below, so its cries
        // can be counted as voices without any sound files.
        for (const char* c : {"squeak", "scared"}) e.module<AudioModule>()->addClip(AudioClip::silence(c, 0.2));
        rat = &e.createObject("rat1");
        rat->setPosition({-20, 0, -20});
        ratAgent = rat->addComponent<NavAgent>();
        ratAgent->radius = 0.2f;
        ratAgent->height = 0.3f;
        ratAgent->acceleration = 30;
        auto* body = rat->addComponent<Body>();
        body->isKinematic = true;
        body->useGravity = false;
        animator = rat->addComponent<Animator>();
        animator->controllerName = "rat";
        rat->addComponent<AudioSource>()->setPlayOnAwake(false);
        e.createObject("ratModel", rat);
        SceneObject& v = e.createObject("ratBiteVolume", rat);
        v.setLayer(8);
        volume = v.addComponent<BoxCollider>();
        volume->isTrigger = true;
        volume->size = {0.9f, 0.8f, 1.0f};
        v.addComponent<AudioSource>()->setPlayOnAwake(false);
        SceneObject& drop = e.createObject("noiseDropPoint", rat);
        drop.setLocalPosition({0, 0.5f, 0});
        hurt = camera->addComponent<ClipPlayer>();
        hurt->playAutomatically = false;
        hurt->addClip(enemy_rig::doorClip("playerHurt"));
        overlay = e.find("GameController")->addComponent<playerInBeartrap>();
        bite = v.addComponent<ratBite>();
        bite->playerAnim = camera;
        bite->noiseobject = e.prefab("vorlaHearSound");
        bite->noiseDropPoint = &drop;
        bite->gameController = e.find("GameController");
        // This field takes the rat's object, not its controller component, which is only added a
        // few lines further down.
        bite->ratController = rat;
        bite->ratNoise = "squeak";
        bite->ratNoise2 = "scared";
        ctl = rat->addComponent<ratController>();
        // The tests depend on these two numbers: a wander target lies at most 4 from the start,
        // and the rat waits 2 seconds before it runs.
        ctl->wanderRadius = 4;
        ctl->waitingTimer = 2;
        ctl->ratNoise = "squeak";
        ctl->boxCol = volume;
    }

    // Makes a collider with the given tag, far from the rat, so that physics brings no contact of
    // its own. The tests hand it to onTriggerEnter themselves.
    Collider& thing(const std::string& tag) {
        SceneObject& o = e.createObject("thing " + tag);
        o.setTag(tag);
        o.setPosition({30, 5, 30});
        return *o.addComponent<BoxCollider>();
    }
    bool running() const { return ratAgent->velocity() != Vec3(0); }
    // Steps frames of 0.02 until the condition holds. It is tested before each frame, so one that
    // already holds costs no frame, and once more after the last, so the result is false only when
    // the time ran out.
    template <class F>
    bool until(F done, float maxSeconds) {
        for (float t = 0; t < maxSeconds; t += 0.02f) {
            if (done()) return true;
            e.frame(0.02);
        }
        return done();
    }
};

}  // namespace

// --- rats -----------------------------------------------------------------------------------------

TEST(Rat, SitsWaitsRunsAndSitsAgainWithItsBiteVolumeOnlyWhileSitting) {
    RatRig rig;
    rig.run(1);
    // It starts sitting: "Idle", the bite volume on, and its next wander is drawn at once.
    EXPECT_EQ(rig.animator->currentStateName(), "Idle");
    EXPECT_TRUE(rig.ctl->ratS);
    EXPECT_TRUE(rig.volume->enabled());
    EXPECT_GE(rig.ctl->wanderTimer, 10);
    EXPECT_LE(rig.ctl->wanderTimer, 29);
    rig.run(1);
    EXPECT_TRUE(rig.ctl->wait);
    ASSERT_TRUE(rig.ratAgent->destination().has_value());
    // The target may lie up to the wander radius of 4 from the rat's start; the extra 0.1 leaves
    // room for small shifts of the point.
    EXPECT_LE(glm::distance(*rig.ratAgent->destination(), Vec3(-20, 0, -20)), 4.0f + 0.1f);
    // It waits its two seconds without moving, then runs.
    rig.seconds(1.8f);
    // After 1.8 seconds the 2 second wait is not yet over; the following check then allows one
    // more second for the run to begin.
    EXPECT_FALSE(rig.running());
    EXPECT_FLOAT_EQ(rig.ratAgent->speed, 0);
    ASSERT_TRUE(rig.until([&] { return rig.running(); }, 1.0));
    rig.run(1);
    EXPECT_EQ(rig.animator->currentStateName(), "Run");
    EXPECT_TRUE(rig.ctl->ratR);
    EXPECT_FALSE(rig.volume->enabled());
    EXPECT_FLOAT_EQ(rig.ratAgent->speed, ratController::kRunSpeed);
    // Arrived, it sits again and draws the next wander straight away.
    ASSERT_TRUE(rig.until([&] { return !rig.running(); }, 5.0));
    rig.run(2);
    EXPECT_EQ(rig.animator->currentStateName(), "Idle");
    EXPECT_TRUE(rig.volume->enabled());
    EXPECT_TRUE(rig.ctl->wait);
    // Drawing a new wander sets the timer back to zero, so a value of 0 shows that the draw has
    // just happened.
    EXPECT_FLOAT_EQ(rig.ctl->timer, 0);
}

// Each row gets a fresh rat and calls the volume's trigger handler directly, so the result depends
// on who enters and not on physics or on an earlier row.
TEST(Rat, WhatEntersItsBiteVolume) {
    enum class By { Player, Arrow, Her, Other };
    struct Row {
        const char* what;
        By by;
        bool bitten;      // hurt clip, blood overlay, noise object dropped
        const char* cry;  // the sound it makes, or none
        bool scared;      // stops waiting
    };
    const Row rows[] = {
        {"the player: bitten, she is called, the rat runs", By::Player, true, "squeak", true},
        {"a dart: the rat runs", By::Arrow, false, "scared", true},
        {"the old woman: the rat runs", By::Her, false, "scared", true},
        {"anything else: nothing", By::Other, false, nullptr, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        RatRig rig;
        rig.run(2);
        // The rat must be waiting before the contact, otherwise the check that a scare ends the
        // wait would prove nothing.
        ASSERT_TRUE(rig.ctl->wait);
        switch (r.by) {
            case By::Player: {
                // The player gets his capsule only in this case, as the handler needs a collider
                // that belongs to him.
                auto* cap = rig.playerObj->addComponent<CharacterCapsule>();
                rig.bite->onTriggerEnter(*cap);
                break;
            }
            case By::Arrow: rig.bite->onTriggerEnter(rig.thing("arrow")); break;
            case By::Her: rig.bite->onTriggerEnter(*rig.vorla->getComponent<Collider>()); break;
            case By::Other: rig.bite->onTriggerEnter(rig.thing("golv")); break;
        }
        EXPECT_EQ(rig.hurt->isPlaying("playerHurt"), r.bitten);
        EXPECT_EQ(rig.e.find("vorlaHearSound(Clone)") != nullptr, r.bitten);
        // Exactly one voice of the row's cry and none of the other is expected. The null test
        // comes first because a std::string must not be built from a null pointer.
        EXPECT_EQ(voicesOf(rig.e, "squeak"), r.cry && std::string(r.cry) == "squeak" ? 1 : 0);
        EXPECT_EQ(voicesOf(rig.e, "scared"), r.cry && std::string(r.cry) == "scared" ? 1 : 0);
        // A scare works by pushing the wait timer to 100, far above the limit of 2. The wait
        // therefore ends when the controller next updates, which is why wait is read only after
        // another run.
        EXPECT_FLOAT_EQ(rig.ctl->Waittimer, r.scared ? 100 : 0);
        rig.run(1);
        EXPECT_EQ(rig.ctl->wait, !r.scared);
        rig.seconds(3.1f);
        EXPECT_EQ(rig.overlay->bloodON, r.bitten);
    }
}

TEST(Rat, ABiteAlwaysLeavesAMarkerThatCallsHer) {
    RatRig rig;
    rig.run(2);
    // Cleared first, so that the flag can only be true later because the dropped object made its
    // noise.
    rig.ai->vorlaHearObject = false;
    auto* cap = rig.playerObj->addComponent<CharacterCapsule>();
    rig.bite->onTriggerEnter(*cap);
    // The noise object drops from above the rat onto the floor and makes its noise there.
    ASSERT_TRUE(rig.until([&] { return rig.e.find("TempNavObjects(Clone)") != nullptr; }, 3.0));
    EXPECT_TRUE(rig.ai->vorlaHearObject);
    // Multiplying by (1, 0, 1) removes the height, so only the distance along the floor counts;
    // the marker lies on the floor while the drop began above the rat.
    EXPECT_LT(glm::distance(rig.e.find("TempNavObjects(Clone)")->position() * Vec3(1, 0, 1), Vec3(-20, 0, -20)), 1.0f);
}

TEST(Rat, TheShotScaresItAndItSqueaks) {
    RatRig rig;
    rig.run(2);
    // The operation is called by its name, so renaming it in the controller breaks this test when
    // it runs, not when it compiles.
    rig.ctl->callOp("shotByGun");
    EXPECT_FLOAT_EQ(rig.ctl->Waittimer, 100);
    EXPECT_EQ(voicesOf(rig.e, "squeak"), 1);
}

// --- the mannequin --------------------------------------------------------------------------------

namespace {

// The mannequin stands at the origin with its back to the player at z = 3, so the angle between
// them starts at 180 degrees. The creak is a silent clip of 0.2 seconds that can be counted as a
// voice.
struct MannequinRig {
    Engine e{EngineConfig{FIVEDAYS_SOURCE_DIR "/content", 1, ""}};
    SceneObject* player = nullptr;
    SceneObject* manikin = nullptr;
    manikinMove* move = nullptr;
    CharacterCapsule* capsule = nullptr;

    MannequinRig() {
        installSimModules(e);
        e.module<AudioModule>()->addClip(AudioClip::silence("creak", 0.2));
        player = &e.createObject("Player");
        player->setTag("Player");
        player->setPosition({0, 1.4f, 3});
        capsule = player->addComponent<CharacterCapsule>();
        e.createObject("SoundEffects").addComponent<soundEffects>()->manakin = "creak";
        e.createObject("GameController");
        manikin = &e.createObject("Manikin");
        manikin->setPosition({0, 1.4f, 0});
        manikin->setRotation(lookRotation({0, 0, -1}));  // its back to him
        move = manikin->addComponent<manikinMove>();
    }
    void seconds(float s) {
        // Adding 0.5 rounds to the nearest whole frame, so a quotient such as 4.9999 still gives 5
        // frames and long sums of steps do not drift.
        for (int i = 0; i < static_cast<int>(s / 0.02f + 0.5f); ++i) e.frame(0.02);
    }
    float facing() const {  // degrees between its forward and the way to him
        const Vec3 to = glm::normalize(player->position() - manikin->position());
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
        // the clamp prevents that.
        return glm::degrees(std::acos(std::clamp(glm::dot(manikin->forward(), to), -1.0f, 1.0f)));
    }
};

}  // namespace

// The times add up from the first contact: 2, then 4.8 (still turning), 5.1 (stopped), 6.1 (second
// contact), 8.1, 34.8 (still there) and 35.2 (gone). Changing one wait shifts all the later
// checks.
TEST(Mannequin, TurnsAfterHimFiveSecondsFromTheFirstContactAndGoesThirtySecondsLater) {
    MannequinRig rig;
    rig.seconds(0.1f);
    EXPECT_EQ(rig.move->soundHolder->name(), "SoundEffects");
    EXPECT_NEAR(rig.facing(), 180, 1);
    rig.move->onTriggerEnter(*rig.capsule);
    EXPECT_EQ(voicesOf(rig.e, "creak"), 1);
    rig.seconds(2);
    EXPECT_LT(rig.facing(), 10);
    // He walks round it; it follows for the rest of its 5 s, then stands still.
    rig.player->setPosition({3, 1.4f, 0});
    rig.seconds(2.8f);
    EXPECT_TRUE(rig.move->startStopMoving);
    EXPECT_LT(rig.facing(), 15);
    rig.seconds(0.3f);
    EXPECT_FALSE(rig.move->startStopMoving);
    // It was last left facing him at x = 3, so moving him to z = -3 puts him about 90 degrees off.
    // An angle above 80 a second later shows that it no longer turns.
    rig.player->setPosition({0, 1.4f, -3});
    rig.seconds(1);
    EXPECT_GT(rig.facing(), 80);
    // A second contact turns it again but neither creaks nor puts off its going.
    rig.move->onTriggerEnter(*rig.capsule);
    // The first creak lasted 0.2 seconds and ended long ago, so any voice counted now would be a
    // second one.
    EXPECT_EQ(voicesOf(rig.e, "creak"), 0);
    rig.seconds(2);
    EXPECT_LT(rig.facing(), 10);
    rig.seconds(26.7f);  // 34.8 s after the first contact
    EXPECT_NE(rig.e.find("Manikin"), nullptr);
    rig.seconds(0.4f);
    EXPECT_EQ(rig.e.find("Manikin"), nullptr);
}

// The player is inactive during the mannequin's first frames. It must still end up with him as its
// target, even though he could not be found as an active object when it started.
TEST(Mannequin, FollowsThePlayerWhoWasStillInBedWhenTheHouseStarted) {
    MannequinRig rig;
    rig.player->setActive(false);  // lying in bed: the rig is off when the mannequin starts
    rig.seconds(0.1f);
    rig.player->setActive(true);
    rig.move->onTriggerEnter(*rig.capsule);
    rig.seconds(2);
    EXPECT_LT(rig.facing(), 10);
}

TEST(Mannequin, OnlyThePlayerWakesIt) {
    MannequinRig rig;
    SceneObject& other = rig.e.createObject("Box");
    rig.move->onTriggerEnter(*other.addComponent<BoxCollider>());
    rig.seconds(1);
    // All three checks are needed: a wrong collider must start neither the turning nor the sound,
    // and a second later the angle must still be the 180 degrees it began with.
    EXPECT_FALSE(rig.move->startStopMoving);
    EXPECT_FALSE(rig.move->soundPlayed);
    EXPECT_NEAR(rig.facing(), 180, 1);
}

// --- the ghost and the flying head ---------------------------------------------------------------

namespace {

struct SceneRig {
    Engine e{EngineConfig{FIVEDAYS_SOURCE_DIR "/content", 1, ""}};
    SceneRig() { installSimModules(e); }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / 0.02f + 0.5f); ++i) e.frame(0.02);
    }
};

}  // namespace

TEST(Ghost, FadesInOutInAndOutThenIsGone) {
    SceneRig rig;
    SceneObject& ghost = rig.e.createObject("ilvane");
    // Switched off until everything is wired, so her clock starts at the setActive(true) below and
    // the times in the table count from there.
    ghost.setActive(false);
    SceneObject& body = rig.e.createObject("ilvaneBody", &ghost);
    SceneObject& hair = rig.e.createObject("ilvaneHair", &ghost);
    for (SceneObject* o : {&body, &hair}) o->addComponent<MeshRenderer>()->material(0).color.a = 0;
    auto* mist = rig.e.createObject("ilvaneMist", &ghost).addComponent<ParticleEmitter>();
    auto* a = ghost.addComponent<ilvaneAppear>();
    // At 0.1 per second the alpha moves 0.002 in a frame of 0.02. It climbs to 0.5 at 5 s, falls
    // to 0.1 at 9 s, climbs to 0.6 at 14 s and reaches 0 at 20 s, one second before she goes. The
    // mist stops at 17 s, partway through the last fade.
    a->fadeSpeed = 0.1f;
    a->ilvaneTexture = &body;
    a->ilvaneHairTexture = &hair;
    a->particleSys = mist;
    const auto alpha = [&](SceneObject& o) { return o.getComponent<MeshRenderer>()->material(0).color.a; };
    ghost.setActive(true);
    struct Row {
        float at;  // seconds since she appeared
        float alpha;
        bool fadingOut;
        bool mist;
    };
    // in 5 s (+0.5), out 4 s (-0.4), in 5 s (+0.5), out 3 + 4 s (to 0, not below)
    const Row rows[] = {{4.9f, 0.49f, false, true}, {8.9f, 0.11f, true, true},  {13.9f, 0.59f, false, true},
                        {16.9f, 0.31f, true, true}, {18.0f, 0.2f, true, false}, {20.9f, 0.0f, true, false}};
    float now = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.at);
        // The rows share one running ghost, so only the difference to the previous row is stepped;
        // the rows must stay in rising order of time.
        rig.seconds(r.at - now);
        now = r.at;
        EXPECT_NEAR(alpha(body), r.alpha, 0.03f);
        EXPECT_NEAR(alpha(hair), r.alpha, 0.03f);
        EXPECT_EQ(a->fadeUpDown, r.fadingOut);
        EXPECT_EQ(mist->isPlaying(), r.mist);
    }
    EXPECT_NE(rig.e.find("ilvane"), nullptr);
    // This goes from 20.9 to 21.2 seconds, past the 5 + 4 + 5 + 3 + 4 = 21 at which she is
    // removed.
    rig.seconds(0.3f);
    EXPECT_EQ(rig.e.find("ilvane"), nullptr);
}

TEST(Ghost, WalkingUpToHerSendsHerAwayOnce) {
    SceneRig rig;
    SceneObject& ghost = rig.e.createObject("ilvane");
    SceneObject& near = rig.e.createObject("ilvaneNear", &ghost);
    auto* d = near.addComponent<deactivateIlvane>();
    d->ilvane = &ghost;
    SceneObject& player = rig.e.createObject("Player");
    player.setTag("Player");
    auto* cap = player.addComponent<CharacterCapsule>();
    SceneObject& box = rig.e.createObject("Box");
    // A collider without the player's tag comes first and must leave her standing.
    d->onTriggerEnter(*box.addComponent<BoxCollider>());
    EXPECT_TRUE(ghost.activeSelf());
    d->onTriggerEnter(*cap);
    rig.seconds(0.1f);
    EXPECT_FALSE(ghost.activeSelf());
    // A child of an inactive parent could be missed by the lookup just for being hidden. With her
    // switched on again, a null result shows that the trigger itself is gone, so it cannot send
    // her away twice.
    ghost.setActive(true);
    EXPECT_EQ(rig.e.find("ilvane/ilvaneNear"), nullptr);
}

// Times from the starter's activation: hidden at 4.9 s, head and face shown by 5.04, face off by
// 5.18, head still there at 5.82 and gone by 6.12. That brackets the 5 second delay and the one
// second that follows.
TEST(FlyingHead, ComesFiveSecondsAfterItsStarterFlashesTheFaceOnceAndGoesASecondLater) {
    SceneRig rig;
    SceneObject& head = rig.e.createObject("momHead");
    head.setActive(false);
    SceneObject& face = rig.e.createObject("momFace", &head);
    face.setActive(false);
    auto* m = head.addComponent<MomHead>();
    m->momFaceScare = &face;
    // Set by hand in place of whatever makes the face ready in play, so the flash comes as soon as
    // the head appears.
    m->faceReady = true;
    head.addComponent<selfDestructMomFly>()->head = &head;
    SceneObject& starter = rig.e.createObject("momHeadStarter");
    starter.setActive(false);
    starter.addComponent<startMomHead>()->head = &head;
    // The starter is activated only once its head is set, because the 5 second delay runs from
    // here.
    starter.setActive(true);
    rig.seconds(4.9f);
    EXPECT_FALSE(head.activeSelf());
    rig.seconds(0.14f);
    ASSERT_TRUE(head.activeSelf());
    EXPECT_TRUE(face.activeSelf());
    rig.seconds(0.14f);
    EXPECT_FALSE(face.activeSelf());
    // This flag records that the scare has been used; the next lines set faceReady again to show
    // that it still blocks a second one.
    EXPECT_TRUE(m->faceNot);
    m->faceReady = true;  // ready again: no second scare
    rig.seconds(0.04f);
    EXPECT_FALSE(face.activeSelf());
    rig.seconds(0.6f);
    EXPECT_NE(rig.e.find("momHead"), nullptr);
    rig.seconds(0.3f);
    EXPECT_EQ(rig.e.find("momHead"), nullptr);
}

TEST(FlyingHead, ItsPictureTurnsEveryTenSecondsWhileShown) {
    SceneRig rig;
    SceneObject& o = rig.e.createObject("momHead");
    auto* img = o.addComponent<Image>();
    img->sprite = "R";
    auto* mh = o.addComponent<movHead>();
    mh->headR = "R";
    mh->headL = "L";
    mh->head = img;
    // The checks fall at 9.9, 10.1 and 20.1 seconds, just around the turns at 10 and 20, so the
    // picture goes from R to L and back to R.
    rig.seconds(9.9f);
    EXPECT_EQ(img->sprite, "R");
    rig.seconds(0.2f);
    EXPECT_EQ(img->sprite, "L");
    rig.seconds(10);
    EXPECT_EQ(img->sprite, "R");
}

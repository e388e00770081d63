// The maniac (AIfollow) on a small floor built in code: its thirteen frame rules one by one and in
// their order, its own waypoints beside the enemy's, the bats that set it on the player, the
// wardrobe pair it opens, and the volumes that move it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "core/MyHelper.h"
#include "doors/garderob.h"
#include "enemy/AIfollow.h"
#include "enemy/bats.h"
#include "enemy/maniac_companions.h"
#include "engine/anim_clip.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/clip_player.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "game/test_content.h"

using namespace eng;

namespace {

// The single curve holds localScale.x at 1 from the first key to the last, so the clip has a
// length and a state to query but changes nothing on the object it plays on.
std::shared_ptr<AnimationClip> clip(const std::string& name, float length, WrapMode wrap) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = length;
    c->wrap = wrap;
    c->addCurve("", "localScale.x", {{0, 1}, {length, 1}});
    return c;
}

// A 60 m floor; the enemy's sixteen "Nav" waypoints (made first when asked) and the maniac's
// nineteen "ManiacNav" ones; the player with his capsule; the maniac with agent, footstep source,
// clips, ray origins, hand, voices.
struct Rig {
    Engine e{contentConfig()};
    SceneObject* maniac = nullptr;
    AIfollow* ai = nullptr;
    NavAgent* agent = nullptr;
    AudioSource* steps = nullptr;
    ClipPlayer* anim = nullptr;
    SceneObject* player = nullptr;
    SceneObject* hand = nullptr;
    SceneObject* smash = nullptr;
    AudioSource* breath = nullptr;
    AudioSource* scream = nullptr;
    // Filled as the constructor makes the maniac's waypoints. They are kept as pointers, not
    // names, so a test can tell its objects from the enemy's even if a lookup by name went wrong.
    std::set<const SceneObject*> itsWaypoints;

    // The floor is baked while it is the only geometry in the scene. The player, the maniac and
    // the blocks a test adds come later, so they are not part of that bake. The maniac's
    // references are all filled in before the first frame, because its Start runs on that frame.
    explicit Rig(bool herWaypointsFirst = false) {
        installSimModules(e);
        // With no cache folder the bake below has to build the mesh from this floor, which is why
        // it expects Built.
        e.module<NavModule>()->cacheFolder.clear();
        // These are the names given to the breath, scream and footstep fields further down. The
        // tests tell sounds apart by clipName(), so a name changed here must change there too.
        for (const char* s : {"walk", "follow", "slow", "fast", "hurt", "freezed", "see", "sword", "scream"})
            e.module<AudioModule>()->addClip(AudioClip::silence(s, 2));
        // Half of the 0.5 thickness is 0.25, so a centre at -0.25 puts the walking surface at y =
        // 0. The floor reaches from -30 to 30 on x and z.
        SceneObject& golv = block("Golv", {0, -0.25f, 0}, {60, 0.5f, 60});
        golv.setTag("golv");
        EXPECT_EQ(e.module<NavModule>()->bakeNow(), NavBakeResult::Built);
        // Same names and same place as in the later loop; just the creation order differs. It
        // matters because "ManiacNav1" ends in "Nav1", and a lookup must not depend on which set
        // came first.
        if (herWaypointsFirst)
            for (int k = 1; k <= 16; ++k) e.createObject("Nav" + std::to_string(k)).setPosition({-20, 0, 20});
        for (int k = 1; k <= AIfollow::kWaypoints; ++k) {
            SceneObject& w = e.createObject(AIfollow::kNavPrefix + std::to_string(k));
            // The row runs from x = -27 for the first waypoint to -27 + 3 * 18 = 27 for the
            // nineteenth, so it stays on the floor, which ends at 30.
            w.setPosition({-27.0f + 3.0f * static_cast<float>(k - 1), 0, 25});
            itsWaypoints.insert(&w);
        }
        if (!herWaypointsFirst)
            for (int k = 1; k <= 16; ++k) e.createObject("Nav" + std::to_string(k)).setPosition({-20, 0, 20});

        player = &e.createObject("Player");
        player->setTag("Player");
        // About 28 m from the origin, where most cases put the maniac, so a case that does not
        // call playerAt has him far outside both the chase and the strike range.
        player->setPosition({20, 1.4f, -20});
        auto* cap = player->addComponent<CharacterCapsule>();
        cap->radius = 0.4f;
        // Half the height is 1.38, so with the object at y = 1.4 the capsule ends 0.02 above the
        // floor and reaches up to 2.78.
        cap->height = 2.76f;
        cap->refresh();

        maniac = &e.createObject("Maniac");
        maniac->setTag("Maniac");
        agent = maniac->addComponent<NavAgent>();
        agent->speed = 3.8f;
        agent->acceleration = 40;
        agent->angularSpeed = 720;
        steps = maniac->addComponent<AudioSource>();
        // Nothing sounds until the maniac's own code plays it, so isPlaying() in a check tells
        // what the rules did.
        steps->setPlayOnAwake(false);
        steps->setLoop(true);
        auto* body = maniac->addComponent<Body>();
        // The agent moves the maniac; a kinematic body without gravity keeps the physics from
        // pushing it or pulling it down.
        body->isKinematic = true;
        body->useGravity = false;
        auto* box = maniac->addComponent<BoxCollider>();
        box->size = {0.8f, 2.4f, 0.8f};
        // Half of the 2.4 height, so the box stands on the maniac's origin at floor level.
        box->center = {0, 1.2f, 0};
        box->refresh();
        SceneObject& holder = e.createObject("animationHolder", maniac);
        anim = holder.addComponent<ClipPlayer>();
        // Any clip found playing in a check was started by the rules, not by the player component
        // itself.
        anim->playAutomatically = false;
        anim->addClip(clip("idle", 2, WrapMode::Loop));
        anim->addClip(clip("Walk", 1, WrapMode::Loop));
        // At the strike's speed of 1.2 this clip lasts 0.8 / 1.2, about 0.67 s, so it is still
        // running when the strike case checks after 0.6 s.
        anim->addClip(clip("attack", 0.8f, WrapMode::Once));
        anim->addClip(clip("hurt", 1, WrapMode::Once));
        SceneObject& head = e.createObject("monsterHead", maniac);
        head.addComponent<ClipPlayer>()->addClip(clip("ManiacHeadAnim", 4, WrapMode::Loop));
        SceneObject& eyes = e.createObject("yellowRay1", maniac);
        // The sight ray starts 2.2 above the floor, below the top of the player's capsule at 2.78,
        // so a player standing straight ahead on the floor is hit by it.
        eyes.setLocalPosition({0, 2.2f, 0.3f});
        SceneObject& doorRay = e.createObject("yellowRay2", maniac);
        // The door ray starts lower, at 1.2, well inside the height of the 3 m doors that the
        // tests put in front of it.
        doorRay.setLocalPosition({0, 1.2f, 0.3f});
        smash = &e.createObject("maniacHandSmash", maniac);
        // Starts inactive, so finding it active in a check means that rule 5 switched it on.
        smash->setActive(false);
        hand = &e.createObject("monsterHand", maniac);
        hand->setLayer(8);
        auto* handBox = hand->addComponent<BoxCollider>();
        handBox->isTrigger = true;
        handBox->refresh();
        SceneObject& b = e.createObject("breathSoundHolder", maniac);
        breath = b.addComponent<AudioSource>();
        breath->setPlayOnAwake(false);
        auto* mb = b.addComponent<maniacBreath>();
        mb->breathSlow = "slow";
        mb->breathFast = "fast";
        mb->hurt = "hurt";
        mb->freezed = "freezed";
        SceneObject& s = e.createObject("screamSoundHolder", maniac);
        scream = s.addComponent<AudioSource>();
        scream->setPlayOnAwake(false);
        auto* ms = s.addComponent<maniacScream>();
        ms->seePlayerSound = "see";
        ms->hitSword = "sword";
        ms->scream = "scream";

        // Added last, when the objects it refers to exist. The assignments below must be finished
        // before the first frame is run.
        ai = maniac->addComponent<AIfollow>();
        ai->animationHolder = &holder;
        ai->monsterHeadAnim = &head;
        ai->yellowRay1 = &eyes;
        ai->yellowRayLenght = 12;
        ai->yellowRay2 = &doorRay;
        ai->maniacHandSmash = smash;
        ai->monsterHand = hand;
        ai->breathSoundHolder = &b;
        ai->screamSoundHolder = &s;
        ai->maniacFootstepsWalk = "walk";
        ai->maniacFootstepsFollow = "follow";
    }

    // The size is the full extent and the position is the centre, so a 3 m high block that is to
    // stand on the floor goes to y = 1.5. The size is set before refresh() is called.
    SceneObject& block(const std::string& name, Vec3 pos, Vec3 size) {
        SceneObject& o = e.createObject(name);
        o.setPosition(pos);
        auto* c = o.addComponent<BoxCollider>();
        c->size = size;
        c->refresh();
        return o;
    }

    void run(int frames) {
        for (int i = 0; i < frames; ++i) e.frame(0.02);
    }
    // Adding 0.5 rounds to the nearest frame. The cast alone cuts off the fraction, so a quotient
    // that lands just under a whole number would lose a frame: 2.9 s has to be 145 frames, not
    // 144.
    void seconds(float s) { run(static_cast<int>(s / 0.02f + 0.5f)); }

    // The maniac at `at` facing +z, past its start-up, with its target `target` (null: a waypoint
    // far away) and its wait switched off.
    void place(Vec3 at, SceneObject* target = nullptr) {
        // Start draws a waypoint and sets its own flags, so it has to be over before the lines
        // below; otherwise it would overwrite the target chosen here on the first frame of the
        // test.
        run(1);  // Start
        agent->warp(at);
        maniac->setRotation(identityQuat());
        // The fallback stands at (27, 0, 25), nearly 37 m from the origin, so a short case does
        // not reach it. A setup that wants other flags or timers must set them after place(),
        // which resets these.
        ai->target = target ? target : e.find("ManiacNav19");
        ai->timerOnOff = false;
        ai->timer = 0;
        ai->Stucktimer = 0;
    }
    // Takes the point on the floor under the player and adds the 1.4 of his centre. Distances
    // measured to him therefore contain that height: 8 m ahead is about 8.12.
    void playerAt(Vec3 p) { player->setPosition(p + Vec3(0, 1.4f, 0)); }
    bool playing(const char* c) { return MyHelper::IsPlaying(anim, c); }
    // Dereferences the state directly, so the name has to be one of the clips added to the
    // animation holder.
    float clipSpeed(const char* c) { return MyHelper::AnimState(anim, c)->speed; }
    // A missing target becomes a readable text, so a comparison fails with a message instead of
    // dereferencing null.
    std::string targetName() const { return ai->target ? ai->target->name() : "<none>"; }
};

// --- the thirteen rules --------------------------------------------------------------------------

struct RuleCase {
    // Goes into the trace of a failing case; it is what tells the cases apart in the output.
    const char* rule;
    std::function<void(Rig&)> setup;
    float seconds;  // run after the setup
    // Gets the rig too and not just its values, so a check may run more frames and look at a
    // second moment.
    std::function<void(Rig&)> check;
};

// Each entry works on a fresh Rig, so the order of the entries has no effect on the results. The
// number at the head of a text is the rule's place in the frame, and texts with "before" pin the
// order of two rules.
const RuleCase kRules[] = {
    {"1 freeze: applied once, clips and agent stopped, frozen breath; the frame ends there",
     [](Rig& r) {
         r.place({0, 0, 0});
         r.playerAt({0, 0, 8});
         // A real distance cannot be negative, so a -1 that survives shows that rule 3 was not
         // reached in any of these frames.
         r.ai->distance = -1;
         r.ai->monsterIsFreezed = true;
     },
     0.1f,
     [](Rig& r) {
         EXPECT_TRUE(r.ai->disableMonster);
         EXPECT_EQ(r.agent->speed, 0);
         EXPECT_EQ(r.clipSpeed("Walk"), 0);
         EXPECT_EQ(r.clipSpeed("attack"), 0);
         EXPECT_EQ(r.breath->clipName(), "freezed");
         EXPECT_EQ(r.ai->distance, -1) << "nothing after the freeze runs";
     }},
    {"2 hurt: first frame plays hurt and takes the hand's volume away; the frame ends there",
     [](Rig& r) {
         r.place({0, 0, 0});
         r.playerAt({0, 0, 8});
         r.ai->distance = -1;
         r.ai->monsterHurt = true;
     },
     0.1f,
     [](Rig& r) {
         EXPECT_TRUE(r.playing("hurt"));
         EXPECT_FALSE(r.hand->getComponent<Collider>()->enabled());
         EXPECT_EQ(r.agent->speed, 0);
         // The timer counts down from 2; five frames of 0.02 leave 1.9. The tolerance of 0.03
         // leaves room for one frame more or less.
         EXPECT_NEAR(r.ai->timerCount2, 2 - 0.1f, 0.03f);
         EXPECT_EQ(r.ai->distance, -1) << "nothing after the hurt runs while hurt";
     }},
    {"2 hurt ends after 2 s: the hand's volume back, the timer at 2, the rules run again",
     [](Rig& r) {
         r.place({0, 0, 0});
         r.playerAt({0, 0, 8});
         r.ai->monsterHurt = true;
     },
     2.1f,
     [](Rig& r) {
         EXPECT_FALSE(r.ai->monsterHurt);
         EXPECT_TRUE(r.hand->getComponent<Collider>()->enabled());
         EXPECT_EQ(r.ai->timerCount2, 2);
         // The distance is measured again, about 8.12 with the player's 1.4 of height, which shows
         // that the frame no longer ends at rule 2.
         EXPECT_NEAR(r.ai->distance, glm::length(Vec3(0, 1.4f, 8)), 0.05f);
     }},
    {"3 distances to the player and to the target every frame",
     [](Rig& r) {
         r.place({0, 0, 0}, &r.e.createObject("spot"));
         r.ai->target->setPosition({3, 0, 4});
         r.playerAt({6, 0, 8});
         // Keeps the maniac at the origin, so the expected distances do not drift while the frames
         // run.
         r.agent->speed = 0;
     },
     0.04f,
     [](Rig& r) {
         // Compared with where the maniac is now and with a very small tolerance, so a distance
         // left over from an earlier frame would show if it had moved.
         EXPECT_NEAR(r.ai->distanceWaypoint, glm::distance(r.maniac->position(), Vec3(3, 0, 4)), 1e-4f);
         EXPECT_NEAR(r.ai->distance, glm::distance(r.maniac->position(), r.player->position()), 1e-4f);
         EXPECT_NEAR(r.ai->distance, glm::length(Vec3(6, 1.4f, 8)), 0.05f);
     }},
    {"4 standing: idle and no footsteps",
     [](Rig& r) {
         r.place({0, 0, 0});
         r.agent->speed = 0;
         // Started by hand so that the check proves the rule stops the sound; without this it
         // would be silent anyway.
         r.steps->play();
     },
     0.5f,
     [](Rig& r) {
         EXPECT_FALSE(r.ai->maniacMoving);
         EXPECT_TRUE(r.playing("idle"));
         EXPECT_FALSE(r.steps->isPlaying());
         EXPECT_FALSE(r.ai->footstepPlaying);
     }},
    {"4 moving on patrol: Walk at 1.4 and the patrol footsteps",
     [](Rig& r) {
         r.place({0, 0, 0});
     },
     0.5f,
     [](Rig& r) {
         EXPECT_TRUE(r.ai->maniacMoving);
         EXPECT_TRUE(r.playing("Walk"));
         EXPECT_FLOAT_EQ(r.clipSpeed("Walk"), 1.4f);
         EXPECT_TRUE(r.steps->isPlaying());
         EXPECT_EQ(r.steps->clipName(), "walk");
     }},
    {"5 the smashing hand is out exactly while it knows where the player is",
     [](Rig& r) {
         r.place({0, 0, 0});
         // Behind its back and 20 m away: out of the sight ray, the chase range and the strike
         // range, so seePlayer alone decides about the hand.
         r.playerAt({0, 0, -20});
         r.ai->seePlayer = true;
     },
     0.1f, [](Rig& r) { EXPECT_TRUE(r.smash->activeSelf()); }},
    {"6 knowledge runs out: seePlayer off, the timer full again, the hand away",
     [](Rig& r) {
         r.place({0, 0, 0});
         r.playerAt({0, 0, -20});
         r.ai->seePlayer = true;
         // Lasts one frame and runs out in the second: 0.03 - 0.02 = 0.01, then below zero. The
         // other frames show that the refilled timer stays full while it knows nothing.
         r.ai->playerVisibleTimer = 0.03f;
     },
     0.1f,
     [](Rig& r) {
         EXPECT_FALSE(r.ai->seePlayer);
         EXPECT_EQ(r.ai->playerVisibleTimer, AIfollow::kKnowledgeSeconds);
         EXPECT_FALSE(r.smash->activeSelf());
     }},
    {"6 the knowledge stands still while it strikes",
     [](Rig& r) {
         r.place({0, 0, 0});
         r.playerAt({0, 0, 2});
         r.ai->seePlayer = true;
         r.ai->attackingPlayer = true;
         // The check asks for exactly 5, so a single frame of countdown would fail it.
         r.ai->playerVisibleTimer = 5;
         r.ai->yellowRay1 = nullptr;  // no sight ray refill
     },
     0.5f, [](Rig& r) { EXPECT_EQ(r.ai->playerVisibleTimer, 5); }},
    {"6 before 7: knowledge lost in the frame it would have struck: no strike",
     [](Rig& r) {
         r.place({0, 0, 0});
         r.playerAt({0, 0, 2});
         r.ai->seePlayer = true;
         // Less than one frame, and the case runs just one. He is about 2.4 m away, inside the
         // strike range, so only the order of the rules prevents the strike.
         r.ai->playerVisibleTimer = 0.01f;
         r.ai->yellowRay1 = nullptr;
     },
     0.02f,
     [](Rig& r) {
         EXPECT_FALSE(r.ai->seePlayer);
         EXPECT_FALSE(r.ai->attackingPlayer);
     }},
    {"7 strike within 4: attacking, the player its target, attack at 1.2, still after 0.5 s",
     [](Rig& r) {
         r.place({0, 0, 0});
         // With the 1.4 of height he is about 2.4 m away, under the attack range of 4.
         r.playerAt({0, 0, 2});
         r.ai->seePlayer = true;
     },
     0.6f,
     [](Rig& r) {
         EXPECT_TRUE(r.ai->attackingPlayer);
         EXPECT_EQ(r.targetName(), "Player");
         EXPECT_TRUE(r.ai->startHittingPlayer);
         EXPECT_FLOAT_EQ(r.clipSpeed("attack"), 1.2f);
         EXPECT_EQ(r.agent->speed, 0);
         EXPECT_FALSE(r.ai->FollowPlayer);
     }},
    {"7 chase between 4 and 10: speed 7.6, stop 4.5 short, fast breath and the scream once",
     [](Rig& r) {
         r.place({0, 0, 0});
         // About 8.12 m away, between the attack range of 4 and the sight range of 10.
         r.playerAt({0, 0, 8});
         r.ai->seePlayer = true;
     },
     0.1f,
     [](Rig& r) {
         EXPECT_TRUE(r.ai->FollowPlayer);
         EXPECT_FALSE(r.ai->stopFollow);
         EXPECT_FLOAT_EQ(r.agent->speed, AIfollow::kChaseSpeed);
         EXPECT_FLOAT_EQ(r.agent->stoppingDistance, AIfollow::kChaseStoppingDistance);
         EXPECT_TRUE(r.ai->maniacSeePlayer);
         EXPECT_EQ(r.breath->clipName(), "fast");
         EXPECT_EQ(r.scream->clipName(), "see");
         EXPECT_EQ(r.steps->clipName(), "follow");
     }},
    {"7 hiding cuts the knowledge to 4, once per hiding",
     [](Rig& r) {
         r.place({0, 0, 0});
         r.playerAt({0, 0, -20});
         r.ai->seePlayer = true;
         // Cut to 4 once, then one second of countdown gives 3. Without the cut it would be 8, and
         // with a cut repeated each frame it would stay near 4.
         r.ai->playerVisibleTimer = 9;
         r.ai->playerHiding = true;
         r.ai->yellowRay1 = nullptr;
     },
     1.0f,
     [](Rig& r) {
         // The latch that makes the cut happen once; while it is set, the countdown goes on from
         // the cut value.
         EXPECT_TRUE(r.ai->reduseraTimerHiding);
         EXPECT_NEAR(r.ai->playerVisibleTimer, 3, 0.05f);
     }},
    {"7 before 10: hidden but still in its sight, the ray fills the cut knowledge again",
     [](Rig& r) {
         r.place({0, 0, 0});
         r.playerAt({0, 0, 6});
         r.ai->seePlayer = true;
         // In the single frame rule 7 cuts 9 down to 4 and rule 10 then fills it up. In the
         // opposite order the frame would end near 4, not at the full value.
         r.ai->playerVisibleTimer = 9;
         r.ai->playerHiding = true;
         r.agent->speed = 0;
     },
     0.02f,
     [](Rig& r) {
         EXPECT_TRUE(r.ai->reduseraTimerHiding);
         EXPECT_TRUE(r.ai->PlayerVisible);
         EXPECT_EQ(r.ai->playerVisibleTimer, AIfollow::kKnowledgeSeconds);
     }},
    {"8 ten seconds within 7 of its waypoint, then one of the first seven at 3.8",
     [](Rig& r) {
         r.place({0, 0, 0});
         r.ai->target = r.e.find("ManiacNav19");
         r.ai->target->setPosition({0, 0, 3});
         // place() switched the wait off, so it is switched on again here, with the waypoint moved
         // to 3 m away to be inside the 7.
         r.ai->timerOnOff = true;
         // Crosses ten seconds after about five of the ten frames. The timer must then be below
         // 0.2 in the check, which a timer that was not reset, at about 10.1, would not be.
         r.ai->timer = 9.9f;
     },
     0.2f,
     [](Rig& r) {
         const std::string t = r.targetName();
         // rfind with position 0 finds the prefix only at the very start of the name. It is an
         // ASSERT because the number is cut out behind the prefix, and stoi throws when there is
         // none.
         ASSERT_EQ(t.rfind(AIfollow::kNavPrefix, 0), 0u) << t;
         const int k = std::stoi(t.substr(std::string(AIfollow::kNavPrefix).size()));
         EXPECT_GE(k, 1);
         EXPECT_LE(k, 7);
         EXPECT_FLOAT_EQ(r.agent->speed, AIfollow::kPatrolSpeed);
         EXPECT_FALSE(r.ai->timerOnOff);
         EXPECT_LT(r.ai->timer, 0.2f);
     }},
    {"9 the agent walks to its target",
     [](Rig& r) {
         r.place({0, 0, 0}, &r.e.createObject("spot"));
         r.ai->target->setPosition({6, 0, 12});
     },
     0.1f,
     [](Rig& r) {
         // Has to stop the check when there is no destination, since the next line dereferences
         // it.
         ASSERT_TRUE(r.agent->destination());
         EXPECT_NEAR(glm::distance(*r.agent->destination(), Vec3(6, 0, 12)), 0, 0.01f);
     }},
    {"9 a chase lost: stands still, slow breath; 5 s later a new waypoint, 10 s more and it walks on",
     [](Rig& r) {
         r.place({0, 0, 0});
         // These three flags, with seePlayer still off, are the state of a chase whose player has
         // just been lost.
         r.ai->stopFollow = false;
         r.ai->FollowPlayer = true;
         r.ai->maniacSeePlayer = true;
     },
     5.2f,
     [](Rig& r) {
         EXPECT_TRUE(r.ai->stopFollow);
         EXPECT_FALSE(r.ai->FollowPlayer);
         EXPECT_FALSE(r.ai->maniacSeePlayer);
         EXPECT_EQ(r.breath->clipName(), "slow");
         EXPECT_EQ(r.agent->speed, 0) << "the new waypoint is walked to only 10 s later";
         EXPECT_EQ(r.targetName().rfind(AIfollow::kNavPrefix, 0), 0u);
         // 5.2 + 10 = 15.2 s in all, just past the 5 s until the draw and the 10 s until it walks.
         r.seconds(10);
         EXPECT_FLOAT_EQ(r.agent->speed, AIfollow::kPatrolSpeed);
     }},
    {"10 the sight ray changes nothing while it does not know where he is",
     [](Rig& r) {
         r.place({0, 0, 0});
         // Straight ahead and inside the 12 of the sight ray, so it is the missing knowledge that
         // keeps him unseen, not the geometry.
         r.playerAt({0, 0, 6});
         r.agent->speed = 0;
     },
     0.1f,
     [](Rig& r) {
         EXPECT_FALSE(r.ai->PlayerVisible);
         EXPECT_FALSE(r.ai->seePlayer);
     }},
    {"10 knowing, the sight ray on anything else: not visible",
     [](Rig& r) {
         r.place({0, 0, 0});
         // Stands between the eyes and the player and reaches from the floor to y = 4, so the ray
         // at 2.2 meets the wall first.
         r.block("Wall", {0, 2, 3}, {4, 4, 0.2f});
         r.playerAt({0, 0, 6});
         r.agent->speed = 0;
         r.ai->seePlayer = true;
         // Set beforehand so that the check shows the rule clearing it. The timer below 6 shows in
         // the same way that no refill took place.
         r.ai->PlayerVisible = true;
         r.ai->playerVisibleTimer = 6;
     },
     0.1f,
     [](Rig& r) {
         EXPECT_FALSE(r.ai->PlayerVisible);
         EXPECT_LT(r.ai->playerVisibleTimer, 6);
     }},
    {"11 patrolling, a closed old door in its ray: open after 3 s",
     [](Rig& r) {
         r.place({0, 0, 0});
         // Reaches from the floor to y = 3, so the door ray at 1.2 meets it. The tag set next
         // marks it as closed.
         SceneObject& d = r.block("OldDoor", {0, 1.5f, 3}, {2, 3, 0.2f});
         d.setTag("doorClosed");
         d.addComponent<ClipPlayer>()->addClip(clip("InnerdoorOpen", 1, WrapMode::Once));
         r.agent->speed = 0;
     },
     2.9f,
     [](Rig& r) {
         SceneObject* d = r.e.find("OldDoor");
         EXPECT_FALSE(MyHelper::IsPlaying(d, "InnerdoorOpen"));
         // The two looks, at 2.9 s and 3.1 s, enclose the moment of opening at 3 s.
         r.seconds(0.2f);
         EXPECT_TRUE(MyHelper::IsPlaying(d, "InnerdoorOpen"));
         // The wait counts down, so a value above 2.5 right after the opening means it was filled
         // up again.
         EXPECT_GT(r.ai->seeClosedDoorTimer, 2.5f) << "patrolling, the wait starts over";
     }},
    {"12 close and not seeing him: turns slowly to its target, stops 4.5 short",
     [](Rig& r) {
         r.place({0, 0, 0});
         r.ai->yellowRay1 = nullptr;
         r.playerAt({3, 0, 0});  // to its right, out of the sight ray
         r.ai->seePlayer = true;
         r.ai->playerHiding = true;  // no strike: hidden and not visible
         r.ai->target = r.player;
         r.agent->speed = 0;
     },
     1.0f,
     [](Rig& r) {
         EXPECT_FLOAT_EQ(r.agent->stoppingDistance, AIfollow::kChaseStoppingDistance);
         const float yaw = r.maniac->eulerAngles().y;
         // The player is 90 degrees to the right. A factor of 0.1 per second covers about a tenth
         // of that in one second, some 9 degrees, well inside both limits; a snap to the target
         // would give 90.
         EXPECT_GT(yaw, 0.5f);
         EXPECT_LT(yaw, 30.0f) << "a factor of 0.1 per second is slow";
     }},
    {"13 forty seconds without a chase: a new draw among all nineteen",
     [](Rig& r) {
         r.place({0, 0, 0});
         // Passes 40 in the third frame of 0.02, and the remaining frames leave the restarted
         // timer far below 1.
         r.ai->Stucktimer = 39.95f;
         r.ai->stopFollow = false;  // so that the draw's own stopFollow shows
     },
     0.1f,
     [](Rig& r) {
         EXPECT_LT(r.ai->Stucktimer, 1);
         EXPECT_EQ(r.targetName().rfind(AIfollow::kNavPrefix, 0), 0u) << r.targetName();
         EXPECT_TRUE(r.ai->stopFollow);
     }},
};

class ManiacRules : public ::testing::TestWithParam<RuleCase> {};

// The rig is built first, the setup then brings it past Start through place(), and the check looks
// at the state after the given time. A new rule needs only a new entry in kRules.
TEST_P(ManiacRules, Rule) {
    const RuleCase& c = GetParam();
    SCOPED_TRACE(c.rule);
    Rig r;
    c.setup(r);
    r.seconds(c.seconds);
    c.check(r);
}

// Copies the whole table, so each entry becomes a test of its own, numbered by its place in the
// table.
INSTANTIATE_TEST_SUITE_P(AIfollow, ManiacRules, ::testing::ValuesIn(kRules));

TEST(Maniac, StartUpPatrolsTowardOneOfItsWaypointsWithTheWalkLoop) {
    Rig r;
    r.run(2);
    EXPECT_EQ(r.ai->seeRange, 10);
    EXPECT_EQ(r.ai->attackRange, 4);
    EXPECT_TRUE(r.ai->stopFollow);
    EXPECT_TRUE(r.ai->StucktimerOnOff);
    EXPECT_EQ(r.ai->player.get(), r.player);
    EXPECT_GE(r.ai->number, 1);
    EXPECT_LE(r.ai->number, 38);
    // Half the drawn number, rounded up, is the waypoint: 1 and 2 give the first, 37 and 38 the
    // nineteenth. That is why the limit above is 38 for nineteen waypoints.
    EXPECT_EQ(r.targetName(), AIfollow::kNavPrefix + std::to_string(static_cast<int>(std::ceil(r.ai->number / 2))));
    EXPECT_EQ(r.breath->clipName(), "slow");
    EXPECT_TRUE(MyHelper::IsPlaying(r.ai->monsterHeadAnim.get(), "ManiacHeadAnim"));
    // navAt counts from 1, like the names.
    for (int k = 1; k <= AIfollow::kWaypoints; ++k)
        EXPECT_EQ((*r.ai->navAt(k))->name(), AIfollow::kNavPrefix + std::to_string(k));
}

// The enemy's waypoints "Nav1".."Nav16" and the maniac's in one scene, made in either order: every
// waypoint the maniac ever draws is one of its own.
TEST(Maniac, ItsWaypointsAreItsOwnWhicheverSetTheSceneMakesFirst) {
    for (bool herFirst : {true, false}) {
        SCOPED_TRACE(herFirst ? "her waypoints made first" : "its waypoints made first");
        Rig r(herFirst);
        r.run(1);
        std::set<const SceneObject*> drawn{r.ai->target.get()};
        for (int i = 0; i < 60; ++i) {
            // Goes through 1 to 19 three times and then up to 3, so the draws do not all begin
            // from the same number.
            r.ai->number = static_cast<float>(1 + i % AIfollow::kWaypoints);
            r.ai->newNav();
            drawn.insert(r.ai->target.get());
            r.ai->startRoutine(r.ai->randomNavAfterAttack());
            // Taken straight after the start, with no frame in between, so whatever target the
            // routine has set by then is recorded.
            drawn.insert(r.ai->target.get());
        }
        // Adds the whole table, so the set is complete whatever the random draws gave. The
        // equality below then fails just for a waypoint that is not one of the rig's nineteen, or
        // for a table that lacks one.
        for (int k = 1; k <= AIfollow::kWaypoints; ++k) drawn.insert(r.ai->navAt(k)->get());
        EXPECT_EQ(drawn, r.itsWaypoints);
        EXPECT_EQ(r.e.find("Nav1")->position(), Vec3(-20, 0, 20)) << "hers are still found by her names";
    }
}

// --- the bats ------------------------------------------------------------------------------------

struct BatsRig {
    Rig r;
    SceneObject* volume = nullptr;
    SceneObject* next = nullptr;
    SceneObject* bats = nullptr;
    SceneObject* holder = nullptr;
    batsTrigger* trigger = nullptr;

    // Both volumes hang under one holder, which the second volume removes. The bats start
    // inactive, and the last line runs a frame so that the components have started before a test
    // calls them.
    BatsRig() {
        holder = &r.e.createObject("batTriggers");
        volume = &r.e.createObject("batsTrigger", holder);
        trigger = volume->addComponent<batsTrigger>();
        next = &r.e.createObject("batsNextTrigger", holder);
        // Waits for the first volume, which switches it on when the player enters.
        next->setActive(false);
        auto* tb = next->addComponent<TriggerBats>();
        SceneObject& batsHolder = r.e.createObject("batsHolder");
        bats = &r.e.createObject("bats", &batsHolder);
        bats->setActive(false);
        // Sits on the parent, which stays active while the bats below it are switched on and off.
        batsHolder.addComponent<destroyBats>()->bats = bats;
        trigger->NOS = r.maniac;
        trigger->nextTrigger = next;
        trigger->bats = bats;
        tb->bats = bats;
        tb->triggerHolder = holder;
        r.run(1);
    }
    // The capsule the rig gave the player; the tests hand it to onTriggerEnter themselves instead
    // of walking him into the volume.
    Collider& playerCollider() { return *r.player->getComponent<Collider>(); }
};

TEST(Bats, ThePlayerLetsThemOutAndSetsTheManiacOnHimOnce) {
    BatsRig b;
    b.r.place({0, 0, 0});
    b.r.playerAt({0, 0, 8});
    // Called directly, so the checks that follow see what the call itself did, before any frame
    // has run.
    b.trigger->onTriggerEnter(b.playerCollider());
    EXPECT_TRUE(b.r.ai->seePlayer);
    EXPECT_TRUE(b.r.ai->FollowPlayer);
    EXPECT_TRUE(b.bats->activeSelf());
    EXPECT_TRUE(b.next->activeSelf());
    // The volume switches itself off, and this is what makes it work once.
    EXPECT_FALSE(b.volume->activeSelf());
    // The next frame it runs at him.
    b.r.run(1);
    EXPECT_FALSE(b.r.ai->stopFollow);
    EXPECT_FLOAT_EQ(b.r.agent->speed, AIfollow::kChaseSpeed);
}

// The crate has a collider but not the player's tag, so the volume must leave the maniac, the bats
// and itself as they were.
TEST(Bats, AnythingButThePlayerLeavesThemIn) {
    BatsRig b;
    SceneObject& box = b.r.block("crate", {5, 0.5f, 5}, {1, 1, 1});
    b.trigger->onTriggerEnter(*box.getComponent<Collider>());
    EXPECT_FALSE(b.r.ai->seePlayer);
    EXPECT_FALSE(b.bats->activeSelf());
    EXPECT_TRUE(b.volume->activeSelf());
}

TEST(Bats, TheyGoAwayTwoSecondsAfterComingOutEveryTime) {
    BatsRig b;
    b.bats->setActive(true);
    // 1.9 s and then 2.1 s enclose the limit of two seconds. The second round would fail if the
    // time of the first were not started afresh.
    b.r.seconds(1.9f);
    EXPECT_TRUE(b.bats->activeSelf());
    b.r.seconds(0.2f);
    EXPECT_FALSE(b.bats->activeSelf());
    b.bats->setActive(true);  // out again: a fresh two seconds
    b.r.seconds(1.9f);
    EXPECT_TRUE(b.bats->activeSelf());
    b.r.seconds(0.2f);
    EXPECT_FALSE(b.bats->activeSelf());
}

TEST(Bats, TheNextVolumeLetsThemOutForAFloorTaggedObjectAndTheTriggersGo) {
    BatsRig b;
    // Switched on by hand, since the first volume is not entered here.
    b.next->setActive(true);
    SceneObject& board = b.r.block("board", {5, 0.5f, 5}, {1, 0.1f, 1});
    auto* tb = b.next->getComponent<TriggerBats>();
    tb->onTriggerEnter(*board.getComponent<Collider>());
    EXPECT_FALSE(b.bats->activeSelf()) << "only an object tagged floor";
    // The rig's own floor has the tag "golv", so it does not count as a floor for this volume.
    board.setTag("floor");
    tb->onTriggerEnter(*board.getComponent<Collider>());
    EXPECT_TRUE(b.bats->activeSelf());
    // The holder is looked up after a frame has passed, not straight after the call.
    b.r.run(1);
    EXPECT_EQ(b.r.e.find("batTriggers"), nullptr);
}

// --- the wardrobe it searches, the volumes that move it ---------------------------------------

// The pair of wardrobe doors in front of the maniac's door ray, with their own clips from content.
struct WardrobeRig {
    Rig r;
    SceneObject* doorV = nullptr;
    SceneObject* doorH = nullptr;
    SceneObject* button = nullptr;
    triggerCloseGarderobdoor* shut = nullptr;

    // Wires the three parts to each other: each door knows the other one, and both doors and the
    // inner volume share the button, the player and the maniac. This is how opening one door can
    // open both and end the hiding.
    WardrobeRig() {
        button = &r.e.createObject("doorButton");
        // Hidden until the player is shut in; the tests use it as a sign of whether he is.
        button->setActive(false);
        // This leaf covers x from -0.75 to 0.05 and the other one from 0.05 to 0.85. The door ray
        // of a maniac at the origin runs along x = 0 and so meets this leaf, whose tag the tests
        // watch.
        doorV = &leaf("garderobDoorV", {-0.35f, 1.5f, 3}, {"VgarderobDoorOpen", "VgarderobDoorClose"});
        doorH = &leaf("garderobDoorH", {0.45f, 1.5f, 3}, {"HgarderobDoorOpen", "HgarderobDoorClose"});
        auto* v = doorV->addComponent<IfgarderobDoorOpens>();
        auto* h = doorH->addComponent<IfHgarderobDoorOpens>();
        v->gardeDoorH = doorH;
        h->gardeDoorV = doorV;
        // The casts give both pointers the type of the common base; a braced list in a range-for
        // cannot be deduced from two different types.
        for (GarderobDoorOpens* d : {static_cast<GarderobDoorOpens*>(v), static_cast<GarderobDoorOpens*>(h)}) {
            d->doorButton = button;
            d->player = r.player;
            d->nos = r.maniac;
        }
        SceneObject& inside = r.e.createObject("garderobCloseTrigger");
        // Has no collider of its own here, because shutIn calls its onTriggerEnter directly.
        shut = inside.addComponent<triggerCloseGarderobdoor>();
        shut->doorButton = button;
        shut->doorV = doorV;
        shut->doorH = doorH;
        shut->player = r.player;
        shut->nos = r.maniac;
    }
    SceneObject& leaf(const std::string& name, Vec3 at, std::vector<std::string> clips) {
        SceneObject& d = r.block(name, at, {0.8f, 3, 0.06f});
        auto* body = d.addComponent<Body>();
        // The leaf is moved by its clips, so the physics must neither push it nor let it fall.
        body->isKinematic = true;
        body->useGravity = false;
        auto* p = d.addComponent<ClipPlayer>();
        p->playAutomatically = false;
        p->clips = std::move(clips);
        return d;
    }
    // Shut in: the doors swing to (half a second); then, if asked, the maniac learns where he is.
    void shutIn(bool thenItKnows = false) {
        // Behind the leaves, which stand at z = 3, seen from a maniac at the origin.
        r.playerAt({0, 0, 3.6f});
        shut->onTriggerEnter(*r.player->getComponent<Collider>());
        r.seconds(0.6f);
        if (!thenItKnows) return;
        r.ai->seePlayer = true;
        r.ai->playerVisibleTimer = AIfollow::kKnowledgeSeconds;
        // Allows the cut of rule 7 to happen again, so the full knowledge given here drops to 4
        // seconds in the frames that follow.
        r.ai->reduseraTimerHiding = false;
    }
};

TEST(ManiacWardrobe, KnowingWhereHeIsItsDoorRayOpensTheShutWardrobeAfterThreeSeconds) {
    WardrobeRig w;
    w.r.place({0, 0, 0});
    // Keeps it in place, so its door ray stays on the leaf.
    w.r.agent->speed = 0;
    w.shutIn(true);
    EXPECT_TRUE(w.r.ai->playerHiding);
    EXPECT_EQ(w.doorV->tag(), "garderobDoorV");
    // The wait for the door is 3 s and the hidden player is remembered for 4, so the wardrobe
    // opens while it still knows. A longer door wait or a shorter memory would break this order.
    w.r.seconds(2.9f);
    EXPECT_TRUE(w.r.ai->playerHiding) << "still shut before the three seconds";
    w.r.seconds(0.3f);
    // Both doors open, he is not hidden any more, and the maniac's knowledge is not out yet.
    EXPECT_FALSE(w.r.ai->playerHiding);
    // The ray met the other leaf, so this one plays because the doors open as a pair.
    EXPECT_TRUE(MyHelper::IsPlaying(w.doorH, "HgarderobDoorOpen"));
    EXPECT_EQ(w.doorV->tag(), "Untagged");
    EXPECT_FALSE(w.button->activeSelf());
}

TEST(ManiacWardrobe, NotKnowingWhereHeIsItPassesTheShutWardrobe) {
    WardrobeRig w;
    w.r.place({0, 0, 0});
    w.r.agent->speed = 0;
    w.shutIn();
    // Longer than the 3 s after which a maniac that knows would have opened it.
    w.r.seconds(4);
    EXPECT_TRUE(w.r.ai->playerHiding);
    EXPECT_EQ(w.doorV->tag(), "garderobDoorV");
}

TEST(ManiacWardrobe, ShutInHeIsForgottenWithinFourSeconds) {
    WardrobeRig w;
    w.r.place({0, 0, 0});
    // With the door ray gone nothing opens the wardrobe, so the memory can run out. 3.9 s and 4.1
    // s enclose the 4 to which hiding cuts it.
    w.r.ai->yellowRay2 = nullptr;  // its door ray elsewhere
    w.r.agent->speed = 0;
    w.shutIn(true);
    w.r.seconds(3.9f);
    EXPECT_TRUE(w.r.ai->seePlayer);
    w.r.seconds(0.2f);
    EXPECT_FALSE(w.r.ai->seePlayer);
}

TEST(ManiacWardrobe, TheDoorButtonPushesBothDoorsOpenFromInside) {
    WardrobeRig w;
    w.r.run(1);
    w.shutIn();
    EXPECT_TRUE(w.button->activeSelf());
    // Called on one leaf; the checks expect both leaves to open and the hiding to end.
    w.doorV->getComponent<IfgarderobDoorOpens>()->pushOpen();
    w.r.run(2);
    EXPECT_TRUE(MyHelper::IsPlaying(w.doorV, "VgarderobDoorOpen"));
    EXPECT_TRUE(MyHelper::IsPlaying(w.doorH, "HgarderobDoorOpen"));
    EXPECT_FALSE(w.r.ai->playerHiding);
    EXPECT_FALSE(w.button->activeSelf());
}

struct TeleportCase {
    const char* name;
    // Copied to seePlayer before the volume is entered.
    bool knows;
    bool moves;
};

class ManiacTeleport : public ::testing::TestWithParam<TeleportCase> {};

TEST_P(ManiacTeleport, ThePlayerMovesItOnlyWhileItDoesNotKnowWhereHeIs) {
    const TeleportCase& c = GetParam();
    Rig r;
    r.place({0, 0, 0});
    SceneObject& point = r.e.createObject("teleportPoint");
    point.setPosition({10, 0, -10});
    auto* t = r.e.createObject("teleportMonsterTrigger").addComponent<TeleportMonster>();
    t->monster = r.maniac;
    t->teleportPoint = &point;
    r.ai->seePlayer = c.knows;
    t->onTriggerEnter(*r.player->getComponent<Collider>());
    r.run(1);
    // The product with (1, 0, 1) drops the height, so just the place on the floor counts. In the
    // one frame it can walk at most 3.8 * 0.02 = 0.076, which is under the 0.1. Comparing with
    // c.moves covers both outcomes.
    EXPECT_EQ(glm::distance(r.maniac->position() * Vec3(1, 0, 1), Vec3(10, 0, -10)) < 0.1f, c.moves);
    EXPECT_TRUE(r.maniac->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(TeleportMonster, ManiacTeleport,
                         ::testing::Values(TeleportCase{"not knowing", false, true},
                                           TeleportCase{"knowing", true, false}));

TEST(ManiacTeleport, AnObjectTaggedManiacIsSentToItsPoint) {
    Rig r;
    r.place({0, 0, 0});
    SceneObject& point = r.e.createObject("teleportPointNOS");
    point.setPosition({-10, 0, 10});
    auto* t = r.e.createObject("teleportAwayTrigger").addComponent<teleportAwayTrigger>();
    t->NOS = r.maniac;
    t->teleportPointNOS = &point;
    // The player enters first and must change nothing: the maniac is about 14 m from the point and
    // has to stay more than 1 m away.
    t->onTriggerEnter(*r.player->getComponent<Collider>());
    r.run(1);
    EXPECT_GT(glm::distance(r.maniac->position(), point.position()), 1) << "the player is not the maniac";
    // Now the maniac's own collider enters the same volume, so the tag of the entering object is
    // the difference between the two calls.
    t->onTriggerEnter(*r.maniac->getComponent<BoxCollider>());
    r.run(1);
    EXPECT_LT(glm::distance(r.maniac->position() * Vec3(1, 0, 1), Vec3(-10, 0, 10)), 0.1f);
}

}  // namespace

// The noise makers on the small house of enemy_rig.h: which flags each one raises on the enemy,
// its sound, the marker hand-over ("TempNavObjects(Clone)" → "...Old" → removed), what happens
// to the piece afterwards, the trigger members, and the enemy walking to a real fall's marker.
#include <gtest/gtest.h>

#include <functional>

#include "enemy/noise_makers.h"
#include "enemy_rig.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"

using namespace eng;
using enemy_rig::Rig;

namespace {

// A marker's state is carried by its name here: the same object is renamed from the first to the
// second when a newer noise takes over, so find and countNamed tell current from old.
constexpr const char* kMarker = "TempNavObjects(Clone)";
constexpr const char* kOld = "TempNavObjects(Clone)Old";

// Counts voices by exact clip name and skips those without a clip. A voice counts only while the
// module lists it, so the tests ask soon after the contact.
int voicesOf(Engine& e, const std::string& clip) {
    int n = 0;
    for (const Voice& v : e.module<AudioModule>()->voices())
        if (v.clip && v.clip->name() == clip) ++n;
    return n;
}

/// A piece of furniture (solid, with a body) and, on a child, the noise maker's trigger volume.
struct Piece {
    SceneObject* parent = nullptr;
    SceneObject* maker = nullptr;
    FallingNoise* noise = nullptr;
};

// Builds a piece whose kinematic body keeps it where it is put, so that a test decides by calling
// onTriggerEnter itself when a contact happens and with what. Build it before the first frame: the
// enemy is not wired here, since the maker looks it up at start.
template <class T>
Piece piece(Rig& rig, const std::string& name, Vec3 at) {
    Piece p;
    p.parent = &rig.e.createObject(name);
    p.parent->setPosition(at);
    auto* body = p.parent->addComponent<Body>();
    body->isKinematic = true;
    p.parent->addComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
    p.maker = &rig.e.createObject(name + "Noise", p.parent);
    auto* vol = p.maker->addComponent<SphereCollider>();
    vol->isTrigger = true;
    vol->radius = 0.3f;
    p.maker->addComponent<AudioSource>()->setPlayOnAwake(false);
    T* n = p.maker->addComponent<T>();
    n->ObjectLjud = "thud";
    n->ParentObject = p.parent;
    // Only this type gets the list; if constexpr drops the line for the other types, which
    // therefore need no such member.
    if constexpr (std::is_same_v<T, objectsFallFloorTavla>) n->ObjectLjudList = {"thud"};
    p.noise = n;
    return p;
}

/// Surfaces the makers meet, each a collider on its own tagged object.
struct Surfaces {
    Collider* golv;
    Collider* grus;
    Collider* player;
    Collider* resetfloor;
    Collider* other;
};

// Adds new blocks and a capsule on the player at each call, so it is called once per rig. The
// blocks lie at height -5 while the pieces hang at 5, which keeps them apart until a test passes a
// collider in.
Surfaces surfaces(Rig& rig) {
    auto make = [&](const char* name, const char* tag, Vec3 at) -> Collider* {
        SceneObject& o = rig.block(name, at, {1, 0.1f, 1});
        o.setTag(tag);
        return o.getComponent<Collider>();
    };
    Surfaces s{};
    s.golv = rig.e.find("Golv")->getComponent<Collider>();
    s.grus = make("Gravel", "grus", {-28, -5, -28});
    s.resetfloor = make("ResetFloor", "resetfloor", {-26, -5, -28});
    s.other = make("Shelf", "Untagged", {-24, -5, -28});
    SceneObject& p = *rig.playerObj;
    auto* cap = p.addComponent<CharacterCapsule>();
    s.player = cap;
    return s;
}

// Puts the flags opposite to what a heard floor noise leaves, so that a change shows. The 3 in
// timerSearch tells two kinds apart: falling pieces set it to 0, VorlaHear leaves it.
void alertedBefore(EnemyAIVorla& ai) {
    ai.vorlaHearObject = false;
    ai.startTimerSearch = ai.VorlaSearching = true;
    ai.resetSafeTimer = true;
    ai.timerSearch = 3;
}

struct Member {
    const char* name;
    std::function<Piece(Rig&, Vec3)> make;
    // True when a second floor contact straight away raises the flag again and makes a new marker;
    // false when the first contact is the only one that counts.
    bool everyContact;
    bool clearsResetSafeTimer;
    bool sound;
    bool hearsGravel;
};

// Wraps piece<T> in a std::function so that makers of different types fit in one table. Only the
// pointer to the name is captured, so pass a string literal or something else that outlives the
// table.
template <class T>
std::function<Piece(Rig&, Vec3)> maker(const char* name) {
    return [name](Rig& r, Vec3 at) { return piece<T>(r, name, at); };
}

const Member kMembers[] = {
    {"objectFallFloor", maker<objectFallFloor>("Vase"), false, true, true, false},
    {"ObjectFallFloorMultiple", maker<ObjectFallFloorMultiple>("Bowl"), true, false, true, false},
    {"ObjectFallFloorDestroys", maker<ObjectFallFloorDestroys>("Plate"), false, false, true, false},
    {"objectsFallFloorTavla", maker<objectsFallFloorTavla>("Tavla"), true, true, true, false},
    {"ljusstakeFallFloar", maker<ljusstakeFallFloar>("Ljusstake"), true, true, true, false},
    {"noiceObjectFalls", maker<noiceObjectFalls>("Stone"), true, false, false, true},
    {"HandObjectFalls", maker<HandObjectFalls>("Hammare"), true, true, true, false},
    {"arrowFalls", maker<arrowFalls>("Arrow"), true, false, true, false},
    {"KartongMakeSound", maker<KartongMakeSound>("Kartong"), true, true, true, false},
    {"PlanksMakesSound", maker<PlanksMakesSound>("Planka"), true, true, true, false},
    {"objectSoundAndDestroys", maker<objectSoundAndDestroys>("Burk"), true, true, true, false},
};

}  // namespace

TEST(NoiseMakers, FlagsSoundAndMarkerPerMember) {
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        Rig rig;
        rig.e.module<AudioModule>()->addClip(AudioClip::silence("thud", 0.2));
        Piece p = m.make(rig, {-20, 5, -20});
        Surfaces s = surfaces(rig);
        rig.run(1);
        ASSERT_EQ(p.noise->Vorla.get(), rig.vorla) << "looked up by name at start";

        // Something that is not the floor makes no noise.
        alertedBefore(*rig.ai);
        p.noise->onTriggerEnter(*s.other);
        EXPECT_FALSE(rig.ai->vorlaHearObject);
        EXPECT_EQ(rig.countNamed(kMarker), 0);

        // Gravel: only the silent stone hears it.
        p.noise->onTriggerEnter(*s.grus);
        EXPECT_EQ(rig.ai->vorlaHearObject, m.hearsGravel);
        if (m.hearsGravel) {
            EXPECT_EQ(rig.countNamed(kMarker), 1);
            // The gravel contact has already made a marker, so the counts below, which start from
            // none, would not fit this row.
            continue;  // the stone goes 5 s later; nothing else to see
        }

        // The floor.
        alertedBefore(*rig.ai);
        p.noise->onTriggerEnter(*s.golv);
        EXPECT_TRUE(rig.ai->vorlaHearObject);
        EXPECT_FALSE(rig.ai->startTimerSearch);
        EXPECT_FALSE(rig.ai->VorlaSearching);
        EXPECT_FLOAT_EQ(rig.ai->timerSearch, 0);
        // The column is negated because alertedBefore set the flag to true: a type that clears it
        // must leave false.
        EXPECT_EQ(rig.ai->resetSafeTimer, !m.clearsResetSafeTimer);
        EXPECT_TRUE(p.noise->touchGround);
        SceneObject* marker = rig.e.find(kMarker);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->tag(), "noiseobject");
        EXPECT_EQ(marker->position(), p.maker->position());
        EXPECT_EQ(voicesOf(rig.e, "thud"), m.sound ? 1 : 0);

        // A second floor contact straight after.
        alertedBefore(*rig.ai);
        // No frame passes between the two contacts. Where every contact counts, the first marker
        // becomes old and a new one takes its name, giving one of each; otherwise the first marker
        // stays current and there is no old one.
        p.noise->onTriggerEnter(*s.golv);
        EXPECT_EQ(rig.ai->vorlaHearObject, m.everyContact);
        EXPECT_EQ(rig.countNamed(kOld), m.everyContact ? 1 : 0);
        EXPECT_EQ(rig.countNamed(kMarker), 1);
        rig.seconds(0.6f);
        EXPECT_EQ(rig.countNamed(kOld), 0) << "the old marker goes half a second later";
        EXPECT_EQ(rig.countNamed(kMarker), 1);
    }
}

// With the first contact at 0 s and the second at 0.2 s, the first marker turns old at 0.2 s and
// goes at 0.7 s. The checks at 0.6 s and 0.8 s stand on either side of that. Two separate pieces
// are used, so the hand-over has to work across makers.
TEST(NoiseMakers, TwoFallsFifthOfASecondApartLeaveTheSecondMarker) {
    Rig rig;
    Piece a = piece<objectFallFloor>(rig, "VaseA", {-20, 5, -20});
    Piece b = piece<objectFallFloor>(rig, "VaseB", {-10, 5, -20});
    Surfaces s = surfaces(rig);
    rig.run(1);
    a.noise->onTriggerEnter(*s.golv);
    SceneObject* first = rig.e.find(kMarker);
    ASSERT_NE(first, nullptr);
    rig.seconds(0.2f);
    b.noise->onTriggerEnter(*s.golv);
    EXPECT_EQ(first->name(), kOld);
    SceneObject* second = rig.e.find(kMarker);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->position(), b.maker->position());
    rig.seconds(0.4f);
    EXPECT_EQ(rig.countNamed(kOld), 1) << "0.4 s after the second: still waiting";
    rig.seconds(0.2f);
    EXPECT_EQ(rig.countNamed(kOld), 0);
    EXPECT_EQ(rig.e.find(kMarker), second);
    rig.run(2);
    EXPECT_EQ(rig.targetName(), kMarker) << "her target is the marker that stayed";
    EXPECT_EQ(rig.ai->target.get(), second);
}

// With no current marker to rename, the old one is not given its half second: a single frame after
// the noise it is gone and only the new marker is left.
TEST(NoiseMakers, AnOldMarkerWithoutACurrentOneGoesAtOnce) {
    Rig rig;
    Piece a = piece<objectFallFloor>(rig, "Vase", {-20, 5, -20});
    Surfaces s = surfaces(rig);
    SceneObject& old = rig.marker(kOld, {5, 0, 5});
    rig.run(1);
    a.noise->onTriggerEnter(*s.golv);
    rig.run(1);
    EXPECT_EQ(rig.countNamed(kOld), 0);
    EXPECT_EQ(rig.countNamed(kMarker), 1);
    (void)old;
}

TEST(NoiseMakers, WhatBecomesOfThePieceAfterTheNoise) {
    struct Row {
        const char* name;
        std::function<Piece(Rig&, Vec3)> make;
        bool ownVolumeOff;
        float knockedOverAt;  // seconds after the noise; < 0 never
        float removedAt;      // seconds after the noise; < 0 never
    };
    const Row rows[] = {
        {"objectFallFloor", maker<objectFallFloor>("Vase"), true, 5, -1},
        {"ObjectFallFloorMultiple", maker<ObjectFallFloorMultiple>("Bowl"), true, 5, -1},
        {"ObjectFallFloorDestroys", maker<ObjectFallFloorDestroys>("Plate"), true, 3, 13},
        {"objectsFallFloorTavla", maker<objectsFallFloorTavla>("Tavla"), false, 6, -1},
        {"ljusstakeFallFloar", maker<ljusstakeFallFloar>("Ljusstake"), true, 3, -1},
        {"objectSoundAndDestroys", maker<objectSoundAndDestroys>("Burk"), false, -1, 10},
        {"KartongMakeSound", maker<KartongMakeSound>("Kartong"), false, -1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig;
        Piece p = r.make(rig, {-20, 5, -20});
        Surfaces s = surfaces(rig);
        const std::string name = p.parent->name();
        rig.run(1);
        p.noise->onTriggerEnter(*s.golv);
        rig.run(1);
        EXPECT_EQ(!p.maker->getComponent<SphereCollider>()->enabled(), r.ownVolumeOff);
        // A Ref turns false once the object is destroyed, which a plain pointer could not tell.
        Ref<SceneObject> parent(p.parent);
        for (float t = 0.02f; t < 14; t += 0.02f) {
            rig.run(1);
            if (!parent) break;
            const bool knocked = parent->name() == name + "(Clone)";
            // The 0.05 s margins absorb frame rounding: for a piece due at 3 s nothing is asserted
            // between 2.95 and 3.05 s.
            if (r.knockedOverAt >= 0 && t < r.knockedOverAt - 0.05f) {
                EXPECT_FALSE(knocked) << t;
            }
            if (r.knockedOverAt >= 0 && t > r.knockedOverAt + 0.05f) {
                EXPECT_TRUE(knocked) << t;
                EXPECT_FALSE(parent->getComponent<BoxCollider>()->enabled());
                EXPECT_TRUE(parent->getComponent<Body>()->isKinematic);
            }
            if (r.knockedOverAt < 0) {
                EXPECT_EQ(parent->name(), name);
            }
        }
        if (r.removedAt >= 0)
            EXPECT_FALSE(parent);
        else
            EXPECT_TRUE(parent);
    }
}

// The box needs two seconds to settle: haveMakedSound is still false 1.9 s after the contact and
// true at 2.1 s. The hand item is moved as a whole, through its parent, to the object named
// ObjectResetPoint.
TEST(NoiseMakers, SettledPiecesAndDroppedItemsStopPushingThePlayer) {
    Rig rig;
    Piece box = piece<KartongMakeSound>(rig, "Kartong", {-20, 5, -20});
    Piece hand = piece<HandObjectFalls>(rig, "Hammare", {-15, 5, -20});
    Surfaces s = surfaces(rig);
    SceneObject& reset = rig.e.createObject("ObjectResetPoint");
    reset.setPosition({3, 1, 3});
    rig.run(1);
    box.noise->onTriggerEnter(*s.golv);
    EXPECT_FALSE(box.noise->haveMakedSound);
    rig.seconds(1.9f);
    EXPECT_FALSE(box.noise->haveMakedSound);
    rig.seconds(0.2f);
    EXPECT_TRUE(box.noise->haveMakedSound);
    box.noise->onTriggerEnter(*s.player);  // ignored from now on (no flag to read; it must not make noise)
    rig.ai->vorlaHearObject = false;
    hand.noise->onTriggerEnter(*s.player);
    EXPECT_FALSE(rig.ai->vorlaHearObject) << "the player is no floor";
    hand.noise->onTriggerEnter(*s.resetfloor);
    EXPECT_EQ(hand.parent->position(), reset.position());
}

// The steps share one rig and build on each other, so their order is part of the test. The old
// markers number 0, 1, then 2, and the last step removes one of the two, leaving 1. VorlaHear gets
// its enemy by hand here.
TEST(NoiseMakers, TriggerMembersHandOverMarkersTheirOwnWay) {
    Rig rig;
    rig.e.module<AudioModule>()->addClip(AudioClip::silence("creak", 0.2));
    Surfaces s = surfaces(rig);
    SceneObject& floor = rig.e.createObject("KnarrandeGolv");
    SceneObject& creak = rig.e.createObject("Creak", &floor);
    creak.setPosition({4, 0, 4});
    creak.addComponent<BoxCollider>()->isTrigger = true;
    creak.addComponent<AudioSource>()->setPlayOnAwake(false);
    auto* hear = creak.addComponent<VorlaHear>();
    hear->Vorla = rig.vorla;
    hear->PlayerLjud = "creak";
    rig.run(1);

    struct Step {
        const char* what;
        std::function<void()> before;
        int current, old;
        bool creaks;
    };
    const Step steps[] = {
        {"nothing there: a marker and a creak", [] {}, 1, 0, true},
        {"a current one: it becomes old, a new one, a creak", [] {}, 1, 1, true},
        {"again: the old ones pile up", [] {}, 1, 2, true},
        {"an old one but no current: the old one goes, nothing new, silence",
         [&] {
             rig.e.destroy(*rig.e.find(kMarker));
             rig.run(1);
         },
         0, 1, false},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.before();
        alertedBefore(*rig.ai);
        hear->onTriggerEnter(*s.player);
        // The creak lasts 0.2 s and each step ends with a full second, so a voice from the step
        // before is over and the count is for this step alone.
        EXPECT_EQ(voicesOf(rig.e, "creak"), st.creaks ? 1 : 0);
        EXPECT_TRUE(rig.ai->vorlaHearObject);
        EXPECT_FALSE(rig.ai->startTimerSearch);
        EXPECT_FALSE(rig.ai->VorlaSearching);
        EXPECT_FLOAT_EQ(rig.ai->timerSearch, 3) << "the trigger members leave the search time";
        EXPECT_TRUE(rig.ai->resetSafeTimer);
        // Twice the half second after which a falling piece's old marker goes, so a timed removal
        // would show in the counts.
        rig.seconds(1);
        EXPECT_EQ(rig.countNamed(kMarker), st.current);
        EXPECT_EQ(rig.countNamed(kOld), st.old) << "they never remove the old marker they make";
    }
    // Somebody else walking in does nothing.
    rig.ai->vorlaHearObject = false;
    hear->onTriggerEnter(*s.other);
    EXPECT_FALSE(rig.ai->vorlaHearObject);
}

// The trigger and the ringer sit on different objects: a contact only raises startKlock through
// ljudHolder, and the ringer uses it up on the next frame, when the sound and the animation start.
TEST(NoiseMakers, TheClockStrikesAndCallsHer) {
    Rig rig;
    rig.e.module<AudioModule>()->addClip(AudioClip::silence("klockljud", 0.3));
    rig.e.module<AnimationModule>()->addClip(enemy_rig::doorClip("Klocka"));
    Surfaces s = surfaces(rig);
    SceneObject& clock = rig.e.createObject("Klocka");
    clock.addComponent<AudioSource>()->setPlayOnAwake(false);
    auto* cp = clock.addComponent<ClipPlayer>();
    cp->playAutomatically = false;
    cp->clips = {"Klocka"};
    auto* ringer = clock.addComponent<klockaRinger>();
    ringer->klockljud = "klockljud";
    SceneObject& front = rig.e.createObject("ClockFront");
    front.setPosition({2, 0, 2});
    auto* trig = front.addComponent<klockaTrigger>();
    trig->Vorla = rig.vorla;
    trig->ljudHolder = &clock;
    rig.run(1);
    EXPECT_EQ(ringer->anim.get(), cp);
    trig->onTriggerEnter(*s.player);
    EXPECT_TRUE(rig.ai->vorlaHearObject);
    EXPECT_TRUE(ringer->startKlock);
    ASSERT_NE(rig.e.find(kMarker), nullptr);
    EXPECT_EQ(rig.e.find(kMarker)->position(), front.position());
    rig.run(1);
    EXPECT_FALSE(ringer->startKlock);
    EXPECT_EQ(voicesOf(rig.e, "klockljud"), 1);
    EXPECT_TRUE(MyHelper::IsPlaying(cp, "Klocka"));
}

// Nothing is called by hand here: the vase has a dynamic body and falls from a height of 1.5, and
// the engine has to deliver the contact to the noise maker.
TEST(NoiseMakers, ARealFallSendsHerToTheMarkerAtChaseSpeed) {
    Rig rig;
    SceneObject& vase = rig.e.createObject("Vase");
    vase.setPosition({0, 1.5f, 0});
    vase.addComponent<Body>();
    auto* box = vase.addComponent<BoxCollider>();
    box->size = {0.3f, 0.3f, 0.3f};
    box->refresh();
    SceneObject& vol = rig.e.createObject("VaseNoise", &vase);
    auto* sphere = vol.addComponent<SphereCollider>();
    sphere->isTrigger = true;
    // Wider than the box's half size of 0.15, so the volume reaches the floor before the solid box
    // lands on it.
    sphere->radius = 0.25f;
    sphere->refresh();
    auto* noise = vol.addComponent<objectFallFloor>();
    noise->ParentObject = &vase;
    rig.run(1);
    // A value well above zero makes the restart visible: two frames after the noise it must read
    // below 0.1.
    rig.ai->safeTimer = 30;
    for (int i = 0; i < 100 && !rig.ai->vorlaHearObject; ++i) rig.run(1);
    ASSERT_TRUE(rig.ai->vorlaHearObject) << "the fall reached the floor";
    rig.run(2);
    EXPECT_EQ(rig.targetName(), kMarker);
    EXPECT_FLOAT_EQ(rig.agent->speed, rig.ai->vorlasVarSpeed);
    EXPECT_LT(rig.ai->safeTimer, 0.1f) << "the 80-second count restarted with the noise";
    int steps = 0;
    // The bound makes a run in which she never arrives end in a failed check rather than in an
    // endless loop.
    for (; steps < 500 && !rig.ai->startTimerSearch; ++steps) rig.run(1);
    EXPECT_TRUE(rig.ai->startTimerSearch) << "she reached the marker and searches";
    EXPECT_LT(glm::distance(rig.flat(*rig.vorla), rig.flat(*rig.e.find(kMarker))), 5.0f);
    // objectFallFloor knocks its piece over 5 s after the noise, so 6 s more is enough however
    // short the walk was.
    rig.seconds(6);
    EXPECT_EQ(vase.name(), "Vase(Clone)") << "knocked over: the tidy-up will find it";
}

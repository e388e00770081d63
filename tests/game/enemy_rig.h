/*
 * Builds the scene the enemy tests run in and advances it in fixed steps of 0.02 s. Construction
 * order matters: modules and settings come first, then the floor and walls the navigation mesh is
 * baked from, then waypoints, player and controllers, and last the enemy, whose references are
 * wired by hand. Blocks and doors that a test adds come after that bake. A test writes flags
 * straight into the enemy component, steps the rig, and reads the outcome through the raw pointers
 * kept here, which are of use only while the rig's engine lives.
 */
#pragma once
// A small house for the enemy tests, built in code: a floor (optionally split into two rooms by a
// wall with a doorway), the sixteen waypoints, the player with his camera, the game controller,
// and her root object with agent, trigger volume, eye, probes, clips, voice and footsteps.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "audio/music_faders.h"
#include "core/MyHelper.h"
#include "core/settings_keys.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/VorlaFootstep.h"
#include "enemy/VorlaSounds.h"
#include "engine/animation_module.h"
#include "engine/audio_source.h"
#include "engine/clip_player.h"
#include "engine/mesh_renderer.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "run/furnitureControlls.h"
#include "run/playerCaught.h"

namespace enemy_rig {

using namespace eng;

// The curve holds the scale at 1, so playing the clip moves nothing; what counts is its 1 s length
// and that it ends by itself, after which it no longer counts as playing.
inline std::shared_ptr<AnimationClip> doorClip(const std::string& name) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = 1;
    c->wrap = WrapMode::Once;
    c->addCurve("", "localScale.x", {{0, 1}, {1, 1}});
    return c;
}

/// Stands in for a door's controller: when its open clip plays on a closed (or locked) door, the
/// door is "Untagged" while it swings and then open, its leaf out of the way.
class FixtureDoor : public Behaviour {
    ENGINE_COMPONENT(FixtureDoor)
public:
    std::string openClip = "InnerdoorOpen";
    std::string openTag = "innerdoorOpen";
    float swing = -1;  // seconds since the open clip was seen; -1 while closed
    // Rises only when leaving the closed state, and swing never goes back to -1, so it ends at 0
    // or 1.
    int opened = 0;

    void update() override {
        if (swing < 0) {
            // A door already open or in mid-swing is passed over; any other tag, closed or locked,
            // lets the open clip start the swing.
            if (object().tag() != openTag && object().tag() != "Untagged" && MyHelper::IsPlaying(&object(), openClip)) {
                swing = 0;
                ++opened;
                object().setTag("Untagged");
            }
            return;
        }
        swing += deltaTime();
        // swing keeps growing after the door is open, so the tag check is what makes this happen
        // once. If someone else retags the door in mid-swing, the leaf stays where it is.
        if (swing >= 1 && object().tag() == "Untagged") {
            object().setTag(openTag);
            if (auto* c = getComponent<BoxCollider>()) c->setEnabled(false);  // the leaf swung aside
        }
    }
};

struct Rig {
    struct Options {
        bool twoRooms = false;
        // A key not listed here is never written, so a test can tell an absent setting from a
        // stored 0.
        std::map<std::string, int> settings;
        Vec3 vorlaAt{0, 0, -10};
        // Waypoint k (1..16) position; default: a row along x beyond z = +20.
        std::vector<Vec3> waypoints;
    };

    Engine e{EngineConfig{FIVEDAYS_SOURCE_DIR "/content", 1, ""}};
    SceneObject* vorla = nullptr;
    EnemyAIVorla* ai = nullptr;
    NavAgent* agent = nullptr;
    ClipPlayer* anim = nullptr;
    VorlaFootstep* steps = nullptr;
    SceneObject* playerObj = nullptr;
    SceneObject* camera = nullptr;
    SceneObject* doorRay = nullptr;
    SceneObject* checkGround = nullptr;
    SceneObject* trapSP = nullptr;
    furnitureControlls* furniture = nullptr;
    fadeUpDownVorlaHunt* huntFade = nullptr;
    fadeUpDownTeddyMusic* teddyFade = nullptr;
    MeshRenderer* eyes = nullptr;
    // Slot 0 stays null so that the index equals the number in the waypoint's name.
    SceneObject* nav[17] = {};

    Rig() : Rig(Options{}) {}
    explicit Rig(const Options& o) {
        installSimModules(e);
        e.module<NavModule>()->cacheFolder.clear();
        // Written before any object exists, and so before her first step can read the level.
        for (auto& [k, v] : o.settings) e.settings().setInt(k, v);
        // Centred 0.25 below zero with a thickness of 0.5, which puts the walking surface at y =
        // 0.
        SceneObject& golv = block("Golv", {0, -0.25f, 0}, {60, 0.5f, 60});
        golv.setTag("golv");
        if (o.twoRooms) {
            // A wall along z = 0 with a doorway at |x| < 1.5.
            block("WallWest", {-16, 1.5f, 0}, {29, 3, 0.4f});
            // Reaches from x = 1.5 to 30.5, half a unit past the floor's edge, so the doorway is
            // the only way between the rooms.
            block("WallEast", {16, 1.5f, 0}, {29, 3, 0.4f});
        }
        // At this point only floor and walls have colliders, so the mesh knows nothing of the
        // player, of her or of later doors.
        EXPECT_EQ(e.module<NavModule>()->bakeNow(), NavBakeResult::Built);

        for (int k = 1; k <= 16; ++k) {
            nav[k] = &e.createObject("Nav" + std::to_string(k));
            // A list shorter than sixteen is filled up with the default row, which runs from x =
            // -22.5 for waypoint 1 to 22.5 for waypoint 16.
            nav[k]->setPosition(o.waypoints.size() >= static_cast<size_t>(k)
                                    ? o.waypoints[static_cast<size_t>(k - 1)]
                                    : Vec3(-22.5f + 3.0f * static_cast<float>(k - 1), 0, 25));
        }

        SceneObject& p = e.createObject("Player");
        p.setTag("Player");
        // About 29 units from her default place, so he does not come into play until a test moves
        // him or sets a flag.
        p.setPosition({25, 1.4f, -25});
        playerObj = &p;
        camera = &e.createObject("Main Camera", &p);
        camera->setLocalPosition({0, 0.8f, 0});
        p.addComponent<playerCaught>();

        SceneObject& gc = e.createObject("GameController");
        furniture = gc.addComponent<furnitureControlls>();
        SceneObject& music = e.createObject("musicHolder");
        huntFade = music.addComponent<fadeUpDownVorlaHunt>();
        teddyFade = music.addComponent<fadeUpDownTeddyMusic>();
        SceneObject& trapTemplate = e.createObject("BearTrap");
        // Kept inactive as templates; the traps she drops are copies with "(Clone)" after the
        // name, which is how the tests count them.
        trapTemplate.setActive(false);
        SceneObject& organic = e.createObject("BearTrapOrganic");
        organic.setActive(false);

        SceneObject& v = e.createObject("VorlaParent");
        v.setTag("vorla");
        v.setPosition(o.vorlaAt);
        vorla = &v;
        agent = v.addComponent<NavAgent>();
        agent->acceleration = 40;
        agent->angularSpeed = 360;
        auto* body = v.addComponent<Body>();
        // The navigation agent moves her, so physics must neither push her nor pull her down.
        body->isKinematic = true;
        body->useGravity = false;
        auto* near = v.addComponent<SphereCollider>();
        near->isTrigger = true;
        near->radius = 1.5f;
        near->center = {0, 1, 0};
        // The collider's fields were changed after it was added, so it has to take them over
        // before use.
        near->refresh();
        SceneObject& holder = e.createObject("animationHolder", &v);
        anim = holder.addComponent<ClipPlayer>();
        anim->playAutomatically = false;
        anim->clips = {"idle", "Walk", "Look", "lookBed", "Hit", "arrowHit", "pepperHit"};
        steps = holder.addComponent<VorlaFootstep>();
        holder.addComponent<AudioSource>()->setPlayOnAwake(false);
        SceneObject& eye = e.createObject("VorlaEye", &v);
        eye.setLocalPosition({0, 1.6f, 0});
        eyes = e.createObject("VorlaEyeColor", &v).addComponent<MeshRenderer>();
        eyes->mesh = "sphere";
        doorRay = &e.createObject("doorRay", &v);
        // With her root at z = -10 the door probe starts at z = -9.7, at a height where it meets a
        // 2.5 high leaf.
        doorRay->setLocalPosition({0, 1.2f, 0.3f});
        checkGround = &e.createObject("checkGround", &v);
        checkGround->setLocalPosition({0, 0.5f, 0});
        trapSP = &e.createObject("bearTrapSP", &v);
        trapSP->setLocalPosition({0, 0, 1});
        SceneObject& voice = e.createObject("vorlaSounds", &v);
        voice.addComponent<AudioSource>()->setPlayOnAwake(false);
        voice.addComponent<VorlaSounds>();

        // Added last, when everything it refers to exists, and wired fully before the first frame
        // runs.
        ai = v.addComponent<EnemyAIVorla>();
        ai->vorlaEye = &eye;
        ai->animationHolder = &holder;
        ai->doorRay = doorRay;
        ai->checkGround = checkGround;
        ai->gameController = &gc;
        // One object carries both faders, so the hunt music and the teddy music are looked up in
        // the same place.
        ai->VorlaHuntMusicHolder = &music;
        ai->teddyMusicHolder = &music;
        ai->vorlaEyeColor = &eyes->object();
        ai->bearTrap = std::make_shared<Prefab>(Prefab{"BearTrap", &trapTemplate});
        ai->bearTrapOrganic = std::make_shared<Prefab>(Prefab{"BearTrapOrganic", &organic});
        ai->bearTrapSP = trapSP;
        ai->vorlaSounds = &voice;
        ai->speed = 3;
        ai->attackDistance = 4;
    }

    SceneObject& block(const std::string& name, Vec3 pos, Vec3 size) {
        SceneObject& b = e.createObject(name);
        b.setPosition(pos);
        auto* c = b.addComponent<BoxCollider>();
        c->size = size;
        c->refresh();
        return b;
    }

    /// A door leaf with its own clip player, tag and (optionally) a stand-in controller.
    SceneObject& door(const std::string& name, Vec3 pos, const std::string& tag, bool controller = false) {
        SceneObject& d = block(name, pos, {2, 2.5f, 0.2f});
        d.setTag(tag);
        auto* p = d.addComponent<ClipPlayer>();
        p->playAutomatically = false;
        // Every leaf gets all the clips whatever its tag, so a test can also check that the wrong
        // one is not playing.
        for (const char* c : {"InnerdoorOpen", "InnerdoorClose", "InnerdoorLocked", "SmallDoorOpen", "Garde1Open"})
            p->addClip(doorClip(c));
        if (controller) d.addComponent<FixtureDoor>();
        return d;
    }

    // Has no collider, so it neither blocks her nor meets her probes; she finds it by name, while
    // the tag groups it with the other noise objects.
    SceneObject& marker(const std::string& name, Vec3 pos, const std::string& tag = "noiseobject") {
        SceneObject& m = e.createObject(name);
        m.setPosition(pos);
        m.setTag(tag);
        return m;
    }

    void run(int steps) {
        for (int i = 0; i < steps; ++i) e.frame(0.02);
    }
    // Rounds to the nearest step: a quotient that comes out as 94.9999 for 1.9 s must still give
    // 95 steps, not 94.
    void seconds(float s) { run(static_cast<int>(s / 0.02f + 0.5f)); }

    // A missing target gives a readable name in a failed comparison instead of a null access.
    std::string targetName() const { return ai->target ? ai->target->name() : std::string("<none>"); }
    // Drops the height, so distances compare places on the floor plan only.
    Vec3 flat(const SceneObject& o) const { return o.position() * Vec3(1, 0, 1); }
    float walkClipSpeed() {
        ClipState* s = MyHelper::AnimState(anim, "Walk");
        return s ? s->speed : -1;
    }
    int countNamed(const std::string& name) const {
        int n = 0;
        for (auto& up : e.objects())
            if (up->name() == name) ++n;
        return n;
    }
};

}  // namespace enemy_rig

#pragma once
// A small rig built in code for the held item on targets: an engine with the simulation modules and
// a silent clip "snip", and a player whose PickUp casts its ray from one metre up along +z, with
// its buttons, need-hints and hand models switched off. A target put in front of the ray answers
// one press of the action button per `press`.
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/clip_player.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "game/test_content.h"
#include "items/PickUp.h"

struct PickUpTargetRig {
    static constexpr float kDt = 0.02f;

    eng::Engine e{contentConfig()};
    PickUp* pu = nullptr;
    eng::SceneObject* ray = nullptr;
    eng::AudioSource* source = nullptr;
    eng::SceneObject* target = nullptr;

    PickUpTargetRig() {
        eng::installSimModules(e);
        e.module<eng::AudioModule>()->addClip(eng::AudioClip::silence("snip", 30));
    }

    /// The player with PickUp, wired to the game controller; every item's hand model switched off
    /// when `hands` is set.
    void addPlayer(eng::SceneObject& gameController, bool hands) {
        eng::SceneObject& player = e.createObject("Player");
        ray = &e.createObject("SeeRay", &player);
        ray->setPosition({0, 1, 0});
        source = player.addComponent<eng::AudioSource>();
        source->setPlayOnAwake(false);
        pu = player.addComponent<PickUp>();
        pu->SeeRay = ray;
        pu->gameController = &gameController;
        pu->pickUpButton = &off("pickUpButton");
        pu->mittenRing = &off("mittenRing");
        pu->dropObjectButton = &e.createObject("dropButton");
        for (PickUp::Obj* o : pu->needHints()) *o = &off("need");
        if (hands)
            for (const PickUp::Item& it : PickUp::items()) pu->*it.handField = &off(it.hand);
    }
    eng::SceneObject& off(const std::string& name) {
        eng::SceneObject& o = e.createObject(name);
        o.setActive(false);
        return o;
    }
    eng::SceneObject& withClips(const std::string& name, const std::vector<std::string>& clips) {
        eng::SceneObject& o = e.createObject(name);
        o.addComponent<eng::ClipPlayer>()->clips = clips;
        return o;
    }
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kDt) e.frame(kDt);
    }
    /// A target in front of the ray: a box on a kinematic body, with a clip player.
    eng::SceneObject& aimAt(const std::string& tag, const std::vector<std::string>& clips = {}) {
        eng::SceneObject& t = withClips(tag, clips);
        t.setTag(tag);
        t.setPosition({0, 1, 2});
        t.addComponent<eng::Body>()->isKinematic = true;
        auto* c = t.addComponent<eng::BoxCollider>();
        c->size = {1, 1, 0.2f};
        c->refresh();
        target = &t;
        return t;
    }
    /// One press of the action button (the button's handler sets the request) and a frame.
    void press() {
        pu->pickUp = true;
        e.frame(kDt);
    }
};

/*
 * Slides a door along x between two ends, driven by one pressed flag. tryckplatta writes that flag
 * when the player enters or leaves, or holds it true on every update while ironKlumpOnPlace is
 * set. doorSlide reads it in its own update(), moves, clamps to the ends and stops its sound on
 * arrival. haveObjects keeps the standing flag, arranges two pictures and retags the planked door
 * once both planks are broken.
 */
#include "items/pressurePlate.h"

#include <algorithm>

#include "core/refs.h"
#include "doors/door_common.h"
#include "engine/audio_source.h"

using namespace eng;
using game::isPlayer;
using game::on;
using game::setActive;

void doorSlide::describe(Fields& f) {
    f.field("plattaTryck", plattaTryck);
    f.field("maxH", maxH);
    f.field("maxV", maxV);
    f.field("slidingDoor", slidingDoor);
    f.field("stopsound", stopsound);
    f.field("startsound", startsound);
    f.field("closedX", closedX);
    f.field("openX", openX);
    f.field("speed", speed);
    f.op("StartSound", &doorSlide::StartSound);
    f.op("StopSound", &doorSlide::StopSound);
}

void doorSlide::start() {
    Vec3 p = object().position();
    // Only x is replaced; height and depth stay as placed in the scene.
    p.x = closedX;
    object().setPosition(p);
}

void doorSlide::update() {
    // The sign lets the same tests serve doors that open either way. With closedX 0 and openX -2
    // it is -1: a pressed plate lowers x, and at x = -2 the open test gives 0, which counts as
    // arrived.
    const float toOpen = openX >= closedX ? 1.0f : -1.0f;
    const float lo = std::min(openX, closedX), hi = std::max(openX, closedX);
    Vec3 p = object().position();
    if (plattaTryck && !maxH) p.x += toOpen * speed * deltaTime();
    if (!plattaTryck && !maxV) p.x -= toOpen * speed * deltaTime();
    // Lands a step that overshoots exactly on the end, so the arrival tests hold: from 1.98 toward
    // an openX of 2, a step of 0.06 gives 2.04, cut to 2.
    p.x = std::clamp(p.x, lo, hi);
    object().setPosition(p);
    const bool atOpen = toOpen * (p.x - openX) >= 0;
    const bool atClosed = toOpen * (closedX - p.x) >= 0;
    if (atOpen) {
        maxH = true;
        StopSound();
    } else if (!atClosed) {
        // Between the ends neither test holds, so both end flags clear and StopSound() is armed
        // for the next arrival.
        stopsound = false;
        maxH = false;
    }
    if (atClosed) {
        maxV = true;
        StopSound();
    } else if (!atOpen) {
        stopsound = false;
        maxV = false;
    }
}

void doorSlide::StartSound() {
    if (auto* src = getComponent<AudioSource>()) {
        // With no clip name the source plays the clip it already has.
        if (!slidingDoor.empty()) src->setClip(slidingDoor);
        src->play();
    }
    startsound = true;
}

void doorSlide::StopSound() {
    // A door resting at an end calls this every frame. Without the latch, a clip just started
    // could be cut before the door has moved off.
    if (stopsound) return;
    stopsound = true;
    if (auto* src = getComponent<AudioSource>()) src->stop();
}

void tryckplatta::describe(Fields& f) {
    f.field("slideDoor", slideDoor);
    f.field("ironKlumpOnPlace", ironKlumpOnPlace);
    f.field("bildVit", bildVit);
    f.field("bildGreen", bildGreen);
    f.field("standOnPlatta", standOnPlatta);
    f.field("tryckplattaLjud", tryckplattaLjud);
    f.field("soundHolder", soundHolder);
}

void tryckplatta::update() {
    // With the weight in place the flag is renewed each frame, and the trigger handlers below
    // return early, so stepping off cannot release the plate.
    if (!ironKlumpOnPlace) return;
    if (auto* d = on<doorSlide>(slideDoor)) d->plattaTryck = true;
}

void tryckplatta::onTriggerEnter(Collider& other) {
    if (!isPlayer(other) || ironKlumpOnPlace) return;
    if (auto* d = on<doorSlide>(slideDoor)) d->plattaTryck = true;
    if (auto* h = on<haveObjects>(standOnPlatta)) h->playerStandOnPlatta = true;
    doors::playOnceAt(engine(), tryckplattaLjud, object().position());
    if (auto* s = on<doorSlide>(soundHolder)) s->StartSound();
}

void tryckplatta::onTriggerExit(Collider& other) {
    if (!isPlayer(other) || ironKlumpOnPlace) return;
    if (auto* d = on<doorSlide>(slideDoor)) d->plattaTryck = false;
    if (auto* h = on<haveObjects>(standOnPlatta)) h->playerStandOnPlatta = false;
    if (auto* s = on<doorSlide>(soundHolder)) s->StartSound();
}

void haveObjects::describe(Fields& f) {
    f.field("handleOK", handleOK);
    f.field("ironKlumpOK", ironKlumpOK);
    f.field("playerStandOnPlatta", playerStandOnPlatta);
    f.field("handleBild", handleBild);
    f.field("ironKlumpBild", ironKlumpBild);
    f.field("brakedPlanka1", brakedPlanka1);
    f.field("brakedPlanka2", brakedPlanka2);
    f.field("plankaDoorTag", plankaDoorTag);
    f.field("plankaDoorHolder", plankaDoorHolder);
    f.field("crowbarBild", crowbarBild);
}

namespace {
void putAtX(const Ref<SceneObject>& o, float x) {
    if (!o) return;
    Vec3 p = o->localPosition();
    p.x = x;
    o->setLocalPosition(p);
}
}  // namespace

void haveObjects::update() {
    const bool both = handleOK && ironKlumpOK;
    // With both found, the pictures sit side by side, 0.06 to each side of 0.5. With only one
    // found, it takes the middle.
    putAtX(ironKlumpBild, both ? 0.44f : 0.5f);
    putAtX(handleBild, both ? 0.56f : 0.5f);
    if (brakedPlanka1 && brakedPlanka2 && !plankaDoorTag) {
        // Latched so the tag is written once; repeating it each frame would overwrite later
        // changes to the door's tag.
        plankaDoorTag = true;
        if (plankaDoorHolder) plankaDoorHolder->setTag("doorClosed");
        setActive(crowbarBild, false);
    }
}

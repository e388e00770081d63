/*
 * Shuts the player into a wardrobe and lets them out again. Walking into the volume closes both
 * doors, slows the player, marks the player as hiding for AIfollow and sets doorsClosed on the
 * doors. That flag arms each door's update(), which waits for its own open clip, whoever started
 * it, and then reverses those steps for the pair. SeeDooropener runs apart, showing a button by
 * what its ray hits.
 */
#include "doors/garderob.h"

#include "core/MyHelper.h"
#include "doors/door_common.h"
#include "enemy/AIfollow.h"
#include "player/FPSControllerNEW.h"

using namespace eng;

void triggerCloseGarderobdoor::describe(Fields& f) {
    f.field("playerInLocker", playerInLocker);
    f.field("doorButton", doorButton);
    f.field("doorV", doorV);
    f.field("doorH", doorH);
    f.field("player", player);
    f.field("nos", nos);
    f.field("gardeDoorsClose", gardeDoorsClose);
}

void triggerCloseGarderobdoor::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("Player")) return;
    playerInLocker = true;
    doors::setActive(doorButton, true);
    MyHelper::PlayAnim(doorV.get(), "VgarderobDoorClose");
    MyHelper::PlayAnim(doorH.get(), "HgarderobDoorClose");
    if (auto* v = doors::on<IfgarderobDoorOpens>(doorV)) v->doorsClosed = true;
    if (auto* h = doors::on<IfHgarderobDoorOpens>(doorH)) h->doorsClosed = true;
    if (auto* c = doors::on<FPSControllerNEW>(player)) {
        c->sidestepSpeed = 1;
        c->forwardSpeed = 1;
    }
    if (auto* m = doors::on<AIfollow>(nos)) m->playerHiding = true;
    if (doorV) doorV->setTag("garderobDoorV");
    if (doorH) doorH->setTag("garderobDoorH");
    doors::playOnceAt(engine(), gardeDoorsClose, object().position());
}

void GarderobDoorOpens::describeShared(Fields& f) {
    f.field("doorsClosed", doorsClosed);
    f.field("openRequest", openRequest);
    f.op("pushOpen", &GarderobDoorOpens::pushOpen);
    f.field("doorButton", doorButton);
    f.field("player", player);
    f.field("nos", nos);
    f.field("anim", anim);
    f.optional("anim");  // its own ClipPlayer, taken at start
}

void GarderobDoorOpens::start() { anim = getComponent<ClipPlayer>(); }

void GarderobDoorOpens::update() {
    // The player inside pushes the door: its own open clip plays, and the pair follows below.
    if (openRequest) {
        // Dropped even when the door is already open, so an old press can't push it after the next
        // shutting.
        openRequest = false;
        if (doorsClosed) MyHelper::PlayAnim(anim.get(), m_ownClip);
    }
    if (!doorsClosed || !MyHelper::IsPlaying(anim.get(), m_ownClip)) return;
    // Cleared first so the steps below run once per opening although the clip goes on playing.
    doorsClosed = false;
    const Obj other = otherDoor();
    // The other door's update() then sees its own clip and runs the same steps. Only
    // IfgarderobDoorOpens overrides playOpenSound(), so the pair sounds once whichever door led.
    MyHelper::PlayAnim(other.get(), m_otherClip);
    object().setTag("Untagged");
    if (other) other->setTag("Untagged");
    if (auto* m = doors::on<AIfollow>(nos)) m->playerHiding = false;
    if (auto* c = doors::on<FPSControllerNEW>(player)) {
        // Fixed speeds in place of the 1 and 1 set on entering; the earlier values are not
        // remembered.
        c->sidestepSpeed = 6;
        c->forwardSpeed = 8;
    }
    doors::setActive(doorButton, false);
    playOpenSound();
}

void IfgarderobDoorOpens::describe(Fields& f) {
    describeShared(f);
    f.field("gardeDoorH", gardeDoorH);
    f.field("gardeDoorsOpen", gardeDoorsOpen);
}
void IfgarderobDoorOpens::playOpenSound() { doors::playOnceAt(engine(), gardeDoorsOpen, object().position()); }

void IfHgarderobDoorOpens::describe(Fields& f) {
    describeShared(f);
    f.field("gardeDoorV", gardeDoorV);
}

void SeeDooropener::describe(Fields& f) {
    f.field("yellowRay1", yellowRay1);
    f.field("hitDoorButton", hitDoorButton);
    f.looksUpTag("dooropener");
}

void SeeDooropener::update() {
    if (!yellowRay1) return;
    auto hit = engine().module<PhysicsModule>()->raycast(yellowRay1->position(), yellowRay1->forward(), 4);
    if (!hit) {
        doors::setActive(hitDoorButton, false);
        return;
    }
    // A hit on a tag other than the two below leaves the button as it was; a miss hides it.
    SceneObject& o = doors::hitObject(*hit);
    if (o.compareTag("dooropener"))
        doors::setActive(hitDoorButton, true);
    else if (o.compareTag("Untagged"))
        doors::setActive(hitDoorButton, false);
}

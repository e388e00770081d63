/*
 * Turns a press on a fire button into a shot, and a press on a dart or shells into a loaded
 * weapon. The fire button handlers set a shooting flag, and the weapon's update() clears it,
 * switches off the fire button, marks the weapon empty on PickUp and does a raycast. PickUp holds
 * the loaded state for the shotgun and the crossbow, so loadWeapon, shotgunPickedUp and the shots
 * have to agree on its flags. The pepper spray keeps its own count and runs on a routine. The
 * workbench gathers three parts into the gun, and the gas can's explosion is started from the
 * shotgun's hit.
 */
#include "weapons/weapons.h"

#include <cmath>

#include "audio/soundEffects.h"
#include "core/MyHelper.h"
#include "core/press.h"
#include "core/refs.h"
#include "doors/door_common.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/spiderControll.h"
#include "engine/mesh_renderer.h"
#include "engine/particles.h"
#include "items/PickUp.h"

using namespace eng;

namespace {
constexpr int kShotPower = 500;
// Below this length the dart's path counts as zero, which keeps the division by len in
// ShootArrow::update away from zero.
constexpr float kSmallestAim = 0.00001f;

soundEffects* soundsOf(const Ref<SceneObject>& holder) { return game::on<soundEffects>(holder); }

// Goes through the whole component list without asking which ones have the operation, so one
// object can react in several ways to the same shot.
void callShotOp(SceneObject& o) {
    for (const auto& c : o.components()) c->callOp(weapons::kShotOp);
}
}  // namespace

// --- the hand side of the weapons (called by PickUp) ----------------------------------------

namespace weapons {

// A hit on a child collider whose body sits on a parent calls the operation on both objects. When
// the body sits on the hit object itself, the second test keeps it from being called twice.
void reportShot(const RayHit& hit) {
    if (!hit.object) return;
    callShotOp(*hit.object);
    if (hit.body && &hit.body->object() != hit.object) callShotOp(hit.body->object());
}

// The look follows oldShotgunLoaded, the flag that loadWeapon sets and a shot clears. The empty
// branch switches the button, ray and shells off explicitly, because they may still be on from an
// earlier time in the hand.
void shotgunPickedUp(PickUp& p) {
    game::setActive(p.oldShotgun, true);
    soundEffects* s = soundsOf(p.soundHolder);
    if (p.oldShotgunLoaded) {
        game::setActive(p.ammo, true);
        MyHelper::PlayAnim(p.oldShotgunAnim.get(), "Load");
        game::setActive(p.shootButton, true);
        game::setActive(p.shootRay, true);
        if (s) s->loadedPickup();
    } else {
        MyHelper::PlayAnim(p.oldShotgunAnim.get(), "OpenEmpty");
        game::setActive(p.shootButton, false);
        game::setActive(p.shootRay, false);
        game::setActive(p.ammo, false);
        if (s) s->emptyShotgun();
    }
}

// The flag is cleared before the button comes on: a sprayTime left at true would make TaskOnClick
// ignore the presses that follow.
void pepperSprayPickedUp(PickUp& p) {
    if (auto* spray = game::on<sprayPepper>(p.sprayButton)) spray->sprayTime = false;
    game::setActive(p.sprayParticle, false);
    game::setActive(p.sprayButton, true);
}

// A tag other than "arrow" is treated as shells, so the caller must pass nothing but the two
// ammunition tags. The button, ring and hint come on with each call; the rest waits for p.pickUp.
void loadWeapon(PickUp& p, const std::string& tag, SceneObject& hit) {
    const bool dart = tag == "arrow";
    game::setActive(p.pickUpButton, true);
    game::setActive(p.mittenRing, true);
    game::setActive(dart ? p.TranquilizerDartText : p.AmmoText, true);
    if (!p.pickUp) return;
    // The press is used up here, before it is known whether loading succeeds, so a refused attempt
    // asks for its hint once instead of on each later call.
    p.pickUp = false;
    soundEffects* s = soundsOf(p.soundHolder);
    if (dart) {
        if (!p.havearmborst) {
            p.showNeedHint(p.NeedCrossbowText);
            return;
        }
        // Has to be read before haveArrow is set on the next line, or each load would look like a
        // swap and drop a second dart.
        const bool wasLoaded = p.haveArrow;
        p.haveArrow = true;
        p.engine().destroy(hit);
        for (PickUp::Obj* o : {&p.arrowButton, &p.shootArrowRay, &p.arrowArmborst, &p.Armborstladdad})
            game::setActive(*o, true);
        game::setActive(p.ArmborstOladdad, false);
        game::setActive(p.mittenRing, false);
        p.armborstArrowOK = true;
        game::setActive(p.TranquilizerDartText, false);
        doors::playOnce(p.object(), p.plockaUppObject);
        if (wasLoaded) {
            // The dart that was in the crossbow drops out, without a load sound.
            if (p.newArrow && p.dropPoint)
                p.engine().spawn(*p.newArrow, p.dropPoint->position(), p.dropPoint->rotation());
        } else if (s) {
            s->CrossbowLoad();
        }
        return;
    }
    if (!p.haveoldShotgun) {
        p.showNeedHint(p.NeedShotgunText);
    } else if (p.oldShotgunLoaded) {
        p.showNeedHint(p.ShotgunLoadedText);  // the shells stay where they lie
    } else {
        // Set before the shells are destroyed and the look is changed; from here on, further
        // shells meet the ShotgunLoadedText branch until a shot clears the flag.
        p.oldShotgunLoaded = true;
        p.engine().destroy(hit);
        for (PickUp::Obj* o : {&p.shootButton, &p.shootRay, &p.ammo}) game::setActive(*o, true);
        MyHelper::PlayAnim(p.oldShotgunAnim.get(), "Load");
        game::setActive(p.mittenRing, false);
        game::setActive(p.AmmoText, false);
        doors::playOnce(p.object(), p.plockaUppObject);
        if (s) s->loadShotgun();
    }
}

}  // namespace weapons

// --- shotgun ---------------------------------------------------------------------------------

void shootGun::describe(Fields& f) {
    f.field("SeeRay1", SeeRay1);
    f.field("Vorla", Vorla);
    f.field("playerShootAnim", playerShootAnim);
    f.field("shooting", shooting);
    f.field("shootButton", shootButton);
    f.field("power", power);
    f.field("ammoCheckHolder", ammoCheckHolder);
    f.field("shotgunAnim", shotgunAnim);
    f.field("soundHolder", soundHolder);
    f.field("vorlaHearSound", vorlaHearSound);
    f.field("noiceDP", noiceDP);
    f.field("Spider", Spider);
    f.field("shootingOnGascan", shootingOnGascan);
    f.field("rat1", rat1);
    f.field("rat2", rat2);
    // The rats come with the other creatures.
    f.optional("rat1");
    f.optional("rat2");
    // These are the four tags that hitByTag compares against. Keep the two lists alike, so the
    // declared look-ups match what the code really tests.
    for (const char* tag : {"vorla", "spidernest", "Spider", "gascan"}) f.looksUpTag(tag);
}

// Replaces whatever value the field held by then, so tuning the force means changing kShotPower.
void shootGun::start() { power = kShotPower; }

void shootGun::update() {
    if (!SeeRay1 || !shooting) return;
    // Cleared before anything else happens, so one press gives one shot even though update() runs
    // again next frame. Without SeeRay1 the request stays set.
    shooting = false;
    const Vec3 dir = SeeRay1->forward();
    MyHelper::PlayAnim(shotgunAnim.get(), "Shoot");
    MyHelper::PlayAnim(playerShootAnim.get(), "shootGun");
    game::setActive(shootButton, false);
    if (auto* p = game::on<PickUp>(ammoCheckHolder)) p->oldShotgunLoaded = false;
    if (auto* s = soundsOf(soundHolder)) s->GunShoot();
    // The shot is heard whatever it hits.
    if (vorlaHearSound && noiceDP) engine().spawn(*vorlaHearSound, noiceDP->position(), noiceDP->rotation());

    // The mask is ~(4 | 256), that is ~260, so layers 2 and 8 do not stop the ray. A miss ends the
    // method here, after the gun has already been emptied and the noise object spawned.
    auto hit = engine().module<PhysicsModule>()->raycast(SeeRay1->position(), dir, kRange, kLayerMask);
    if (!hit) return;
    // The push acts at the hit point rather than the centre of the body, so an off-centre hit also
    // turns it. With the started power the force is 500 along the aim.
    if (hit->body) hit->body->addForceAtPosition(dir * static_cast<float>(power), hit->point);
    hitByTag(*hit);
    weapons::reportShot(*hit);
}

// Handles the targets the gun knows by tag. The caller runs reportShot afterwards whatever the tag
// was, so an object with one of these tags can also answer the shot operation.
void shootGun::hitByTag(const RayHit& hit) {
    SceneObject& o = *hit.object;
    const std::string& tag = o.tag();
    if (tag == "vorla") {
        if (auto* ai = game::on<EnemyAIVorla>(Vorla)) {
            ai->hitByGun = true;
            ai->spiderIsDead = ai->playerHaveTeddy = false;
        }
    } else if (tag == "spidernest") {
        // While SpiderBitePlayer is set, a hit on the nest leaves huntPlayer as it is.
        if (auto* s = game::on<spiderControll>(Spider); s && !s->SpiderBitePlayer) s->huntPlayer = true;
    } else if (tag == "Spider") {
        if (auto* s = game::on<spiderControll>(Spider)) s->callOp("spiderIsDead");
    } else if (tag == "gascan") {
        if (shootingOnGascan) return;  // it goes up once
        shootingOnGascan = true;
        // The explode component may sit on the object that hitObject gives or on the hit object
        // itself; the first is preferred, the second is the fallback.
        SceneObject& can = doors::hitObject(hit);
        auto* e = can.getComponent<explode>();
        if (!e) e = o.getComponent<explode>();
        if (e) e->explodeNow();
    }
    // "beartrap", "shootbutton", "rat1", "rat2": their components answer the shot operation.
}

void shootGunButton::describe(Fields& f) {
    f.field("shootHolder", shootHolder);
    f.field("btn1", btn1);
    f.op("TaskOnClick", &shootGunButton::TaskOnClick);
}
void shootGunButton::start() { game::onPress(btn1.get(), this, &shootGunButton::TaskOnClick); }
// Does nothing but leave the request; shootGun::update() picks it up. A holder without shootGun
// makes the press a no-op.
void shootGunButton::TaskOnClick() {
    if (auto* g = game::on<shootGun>(shootHolder)) g->shooting = true;
}

void shootArrowButton::describe(Fields& f) {
    f.field("shootHolder", shootHolder);
    f.field("btn1", btn1);
    f.op("TaskOnClick", &shootArrowButton::TaskOnClick);
}
void shootArrowButton::start() { game::onPress(btn1.get(), this, &shootArrowButton::TaskOnClick); }
void shootArrowButton::TaskOnClick() {
    if (auto* a = game::on<ShootArrow>(shootHolder)) a->shooting = true;
}

// --- crossbow --------------------------------------------------------------------------------

void ShootArrow::describe(Fields& f) {
    f.field("SeeRay", SeeRay);
    f.field("arrow", arrow);
    f.field("bulletSpawn", bulletSpawn);
    f.field("shooting", shooting);
    f.field("shootButton", shootButton);
    f.field("arrowCheckHolder", arrowCheckHolder);
    f.field("laddad", laddad);
    f.field("Oladdad", Oladdad);
    f.field("Arrow", Arrow);
    f.field("soundHolder", soundHolder);
}

void ShootArrow::update() {
    if (!SeeRay || !shooting) return;
    // A press fires at once: toward what the aim rests on, or along the aim when it rests on
    // nothing within reach (a press is never kept for later).
    const Vec3 from = SeeRay->position();
    const Vec3 fwd = SeeRay->forward();
    auto hit = engine().module<PhysicsModule>()->raycast(from, fwd, kRange, shootGun::kLayerMask);
    // On a miss the target is a point 100 units along the aim: from (0,0,0) looking along (0,0,1)
    // it is (0,0,100).
    const Vec3 aimed = hit ? hit->point : from + fwd * kRange;
    shooting = false;
    game::setActive(shootButton, false);
    game::setActive(laddad, false);
    game::setActive(Arrow, false);
    game::setActive(Oladdad, true);
    if (auto* p = game::on<PickUp>(arrowCheckHolder)) p->armborstArrowOK = p->haveArrow = false;
    if (arrow && bulletSpawn) {
        const Vec3 start = bulletSpawn->position();
        // The dart starts at the crossbow, not at the aim's origin, so its direction is worked out
        // afresh. With start (3,0,0) and aimed (0,0,4), d is (-3,0,4), len is 5, dir is
        // (-0.6,0,0.8) and the velocity is (-18,0,24).
        const Vec3 d = aimed - start;
        const float len = glm::length(d);
        const Vec3 dir = len > kSmallestAim ? d / len : Vec3(0);
        SceneObject* dart = engine().spawn(*arrow, start, bulletSpawn->rotation());
        if (dart) {
            const Vec3 v = dir * kDartSpeed;
            // Compares the squared speed, normally 30 * 30 = 900. When the target coincides with
            // the spawn point v is zero and gives no direction to look in, so the dart keeps the
            // spawn rotation.
            if (glm::dot(v, v) > 1e-10f) dart->setRotation(lookRotation(v));
            if (auto* b = dart->getComponent<Body>()) b->setVelocity(v);
        }
    }
    if (auto* s = soundsOf(soundHolder)) s->CrossbowShoot();
}

// --- pepper spray ----------------------------------------------------------------------------

void sprayPepper::describe(Fields& f) {
    f.field("spray", spray);
    f.field("soundHolder", soundHolder);
    f.field("btn1", btn1);
    f.field("sprayTime", sprayTime);
    f.field("checkSpray", checkSpray);
    f.op("TaskOnClick", &sprayPepper::TaskOnClick);
    f.op("time", &sprayPepper::time);
}

void sprayPepper::start() {
    game::onPress(btn1.get(), this, &sprayPepper::TaskOnClick);
    sprayTime = false;
}

void sprayPepper::TaskOnClick() {
    auto* counter = game::on<checkSprayCounter>(checkSpray);
    if (!counter) return;
    // Tested before sprayTime, so a press during the last spray already shows the empty text. From
    // 5, the fifth accepted press brings the counter to 0 and the next press is refused.
    if (counter->sprayCounter <= 0) {
        counter->checkingSpray();
        return;
    }
    if (sprayTime) return;  // one spray at a time, and a press during one costs nothing
    game::setActive(spray, true);
    sprayTime = true;
    game::setActive(soundHolder, true);
    // Paid when the spray starts, so one cut short by onDisable() still counts as used.
    counter->sprayCounter -= 1;
    running_ = startRoutine(time());
}

Routine sprayPepper::time() {
    co_await wait(1);
    stopSpray();
}

// Shared by the routine's normal end and by onDisable(), so both leave the emitter, the sound and
// the flag in the same state.
void sprayPepper::stopSpray() {
    game::setActive(spray, false);
    sprayTime = false;
    game::setActive(soundHolder, false);
}

void sprayPepper::onDisable() {
    // Going away stops this component's routine with it: the spray that was running would go on
    // for free, and the next spray would never start.
    if (!sprayTime) return;
    stopRoutine(running_);
    stopSpray();
}

void checkSprayCounter::describe(Fields& f) {
    f.field("sprayEmptyText", sprayEmptyText);
    f.field("sprayCounter", sprayCounter);
    f.field("textTimerOnOff", textTimerOnOff);
    f.field("textTimer", textTimer);
    f.op("checkingSpray", &checkSprayCounter::checkingSpray);
}

void checkSprayCounter::checkingSpray() {
    // Starting again from zero means a new press while the text shows gives it a full three
    // seconds more.
    textTimer = 0;
    game::setActive(sprayEmptyText, true);
    textTimerOnOff = true;
}

void checkSprayCounter::update() {
    if (!textTimerOnOff) return;
    textTimer += deltaTime();
    // The text goes once the sum passes 3, not when it equals it: with frames of 0.5 s it is 3.0
    // after six frames and the text is hidden on the seventh, at 3.5.
    if (textTimer > 3.0f) {
        textTimer = 0;
        textTimerOnOff = false;
        game::setActive(sprayEmptyText, false);
    }
}

// --- the workbench and the gas can -----------------------------------------------------------

void DeliverShotgunParts::describe(Fields& f) {
    f.field("Player", Player);
    f.field("shotgunPart1", shotgunPart1);
    f.field("shotgunPart2", shotgunPart2);
    f.field("shotgunPart3", shotgunPart3);
    f.field("shotgunPart1Table", shotgunPart1Table);
    f.field("shotgunPart2Table", shotgunPart2Table);
    f.field("shotgunPart3Table", shotgunPart3Table);
    f.field("shotgunPart1Hand", shotgunPart1Hand);
    f.field("shotgunPart2Hand", shotgunPart2Hand);
    f.field("shotgunPart3Hand", shotgunPart3Hand);
    f.field("dropObjectButton", dropObjectButton);
    f.field("Shotgun", Shotgun);
    f.field("moreAmmo", moreAmmo);
    f.field("placeObjectSound", placeObjectSound);
}

void DeliverShotgunParts::onTriggerStay(Collider& other) {
    auto* p = game::on<PickUp>(Player);
    if (!p || !game::isPlayer(other)) return;
    // Ties a held flag in PickUp, through a pointer to member, to this bench's delivered flag and
    // the two objects that show the part, so one loop serves the three parts.
    struct Part {
        bool PickUp::*held;
        bool* delivered;
        Obj* table;
        Obj* hand;
    };
    const Part parts[] = {{&PickUp::havegunDel1, &shotgunPart1, &shotgunPart1Table, &shotgunPart1Hand},
                          {&PickUp::havegunDel2, &shotgunPart2, &shotgunPart2Table, &shotgunPart2Hand},
                          {&PickUp::havegunDel3, &shotgunPart3, &shotgunPart3Table, &shotgunPart3Hand}};
    for (const Part& part : parts) {
        if (!(p->*part.held)) continue;
        game::setActive(*part.table, true);
        game::setActive(*part.hand, false);
        game::setActive(dropObjectButton, false);
        // Clearing the held flag makes the delivery happen once, though the player may go on
        // standing in the trigger.
        p->*part.held = false;
        *part.delivered = true;
        doors::playOnce(object(), placeObjectSound);
        // Tested right after a delivery and not on each call, so standing here later does not
        // switch the gun on again. If parts 1 and 3 lie there and part 2 arrives, its table object
        // is switched on above and off again here, as the finished gun takes over.
        if (shotgunPart1 && shotgunPart2 && shotgunPart3) {
            game::setActive(Shotgun, true);
            game::setActive(moreAmmo, true);
            for (Obj* t : {&shotgunPart1Table, &shotgunPart2Table, &shotgunPart3Table}) game::setActive(*t, false);
        }
    }
}

void explode::describe(Fields& f) {
    f.field("explosion", explosion);
    f.field("parent", parent);
    f.op("explodeNow", &explode::explodeNow);
}

void explode::explodeNow() {
    game::setActive(explosion, true);
    // Hides the mesh but leaves the parent object active, so an explosion placed beneath it would
    // still show.
    if (parent)
        if (auto* r = parent->getComponent<MeshRenderer>()) r->setEnabled(false);
}

/*
 * Turns what the view ray rests on into an action, chosen by the tag of the hit object. A click on
 * the button sets openTheDoor and clears playSound; update casts the ray, and act either toggles a
 * door from the table or runs the branch for a fixture. Table doors replay their clip while the
 * press is pending, whereas one-shot branches go through oncePerPress, which uses playSound as a
 * latch until the next click. Tags double as state: branches retag what they have worked, the
 * sauna bar routines put tags back after a second, and a hit on Untagged clears the press.
 */
#include "doors/openDoors.h"

#include <string_view>
#include <utility>

#include "car/carFrontSensor.h"
#include "car/destroyCarDoor.h"
#include "core/MyHelper.h"
#include "core/press.h"
#include "doors/door_common.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/particles.h"
#include "items/PickUp.h"
#include "player/PlayerWindowController.h"
#include "player/playerCrawl.h"
#include "player/playerInBeartrap.h"

using namespace eng;

namespace {
// Doors and drawers: the tag a closed or open one carries and the clip that moves it.
constexpr std::pair<std::string_view, const char*> kToggles[] = {
    {"innerdoorClosed", "InnerdoorOpen"},
    {"innerdoorOpen", "InnerdoorClose"},
    {"smalldoorClosed", "SmallDoorOpen"},
    {"smalldoorOpen", "SmallDoorClose"},
    {"vitrindoorRclosed", "VitrindoorHallOpen"},
    {"vitrindoorRopen", "VitrindoorHallClose"},
    {"vitrindoorLclosed", "VitrindoorHallLOpen"},
    {"vitrindoorLopen", "VitrindoorHallLClose"},
    {"vitrindoorVRLclosed", "VitrindoorVRLOpen"},
    {"vitrindoorVRLopen", "VitrindoorVRLClose"},
    {"vitrindoorVRRclosed", "VitrindoorVRROpen"},
    {"vitrindoorVRRopen", "VitrindoorVRRClose"},
    {"kylClosed", "KylOpen"},
    {"kylOpen", "KylClose"},
    {"kitchenDoor1Closed", "KitchenDoor1Open"},
    {"kitchenDoor1Open", "KitchenDoor1Close"},
    {"kitchenDoor2Closed", "KitchenDoor2Open"},
    {"kitchenDoor2Open", "KitchenDoor2Close"},
    {"loda1Closed", "Loda1Open"},
    {"loda1Open", "Loda1Close"},
    {"loda2Closed", "Loda2Open"},
    {"garde1Closed", "Garde1Open"},
    {"garde1Open", "Garde1Close"},
    {"bakluckaClosed", "bakluckaOpen"},
    {"bakluckaOpen", "bakluckaClose"},
    {"motorhuvClosed", "motorhuvOpen"},
    {"motorhuvOpen", "motorhuvClose"},
};

// An object without an emitter is skipped, so the sauna lever still works when no steam is
// assigned.
void setEmission(const Ref<SceneObject>& o, bool on) {
    auto* p = doors::on<ParticleEmitter>(o);
    if (!p) return;
    if (on)
        p->play();
    else
        p->stop(false);
}
}  // namespace

// The suffix test further down is "losed" because the table mixes spellings: it matches both
// "innerdoorClosed" and "vitrindoorRclosed", and leaves out the open states.
void openDoors::describe(Fields& f) {
    f.field("layerMask", layerMask);
    f.field("vorla", vorla);
    f.field("openDoorButton", openDoorButton);
    f.field("doorRay", doorRay);
    f.field("openTheDoor", openTheDoor);
    f.field("playerTaken", playerTaken);
    f.field("footstepScriptHolder", footstepScriptHolder);
    f.field("microSparks", microSparks);
    f.field("doorLocked", doorLocked);
    f.field("microDoor", microDoor);
    f.field("fingerFan", fingerFan);
    f.field("giljotinLjud", giljotinLjud);
    f.field("doorLockedLjud", doorLockedLjud);
    f.field("secretDoorButton", secretDoorButton);
    f.field("garagePortSound", garagePortSound);
    f.field("bakluckaLocked", bakluckaLocked);
    f.field("brokenCarDoor", brokenCarDoor);
    f.field("switchOnOff", switchOnOff);
    f.field("bastuBomNer", bastuBomNer);
    f.field("bokhyllaLjud", bokhyllaLjud);
    f.field("playSound", playSound);
    f.field("bloodScreenHolder", bloodScreenHolder);
    f.field("playerFanHurt", playerFanHurt);
    f.field("garageportLock", garageportLock);
    f.field("garageportAnimHolder", garageportAnimHolder);
    f.field("carSensorFront", carSensorFront);
    f.field("objectsHolder", objectsHolder);
    f.field("needCarkeyText", needCarkeyText);
    f.field("garageportLockedText", garageportLockedText);
    hint.describe(f);
    f.field("canJumpOut", canJumpOut);
    f.field("canJumpIn", canJumpIn);
    f.field("winController", winController);
    f.field("checkPcrouch", checkPcrouch);
    f.field("giljotin", giljotin);
    f.field("secretDoor", secretDoor);
    f.field("secretDoorTrigger", secretDoorTrigger);
    f.field("bastuSpak", bastuSpak);
    f.field("bastuSteam", bastuSteam);
    f.field("bastuBom", bastuBom);
    f.field("bastuDoor", bastuDoor);
    f.field("bastuDoorCarv", bastuDoorCarv);
    f.field("noiceObjectBastu", noiceObjectBastu);
    f.field("tavelspak", tavelspak);
    f.field("bokhylla", bokhylla);
    f.op("bastuBommenNere", &openDoors::bastuBommenNere);
    f.op("bastuBommenUppe", &openDoors::bastuBommenUppe);
    // The ray works what carries these tags: each door in its closed state, and the fixtures.
    for (const auto& [tag, clip] : kToggles)
        if (tag.ends_with("losed")) f.looksUpTag(tag);
    // "bastuspakOn" and "bastubomNere" are not in this list: act and bastuBommenNere set them
    // while the game runs.
    for (const char* tag : {"innerdoorLocked", "smalldoorLocked", "bakluckaLocked", "garageport", "microdoor",
                            "fanhurt", "window", "giljotinspak", "secretdoorbutton", "bastuspakOff", "bastubomUppe",
                            "brokencardoor", "handskfack", "tavelspak"})
        f.looksUpTag(tag);
}

// In two's complement -257 is ~(1 << 8), all bits set but bit 8. The assignment replaces whatever
// value the described field held before.
void openDoors::start() { layerMask = -257; }

// A frame with a hit goes to act; a frame without one drops the press, so a click does not wait
// for a door the player looks at later. While playerTaken is set no ray is cast and a pending
// press is kept, but the hint clock below still runs and can clear its texts.
void openDoors::update() {
    if (playerTaken) {
        showButton(false);
    } else if (doorRay) {
        auto hit =
            engine().module<PhysicsModule>()->raycast(doorRay->position(), doorRay->forward(), kRayLength, layerMask);
        if (hit)
            act(doors::hitObject(*hit));
        else
            dropPress();
    }
    if (hint.tick(engine().time().deltaTime)) hideHints();
}

void openDoors::hideHints() {
    doors::setActive(needCarkeyText, false);
    doors::setActive(garageportLockedText, false);
}

void openDoors::showButton(bool on) { doors::setActive(openDoorButton, on); }

// Leaves playSound alone. The latch is reset by the next click, not by looking away.
void openDoors::dropPress() {
    showButton(false);
    openTheDoor = false;
}

void openDoors::sound(const std::string& clip) { doors::playOnce(object(), clip); }

// The press is not consumed here, so the clip is requested again each frame until the hit object's
// tag changes or the ray leaves it. A tag of "Untagged" then leads act to dropPress, which keeps
// the same press from working the door back again.
void openDoors::toggle(SceneObject& hit, const char* clip) {
    showButton(true);
    if (openTheDoor) MyHelper::PlayAnim(&hit, clip);
}

// The latch that makes an action run once although openTheDoor stays true. After a click the first
// frame returns true and sets playSound; the second frame finds it set and returns false, until
// TaskOnClick clears it. Calling it uses up the press, so test other conditions before it.
bool openDoors::oncePerPress() {
    showButton(true);
    if (!openTheDoor || playSound) return false;
    playSound = true;
    return true;
}

void openDoors::act(SceneObject& hit) {
    const std::string& tag = hit.tag();
    // Table tags are compared whole and return at once, so a tag added to the table hides a branch
    // of the same name below.
    for (const auto& [t, clip] : kToggles)
        if (tag == t) return toggle(hit, clip);

    // May be null. Each use below checks it, so the sauna fixtures move even without the enemy.
    EnemyAIVorla* ai = doors::on<EnemyAIVorla>(vorla);
    // One else-if chain, so at most one branch runs per frame and a branch may retag the object
    // without a later test acting on the new tag.
    if (tag == "innerdoorLocked") {
        if (oncePerPress()) MyHelper::PlayAnim(&hit, "InnerdoorLocked");
    } else if (tag == "smalldoorLocked") {
        if (oncePerPress()) MyHelper::PlayAnim(&hit, "SmallDoorLocked");
    } else if (tag == "loda2Open") {
        // Unlike the table entries this one consumes the press itself, before playing, so the
        // close clip is requested once per click.
        showButton(true);
        if (openTheDoor) {
            openTheDoor = false;
            MyHelper::PlayAnim(&hit, "Loda2Close");
        }
    } else if (tag == "bakluckaLocked") {
        if (oncePerPress()) {
            // A missing PickUp counts as having no key: the hint and the locked sound follow.
            auto* pick = doors::on<PickUp>(objectsHolder);
            if (pick && pick->havecarKey) {
                MyHelper::PlayAnim(&hit, "bakluckaOpen");
            } else {
                hint.show(needCarkeyText.get());
                sound(bakluckaLocked);
            }
        }
    } else if (tag == "garageport") {
        showButton(true);
        if (!openTheDoor) return;
        // With the lock gone the hit object is destroyed, which ends this branch for good, so no
        // latch is needed. With the lock still on, the object stays under the ray and oncePerPress
        // keeps the sound from starting every frame.
        if (garageportLock) {
            MyHelper::PlayAnim(garageportAnimHolder.get(), "garageportOpen");
            sound(garagePortSound);
            engine().destroy(hit);
            if (auto* s = doors::on<carFrontSensor>(carSensorFront)) s->garagedoorOpen = true;
        } else if (oncePerPress()) {
            hint.show(garageportLockedText.get());
            sound(brokenCarDoor);
        }
    } else if (tag == "microdoor") {
        showButton(true);
        if (!openTheDoor) return;
        MyHelper::PlayAnim(&hit, "MicroDoorOpen");
        // The new tag does the work of the latch here: the next hit on this object lands in the
        // Untagged branch, which hides the button and clears the press.
        hit.setTag("Untagged");
        sound(microDoor);
        doors::setActive(microSparks, true);
    } else if (tag == "prisondoorlocked") {
        if (oncePerPress()) {
            MyHelper::PlayAnim(&hit, "prisondoorLocked");
            sound(doorLockedLjud);
        }
    } else if (tag == "fanhurt") {
        // playerFanHurt is tested first, so once the player has been hurt the fan neither shows
        // the button nor uses up a press.
        if (playerFanHurt || !oncePerPress()) return;
        MyHelper::PlayAnim(footstepScriptHolder.get(), "playerHurt");
        if (auto* blood = doors::on<playerInBeartrap>(bloodScreenHolder)) blood->playerStuck();
        playerFanHurt = true;
        showButton(false);
        sound(fingerFan);
    } else if (tag == "window") {
        window();
    } else if (tag == "giljotinspak") {
        if (!oncePerPress()) return;
        MyHelper::PlayAnim(giljotin.get(), "giljotinOn");
        sound(giljotinLjud);
        showButton(false);
        // openTheDoor is still set at this point; the next frame that hits the untagged lever
        // clears it.
        hit.setTag("Untagged");
    } else if (tag == "secretdoorbutton") {
        if (!oncePerPress()) return;
        MyHelper::PlayAnim(secretDoor.get(), "SecretDoorOpenLittle");
        sound(secretDoorButton);
        doors::setActive(secretDoorTrigger, true);
        showButton(false);
        hit.setTag("Untagged");
    } else if (tag == "bastuspakOff") {
        if (!oncePerPress()) return;
        MyHelper::PlayAnim(bastuSpak.get(), "BastuSpakOn");
        sound(switchOnOff);
        // The lever swaps between two tags, each with its own branch. On the next frame the same
        // press reaches the "bastuspakOn" branch, but playSound is still set, so the lever stays
        // on until a new click.
        hit.setTag("bastuspakOn");
        setEmission(bastuSteam, true);
        if (ai) ai->bastuswitchOn = true;
    } else if (tag == "bastuspakOn") {
        if (!oncePerPress()) return;
        MyHelper::PlayAnim(bastuSpak.get(), "BastuSpakOff");
        sound(switchOnOff);
        hit.setTag("bastuspakOff");
        setEmission(bastuSteam, false);
        if (ai) {
            ai->bastuswitchOn = false;
            ai->bastuTimer = 20;
        }
    } else if (tag == "bastubomUppe") {
        // The bar only goes down across a shut sauna door.
        if (!bastuDoor || !bastuDoor->compareTag("innerdoorClosed") || !oncePerPress()) return;
        MyHelper::PlayAnim(bastuBom.get(), "BastuBomNer");
        sound(bastuBomNer);
        hit.setTag("Untagged");
        // No branch or table entry answers to this tag, so the ray cannot open the door while the
        // bar is down. bastuBommenUppe gives "innerdoorClosed" back.
        bastuDoor->setTag("bastudoorLocked");
        // Carving and the noise object are switched on just when the enemy is inside. The noise
        // object goes off again a second later in bastuBommenNere, while the carving lasts until
        // the bar is raised.
        if (ai && ai->vorlaInBastu) {
            doors::setCarve(bastuDoorCarv.get(), true);
            doors::setActive(noiceObjectBastu, true);
        }
        startRoutine(bastuBommenNere());
        if (ai) ai->bastuBomNere = true;
        dropPress();
    } else if (tag == "bastubomNere") {
        if (!oncePerPress()) return;
        MyHelper::PlayAnim(bastuBom.get(), "BastuBomUpp");
        hit.setTag("Untagged");
        // Carving ends at once, but the door keeps its locked tag for another second, until the
        // bar has had time to rise.
        doors::setCarve(bastuDoorCarv.get(), false);
        startRoutine(bastuBommenUppe());
        if (ai) {
            ai->bastuBomNere = false;
            ai->bastuSafeTimer = 0;
        }
        dropPress();
    } else if (tag == "brokencardoor") {
        if (!oncePerPress()) return;
        sound(brokenCarDoor);
        // Leaving kinematic mode hands the door to the physics simulation, so it can fall.
        if (Body* b = hit.getComponent<Body>()) b->setKinematic(false);
        hit.setTag("Untagged");
        showButton(false);
        openTheDoor = false;
        if (auto* d = hit.getComponent<destroyCarDoor>()) d->destroyBrokenCardorr = true;
    } else if (tag == "handskfack") {
        if (!oncePerPress()) return;
        MyHelper::PlayAnim(&hit, "handskfackOpen");
        sound(secretDoorButton);
        hit.setTag("Untagged");
        dropPress();
    } else if (tag == "tavelspak") {
        if (!oncePerPress()) return;
        MyHelper::PlayAnim(tavelspak.get(), "Tavelspak");
        MyHelper::PlayAnim(bokhylla.get(), "BookShelfMove");
        // Played from the bookcase rather than through sound(), which uses this object's own
        // source.
        if (bokhylla) doors::playOnce(*bokhylla, bokhyllaLjud);
        hit.setTag("Untagged");
        dropPress();
    } else if (tag == "golv" || tag == "Untagged" || tag == "remoteLock") {
        // Hitting a floor or an untagged object cancels the press, so it cannot carry over to the
        // next door the ray crosses.
        dropPress();
    }
    // Any other tag belongs to someone else: the button and a pending press stay as they are.
}

// Jumping out is tested before jumping in, so if both flags are set the jump out wins and the
// other flag stays set. The flag used is cleared at once, and something else has to set it again
// before the next jump.
void openDoors::window() {
    auto* crawl = doors::on<playerCrawl>(checkPcrouch);
    if (!crawl || crawl->PlayerHukarSig) return;  // crouching: nothing changes
    auto* win = doors::on<PlayerWindowController>(winController);
    if (canJumpOut) {
        if (!oncePerPress()) return;
        if (win) win->jumpOut();
        showButton(false);
        canJumpOut = false;
        // Needs no null test: crawl was found through this same reference above.
        checkPcrouch->setActive(false);
    } else if (canJumpIn) {
        if (!oncePerPress()) return;
        if (win) win->jumpIn();
        showButton(false);
        canJumpIn = false;
        checkPcrouch->setActive(false);
    } else {
        showButton(false);
    }
}

// Finishes lowering the bar. The bar has no working tag during this second, so it cannot be raised
// while still moving; the references are tested after the wait because their objects may be gone
// by then.
Routine openDoors::bastuBommenNere() {
    co_await wait(1);
    if (bastuBom) bastuBom->setTag("bastubomNere");
    doors::setActive(noiceObjectBastu, false);
}

// The counterpart for raising: bar and door get their tags back together, so the door cannot be
// opened before the bar counts as up.
Routine openDoors::bastuBommenUppe() {
    co_await wait(1);
    if (bastuBom) bastuBom->setTag("bastubomUppe");
    if (bastuDoor) bastuDoor->setTag("innerdoorClosed");
}

void pressOpenDoor::describe(Fields& f) {
    f.field("doorScriptHolder", doorScriptHolder);
    f.field("btn1", btn1);
    f.op("TaskOnClick", &pressOpenDoor::TaskOnClick);
}

void pressOpenDoor::start() { game::onPress(btn1.get(), this, &pressOpenDoor::TaskOnClick); }

// Both writes are needed. With openTheDoor alone, a latch left over from the previous press would
// make oncePerPress refuse the new one.
void pressOpenDoor::TaskOnClick() {
    if (auto* d = doors::on<openDoors>(doorScriptHolder)) {
        d->openTheDoor = true;
        d->playSound = false;
    }
}

/*
 * Swaps the player for a hidden view and back, and keeps the enemy's hiding flags in step. A press
 * reaches TaskOnClick(), which calls the virtual hide() or unhide(); these take a place's flags,
 * angles and sounds from place(), and the coffins and the car add their extras after the base
 * version. bedTrigger shows or removes a button by reading PlayerHiding from it. The remaining
 * volumes work apart from the buttons and set flags or switch objects as the player enters, stays
 * or leaves.
 */
#include "player/hidingPlaces.h"

#include "audio/soundEffects.h"
#include "car/checkTheCar.h"
#include "core/press.h"
#include "core/refs.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "enemy/EnemyAIVorla.h"
#include "publisher/ADSS.h"

using namespace eng;

using game::isPlayer;
using game::on;
using game::setActive;

// --- the hide buttons ------------------------------------------------------------------------

void bedButton::describeCommon(Fields& f) {
    f.field("player", player);
    f.field("vorla", vorla);
    // One member is registered under a name the subclass chooses, so viewName() has to match the
    // name in the scene data.
    f.field(viewName(), underBed);
    f.field("underBedCam", underBedCam);
    f.field("playerPosition", playerPosition);
    f.field("PlayerHiding", PlayerHiding);
    f.field("joystick", joystick);
    f.field("crouchButton", crouchButton);
    f.field("dropButtonHolder", dropButtonHolder);
    f.field("shootButtonHolder", shootButtonHolder);
    f.field("shootGunButtonHolder", shootGunButtonHolder);
    f.field("sprayButtonHolder", sprayButtonHolder);
    f.field("pickupButton", pickupButton);
    f.field("openDoorButton", openDoorButton);
    f.field("mittenRing", mittenRing);
    f.field("spraySoundholder", spraySoundholder);
    f.field("sprayParticle", sprayParticle);
    f.field("sprayButton", sprayButton);
    f.field("soundHolder", soundHolder);
    f.field("hideTexture", hideTexture);
    f.field("UnhideTexture", UnhideTexture);
    f.field("button", button);
    f.field("btn1", btn1);
    f.op("TaskOnClick", &bedButton::TaskOnClick);
}

void bedButton::describe(Fields& f) { describeCommon(f); }

void bedButton::start() { game::onPress(btn1.get(), this, &bedButton::TaskOnClick); }

// These are the defaults for beds. Beds 2 and 3 start from this value and replace the spot flag
// and standing angles, so a change to the camera angles, place flag or sounds reaches all three.
bedButton::Place bedButton::place() const {
    return {&EnemyAIVorla::playerHidingUnderBed,
            &EnemyAIVorla::hidingUnderBed1,
            {0, -90, 0},
            {0, 90, 0},
            &soundEffects::underBed,
            &soundEffects::fromBed};
}

bedButton::Place bedButton2::place() const {
    Place p = bedButton::place();
    p.spotFlag = &EnemyAIVorla::hidingUnderBed2;
    p.standAngles = {0, 0, 0};
    return p;
}

bedButton::Place bedButton3::place() const {
    Place p = bedButton::place();
    p.spotFlag = &EnemyAIVorla::hidingUnderBed3;
    p.standAngles = {0, -90, 0};
    return p;
}

void bedButton::TaskOnClick() {
    ADSS::instance(engine()).ShowCustomAd();
    if (PlayerHiding)
        unhide();
    else
        hide();
    // PlayerHiding has been flipped by now, so the picture fits what the next press does:
    // UnhideTexture while hidden, hideTexture otherwise.
    if (button) button->sprite = PlayerHiding ? UnhideTexture : hideTexture;
}

// Takes a member function pointer so that place() can name the sound; without a soundEffects
// component nothing plays.
void bedButton::playSound(void (soundEffects::*fn)()) {
    if (auto* fx = on<soundEffects>(soundHolder)) (fx->*fn)();
}

void bedButton::movementControls(bool on) {
    for (Obj* o :
         {&joystick, &crouchButton, &dropButtonHolder, &shootButtonHolder, &shootGunButtonHolder, &sprayButtonHolder})
        setActive(*o, on);
    if (on) {
        // A spray in progress is cut off; the ray components bring back the pick-up and open
        // buttons and the ring when they next find something.
        setActive(spraySoundholder, false);
        setActive(sprayParticle, false);
    } else {
        // Switched off here but not back on in the branch above, since nothing may be in reach
        // when he gets out.
        for (Obj* o : {&pickupButton, &openDoorButton, &mittenRing}) setActive(*o, false);
    }
}

void bedButton::hide() {
    const Place p = place();
    setActive(player, false);
    PlayerHiding = true;
    setActive(underBed, true);
    if (underBedCam) underBedCam->setLocalEulerAngles(p.hiddenCamAngles);
    if (auto* ai = on<EnemyAIVorla>(vorla)) {
        // The flags are pointers to members, so this one line sets a different field for each
        // place: on bed 2 the pair is playerHidingUnderBed and hidingUnderBed2.
        ai->*p.placeFlag = true;
        ai->*p.spotFlag = true;
        // unhide() does not restore this one; it clears just the two place flags.
        ai->playerNearVorla = false;
    }
    movementControls(false);
    playSound(p.inSound);
}

void bedButton::unhide() {
    const Place p = place();
    setActive(underBed, false);
    if (player) {
        // Moved before he is activated, so he does not show up for a moment where he went into
        // hiding. Without a playerPosition he stands up at that old spot.
        if (playerPosition) player->setPosition(playerPosition->position());
        player->setActive(true);
        player->setLocalEulerAngles(p.standAngles);
    }
    // From here bedTrigger no longer sees him as hidden; its m_wasHidden keeps the button for one
    // more step.
    PlayerHiding = false;
    if (auto* ai = on<EnemyAIVorla>(vorla)) {
        ai->*p.placeFlag = false;
        ai->*p.spotFlag = false;
    }
    movementControls(true);
    playSound(p.outSound);
}

void coffinButton::describe(Fields& f) {
    describeCommon(f);
    f.field("coffinLock", coffinLock);
    f.field("lockRotXNer", lockRotXNer);
    f.field("lockRotXUpp", lockRotXUpp);
}

bedButton::Place coffinButton::place() const {
    return {&EnemyAIVorla::playerHidingInCoffin,
            &EnemyAIVorla::hidingInCoffin4,
            {0, -180, 0},
            {0, 0, 0},
            &soundEffects::CoffinIn,
            &soundEffects::CoffinUt};
}

// Angles, sounds and the latch movement come from the crypt's coffin; the two flags are what
// differs.
bedButton::Place coffinButtonBackyard::place() const {
    Place p = coffinButton::place();
    p.placeFlag = &EnemyAIVorla::playerHidingInCoffinBackyard;
    p.spotFlag = &EnemyAIVorla::hidingInCoffinBY;
    return p;
}

// The latch follows the base call in both directions. Its y and z angles are set to 0, so the
// latch object must be mounted to rest at zero on those axes.
void coffinButton::hide() {
    bedButton::hide();
    if (coffinLock) coffinLock->setLocalEulerAngles({lockRotXNer, 0, 0});
}

void coffinButton::unhide() {
    bedButton::unhide();
    if (coffinLock) coffinLock->setLocalEulerAngles({lockRotXUpp, 0, 0});
}

void insideCarButton::describe(Fields& f) {
    describeCommon(f);
    f.field("startButton", startButton);
    f.field("reverseButton", reverseButton);
    f.field("forwardButton", forwardButton);
    f.field("gameController", gameController);
    f.field("engineOffSound", engineOffSound);
    f.field("engineOnSound", engineOnSound);
    f.field("engineStartSound", engineStartSound);
    f.field("objectsHolder", objectsHolder);
}

bedButton::Place insideCarButton::place() const {
    return {&EnemyAIVorla::playerHidingInCar,
            &EnemyAIVorla::hidingInCar,
            {0, 0, 0},
            {0, 0, 0},
            &soundEffects::CarIn,
            &soundEffects::CarOut};
}

void insideCarButton::hide() {
    bedButton::hide();
    // Comes after the base call, which has already switched the player off and set the flags.
    setActive(startButton, true);
    setActive(engineOffSound, false);
    setActive(objectsHolder, false);  // the held item is neither shown nor used in the car
}

void insideCarButton::unhide() {
    bedButton::unhide();
    // Cleared on each exit, whether or not the engine was running.
    if (auto* ai = on<EnemyAIVorla>(vorla)) ai->playerStartCar = false;
    for (Obj* o : {&startButton, &reverseButton, &forwardButton}) setActive(*o, false);
    setActive(objectsHolder, true);
    // With the engine off the sounds are left as they are. With it running, the shutdown sound
    // replaces the start and running sounds, and clearing engineOn keeps a second exit from
    // playing it again.
    if (auto* car = on<checkTheCar>(gameController); car && car->engineOn) {
        setActive(engineOffSound, true);
        setActive(engineOnSound, false);
        setActive(engineStartSound, false);
        car->engineOn = false;
    }
}

// --- the volume beside a place ---------------------------------------------------------------

void bedTrigger::describe(Fields& f) { f.field("button", button); }

// An unset button, or one without a bedButton, counts as not hiding.
bool bedTrigger::hidingHere() const {
    auto* b = on<bedButton>(button);
    return b && b->PlayerHiding;
}

void bedTrigger::fixedUpdate() {
    // Runs before the step's events: m_seen tells whether the last step brought one.
    const bool hidden = hidingHere();
    // Standing up gets one step of grace. In the first step after hiding, m_wasHidden is still
    // true and the button stays; that step's events can then set m_seen. If none came, because he
    // stands outside the volume, the second step takes the button away.
    if (!hidden && !m_wasHidden && !m_seen && button && button->activeSelf()) button->setActive(false);
    m_wasHidden = hidden;
    m_seen = false;
}

// Entering counts as presence at once, so the button does not wait for the first stay event.
void bedTrigger::onTriggerEnter(Collider& other) { onTriggerStay(other); }

void bedTrigger::onTriggerStay(Collider& other) {
    if (!isPlayer(other)) return;
    m_seen = true;
    setActive(button, true);
}

void bedTrigger::onTriggerExit(Collider& other) {
    // While he hides here the button must stay: it is his way out.
    if (!isPlayer(other) || hidingHere()) return;
    setActive(button, false);
}

// --- crawl spaces and the small volumes -------------------------------------------------------

void crawlHoleTrigger::describe(Fields& f) {
    f.field("vorla", vorla);
    f.field("crouchButton", crouchButton);
}
void crawlHoleTrigger::onTriggerStay(Collider& other) {
    if (!isPlayer(other)) return;
    // Written again on each stay event, so a seePlayer set in between is cleared while he remains
    // inside. The exit handler resets the two hiding flags but leaves seePlayer for others to set.
    if (auto* ai = on<EnemyAIVorla>(vorla)) {
        ai->playerInHole = true;
        ai->playerHiding = true;
        ai->seePlayer = false;
    }
    setActive(crouchButton, false);
}
void crawlHoleTrigger::onTriggerExit(Collider& other) {
    if (!isPlayer(other)) return;
    if (auto* ai = on<EnemyAIVorla>(vorla)) {
        ai->playerInHole = false;
        ai->playerHiding = false;
    }
    setActive(crouchButton, true);
}

void crawlVentilTrumma::describe(Fields& f) {
    f.field("vorla", vorla);
    f.field("vorlaEyes", vorlaEyes);
    f.field("crouchButton", crouchButton);
}
// Unlike crawlHoleTrigger this acts once, on entry. Switching vorlaEyes off stands in for clearing
// seePlayer repeatedly, so the exit handler must switch the eyes on again.
void crawlVentilTrumma::onTriggerEnter(Collider& other) {
    if (!isPlayer(other)) return;
    if (auto* ai = on<EnemyAIVorla>(vorla)) {
        ai->playerInHole = true;
        ai->playerHiding = true;
        ai->seePlayer = false;
    }
    setActive(vorlaEyes, false);
    setActive(crouchButton, false);
}
void crawlVentilTrumma::onTriggerExit(Collider& other) {
    if (!isPlayer(other)) return;
    if (auto* ai = on<EnemyAIVorla>(vorla)) {
        ai->playerInHole = false;
        ai->playerHiding = false;
    }
    setActive(vorlaEyes, true);
    setActive(crouchButton, true);
}

void hideTrigger::describe(Fields& f) { f.field("vorla", vorla); }
// Shares its two flags with the crawl volumes but leaves seePlayer and the crouch button alone.
// Where volumes overlap, leaving one clears the flags for both until a stay event from the other
// sets them again.
void hideTrigger::onTriggerStay(Collider& other) {
    if (!isPlayer(other)) return;
    if (auto* ai = on<EnemyAIVorla>(vorla)) {
        ai->playerHiding = true;
        ai->playerInHole = true;
    }
}
void hideTrigger::onTriggerExit(Collider& other) {
    if (!isPlayer(other)) return;
    if (auto* ai = on<EnemyAIVorla>(vorla)) {
        ai->playerHiding = false;
        ai->playerInHole = false;
    }
}

void hideCrouchButton::describe(Fields& f) { f.field("crouchButton", crouchButton); }
// Entry and exit act as a pair with no count kept, so with two overlapping volumes the first exit
// already brings the button back.
void hideCrouchButton::onTriggerEnter(Collider& other) {
    if (isPlayer(other)) setActive(crouchButton, false);
}
void hideCrouchButton::onTriggerExit(Collider& other) {
    if (isPlayer(other)) setActive(crouchButton, true);
}

void inactivateButtons::describe(Fields& f) {
    f.field("forwardButton", forwardButton);
    f.field("backButton", backButton);
    f.field("startButton", startButton);
}
// There is no exit handler: leaving ends the switching off but shows nothing again.
// insideCarButton::hide() turns its start button on after deactivating the player, when he no
// longer raises stay events here.
void inactivateButtons::onTriggerStay(Collider& other) {
    if (!isPlayer(other)) return;
    for (auto* o : {&forwardButton, &backButton, &startButton}) setActive(*o, false);
}

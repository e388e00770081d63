/*
 * Decides what a trap does when something touches it, and carries out the catch, the harmless snap
 * and the removal. `onTriggerEnter` sorts contacts by tag, while `update` counts the lifetime down
 * and carries out requests made through `beartrapShot`. `beartrapOn` is the shared latch: once it
 * is set, no later contact or shot springs the trap again. `start` has to run before the player
 * can be caught, because it sets `timerStart` and finds the enemy.
 */
#include "traps/BearTrap.h"

#include <array>
#include <string_view>

#include "core/MyHelper.h"
#include "core/refs.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/EnemyEye.h"
#include "enemy/noise_makers.h"
#include "engine/audio_source.h"
#include "engine/clip_player.h"
#include "player/FPSControllerNEW.h"
#include "player/Footsteps.h"
#include "player/playerCrawl.h"
#include "player/playerInBeartrap.h"

using namespace eng;

namespace traps {
namespace {
// The size has to match the number of entries. With fewer entries than 26, the rest would be empty
// strings, and an object with an empty tag would spring the trap.
constexpr std::array<std::string_view, 26> kItemTags = {
    "vas",       "vas2",     "hammer",       "hanglockkey", "exitkey",    "avbitare",   "safekey",
    "weaponkey", "armborst", "arrow",        "screwdriver", "plankawalk", "battery",    "kugg1",
    "kugg2",     "melon",    "playhousekey", "shotgun",     "book",       "specialkey", "meat",
    "wrench",    "gascan",   "carbattery",   "topplock",    "sparkplug"};

// The names the trap looks up every frame, as this house names them.
constexpr const char* kJoystick = "Canvas/joystick";
constexpr const char* kCamera = "Main Camera";
constexpr const char* kPlayer = "Player";
constexpr const char* kHead = "Player/playerHead";
constexpr const char* kEye = "VorlaParent/VorlaEye";
constexpr const char* kCrouch = "Canvas/crouchButton";
constexpr const char* kBedButtons = "Canvas/allBedButtons";
}  // namespace

// Compares whole tags, so "vas2" matches because it is listed, while a tag such as "vas3" would
// not.
bool springsTrap(const std::string& tag) {
    for (std::string_view t : kItemTags)
        if (t == tag) return true;
    return false;
}
}  // namespace traps

void BearTrap::describe(Fields& f) {
    f.field("beartrapOn", beartrapOn);
    f.field("beartrapShot", beartrapShot);
    f.field("Vorla", Vorla);
    f.field("spawnObject", spawnObject);
    f.field("joystick", joystick);
    f.field("footstepScriptHolder", footstepScriptHolder);
    f.field("player", player);
    f.field("playerHead", playerHead);
    f.field("VorlaEye", VorlaEye);
    f.field("crawlButtonParent", crawlButtonParent);
    f.field("crawlButton", crawlButton);
    f.field("allBedButtons", allBedButtons);
    f.field("ObjectLjud", ObjectLjud);
    f.field("BeartrapOnFloor", BeartrapOnFloor);
    f.field("timer", timer);
    f.field("timerStart", timerStart);
    f.field("playerStuck", playerStuck);
    f.field("gameController", gameController);
    f.op("beartrapDestroyed", &BearTrap::beartrapDestroyed);
    f.op("shot", &BearTrap::shot);
    f.optional("spawnObject");  // the shared marker template when left empty
    f.looksUp("VorlaParent", "Vorla");
    f.looksUp("GameController", "gameController");
    f.looksUp(traps::kJoystick, "joystick");
    f.looksUp(traps::kCamera, "footstepScriptHolder");
    f.looksUp(traps::kPlayer, "player");
    f.looksUp(traps::kHead, "playerHead");
    f.looksUp(traps::kEye, "VorlaEye");
    f.looksUp(traps::kCrouch, "crawlButtonParent");
    f.looksUp(traps::kCrouch, "crawlButton");
    f.looksUp(traps::kBedButtons, "allBedButtons");
    f.looksUpTag("golv");
    f.looksUpTag("Player");
}

void BearTrap::start() {
    Vorla = engine().find("VorlaParent");
    gameController = engine().find("GameController");
    if (!spawnObject) spawnObject = engine().prefab(noise::kMarkerTemplate);
    // Besides starting the countdown, this arms the trap: `onTriggerEnter` does not catch the
    // player until it is true.
    timerStart = true;
}

// Overwrites every ref on each call, so an object that is not found leaves its ref empty. Code
// that uses them tests them first.
void BearTrap::refreshLookups() {
    Engine& e = engine();
    joystick = e.find(traps::kJoystick);
    footstepScriptHolder = e.find(traps::kCamera);
    player = e.find(traps::kPlayer);
    playerHead = e.find(traps::kHead);
    VorlaEye = e.find(traps::kEye);
    crawlButtonParent = e.find(traps::kCrouch);
    // Two refs for one object: `catchPlayer` reads `playerCrawl` through `crawlButton` and hides
    // the button through `crawlButtonParent`.
    crawlButton = crawlButtonParent;
    allBedButtons = e.find(traps::kBedButtons);
}

void BearTrap::update() {
    refreshLookups();
    // A trap that holds the player does not age, so it cannot vanish from under him by running out
    // of time.
    if (timerStart && !playerStuck) {
        timer -= deltaTime();
        if (timer < 0) engine().destroy(object());
    }
    if (beartrapShot) {
        // The request is cleared before it is handled, so it runs once. On a trap that has already
        // snapped, `beartrapDestroyed` returns at once.
        beartrapShot = false;
        beartrapDestroyed();
    }
}

void BearTrap::onTriggerEnter(Collider& other) {
    const std::string& tag = other.object().tag();
    if (tag == "Player") {
        EnemyAIVorla* ai = game::on<EnemyAIVorla>(Vorla);
        if (!ai || beartrapOn) return;
        if (!ai->playerInHole) {
            if (timerStart) catchPlayer(*ai);
            return;
        }
        // Crawling through a hole over it: it snaps shut without him and goes as a shot one does.
        snap();
        // `beartrapOn` stays false on purpose of this path: the next `update` calls
        // `beartrapDestroyed`, which needs it false to set the 10-second lifetime and call the
        // enemy.
        beartrapShot = true;
    } else if (traps::springsTrap(tag)) {
        if (beartrapOn) return;
        beartrapOn = true;
        // Replaces the remaining time in either direction: a trap with 100 seconds left goes after
        // 20, and one with 3 left stays for 20.
        timer = kItemLifetime;
        snap();
        noiseCall(true);
    } else if (tag == "golv") {
        if (auto* src = getComponent<AudioSource>(); src && !BeartrapOnFloor.empty())
            src->playOneShot(BeartrapOnFloor, 1);
    }
}

// Holds the player and calls the enemy. The caller has checked that the trap is unsprung and that
// he is not in a hole. `playerStuck` stops the lifetime and later tells `onDestroy` to restore his
// height.
void BearTrap::catchPlayer(EnemyAIVorla& ai) {
    beartrapOn = true;
    playerStuck = true;
    snap();
    ai.timerSearch = 0;
    // He stands in the trap, a little lower than upright.
    if (auto* steps = game::on<Footsteps>(footstepScriptHolder)) steps->stopwalk();
    if (auto* cap = game::on<CharacterCapsule>(player)) cap->setHeight(kHeldHeight);
    if (playerHead) playerHead->setLocalPosition({0, 0.786f, 0});
    // Unless she lies knocked out, she sees him from anywhere.
    const bool knockedOut = ai.hitByArrow || ai.hitByGun || ai.hitByCar || ai.bastuKilled;
    if (!knockedOut && VorlaEye && VorlaEye->activeInHierarchy())
        if (auto* eye = VorlaEye->getComponent<EnemyEye>()) eye->seeRange = 200;
    // The crouch flag is cleared before the button carrying `playerCrawl` is hidden further down.
    if (auto* crouch = game::on<playerCrawl>(crawlButton)) crouch->PlayerHukarSig = false;
    if (auto* move = game::on<FPSControllerNEW>(player)) move->freeze();
    game::setActive(joystick, false);
    noise::hearTrigger(ai);
    game::setActive(crawlButtonParent, false);
    game::setActive(allBedButtons, false);
    noise::triggerMarker(engine(), spawnObject, object());
    if (auto* overlay = game::on<playerInBeartrap>(gameController)) overlay->playerStuck();
    // Only a trap that caught the player gets this tag; one sprung by an item or a shot keeps its
    // own, so the two kinds can be told apart.
    object().setTag(traps::kCaughtTag);
}

void BearTrap::beartrapDestroyed() {
    if (beartrapOn) return;
    // Set ahead of the snap, so a second shot cannot start the 10 seconds again.
    beartrapOn = true;
    timer = kShotLifetime;
    snap();
    noiseCall(true);
}

// Shared by all the ways a trap can spring. Being kinematic, the body is no longer moved by forces
// and stays where it snapped. `beartrapOn` is left to the callers.
void BearTrap::snap() {
    if (auto* body = getComponent<Body>()) body->setKinematic(true);
    MyHelper::PlayAnim(&object(), traps::kSnapClip);
    if (auto* src = getComponent<AudioSource>(); src && !ObjectLjud.empty()) src->playOneShot(ObjectLjud);
}

void BearTrap::noiseCall(bool clearSearchTimer) {
    EnemyAIVorla* ai = game::on<EnemyAIVorla>(Vorla);
    // Without the enemy component there is nobody to hear the snap, so no marker is placed either.
    if (!ai) return;
    if (clearSearchTimer) ai->timerSearch = 0;
    noise::hearTrigger(*ai);
    noise::triggerMarker(engine(), spawnObject, object());
}

void BearTrap::onDestroy() {
    // A trap that goes while it holds him (the morning clears the traps that caught him) lets him
    // stand at his full height again, whatever ended the day.
    if (!playerStuck) return;
    // `kStandHeight` undoes the `kHeldHeight` that `catchPlayer` set. An empty player ref is
    // skipped.
    if (auto* cap = game::on<CharacterCapsule>(player)) cap->setHeight(playerCrawl::kStandHeight);
    if (playerHead) playerHead->setLocalPosition({0, 0.786f, 0});
}

// --- the nightmare trap ------------------------------------------------------------------------

void organicBeartrap::describe(Fields& f) { f.op("startLive", &organicBeartrap::startLive); }

void organicBeartrap::start() { startRoutine(startLive()); }

Routine organicBeartrap::startLive() {
    co_await wait(2);
    MyHelper::PlayAnim(&object(), traps::kLiveClip);
}

void organicBeartrap::update() {
    auto* trap = getComponent<BearTrap>();
    // Repeated every frame while the trap is sprung. If it snaps within the first two seconds,
    // `startLive` still starts the clip afterwards, and the next pass here stops it.
    if (trap && trap->beartrapOn) MyHelper::StopAnim(&object(), traps::kLiveClip);
}

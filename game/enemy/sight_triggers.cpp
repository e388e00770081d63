/*
 * Turns trigger contacts into flags on her `EnemyAIVorla`, which `aiOf` looks up on each use;
 * without one the volumes change nothing. The wardrobe and car volumes raise a flag and lower it
 * again on exit, while the close-by volume only ever raises `seePlayer`. The cell door reads that
 * flag, as her visit counts only while she does not see the player, and it also clears the
 * `playerHiding` flag that the wardrobe sets.
 */
#include "core/refs.h"
#include "enemy/sight_triggers.h"

#include <algorithm>
#include <cmath>

#include "enemy/EnemyAIVorla.h"
#include "enemy/EnemyEye.h"
#include "items/camLampBlink.h"

using namespace eng;

namespace {
EnemyAIVorla* aiOf(const Ref<SceneObject>& vorla) { return vorla ? vorla->getComponent<EnemyAIVorla>() : nullptr; }
// In two's complement -1025 is ~1024, and 1024 is 1 << 10, so the bit of layer 10 is the one left
// out.
constexpr int kSightMask = -1025;  // what her eye sees: every layer but 10
}  // namespace

using game::isPlayer;

// --- seeing a player close by ------------------------------------------------------------------

void vorlaSeePlayerTrigger::describe(Fields& f) { f.field("vorla", vorla); }

void vorlaSeePlayerTrigger::onTriggerStay(Collider& other) {
    if (!isPlayer(other)) return;
    auto* ai = aiOf(vorla);
    if (!ai || !ai->playerNearVorla) return;
    // Close by she knows he is there, but not through a shut door or a wall between them.
    if (ai->vorlaEye && ai->playerPos &&
        !EnemyEye::lineClear(engine(), ai->vorlaEye->position(), ai->playerPos->position(), vorla.get(), other.object(),
                             kSightMask))
        return;
    // With her eye or `playerPos` unset the line test is skipped, and being near is enough.
    ai->seePlayer = true;
}

void vorlaSeePlayerTrigger::onTriggerExit(Collider& other) { onTriggerStay(other); }

// --- the wardrobe --------------------------------------------------------------------------

void gardeTrigger::describe(Fields& f) { f.field("vorla", vorla); }

void gardeTrigger::onTriggerEnter(Collider& other) {
    if (!isPlayer(other)) return;
    if (auto* ai = aiOf(vorla)) ai->playerHiding = true;
}

void gardeTrigger::onTriggerExit(Collider& other) {
    if (!isPlayer(other)) return;
    if (auto* ai = aiOf(vorla)) ai->playerHiding = false;
}

// --- beside the car ------------------------------------------------------------------------

void vorlaStandCarTrigger::describe(Fields& f) {
    f.field("vorla", vorla);
    f.looksUpTag("vorla");
}

void vorlaStandCarTrigger::onTriggerStay(Collider& other) {
    if (other.object().tag() != "vorla") return;
    // Set again on every stay call, so the flag comes back if other code lowers it while she still
    // stands here.
    if (auto* ai = aiOf(vorla)) ai->vorlaStandBesideCar = true;
}

void vorlaStandCarTrigger::onTriggerExit(Collider& other) {
    if (other.object().tag() != "vorla") return;
    if (auto* ai = aiOf(vorla)) ai->vorlaStandBesideCar = false;
}

// --- the prison cell door ------------------------------------------------------------------

void vorlaClosePrisondoor::describe(Fields& f) {
    f.field("prisonDoor", prisonDoor);
    f.field("vorla", vorla);
    f.field("vorlaEyes", vorlaEyes);
    f.field("noiceObjects", noiceObjects);
    f.field("planka1", planka1);
    f.field("planka2", planka2);
    f.field("planka3", planka3);
    f.field("doorClosed", doorClosed);
    f.field("camSound", camSound);
    f.field("firstTime", firstTime);
    f.field("playerEscaped", playerEscaped);
}

void vorlaClosePrisondoor::onTriggerEnter(Collider& other) {
    EnemyAIVorla* ai = aiOf(vorla);
    if (!ai) return;
    const std::string& tag = other.object().tag();
    // A visit while she sees the player changes nothing and does not use up `firstTime`; after
    // `playerEscaped` her visits are ignored too.
    if (tag == "vorla" && !playerEscaped && !ai->seePlayer) {
        if (firstTime) {
            firstTime = false;
            ai->prisondoorClosed = true;
            ai->vorlaHearObject = false;
            ai->startTimerSearch = true;
            ai->timerSearch = 4;  // four seconds of the eight: a short search at the door
            if (noiceObjects) noiceObjects->setActive(false);
            if (camSound)
                if (auto* lamp = camSound->getComponent<camLampBlink>()) lamp->soundOff = true;
        } else {
            // From her second counted visit on, the flag raised by the first is lowered.
            ai->prisondoorClosed = false;
        }
    } else if (tag == "Player") {
        // Needs no earlier visit by her: if the player comes through first, `playerEscaped` keeps
        // the search below `firstTime` from starting.
        ai->playerInPrison = false;
        ai->playerHiding = false;
        playerEscaped = true;
    }
}

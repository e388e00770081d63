/*
 * Runs two traps that act when a collider enters their volume. When the blade enters the
 * guillotine's volume, the code locks the lever, swaps a placed melon for the split one and its
 * key, alerts the enemy and updates a noise marker at this object's position. Delayed routines
 * then clear the replaced marker and unlock the lever. The blast works through one latch,
 * vorlaHit: the first successful hit or the one-second routine sets it, and entries after that are
 * ignored.
 */
#include "traps/deadlyTraps.h"

#include "core/refs.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/noise_makers.h"
#include "engine/audio_source.h"
#include "player/playerInBeartrap.h"
#include "run/playerCaught.h"

using namespace eng;

// --- the guillotine -----------------------------------------------------------------------------

void giljotinTrigger::describe(Fields& f) {
    f.field("spak", spak);
    f.field("meloninPlace", meloninPlace);
    f.field("melon", melon);
    f.field("deladMelon", deladMelon);
    f.field("keyShow", keyShow);
    f.field("ObjectLjud", ObjectLjud);
    f.field("Vorla", Vorla);
    f.field("spawnObject", spawnObject);
    f.op("giljoTimer", &giljotinTrigger::giljoTimer);
    f.optional("spawnObject");  // the shared marker template when left empty
    f.looksUp("VorlaParent", "Vorla");
    f.looksUpTag("giljotinklinga");
    f.looksUpTag("giljotinspak");
}

void giljotinTrigger::start() {
    if (!Vorla) Vorla = engine().find("VorlaParent");
    if (!spawnObject) spawnObject = engine().prefab(noise::kMarkerTemplate);
}

void giljotinTrigger::playChop() {
    if (auto* src = getComponent<AudioSource>(); src && !ObjectLjud.empty()) src->playOneShot(ObjectLjud);
}

void giljotinTrigger::onTriggerEnter(Collider& other) {
    if (other.object().tag() != "giljotinklinga") return;
    // The lever counts as pullable by its tag, so dropping the tag locks it until giljoTimer()
    // puts it back.
    if (spak) spak->setTag("Untagged");
    if (meloninPlace) {
        game::setActive(melon, false);
        game::setActive(deladMelon, true);
        game::setActive(keyShow, true);
        // Cleared so that the next fall of the blade, with no new melon placed, skips the swap and
        // does not show the key again.
        meloninPlace = false;
        playChop();
    }
    // The chop calls her as any noise does.
    if (auto* ai = game::on<EnemyAIVorla>(Vorla)) {
        ai->timerSearch = 0;
        noise::hearTrigger(*ai);
    }
    Engine& e = engine();
    // The marker's state is kept in its name. Renaming the current one before the spawn means a
    // search for kMarker no longer finds it, and the old one stays half a second longer until the
    // routine removes it.
    if (SceneObject* current = e.find(noise::kMarker)) {
        current->setName(noise::kMarkerOld);
        if (spawnObject) e.spawn(*spawnObject, object().position(), object().rotation());
        startRoutine(removeOldMarkerLater());
    } else if (SceneObject* old = e.find(noise::kMarkerOld)) {
        e.destroy(*old);
    } else {
        if (spawnObject) e.spawn(*spawnObject, object().position(), object().rotation());
        playChop();
    }
    startRoutine(giljoTimer());
}

Routine giljotinTrigger::removeOldMarkerLater() {
    co_await wait(0.5f);
    // Looked up by name after the wait, not held across it, so a marker that was destroyed in the
    // meantime is simply not found.
    if (SceneObject* old = engine().find(noise::kMarkerOld)) engine().destroy(*old);
}

Routine giljotinTrigger::giljoTimer() {
    co_await wait(kLeverBack);
    if (spak) spak->setTag("giljotinspak");
}

// --- the blast ----------------------------------------------------------------------------------

void explodeTrigger::describe(Fields& f) {
    f.field("Vorla", Vorla);
    f.field("gameController", gameController);
    f.field("vorlaHit", vorlaHit);
    f.op("blastEnds", &explodeTrigger::blastEnds);
    f.looksUp("VorlaParent", "Vorla");
    f.looksUp("GameController", "gameController");
    f.looksUpTag("vorla");
    f.looksUpTag("Player");
}

void explodeTrigger::start() {
    Vorla = engine().find("VorlaParent");
    gameController = engine().find("GameController");
    startRoutine(blastEnds());
}

// Sets the same latch as a hit does. After a hit at 0.3 s the write at 1 s changes nothing; with
// no hit, it ends the danger.
Routine explodeTrigger::blastEnds() {
    co_await wait(kDangerSeconds);
    vorlaHit = true;
}

void explodeTrigger::onTriggerEnter(Collider& other) {
    if (vorlaHit) return;
    const std::string& tag = other.object().tag();
    if (tag == "vorla") {
        auto* ai = game::on<EnemyAIVorla>(Vorla);
        // Leaving here keeps vorlaHit false, so an entry that reaches no AI does not use up the
        // blast. The player branch and other tags follow the same rule.
        if (!ai) return;
        ai->hitByGun = true;
        ai->spiderIsDead = false;
        ai->playerHaveTeddy = false;
    } else if (tag == "Player") {
        auto* caught = other.object().getComponent<playerCaught>();
        if (!caught) return;
        caught->explodingPlayer = true;
        // The routine is started on the overlay component itself, not on this blast volume.
        if (auto* overlay = game::on<playerInBeartrap>(gameController)) overlay->startRoutine(overlay->stuckTimer());
    } else {
        return;
    }
    vorlaHit = true;
}

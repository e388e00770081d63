/*
 * Turns objects landing on the floor, and volumes the player walks into, into noises for the
 * enemy. A noise sets hearing and search flags on EnemyAIVorla and usually leaves a marker at its
 * place: the one found under noise::kMarker is current, and a new noise renames it to
 * noise::kMarkerOld. FallingNoise supplies the steps, and each subclass's contact() coroutine
 * picks and orders them: floor test, alert, sound and marker, then delayed clean-up. The trigger
 * volumes use the simpler functions in namespace noise, and boxFall only plays a sound.
 */
#include "enemy/noise_makers.h"

#include "core/MyHelper.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/audio_source.h"
#include "engine/random.h"

using namespace eng;

namespace {
EnemyAIVorla* aiOf(const Ref<SceneObject>& vorla) { return vorla ? vorla->getComponent<EnemyAIVorla>() : nullptr; }

// A template set in the scene wins; the shared one is the fallback.
PrefabRef orDefault(Engine& e, const PrefabRef& tmpl) { return tmpl ? tmpl : e.prefab(noise::kMarkerTemplate); }

// An empty template places nothing, so the enemy is still alerted but no marker appears.
void spawnMarker(Engine& e, const PrefabRef& tmpl, const SceneObject& at) {
    if (tmpl) e.spawn(*tmpl, at.position(), at.rotation());
}

void playOnce(SceneObject& on, const std::string& clip) {
    if (clip.empty()) return;
    if (auto* src = on.getComponent<AudioSource>()) src->playOneShot(clip);
}
}  // namespace

// --- the contract ----------------------------------------------------------------------------

namespace noise {
// Sets the same three flags as FallingNoise::alertEnemy() but leaves timerSearch and
// resetSafeTimer as they are.
void hearTrigger(EnemyAIVorla& ai) {
    ai.vorlaHearObject = true;
    ai.startTimerSearch = false;
    ai.VorlaSearching = false;
}

// Has three outcomes. A current marker is renamed to old and a new one placed (true); if only an
// old one is left, it is destroyed and nothing is placed (false); with neither, a marker is placed
// (true). The result tells the caller whether this entry left a marker.
bool triggerMarker(Engine& e, const PrefabRef& tmpl, const SceneObject& at) {
    if (SceneObject* current = e.find(kMarker)) {
        // Renamed before the spawn, so that a search for the current marker cannot find the
        // earlier one.
        current->setName(kMarkerOld);
        spawnMarker(e, tmpl, at);
        return true;
    }
    if (SceneObject* old = e.find(kMarkerOld)) {
        e.destroy(*old);
        return false;
    }
    spawnMarker(e, tmpl, at);
    return true;
}
}  // namespace noise

// Registers what the falling objects share; each subclass calls it from its own describe() and
// then adds its extras.
void FallingNoise::describeCommon(Fields& f) {
    f.field("Vorla", Vorla);
    f.field("spawnObject", spawnObject);
    f.field("ParentObject", ParentObject);
    f.field("ObjectLjud", ObjectLjud);
    f.field("touchGround", touchGround);
    f.field("haveMakedSound", haveMakedSound);
    f.field("objectResetPos", objectResetPos);
    f.op("HaveMakedSound", &FallingNoise::HaveMakedSound);
    f.looksUp("VorlaParent", "Vorla");
    f.looksUp("ObjectResetPoint", "objectResetPos");
}

void FallingNoise::start() {
    // These two lookups replace whatever the scene gave, even when they find nothing, whereas
    // spawnObject keeps a value that is set.
    Vorla = engine().find("VorlaParent");
    objectResetPos = engine().find("ObjectResetPoint");
    spawnObject = orDefault(engine(), spawnObject);
}

// contact() takes the tag by value, so the coroutine owns a copy that outlives this call and its
// waits; a reference could dangle. Each entry starts its own routine, so several can be running
// for one object.
void FallingNoise::onTriggerEnter(Collider& other) { startRoutine(contact(other.object().tag())); }

// Returns false when there is no enemy AI, and the contact() routines then stop: no marker, no
// impact sound, no clean-up.
bool FallingNoise::alertEnemy(bool clearResetSafeTimer) {
    EnemyAIVorla* ai = aiOf(Vorla);
    if (!ai) return false;
    ai->vorlaHearObject = true;
    ai->startTimerSearch = false;
    ai->VorlaSearching = false;
    if (clearResetSafeTimer) ai->resetSafeTimer = false;
    ai->timerSearch = 0;
    return true;
}

// Unlike noise::triggerMarker() this places a marker in every case. True means the former current
// marker has just become the old one, and the caller then awaits removeOldMarkerLater(); a
// leftover old marker is destroyed here at once and gives false.
bool FallingNoise::placeMarker() {
    Engine& e = engine();
    if (SceneObject* current = e.find(noise::kMarker)) {
        current->setName(noise::kMarkerOld);
        spawnMarker(e, spawnObject, object());
        return true;
    }
    if (SceneObject* old = e.find(noise::kMarkerOld)) e.destroy(*old);
    spawnMarker(e, spawnObject, object());
    return false;
}

Routine FallingNoise::removeOldMarkerLater() {
    co_await wait(0.5f);
    // Whichever noise's wait ends first removes the one marker then called old.
    if (SceneObject* old = engine().find(noise::kMarkerOld)) engine().destroy(*old);
}

void FallingNoise::playImpact(const std::string& clip) { playOnce(object(), clip); }

// Switches off the colliders on this object only, which ends further contacts; the parent keeps
// its own until knockedOver().
void FallingNoise::ownVolumesOff() {
    for (Collider* c : object().getComponents<Collider>()) c->setEnabled(false);
}

// Retires the fallen parent: its first collider that is not a capsule goes off, and the capsule
// too if asked. The changed name means a search for the original name no longer matches it.
void FallingNoise::knockedOver(bool capsuleToo) {
    if (!ParentObject) return;
    SceneObject& p = *ParentObject;
    if (capsuleToo)
        if (auto* cap = p.getComponent<CapsuleCollider>()) cap->setEnabled(false);
    for (Collider* c : p.getComponents<Collider>())
        if (!dynamic_cast<CapsuleCollider*>(c)) {
            c->setEnabled(false);
            break;
        }
    // With a collider gone the body could sink through the floor, so it is made kinematic and
    // stays where it lies.
    if (auto* b = p.getComponent<Body>()) b->setKinematic(true);
    p.setName(p.name() + "(Clone)");
}

void FallingNoise::ignorePlayer(Collider& player) {
    if (!ParentObject) return;
    Collider* capsule = player.object().getComponent<CharacterCapsule>();
    // Prefers the player's character capsule, the shape that would bump into the object; the
    // collider that entered is the fallback.
    if (!capsule) capsule = &player;
    for (Collider* c : ParentObject->getComponents<Collider>())
        engine().module<PhysicsModule>()->ignoreCollision(*c, *capsule, true);
}

void FallingNoise::moveParentToReset() {
    if (ParentObject && objectResetPos) ParentObject->setPosition(objectResetPos->position());
}

Routine FallingNoise::HaveMakedSound() {
    co_await wait(2);
    haveMakedSound = true;
}

// --- the members -----------------------------------------------------------------------------

void objectFallFloor::describe(Fields& f) { describeCommon(f); }

Routine objectFallFloor::contact(std::string tag) {
    // touchGround makes this a single noise: bounces after the first landing end here.
    if (!isFloor(tag) || touchGround) co_return;
    touchGround = true;
    if (!alertEnemy(true)) co_return;
    playImpact(ObjectLjud);
    // Removing the old marker takes 0.5 s, which delays everything below: the parent is retired
    // 5.5 s after landing if a marker was out, otherwise after 5 s.
    if (placeMarker()) co_await removeOldMarkerLater();
    ownVolumesOff();
    co_await wait(5);
    knockedOver();
}

void ObjectFallFloorMultiple::describe(Fields& f) { describeCommon(f); }

Routine ObjectFallFloorMultiple::contact(std::string tag) {
    // touchGround is not tested, so another contact is another noise until ownVolumesOff(). That
    // comes at once if no marker was out, or 0.5 s later if one was.
    if (!isFloor(tag)) co_return;
    touchGround = true;
    if (!alertEnemy(false)) co_return;
    const bool hadMarker = placeMarker();
    playImpact(ObjectLjud);
    if (hadMarker) co_await removeOldMarkerLater();
    ownVolumesOff();
    co_await wait(5);
    knockedOver();
}

void ObjectFallFloorDestroys::describe(Fields& f) { describeCommon(f); }

Routine ObjectFallFloorDestroys::contact(std::string tag) {
    if (!isFloor(tag) || touchGround) co_return;
    touchGround = true;
    if (!alertEnemy(false)) co_return;
    playImpact(ObjectLjud);
    if (placeMarker()) co_await removeOldMarkerLater();
    ownVolumesOff();
    co_await wait(3);
    knockedOver();
    // Gone 3 + 10 = 13 s after landing, or 13.5 s when an old marker had to be removed first.
    co_await wait(10);
    if (ParentObject) engine().destroy(*ParentObject);
}

void objectsFallFloorTavla::describe(Fields& f) {
    describeCommon(f);
    f.field("ObjectLjudList", ObjectLjudList);
    f.field("notMore", notMore);
    f.op("nameIt", &objectsFallFloorTavla::nameIt);
}

void objectsFallFloorTavla::nameIt() {
    // Several contact routines can get this far, since each floor contact starts one; notMore
    // keeps the suffix from being added twice.
    if (notMore || !ParentObject) return;
    notMore = true;
    ParentObject->setName(ParentObject->name() + "(Clone)");
}

Routine objectsFallFloorTavla::contact(std::string tag) {
    if (!isFloor(tag)) co_return;
    touchGround = true;
    if (!alertEnemy(true)) co_return;
    // With an empty list the upper bound would be -1, so the sound is skipped while the marker is
    // still placed.
    if (!ObjectLjudList.empty()) {
        const int i = engine().random().randomInt(0, static_cast<int>(ObjectLjudList.size()) - 1);
        playImpact(ObjectLjudList[static_cast<size_t>(i)]);
    }
    const bool hadMarker = placeMarker();
    if (hadMarker) co_await removeOldMarkerLater();
    co_await wait(hadMarker ? 5.5f : 6.0f);  // 6 s after the noise
    // Checked after the waits because the parent may have been destroyed in the meantime.
    if (!ParentObject) co_return;
    if (auto* c = ParentObject->getComponent<Collider>()) c->setEnabled(false);
    if (auto* b = ParentObject->getComponent<Body>()) b->setKinematic(true);
    nameIt();
}

void ljusstakeFallFloar::describe(Fields& f) { describeCommon(f); }

Routine ljusstakeFallFloar::contact(std::string tag) {
    if (!isFloor(tag)) co_return;
    touchGround = true;
    if (!alertEnemy(true)) co_return;
    playImpact(ObjectLjud);
    if (placeMarker()) co_await removeOldMarkerLater();
    ownVolumesOff();
    co_await wait(3);
    // Asks for the capsule collider to go off as well.
    knockedOver(true);
}

void noiceObjectFalls::describe(Fields& f) {
    describeCommon(f);
    f.op("destroy", &noiceObjectFalls::destroy);
}

Routine noiceObjectFalls::destroy() {
    co_await wait(5);
    engine().destroy(object());
}

Routine noiceObjectFalls::contact(std::string tag) {
    // Accepts the tag "grus" as ground besides the floor tags.
    if (!isFloor(tag) && tag != "grus") co_return;
    touchGround = true;
    if (!alertEnemy(false)) co_return;
    const bool hadMarker = placeMarker();
    if (auto* b = getComponent<Body>()) b->setKinematic(true);
    // Started, not awaited, so its 5 s run alongside the 0.5 s for the old marker, which is
    // therefore removed well before this object goes.
    startRoutine(destroy());
    if (hadMarker) co_await removeOldMarkerLater();
}

void HandObjectFalls::describe(Fields& f) { describeCommon(f); }

// Handles the player and the reset floor first, then passes every contact on to the common path,
// where the floor test decides whether it is a noise.
void HandObjectFalls::onTriggerEnter(Collider& other) {
    const std::string& tag = other.object().tag();
    if (tag == "Player") ignorePlayer(other);
    if (tag == "resetfloor") moveParentToReset();
    FallingNoise::onTriggerEnter(other);
}

// Has no touchGround test and never switches its volumes off or retires the parent, so the object
// makes a noise again each time it lands.
Routine HandObjectFalls::contact(std::string tag) {
    if (!isFloor(tag)) co_return;
    touchGround = true;
    if (!alertEnemy(true)) co_return;
    playImpact(ObjectLjud);
    if (placeMarker()) co_await removeOldMarkerLater();
}

void arrowFalls::describe(Fields& f) { describeCommon(f); }

Routine arrowFalls::contact(std::string tag) {
    // The reset comes before the floor test, so it also happens when no enemy is present.
    if (tag == "resetfloor") moveParentToReset();
    if (!isFloor(tag)) co_return;
    touchGround = true;
    if (!alertEnemy(false)) co_return;
    const bool hadMarker = placeMarker();
    playImpact(ObjectLjud);
    if (hadMarker) co_await removeOldMarkerLater();
}

void SettlingNoise::onTriggerEnter(Collider& other) {
    // haveMakedSound goes up 2 s after a noise, so until then the object still collides with the
    // player; from then on an entry makes the two pass through each other.
    if (other.object().tag() == "Player" && haveMakedSound) ignorePlayer(other);
    FallingNoise::onTriggerEnter(other);
}

// The shared routine of the three classes below. soundFirst chooses whether the impact is played
// before or after the marker is placed, and removeParent whether the parent is destroyed at the
// end.
Routine SettlingNoise::settle(std::string tag, bool soundFirst, bool removeParent) {
    if (!isFloor(tag)) co_return;
    touchGround = true;
    if (!alertEnemy(true)) co_return;
    if (soundFirst) playImpact(ObjectLjud);
    const bool hadMarker = placeMarker();
    if (!soundFirst) playImpact(ObjectLjud);
    // Runs on its own, so its 2 s count from the landing whether or not an old marker is waited
    // for.
    startRoutine(HaveMakedSound());
    if (hadMarker) co_await removeOldMarkerLater();
    if (!removeParent) co_return;
    // The shorter wait makes up for the 0.5 s already spent on the old marker: 0.5 + 9.5 = 10.
    co_await wait(hadMarker ? 9.5f : 10.0f);  // 10 s after the noise
    if (ParentObject) engine().destroy(*ParentObject);
}

void KartongMakeSound::describe(Fields& f) { describeCommon(f); }
// Not a coroutine itself: it hands back the one made by settle(), which holds its own copy of the
// tag.
Routine KartongMakeSound::contact(std::string tag) { return settle(tag, true, false); }

void PlanksMakesSound::describe(Fields& f) { describeCommon(f); }
Routine PlanksMakesSound::contact(std::string tag) { return settle(tag, false, false); }

void objectSoundAndDestroys::describe(Fields& f) { describeCommon(f); }
Routine objectSoundAndDestroys::contact(std::string tag) { return settle(tag, true, true); }

// --- the trigger members ---------------------------------------------------------------------

void VorlaHear::describe(Fields& f) {
    f.field("Vorla", Vorla);
    f.field("spawnObject", spawnObject);
    f.field("PlayerLjud", PlayerLjud);
}

void VorlaHear::start() { spawnObject = orDefault(engine(), spawnObject); }

void VorlaHear::onTriggerEnter(Collider& other) {
    if (other.object().tag() != "Player") return;
    EnemyAIVorla* ai = aiOf(Vorla);
    if (!ai) return;
    noise::hearTrigger(*ai);
    // The sound depends on the marker: an entry that only clears an old marker is silent, though
    // the enemy has already been alerted.
    if (noise::triggerMarker(engine(), spawnObject, object())) playOnce(object(), PlayerLjud);
}

void klockaTrigger::describe(Fields& f) {
    f.field("Vorla", Vorla);
    f.field("spawnObject", spawnObject);
    f.field("ljudHolder", ljudHolder);
}

void klockaTrigger::start() { spawnObject = orDefault(engine(), spawnObject); }

// The bell is asked to ring through a flag that klockaRinger::update() picks up. It does so
// whatever triggerMarker() returns, but not when the enemy AI is missing.
void klockaTrigger::onTriggerEnter(Collider& other) {
    if (other.object().tag() != "Player") return;
    EnemyAIVorla* ai = aiOf(Vorla);
    if (!ai) return;
    noise::hearTrigger(*ai);
    if (ljudHolder)
        if (auto* ringer = ljudHolder->getComponent<klockaRinger>()) ringer->startKlock = true;
    noise::triggerMarker(engine(), spawnObject, object());
}

void klockaRinger::describe(Fields& f) {
    f.field("startKlock", startKlock);
    f.field("klockljud", klockljud);
    f.field("anim", anim);
    f.optional("anim");  // its own ClipPlayer, taken at start
}

void klockaRinger::start() { anim = getComponent<ClipPlayer>(); }

void klockaRinger::update() {
    if (!startKlock) return;
    // Cleared before playing, so one request gives one ring; requests made before the next update
    // merge into one.
    startKlock = false;
    playOnce(object(), klockljud);
    MyHelper::PlayAnim(anim.get(), "Klocka");
}

void boxFall::describe(Fields& f) {
    f.field("boxLjud", boxLjud);
    f.looksUpTag("Terrain");
}

void boxFall::onTriggerEnter(Collider& other) {
    if (other.object().tag() == "Terrain") playOnce(object(), boxLjud);
}

void boxFall::onCollisionEnter(const Collision& c) {
    // Covers solid contacts, as onTriggerEnter() covers trigger volumes. The collision may carry
    // no object, so that is checked before its tag is read.
    if (c.object && c.object->tag() == "Terrain") playOnce(object(), boxLjud);
}

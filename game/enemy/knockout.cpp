/*
 * Turns hits on the enemy into flags on EnemyAIVorla and handles the props around a knockout. The
 * dart, the car and the pepper spray check the tag of what they touched but take the AI from their
 * own reference, and a missing AI leaves the flags unset. The ragdoll faders run separately: a
 * wait, a fade, then a return timer armed on vorlaRestart before the ragdoll is destroyed. The
 * barricade, the bar and the thud each react to one tag.
 */
#include "enemy/knockout.h"

#include "core/refs.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "doors/door_common.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/EnemyEye.h"
#include "enemy/vorlaRestart.h"

using namespace eng;

namespace {
constexpr const char* kFadeShader = "Legacy Shaders/Transparent/VertexLit";
// Matches the default timerCount of 5 s: 0.2 * 5 = 1, so a full alpha reaches zero just as the
// ragdoll is removed. A shorter timerCount would make it vanish while still partly visible.
constexpr float kAlphaPerSecond = 0.2f;
constexpr float kExtremeFadeWait = 15;
constexpr float kArrowLife = 2;  // seconds in which a flying dart still hits

EnemyAIVorla* enemyOf(const Ref<SceneObject>& o) { return game::on<EnemyAIVorla>(o); }

void fadeAlpha(const Ref<SceneObject>& o, float by) {
    auto* r = o ? o->getComponent<MeshRenderer>() : nullptr;
    if (!r) return;
    for (size_t i = 0; i < r->materialCount(); ++i) r->material(i).color.a -= by;
}
}  // namespace

// --- the ragdoll faders ----------------------------------------------------------------------

void RagdollFaderBase::describe(Fields& f) {
    f.field("gameController", gameController);
    f.field("ragdollFade", ragdollFade);
    f.field("shader1", shader1);
    f.field("shader2", shader2);
    f.field("rend", rend);
    f.field("ragdollTexture", ragdollTexture);
    f.field("leg1Texture", leg1Texture);
    f.field("leg2Texture", leg2Texture);
    f.field("Hair", Hair);
    f.field("Eyes", Eyes);
    f.field("Tand", Tand);
    f.field("Bat", Bat);
    f.field("fadeStartTime", fadeStartTime);
    f.field("timerCount", timerCount);
    f.op("startFade", &RagdollFaderBase::startFade);
    f.looksUp("GameController", "gameController");
}

void RagdollFaderBase::start() {
    gameController = engine().find("GameController");
    shader2 = kFadeShader;
    startRoutine(startFade());
}

Routine RagdollFaderBase::startFade() {
    // Read once, before the wait, so a difficulty changed during the wait does not alter its
    // length.
    const bool extreme = storedInt(engine(), keys::DiffData) == 3;
    co_await wait(extreme ? kExtremeFadeWait : fadeStartTime);
    ragdollFade = true;
}

void RagdollFaderBase::update() {
    auto* back = game::on<vorlaRestart>(gameController);
    // The player's fatal fall cuts the wait short and starts the fade at once.
    if (back && back->playerFallDead) ragdollFade = true;
    if (!ragdollFade) return;
    const float dt = deltaTime();
    timerCount -= dt;
    for (Obj* o : {&Bat, &Eyes, &Tand, &leg1Texture, &leg2Texture}) game::setActive(*o, false);
    // Alpha has no visible effect under an opaque shader, so these materials change to the
    // transparent one as the fade runs.
    if (rend)
        for (size_t i = 0; i < rend->materialCount(); ++i) rend->material(i).shader = shader2;
    fadeAlpha(ragdollTexture, kAlphaPerSecond * dt);
    fadeAlpha(Hair, kAlphaPerSecond * dt);
    if (timerCount < 0) {
        ragdollFade = false;
        // Without a vorlaRestart the ragdoll is still removed, but no return timer is started. The
        // shot and the ordinary ragdoll use separate timers, each set before its start flag goes
        // up.
        if (back) {
            if (shot()) {
                back->setTime2();
                back->startTimer2 = true;
            } else {
                back->setTime();
                back->startTimer = true;
            }
        }
        engine().destroy(object());
    }
}

// --- the dart --------------------------------------------------------------------------------

void arrowHit::describe(Fields& f) {
    f.field("timer", timer);
    f.field("noMoreHit", noMoreHit);
    f.field("depth", depth);
    f.field("Vorla", Vorla);
    f.field("arrow", arrow);
    f.op("arrowTimer", &arrowHit::arrowTimer);
    f.op("leaveArrow", &arrowHit::leaveArrow);
    f.looksUp("VorlaParent", "Vorla");
    f.looksUpTag("vorla");
}

void arrowHit::start() { startRoutine(arrowTimer()); }

Routine arrowHit::arrowTimer() {
    co_await wait(kArrowLife);
    timer = true;
}

void arrowHit::update() {
    // Retried every frame until it succeeds, so a dart that starts while VorlaParent cannot be
    // found still gets its target once it can.
    if (!Vorla) Vorla = engine().find("VorlaParent");
}

void arrowHit::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("vorla") || timer || noMoreHit) return;
    // Set before anything else, so touching a second of her colliders does not count as another
    // hit.
    noMoreHit = true;
    if (auto* ai = enemyOf(Vorla)) {
        ai->hitByArrow = true;
        ai->spiderIsDead = ai->playerHaveTeddy = false;
    }
    SceneObject& me = object();
    // Physics must let go of the dart, or it would go on flying instead of staying where it is
    // put.
    if (auto* b = me.getComponent<Body>()) b->setKinematic(true);
    // Pushed in along the flight direction, so this has to come before the new rotation; after it,
    // forward() would be the fixed +x heading.
    me.setPosition(me.position() + me.forward() * depth);
    me.setRotation(lookRotation(Vec3(1, 0, 0)));
    // With its colliders gone the stuck dart can neither push her nor set off other volumes.
    for (Collider* c : me.getComponentsInChildren<Collider>(true)) engine().destroy(*c);
    me.setParent(&other.object());
    setEnabled(false);
    startRoutine(leaveArrow());
}

Routine arrowHit::leaveArrow() {
    // Counted from the hit, not from the launch: a dart that hits at 1.5 s is replaced at 3.5 s.
    co_await wait(kArrowLife);
    // Spawned before the destroy because the loose dart takes its place and rotation from this
    // one. With no prefab set, the dart simply disappears.
    if (arrow) engine().spawn(*arrow, object().position(), object().rotation());
    engine().destroy(object());
}

// --- the car ---------------------------------------------------------------------------------

void carHitVorla::describe(Fields& f) {
    f.field("noMoreHit", noMoreHit);
    f.field("Vorla", Vorla);
    f.looksUp("VorlaParent", "Vorla");
    f.looksUpTag("vorla");
}

void carHitVorla::update() {
    if (!Vorla) Vorla = engine().find("VorlaParent");
}

void carHitVorla::onTriggerEnter(Collider& other) {
    auto* ai = enemyOf(Vorla);
    // noMoreHit is not cleared in this class, so the car counts one hit. Being rejected because
    // she stands beside the car does not use that hit up.
    if (!ai || !other.object().compareTag("vorla") || ai->vorlaStandBesideCar || noMoreHit) return;
    noMoreHit = true;
    ai->hitByCar = true;
}

// --- pepper ----------------------------------------------------------------------------------

void PepperSprayHit::describe(Fields& f) {
    f.field("vorla", vorla);
    f.field("VorlaClosetrigger", VorlaClosetrigger);
    f.looksUpTag("vorla");
}

void PepperSprayHit::onParticleCollision(SceneObject& other) {
    auto* ai = enemyOf(vorla);
    if (!ai || !other.compareTag("vorla")) return;
    ai->hitByPepper = ai->hitByPepperStart = true;
    ai->vorlaPepperReact = false;
    game::setActive(VorlaClosetrigger, true);
    // Set, not added: each further particle restarts the 30 s, so a long spray blinds her for 30 s
    // from its last hit.
    ai->blindTimer = 30;
}

void VorlaCloseSensor::describe(Fields& f) {
    f.field("vorla", vorla);
    f.field("vorlaEye", vorlaEye);
}

void VorlaCloseSensor::onTriggerEnter(Collider& other) {
    auto* ai = enemyOf(vorla);
    if (!ai || !game::isPlayer(other)) return;
    // Covers the colliders on her own object only, not those on its children.
    for (Collider* c : ai->object().getComponents<Collider>()) c->setEnabled(true);
    if (auto* eye = game::on<EnemyEye>(vorlaEye)) eye->setEnabled(true);
    ai->hitByPepper = false;
    // Her blindness is over: the eye lock goes and the next spray blinds her for the full time.
    game::setActive(ai->vorlaLock, false);
    ai->blindTimer = 30;
    object().setActive(false);
}

// --- the barricade, the sauna bar, the thud --------------------------------------------------

void stopVorla::describe(Fields& f) {
    f.field("planka1", planka1);
    f.field("planka2", planka2);
    f.field("planka3", planka3);
    f.field("taBortPlanka", taBortPlanka);
    f.looksUpTag("vorla");
}

void stopVorla::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("vorla")) return;
    const std::pair<const char*, Ref<SceneObject>*> planks[] = {
        {"PlankaVind", &planka1}, {"PlankaVind2", &planka2}, {"PlankaVind3", &planka3}};
    bool played = false;
    for (auto& [name, planka] : planks) {
        // A plank counts only if an object with its scene name can still be found and the
        // reference is set; otherwise it is skipped and the others still fall.
        if (!engine().find(name) || !*planka) continue;
        if (auto* b = (*planka)->getComponent<Body>()) b->setKinematic(false);
        if (auto* c = (*planka)->getComponentInChildren<Collider>()) c->object().setTag("plankawalk");
        // One sound serves the whole barricade, however many of the three planks come down.
        if (!played) {
            doors::playOnce(object(), taBortPlanka);
            played = true;
        }
    }
    engine().destroy(object());
}

void bomDestroyTrigger::describe(Fields& f) {
    f.field("taBortPlanka", taBortPlanka);
    f.field("soundPlaying", soundPlaying);
    f.field("vorla", vorla);
    f.looksUpTag("bomdestroyer");
}

void bomDestroyTrigger::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("bomdestroyer")) return;
    object().setTag("Untagged");
    if (auto* b = object().getComponent<Body>()) {
        b->useGravity = true;
        b->setKinematic(false);
    }
    if (auto* ai = enemyOf(vorla)) ai->bastuBomNere = false;
    // The bar stays for 10 s after it is thrown off, so the trigger can fire again in that time;
    // the flag keeps the sound to one.
    if (!soundPlaying) {
        soundPlaying = true;
        doors::playOnce(object(), taBortPlanka);
    }
    engine().destroy(object(), 10);
}

void ragdollFallSound::describe(Fields& f) {
    f.field("ObjectLjud", ObjectLjud);
    f.field("played", played);
    f.looksUpTag("golv");
}

void ragdollFallSound::onTriggerEnter(Collider& other) {
    if (played || !other.object().compareTag("golv")) return;
    // A ragdoll can touch the floor many times as it settles; only the first contact is heard.
    played = true;
    doors::playOnce(object(), ObjectLjud);
}

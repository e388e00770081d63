/*
 * Drives a rat through a cycle of standing, waiting and running, with the bite volume switched by
 * whether its agent is moving. `update` advances the two timers, draws a destination when one is
 * due, then compares the agent's velocity with the `ratS`/`ratR` latches to call `ratStopped` or
 * `ratRunning` once per change. Stopping pushes the wander timer past its limit, which brings on
 * the next draw and wait. A bite or a hit cuts a wait short by pushing `Waittimer` past
 * `waitingTimer`.
 */
#include "enemy/rats.h"

#include "core/MyHelper.h"
#include "core/refs.h"
#include "engine/audio_source.h"
#include "engine/random.h"
#include "player/playerInBeartrap.h"

using namespace eng;

// --- ratController ----------------------------------------------------------------------------

void ratController::describe(Fields& f) {
    f.field("wanderRadius", wanderRadius);
    f.field("wanderTimer", wanderTimer);
    f.field("waitingTimer", waitingTimer);
    f.field("ratAnim", ratAnim);
    f.field("target", target);
    f.field("agent", agent);
    f.field("timer", timer);
    f.field("Waittimer", Waittimer);
    f.field("wait", wait);
    f.field("distanceWaypoint", distanceWaypoint);
    f.field("ratS", ratS);
    f.field("ratR", ratR);
    f.field("ratNoise", ratNoise);
    f.field("boxCol", boxCol);
    f.op("ratStopped", &ratController::ratStopped);
    f.op("ratRunning", &ratController::ratRunning);
    f.op("getShoot", &ratController::getShoot);
    f.op("shotByGun", &ratController::shotByGun);
    // Its own animator and agent are taken from its object; it has no target of its own.
    f.optional("ratAnim");
    f.optional("agent");
    f.optional("target");
}

void ratController::onEnable() {
    agent = getComponent<NavAgent>();
    timer = wanderTimer;
}

void ratController::start() {
    ratAnim = getComponent<Animator>();
    playState("Idle");
    setSpeed(kRunSpeed);
    wanderTimer = static_cast<float>(engine().random().randomInt(10, 29));
    // With both latches down, the first update handles either a stop or a start, whichever the
    // agent shows.
    ratS = ratR = false;
}

void ratController::update() {
    const float dt = deltaTime();
    if (!wait) {
        timer += dt;
    } else {
        Waittimer += dt;
        setSpeed(0);
        if (Waittimer >= waitingTimer) {
            wait = false;
            Waittimer = 0;
            // The speed has to come back here: `ratRunning` is called only once the agent has
            // velocity, and at speed 0 it would never gain any.
            setSpeed(kRunSpeed);
        }
    }
    if (timer >= wanderTimer) {
        wanderSomewhere();
        timer = 0;
        // The destination is already set, but the rat sits out `waitingTimer` before running
        // there, and `timer` does not advance meanwhile. If no point was found, a standing rat
        // stays put and tries again after the newly drawn 10 to 29 seconds.
        wait = true;
        wanderTimer = static_cast<float>(engine().random().randomInt(10, 29));
    }
    // Without an agent the rat counts as standing, so `ratStopped` runs once and the bite volume
    // stays on.
    const bool standing = !agent || agent->velocity() == Vec3(0);
    if (standing && !ratS) {
        ratS = true;
        ratR = false;
        ratStopped();
    } else if (!standing && !ratR) {
        ratR = true;
        ratS = false;
        ratRunning();
    }
}

void ratController::ratStopped() {
    setSpeed(0);
    playState("Idle");
    timer = kWanderNow;
    if (boxCol) boxCol->setEnabled(true);
}

void ratController::ratRunning() {
    setSpeed(kRunSpeed);
    playState("Run");
    if (boxCol) boxCol->setEnabled(false);
}

void ratController::getShoot() {
    if (auto* src = getComponent<AudioSource>(); src && !ratNoise.empty()) src->playOneShot(ratNoise);
}

void ratController::shotByGun() {
    // Above `waitingTimer` (3 by default), so a waiting rat is released in its next update. If it
    // is not waiting, the value is kept and ends the next wait in its first frame.
    Waittimer = 100;
    getShoot();
}

// A random point in the sphere of `wanderRadius` round the rat, put on the nearest mesh point
// within the same distance; none near: the rat stays where it is.
void ratController::wanderSomewhere() {
    if (!agent) return;
    auto* nav = engine().module<NavModule>();
    if (!nav) return;
    Random& rnd = engine().random();
    // (1, 1, 1) has squared length 3, so the loop draws at least once. A draw of (0.9, 0.9, 0)
    // gives 1.62 and is thrown away; (0.5, 0.5, 0.5) gives 0.75 and is kept.
    Vec3 d{1, 1, 1};
    while (glm::dot(d, d) > 1) d = {rnd.randomFloat(-1, 1), rnd.randomFloat(-1, 1), rnd.randomFloat(-1, 1)};
    // The snap to the mesh may add a second `wanderRadius`: with 5, the destination can lie up to
    // 10 from the rat.
    const Vec3 want = object().position() + d * wanderRadius;
    if (const std::optional<Vec3> on = nav->samplePosition(want, wanderRadius)) agent->setDestination(*on);
}

void ratController::setSpeed(float s) {
    if (agent) agent->speed = s;
}

void ratController::playState(const char* state) {
    if (ratAnim) ratAnim->play(state);
}

// --- ratBite -----------------------------------------------------------------------------------

void ratBite::describe(Fields& f) {
    f.field("playerAnim", playerAnim);
    f.field("noiseobject", noiseobject);
    f.field("noiseDropPoint", noiseDropPoint);
    f.field("gameController", gameController);
    f.field("ratController", ratController);
    f.field("ratNoise", ratNoise);
    f.field("ratNoise2", ratNoise2);
    for (const char* tag : {"Player", "arrow", "vorla"}) f.looksUpTag(tag);
}

void ratBite::onTriggerEnter(Collider& other) {
    // A loose dart carries its tag on the object with its body.
    const SceneObject& o = other.attachedBody() ? other.attachedBody()->object() : other.object();
    if (other.object().compareTag("Player")) {
        MyHelper::PlayAnim(playerAnim.get(), "playerHurt");
        if (auto* overlay = game::on<playerInBeartrap>(gameController)) overlay->playerStuck();
        if (noiseobject && noiseDropPoint)
            engine().spawn(*noiseobject, noiseDropPoint->position(), noiseDropPoint->rotation());
        scareOff(ratNoise);
    } else if (other.object().compareTag("arrow") || other.object().compareTag("vorla") || o.compareTag("arrow") ||
               o.compareTag("vorla")) {
        scareOff(ratNoise2);
    }
}

// The rat stops waiting and runs to the wander point it has drawn.
void ratBite::scareOff(const std::string& clip) {
    // The leading `::` is needed because the member `ratController`, a scene object, hides the
    // class of the same name.
    if (auto* rat = game::on<::ratController>(ratController)) rat->Waittimer = 100;
    if (auto* src = getComponent<AudioSource>(); src && !clip.empty()) src->playOneShot(clip);
}

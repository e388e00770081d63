/*
 * Sets up item places at scene start, keeps a hand model trailing a followed object and brings a
 * fallen object back. Each of the three drawing components picks a number in start() and hands its
 * places to showPlace, which leaves one active. The follower measures its offset once in start()
 * and applies it again in every update(). The last component finds two scene objects by name, then
 * reacts to trigger entries by tag.
 */
#include "items/itemPlaces.h"

#include "core/refs.h"
#include "engine/random.h"

using namespace eng;

namespace {
void showPlace(std::initializer_list<const Ref<SceneObject>*> places, int number) {
    // Places count from 1 to match the draw: for number 2 of three, the first goes inactive, the
    // second active, the third inactive. A number outside the list would hide them all.
    int i = 1;
    for (const Ref<SceneObject>* p : places) game::setActive(*p, i++ == number);
}
}  // namespace

void RandomKeyPlace::describe(Fields& f) {
    f.field("keyPlace1", keyPlace1);
    f.field("keyPlace2", keyPlace2);
    f.field("keyPlace3", keyPlace3);
    f.field("number", number);
}

void RandomKeyPlace::start() {
    number = engine().random().randomInt(1, 3);
    showPlace({&keyPlace1, &keyPlace2, &keyPlace3}, number);
}

void RandomDunkPlace::describe(Fields& f) {
    f.field("dunkPlace1", dunkPlace1);
    f.field("dunkPlace2", dunkPlace2);
    f.field("dunkPlace3", dunkPlace3);
    f.field("dunkPlace4", dunkPlace4);
    f.field("number", number);
}

void RandomDunkPlace::start() {
    // The range has to grow with the list below: a fifth place could not be drawn from 1 to 4.
    number = engine().random().randomInt(1, 4);
    showPlace({&dunkPlace1, &dunkPlace2, &dunkPlace3, &dunkPlace4}, number);
}

void RandomKofotPlace::describe(Fields& f) {
    f.field("kofotPlace1", kofotPlace1);
    f.field("kofotPlace2", kofotPlace2);
    f.field("kofotPlace3", kofotPlace3);
    f.field("number", number);
}

void RandomKofotPlace::start() {
    number = engine().random().randomInt(1, 3);
    showPlace({&kofotPlace1, &kofotPlace2, &kofotPlace3}, number);
}

void handObjectMoves::describe(Fields& f) {
    f.field("vectOffset", vectOffset);
    f.field("goFollow", goFollow);
    f.field("speed", speed);
}

void handObjectMoves::start() {
    // Taken in world space, so whatever gap the two have at start is the one kept; it does not
    // swing round when the followed object turns.
    if (goFollow) vectOffset = object().position() - goFollow->position();
}

void handObjectMoves::update() {
    if (!goFollow) return;
    object().setPosition(goFollow->position() + vectOffset);
    // Position follows exactly, rotation only by a share of the remaining turn: at speed 10 and a
    // frame of 0.02 s that share is 0.2.
    object().setRotation(slerpClamped(object().rotation(), goFollow->rotation(), speed * engine().time().deltaTime));
}

void teddyFalls::describe(Fields& f) {
    f.field("objectResetPos", objectResetPos);
    f.field("ParentObject", ParentObject);
    f.field("player", player);
    f.looksUp("ObjectResetPoint", "objectResetPos");
    f.looksUp("Player", "player");
    f.looksUpTag("resetfloor");
}

void teddyFalls::start() {
    objectResetPos = engine().find("ObjectResetPoint");
    player = engine().find("Player");
    // Has to come after both lookups, since it gives up without a player.
    ignorePlayer();
}

void teddyFalls::ignorePlayer() {
    if (!ParentObject || !player) return;
    auto* capsule = player->getComponent<CharacterCapsule>();
    if (!capsule) return;
    // Collisions are ignored pair by pair, so each collider of the object needs its own call
    // against the capsule.
    for (Collider* c : ParentObject->getComponents<Collider>())
        engine().module<PhysicsModule>()->ignoreCollision(*c, *capsule, true);
}

void teddyFalls::onTriggerEnter(Collider& other) {
    const std::string& tag = other.object().tag();
    if (tag == "Player") {
        // Repeats the work of start(), so a player or reset point that could not be found then is
        // picked up on contact.
        objectResetPos = engine().find("ObjectResetPoint");
        player = engine().find("Player");
        ignorePlayer();
    } else if (tag == "resetfloor" && ParentObject && objectResetPos) {
        // Back where it can be reached again, at rest: the fall's speed would carry it down again.
        ParentObject->setPosition(objectResetPos->position());
        if (auto* b = ParentObject->getComponent<Body>()) {
            b->setVelocity(Vec3{0});
            b->setAngularVelocity(Vec3{0});
        }
    }
}

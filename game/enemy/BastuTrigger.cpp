/*
 * Tells the enemy who is in the sauna volume, by setting flags on its EnemyAIVorla according to
 * the collider's tag; without that component both events do nothing.
 */
#include "enemy/BastuTrigger.h"

#include "enemy/EnemyAIVorla.h"

using namespace eng;

void BastuTrigger::describe(Fields& f) { f.field("vorla", vorla); }

void BastuTrigger::onTriggerEnter(Collider& other) {
    auto* ai = vorla ? vorla->getComponent<EnemyAIVorla>() : nullptr;
    if (!ai) return;
    const std::string& tag = other.object().tag();
    if (tag == "Player") ai->playerHiding = true;
    if (tag == "vorla") ai->vorlaInBastu = true;
}

void BastuTrigger::onTriggerExit(Collider& other) {
    auto* ai = vorla ? vorla->getComponent<EnemyAIVorla>() : nullptr;
    if (!ai) return;
    const std::string& tag = other.object().tag();
    if (tag == "Player") ai->playerHiding = false;
    if (tag == "vorla") {
        // While bastuBomNere is set, going out leaves vorlaInBastu on.
        if (!ai->bastuBomNere) ai->vorlaInBastu = false;
        ai->bastuTimer = 15;
        ai->bastuDoorTimer = 20;
    }
}

/*
 * Shows a hint object and hides it again: show arms the timer, and the owner's calls to tick count
 * it up.
 */
#include "core/hint_timer.h"

namespace game {

void HintTimer::show(eng::SceneObject* textObject) {
    hint = textObject;
    if (textObject) textObject->setActive(true);
    textTimerOnOff = true;
    // Starting from 0 gives a repeated hint its full time again.
    textTimer = 0;
}

void HintTimer::show(eng::SceneObject* textObject, std::string message) {
    if (textObject)
        if (auto* t = textObject->getComponent<eng::Text>()) t->text = std::move(message);
    show(textObject);
}

bool HintTimer::tick(float dt) {
    if (!textTimerOnOff) return false;
    textTimer += dt;
    if (!(textTimer > kShowSeconds)) return false;
    // The object may be gone by now; the flag and timer are still reset.
    if (hint) hint->setActive(false);
    textTimerOnOff = false;
    textTimer = 0;
    return true;
}

void HintTimer::describe(eng::Fields& f) {
    f.field("textTimerOnOff", textTimerOnOff);
    f.field("textTimer", textTimer);
}

}  // namespace game

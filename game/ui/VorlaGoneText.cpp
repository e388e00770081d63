/*
 * Counts frame time while the flag is set, then clears flag and timer together, so the next
 * showing gets its full time.
 */
#include "ui/VorlaGoneText.h"

using namespace eng;

void VorlaGoneText::describe(Fields& f) {
    f.field("textOnOff", textOnOff);
    f.field("timer", timer);
    f.field("text", text);
}

void VorlaGoneText::update() {
    if (!textOnOff) return;
    if (text) text->setEnabled(true);
    timer += deltaTime();
    if (timer > 5.0f) {
        textOnOff = false;
        timer = 0;
        if (text) text->setEnabled(false);
    }
}

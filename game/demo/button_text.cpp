/*
 * Counts presses and shows the total: by default the first gives "Pressed 1". Without a label it
 * only counts.
 */
#include "demo/button_text.h"

using namespace eng;

void DemoButtonText::describe(Fields& f) {
    f.field("label", label);
    f.field("pressedText", pressedText);
    f.field("presses", presses);
    f.op("Clicked", &DemoButtonText::Clicked);
}

void DemoButtonText::Clicked() {
    ++presses;
    if (label) label->text = pressedText + " " + std::to_string(presses);
}

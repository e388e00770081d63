/*
 * Flips the page by its own active flag, keeping no separate state.
 */
#include "ui/credits.h"

void creditsPage::describe(eng::Fields& f) {
    f.field("page", page);
    f.op("Toggle", &creditsPage::Toggle);
}

void creditsPage::Toggle() {
    if (page) page->setActive(!page->activeSelf());
}

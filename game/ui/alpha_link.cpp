/*
 * Copies an image's effective alpha onto this object's graphics.
 */
#include "ui/alpha_link.h"

using namespace eng;

void GraphicAlphaLink::describe(Fields& f) { f.field("source", source); }

void GraphicAlphaLink::lateUpdate() {
    if (!source) return;
    // A colour alpha of 0.8 at fade 0.5 gives 0.4.
    const float a = source->color.a * source->fadeAlpha();
    for (Graphic* g : object().getComponents<Graphic>()) g->color.a = a;
}

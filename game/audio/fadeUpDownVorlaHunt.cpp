/*
 * Registers the four hunt fader flags as fields; no fading runs here.
 */
#include "audio/fadeUpDownVorlaHunt.h"

void fadeUpDownVorlaHunt::describe(eng::Fields& f) {
    f.field("startFade", startFade);
    f.field("vorlaDead", vorlaDead);
    f.field("playerCaught", playerCaught);
    f.field("vorlaSmackPlayer", vorlaSmackPlayer);
}

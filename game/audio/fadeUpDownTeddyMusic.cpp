/*
 * Registers the teddy fader's single flag; no fading runs here.
 */
#include "audio/fadeUpDownTeddyMusic.h"

void fadeUpDownTeddyMusic::describe(eng::Fields& f) { f.field("startFade", startFade); }

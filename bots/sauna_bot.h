#pragma once
// The bot that traps her in the sauna: "sauna" takes an item from the run's layout, carries it
// down to the cellar while she is far off, drops it at the sauna's far end to call her there,
// waits in the crypt till she is inside, shuts the door on her, drops the bar across it and turns
// the heater on; then sees her fall, and waits for her to come back at one of her start points.
#include "bots/bots.h"

namespace scenario {

bool playSauna(Bot& bot, BotReport& report);

}  // namespace scenario

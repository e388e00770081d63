#pragma once
// The "car" bot: picks the difficulty in the menu ("car:Normal"; Practice by default), then in the
// house gathers what the car needs one item at a time: opens the bonnet, fastens the six
// cylinder-head screws with the wrench, puts in the cylinder head, the battery and the spark plug,
// fills the tank from the gasoline can, takes the padlock off the garage port with the padlock key
// and opens it, takes the car key, gets in, starts the engine and drives the runs (back, into the
// wall, back, into the wall, back, through it) into the car ending and back to the menu.
#include <string>

#include "bots/bots.h"

namespace scenario {

bool playCar(Bot& bot, BotReport& report, const std::string& option);

}  // namespace scenario

#pragma once
// The "door" bot: picks the difficulty in the menu ("door:Hard"; ",locks" also switches the extra
// locks on), then in the house gathers what the main door needs, frees every lock on it in an
// order it plans from what lies where, opens the door with the house key and goes through the
// escape scene back to the menu. Caught by her, he goes on the next morning.
#include <string>

#include "bots/bots.h"

namespace scenario {

bool playDoor(Bot& bot, BotReport& report, const std::string& option);

}  // namespace scenario

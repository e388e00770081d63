#pragma once
// Bot "attic": behind her through the attic door, hidden in the duct till she has gone, into the
// spider's corner. It comes for him and bites him, and he wakes the next morning; or, with the
// option "attic:leave", he steps into its zone, backs out of it before it reaches him, and
// watches it back off and go home.
#include <string>

#include "bots/bots.h"

namespace scenario {

/// The attic door is locked to him and opens for her alone: he waits in the guest room's corner
/// till she climbs the attic stairs on her way to its east waypoint ("she climbs to the attic"),
/// follows a few steps behind through the door ("in the attic"), crouches into the duct ("in the
/// duct") till she has gone down ("she went down"), and walks round to the spider's zone. Caught
/// on the way, he goes again the next morning ("caught on the way"). Plain: walks into the spider's zone, it comes ("it
/// comes") and bites ("bitten"), the screen goes and the next morning hands the controls back ("the next morning").
/// "leave": a step into the zone (it comes), straight back out of it ("out of its zone"); it backs off ("it backs off")
/// and goes home ("it is home") without having bitten him.
bool playAttic(Bot& bot, BotReport& report, const std::string& option);

}  // namespace scenario

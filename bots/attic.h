#pragma once
// Bot "attic": behind her through the attic door, round the stairwell box till she has gone, into
// the spider's corner. It comes for him and bites him, and he wakes the next morning; or, with the
// option "attic:leave", he steps into its zone, backs out of it before it reaches him, and
// watches it back off and go home.
#include <string>

#include "bots/bots.h"

namespace scenario {

/// Into the attic behind her (bots/attic_entry.h: "in the attic"); caught on the way, he goes again
/// the next morning ("caught on the way"). Plain: walks into the spider's zone, it comes ("it comes")
/// and bites ("bitten"), the screen goes and the next morning hands the controls back ("the next
/// morning"). "leave": a step into the zone (it comes), away into the strip south of the stairwell
/// box, its way out ("out of its zone"); it backs off ("it backs off") and goes home ("it is home")
/// without having bitten him. "through": into the attic and out again ("out of the attic").
bool playAttic(Bot& bot, BotReport& report, const std::string& option);

}  // namespace scenario

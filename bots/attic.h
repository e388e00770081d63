#pragma once
// Bot "attic": up to the attic once she has been through its door and is far away, into the
// spider's corner. It comes for him and bites him, and he wakes the next morning; or, with the
// option "attic:leave", he steps into its zone, backs out of it before it reaches him, and
// watches it back off and go home.
#include <string>

#include "bots/bots.h"

namespace scenario {

/// Waits in the bedroom's corner until the attic door is unlocked (she opened it on a round) and
/// she is in the cellar or out of the house ("she is away"), walks up into the attic ("in the
/// attic"). Plain: walks into the spider's zone, it comes ("it comes") and bites ("bitten"), the
/// screen goes and the next morning hands the controls back ("the next morning"). "leave": a step
/// into the zone (it comes), straight back out of it ("out of its zone"); it backs off ("it backs
/// off") and goes home ("it is home") without having bitten him.
bool playAttic(Bot& bot, BotReport& report, const std::string& option);

}  // namespace scenario

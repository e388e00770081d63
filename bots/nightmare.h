#pragma once
// Bot "nightmare": switches nightmare mode on in the menu (practice, so that she does not hunt
// him), and in the house walks up to the rat in the bedroom until it bites him (the blood
// overlay, and the bite's noise calling her), then out onto the landing to the mannequin, which
// turns after him and is gone half a minute later.
#include "bots/bots.h"

namespace scenario {

/// Milestones: "nightmare on", "house", "awake", "bitten", "she is called", "the mannequin
/// looks at him", "the mannequin is gone". Caught on the way, he goes on the next morning.
bool playNightmare(Bot& bot, BotReport& report);

}  // namespace scenario

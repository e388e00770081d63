#pragma once
// Bot "maniac": a nightmare night. He switches the nightmare on in the menu, slips out of the house
// by the living room's window while she is away, walks to the woodshed in the west yard and in past
// the bats, which set the maniac on him; chased, he shuts himself in the two-door wardrobe, and the
// maniac loses him there. Once it has gone he pushes the doors open and steps out.
#include "bots/bots.h"

namespace scenario {

/// Milestones: "nightmare on", "house", "outside", "at the woodshed", "bats", "chased",
/// "in the wardrobe", "lost", "it went", "out of the wardrobe". Caught by her on the way, he
/// tries again the next morning.
bool playManiac(Bot& bot, BotReport& report);

}  // namespace scenario

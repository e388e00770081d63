#pragma once
// Bot "found": he lets her see him slip under the bedroom's bed; she looks under it and the day
// ends under the bed, and the next morning follows.
#include "bots/bots.h"

namespace scenario {

/// Waits by the bed (its button showing) facing the door; when she comes and sees him, hides
/// under it ("she sees him", "under the bed"); she finds him there and the day ends ("found under
/// the bed"), and the next morning hands the controls back ("the next morning"). Caught before he
/// could slip in, he tries again the next morning.
bool playFound(Bot& bot, BotReport& report);

}  // namespace scenario

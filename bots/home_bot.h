#pragma once
// The bot of the publisher's home screen: the coins panel played through its buttons.
#include "bots/bots.h"

namespace scenario {

/// On "Home": claims the day's sign-in (double), spins the prize wheel and takes the prize
/// (double), buys a stamina point with coins. Milestones: "signed in", "wheel stopped", "prize
/// taken", "bought stamina"; with nothing left to claim today it notes "nothing to claim".
bool playHomeScreen(Bot& bot, BotReport& report);

}  // namespace scenario

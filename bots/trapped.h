#pragma once
// The trapped bot: once she is far away he knocks the bedroom's chair over and hides under the
// bed; she comes to the noise, searches and drops a trap as she walks on. When she is off his
// floor and the trap's, he comes out, walks into the trap, is held, looks down at it and holds the
// remove button until he is free. A day on which she stays near the trap for as long as it lies,
// or on which she has him before he is free, ends with her catching him; he goes again the next
// morning.
#include "bots/bots.h"

namespace scenario {

bool playTrapped(Bot& bot, BotReport& report);

}  // namespace scenario

#pragma once
// The bot that fights back: "shooter" gathers the shotgun's three parts, makes the gun at the
// workbench, loads it, shoots her and, once she is back, blinds her with the pepper spray.
#include "bots/bots.h"

namespace scenario {

bool playShooter(Bot& bot, BotReport& report);

}  // namespace scenario

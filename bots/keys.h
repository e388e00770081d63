#pragma once
// The "keys" bot: on the run's stored item layout he carries the four pieces of the picture from
// the cellar to its frame while she is up in the attic or far out (the extra-day message shows),
// opens the safe with its key, and then lets her catch him every day until the sixth morning
// begins; first, though, he splits the melon on the guillotine for the weapon cabinet's key and
// opens the cabinet. Caught on the way, he goes on the next morning. Each step stands alone, so
// that other bots can chain them.
#include "bots/bots.h"

namespace scenario {

/// Fetches the safe key and opens the safe ("opened the safe").
bool openTheSafe(Bot& bot, BotReport& report);
/// Carries each piece of the picture into the volume in front of its frame ("placed tb1" ...) and
/// sees the extra-day message ("extra day").
bool completeThePicture(Bot& bot, BotReport& report);
/// Lays the melon on the guillotine's block, pulls the lever, sees the key in the split melon and
/// picks it up ("melon split", "picked up weaponkey").
bool splitTheMelon(Bot& bot, BotReport& report);
/// With the weapon-cabinet key (or its copy dropped where she caught him): back in through the
/// living-room window, down to the storage room once she is elsewhere, and opens the cabinet
/// ("opened the weapon cabinet").
bool openTheWeaponCabinet(Bot& bot, BotReport& report);
/// Lets her catch him each day until the morning of `day` begins ("day N" from the watcher).
bool caughtUntilDay(Bot& bot, BotReport& report, int day);

/// Bot "melon": from the first morning, splitTheMelon and openTheWeaponCabinet.
bool playMelon(Bot& bot, BotReport& report);

bool playKeys(Bot& bot, BotReport& report);

}  // namespace scenario

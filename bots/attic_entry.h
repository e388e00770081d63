#pragma once
// Into the attic and out of it as a player gets there. The attic door is locked to him: it opens
// for her alone, stands open a few seconds and locks itself again. So he waits for her out of
// sight in the guest room, and when she climbs the attic stairs bound for the attic's west part he
// runs up behind her the moment she has turned to walk through the open door, and goes round the
// stairwell box into its east part, where the box hides him from her. Out again: hidden in the
// ventilation duct (she cannot see into it) he waits for her next visit, slips behind the closet
// on the west wall as she walks back to the door, and runs through behind her.
#include "bots/reach.h"

namespace scenario {

/// Whether he stands on the attic's floor.
bool inTheAttic(const Bot& bot);

/// Gets him into the attic behind her. Done: he stands in the attic's east part, just south of the
/// spider's zone, and she has gone down again (she may come back later). Caught: she caught him and the day ended (he
/// may try again the next morning). Failed: she did not go up within `maxSeconds`, or his way was
/// blocked. Already in the attic: Done at once.
reach::Step intoTheAttic(Bot& bot, double maxSeconds = 3600);

/// Crawls into the ventilation duct and stays there till she is not in the attic; Done with him
/// standing at its mouth again. He is hidden there even while she stands next to it.
reach::Step hideInTheDuct(Bot& bot, double maxSeconds = 600);

/// Gets him out of the attic behind her: hidden in the duct he waits for her next visit, follows
/// her through the door she opens on her way down, and down the stairs once she is off them. Done:
/// he stands on the upper floor at the foot of the attic stairs. Caught, Failed as above. Not in
/// the attic: Done at once.
reach::Step outOfTheAttic(Bot& bot, double maxSeconds = 3600);

}  // namespace scenario

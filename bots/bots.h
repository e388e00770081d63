#pragma once
// The pilot bots: whole pieces of play on the real house, driven only through the stick, the
// look pad and the on-screen buttons. Scenarios run them, and so does `fivedays --headless --bot`.
#include <string>
#include <vector>

#include "bots/bot.h"

namespace scenario {

/// What a bot did: its milestones with the game time each was reached.
struct BotReport {
    struct Milestone {
        std::string what;
        double at = 0;  // game seconds since the bot started
    };
    bool finished = false;  // the bot reached its end (not a time-out)
    std::vector<Milestone> milestones;

    /// The time of the first milestone named `what`, or −1.
    double at(const std::string& what) const;
    /// How many milestones are named `what`.
    int count(const std::string& what) const;
    /// One line per milestone, for people.
    std::string text() const;
};

/// The bots by name: "caught" walks into the enemy's sight and is caught (then wakes on the next
/// morning), "hider" hears her coming and hides under the bedroom's bed (she passes, or finds
/// him and the day ends under it), then in the crypt's coffin, "noisy" drops a held item in the bedroom
/// and hides behind a shut door, "days" is caught every day until the run is lost and
/// watches the game-over film the stored rotation picks into the menu, "well" jumps out through the
/// living-room window and falls down the well (the fall kills; he wakes the next morning),
/// "trapped" calls her with a noise and hides under the bed, walks into the trap she drops afterwards, is held,
/// looks down at it and holds the remove button until free, "shooter" makes the shotgun, shoots her down and blinds her
/// once she is back (weapon_bots.h), "sauna" calls her into the sauna with a dropped item, shuts her in, bars the door
/// and turns the heater on, sees her fall and waits for her back (sauna_bot.h), "home" plays the publisher's home
/// screen (sign-in, prize wheel, stamina), "menu" comes in from the game's own start through the consent screen (reads
/// the policy and agrees) and the menu
/// ("menu:Hard" picks that difficulty: Extreme, Hard, Normal, Easy or Practice; Normal by default), turns fog on,
/// starts, pauses and resumes, and walks out from the bed; "items" waits till she is away, walks to the nearest items
/// of the run's layout, picks one up (its hint seen), swaps it for another and drops that one; "found" lets her see him
/// slip under the bedroom's bed: she finds him there, the day ends under the bed and the next morning follows; "door"
/// (bots/door.h) picks its difficulty in the menu ("door:Hard", "door:Easy,locks") and escapes by the main door;
/// "maniac" (bots/maniac_bot.h) switches the nightmare on, goes in past the woodshed's bats, is chased by the maniac,
/// shuts himself in the wardrobe and is lost there.
/// "attic" (bots/attic.h) follows her into the attic and is bitten by the spider ("attic:leave": backs out of its
/// zone and watches it go home).
/// "winch" (bots/winch.h) cranks the well's rope up with the winch handle and gets out of the cell it is shut in.
/// (bots/door.h) picks its difficulty in the menu ("door:Hard", "door:Easy,locks") and escapes by the main door; "keys"
/// (bots/keys.h) completes the picture, opens the safe and is caught until the sixth day begins.
/// "car" (bots/car_bot.h) picks its difficulty in the menu (Practice by default) and repairs the car for the escape.
const std::vector<std::string>& botNames();

/// Whether `name` ("name" or "name:option") is a bot.
bool isBot(const std::string& name);

/// The scene a bot starts in: "Scene" for the house bots, "Home" for "home", "Menu" for "door" and "maniac", empty
/// The scene a bot starts in: "Scene" for the house bots, "Home" for "home", "Menu" for "door" and "car", empty
/// for "menu" (the game's own start).
std::string botStartScene(const std::string& name);

/// Plays the named bot ("name" or "name:option") on the scene of `botStartScene`;
/// false when there is no bot of that name. A bot whose frame budget runs out stops there with
/// the milestone "out of frames" and is not finished.
bool playBot(const std::string& name, Bot& bot, BotReport& report);

}  // namespace scenario

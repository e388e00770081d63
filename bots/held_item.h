#pragma once
// What a bot does with the one item a player carries: aims the eye's ray at a loose item with the
// look pad, taps the action button, sees the item in the hand and its hint on the screen, drops
// it with the drop button and sees the copy land. Only the stick, the look pad and the buttons.
#include <string>
#include <vector>

#include "bots/bots.h"
#include "items/PickUp.h"

namespace scenario {

/// A loose item lying in the house: its object (by its handle) and its row.
struct LooseItem {
    eng::Ref<eng::SceneObject> object;
    const PickUp::Item* item = nullptr;
};

/// The loose items of the run's item layout, marker by marker (the markers "OP<k>", "OP<k>_2", ...
/// of the layout the morning laid out), each marker's items nearest `from` first.
std::vector<std::vector<LooseItem>> layoutItems(eng::Engine& e, const eng::Vec3& from);

/// The item the hand shows now, or null.
const PickUp::Item* itemInHand(const Bot& bot);

/// Whether a released copy of the item has landed on the floor (its falling noise met it).
bool copyLanded(eng::Engine& e, const PickUp::Item& item);

/// Turns the eye's ray onto the point with the look pad (yaw and pitch together); true once it
/// points there within `toleranceDeg`.
bool aimAt(Bot& bot, const eng::Vec3& target, float toleranceDeg, double maxSeconds);

/// Picks the loose item up: aims at it, waits for the action button (and the item's hint, which
/// it notes "hint <name>"), taps it and waits for the hand to show the item ("held <tag>"). When
/// the hand held another, its copy must land on the floor ("on the floor <tag>"). True when the
/// item is in the hand.
bool pickUpItem(Bot& bot, BotReport& report, const LooseItem& loose);

/// Drops the held item with the drop button; true once the hand is empty and the copy landed
/// ("dropped <tag>", "on the floor <tag>").
bool dropHeldItem(Bot& bot, BotReport& report);

/// Walks to the nearest marker of the run's item layout on his floor (up to the floor beside it,
/// a step back from it) and notes "at the items"; its items nearest first, or none when he did
/// not get there.
std::vector<LooseItem> goToNearestItems(Bot& bot, BotReport& report);
/// Picks up the first of `items` it can from where he stands; failing that (an open door leaf or a
/// piece of furniture between), from each of eight spots round them in turn. True once one is in
/// the hand.
bool pickUpOneOf(Bot& bot, BotReport& report, const std::vector<LooseItem>& items);

/// Bot "items": waits in the bedroom's corner till she is down in the cellar or out of the house,
/// walks to the nearest marker of the run's layout on his floor, picks up an item there (its hint
/// seen), swaps it for another (the first lands on the floor), drops that one, and is done before
/// she comes: never caught.
bool playItems(Bot& bot, BotReport& report);

/// Where she is: down in the cellar, or out of the house (it stands on x 0..16, z 0..12).
bool sheIsInTheCellar(const Bot& bot);
bool sheIsOutdoors(const Bot& bot);

/// Keeps still in the bedroom's far corner, round the bed from where he woke, until `away`
/// holds; false if it never does within `maxSeconds`.
bool waitInTheCorner(Bot& bot, const std::function<bool()>& away, double maxSeconds);

}  // namespace scenario

#pragma once
// How a pilot reaches things in the house as a player does: walks the navigation mesh to a place
// from which the eye's ray meets the thing square on, turns the view onto it and taps the button
// it offers; on the way he listens for her, keeps out of her sight, hides or runs when she comes
// near. Bots that gather items and use them on targets share these steps.
#include <string>

#include "bots/bot.h"

namespace scenario::reach {

constexpr const char* kAction = "Canvas/pickupButton";
constexpr const char* kDoorButton = "Canvas/openDoorButton";

/// How a step ended: done, failed with him free, or caught by her on the way.
enum class Step { Done, Failed, Caught };

/// Walks to where he reaches `target` and presses `button` (the action button, or the door
/// button of a lever or a door) with the view on it.
Step pressOn(Bot& bot, eng::SceneObject& target, const std::string& button = kAction);

/// Picks up the nearest loose item of the tag (a copy dropped when she caught him counts).
Step fetch(Bot& bot, const std::string& tag);

/// Whether the hand shows the item of the tag.
bool holding(const Bot& bot, const std::string& tag);

/// Whether an active object carries the tag.
bool anyTagged(Bot& bot, const std::string& tag);

/// The nearest active object of the tag, by his walk to where he would stand for it; or null.
eng::SceneObject* nearest(Bot& bot, const std::string& tag);

/// The floor a point stands over: the top of the storey slab at or below it.
float floorOf(const eng::Vec3& p);

/// She is close on his floor (he hears her) or in sight of him further off.
bool inDanger(Bot& bot);

/// Keeps away from her until she has not been a danger for two seconds (half a minute at most).
void keepAwayFromHer(Bot& bot);

}  // namespace scenario::reach

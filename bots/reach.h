#pragma once
// How a pilot reaches things in the house as a player does: walks the navigation mesh to a place
// from which the eye's ray meets the thing square on, turns the view onto it and taps the button
// it offers; on the way he listens for her, keeps out of her sight, hides or runs when she comes
// near. Bots that gather items and use them on targets share these steps.
#include <string>

#include "bots/bot.h"

namespace scenario {
struct BotReport;
}

namespace scenario::reach {

constexpr const char* kAction = "Canvas/pickupButton";
constexpr const char* kDoorButton = "Canvas/openDoorButton";

/// How a step ended: done, failed with him free, or caught by her on the way.
enum class Step { Done, Failed, Caught };

/// Walks to where he reaches `target` and presses `button` (the action button, or the door
/// button of a lever or a door) with the view on it. Where the place lies on the other side of the
/// house's walls he goes out or in by the living-room window.
Step pressOn(Bot& bot, eng::SceneObject& target, const std::string& button = kAction);
/// As above; his trips out and in by the window go into `report` ("out by the window", "in by
/// the window").
Step pressOn(Bot& bot, eng::SceneObject& target, BotReport& report, const std::string& button = kAction);

/// Picks up the nearest loose item of the tag (a copy dropped when she caught him counts).
Step fetch(Bot& bot, const std::string& tag);
/// As above, noting his trips by the window in `report`.
Step fetch(Bot& bot, const std::string& tag, BotReport& report);

/// Whether the hand shows the item of the tag.
bool holding(const Bot& bot, const std::string& tag);

/// Whether an active object carries the tag.
bool anyTagged(Bot& bot, const std::string& tag);

/// The nearest active object of the tag, by his walk to where he would stand for it; or null.
eng::SceneObject* nearest(Bot& bot, const std::string& tag);

/// The floor a point stands over: the top of the storey slab at or below it.
float floorOf(const eng::Vec3& p);

/// Where his feet are (the origin when there is no player).
eng::Vec3 feetOf(const Bot& bot);

/// Out in the yard (the garage too): on the ground outside the house's walls.
bool outdoors(const eng::Vec3& feet);

/// How far he walks from where he is to `to` over the navigation mesh (between house and yard, by
/// the living-room window); 1e9 when no way is planned, the way stops more than `slack` short of it,
/// or it crosses a door locked for him (the mesh runs on through shut doors).
float walkLength(Bot& bot, const eng::Vec3& to, float slack = 0.4f);

/// How far she walks from where she is to `to` (up and down the stairs too); 1e9 when no way
/// reaches it.
float herWalk(Bot& bot, const eng::Vec3& to);

/// Her distance from a point on its floor, straight across (1e9 when she is on another).
float herDistance(Bot& bot, const eng::Vec3& at);

/// She could see him: her eyes turned his way and nothing between, on any floor.
bool inHerView(Bot& bot);

/// She is close on his floor (he hears her), close by way of the stairs, or in sight of him
/// further off.
bool inDanger(Bot& bot);

/// Keeps away from her until she has not been a danger for two seconds (half a minute at most):
/// into the cellar's crawl hole, out by the living-room window, under a bed, or away from her.
void keepAwayFromHer(Bot& bot);

/// Held in one of her bear traps: looks down at it until the remove button shows and holds the
/// button until he is free. True once he has the controls again (false when no trap holds him).
bool outOfATrap(Bot& bot);

/// Between house and yard by the living-room window (the back door stays locked for him): into
/// the volume by it, the open button, a step away on the other side. Unless `fleeing`, he gives up
/// the walk there when she comes near.
bool throughTheWindow(Bot& bot, bool out, bool fleeing = false);

}  // namespace scenario::reach

#pragma once
// The well's winch and the cell, played as a player plays them: the winch handle fetched, put on
// the well, the crank button held till the rope's end is up; then into the cell, where the camera
// shuts the door on him, and out again by working the door's two hinge pins loose. Each step is
// its own function, so that longer bots can chain them.
#include "bots/bots.h"

namespace scenario {

/// Through the living room's jump window, out to the yard (`out`) or back in: up to the volume by
/// it where the jump is offered, facing it, the open button; then a step away from it on the far
/// side (while it can jump back, the button stays offered). True on the far side.
bool throughTheWindow(Bot& bot, bool out);

/// Walks to the loose item with `tag` (the run's layout puts one in the house) and picks it up
/// ("held <tag>"); true with it in the hand.
bool fetchItem(Bot& bot, BotReport& report, const char* tag);

/// With the winch handle in the hand: walks to the well, aims at the handle's place and taps the
/// action button; true once the handle is on ("handle on").
bool putTheHandleOn(Bot& bot, BotReport& report);

/// Aims at the handle on the well and holds the crank button until the rope's end is up and the
/// button goes ("rope up").
bool crankTheWinch(Bot& bot, BotReport& report);

/// Walks into the cell and waits for the camera to shut its door on him ("shut in").
bool getShutInTheCell(Bot& bot, BotReport& report);

/// From inside the shut cell: works both hinge pins loose with the action button ("pins out"),
/// waits for the door to fall and walks out into the cellar hall ("out of the cell").
bool escapeTheCell(Bot& bot, BotReport& report);

/// Bot "winch": fetches the handle, goes out through the living room's window to the well while she
/// is in the cellar and cranks the rope up, comes back in the same way, goes down into the cell
/// while she is upstairs, is shut in and gets out.
bool playWinch(Bot& bot, BotReport& report);

}  // namespace scenario

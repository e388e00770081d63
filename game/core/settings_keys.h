#pragma once
// Every key the game keeps in the player's settings store, in one place. Every read passes a
// default of 0 (an absent key reads like a stored 0); the game never deletes keys.
namespace keys {

inline constexpr const char* DiffData = "DiffData";                // 0 normal, 1 easy, 2 hard, 3 extreme, 4 practice
inline constexpr const char* fogOnExtreme = "fogOnExtreme";        // 1 while the difficulty is extreme
inline constexpr const char* fogOnOff = "fogOnOff";                // 1 fog on
inline constexpr const char* twoLocksOnOff = "twoLocksOnOff";      // 1 the exit door carries the extra locks
inline constexpr const char* NightMareOnOff = "NightMareOnOff";    // 1 nightmare mode
inline constexpr const char* musikOnOff = "musikOnOff";            // inverted: 0 music on, 1 off
inline constexpr const char* graphSettings = "graphSettings";      // quality with levels 0 and 1 swapped
inline constexpr const char* slideData = "slideData";              // look sensitivity × 300, truncated
inline constexpr const char* soundCaptions = "soundCaptions";      // 1 captions for the sounds that matter
inline constexpr const char* randomNR = "randomNR";                // item layout of the next run, 1..5; 0 none yet
inline constexpr const char* DiffGOsceneData = "DiffGOsceneData";  // 0, 1, 2: next game-over sequence
inline constexpr const char* teddyInPlace = "teddyInPlace";        // 1 the teddy was laid in the cradle
inline constexpr const char* GDPRoption = "GDPRoption";            // 1 once the privacy dialog was answered
inline constexpr const char* Level = "Level";                      // publisher start screen: scene number − 1
inline constexpr const char* Coin = "Coin";
inline constexpr const char* TiLi = "TiLi";  // stamina
inline constexpr const char* TiLiFirst = "TiLiFirst";
inline constexpr const char* WEEK = "WEEK";
inline constexpr const char* DAY = "DAY";
inline constexpr const char* beforeTime = "beforeTime";  // text: millisecond stamp of the last refill

}  // namespace keys

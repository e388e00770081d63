#pragma once
// What each difficulty level ("DiffData") changes across the game, as one table the components
// read instead of scattering the numbers. Values outside 0..4 find no row: readers that get null
// leave things unchanged. Some enemy readers also accept 5 as a synonym of 3 (`forEnemy`).
#include <array>

namespace difficulty {

enum Level : int { Normal = 0, Easy = 1, Hard = 2, Extreme = 3, Practice = 4 };

enum class Tier : int { Low = 0, Middle = 1, High = 2, Highest = 3 };
enum class CreakingSet { Normal, Off, Extreme };
enum class ExitLocks { NormalSet, EasySet, HardSet, AllThree };

struct Rules {
    Level level;
    int dropDownIndex;           // entry of the difficulty drop-down
    int fogOnExtreme;            // written to "fogOnExtreme" with the level
    CreakingSet creaking;        // creaking-floor set switched on at the start of a run
    bool pictureEarnsDay;        // the picture puzzle is laid out and can earn a sixth day
    bool vorlaMessage;           // the "enemy is away" message is shown
    bool relockRoomDoors;        // room doors are locked again on days 2 and 3
    bool practiceGameOver;       // running out of days plays the game over without the enemy
    Tier enemySpeed;             // Low = slowest tier (easy), Middle = normal/practice, High, Highest
    bool enemyHunts;             // starts hunts, drops bear traps, probes doors ahead
    Tier sightRange;             // Low, Middle, High
    bool swingDoorObstacle;      // the swing doors keep their navigation obstacle
    bool escapeCameraWithEnemy;  // the car escape camera shows the enemy
    ExitLocks exitLocks;
    bool endScenesWithEnemy;
    bool sasActive;  // the object carrying `sas` stays active
};

inline constexpr std::array<Rules, 5> kTable = {{
    // level     dd fogX creaking              picture msg    relock pGO    speed           hunts sight          swing
    // escCam locks                  endScn sas
    {Normal, 2, 0, CreakingSet::Normal, true, false, true, false, Tier::Middle, true, Tier::Middle, true, true,
     ExitLocks::NormalSet, true, true},
    {Easy, 3, 0, CreakingSet::Off, true, false, true, false, Tier::Low, true, Tier::Low, true, true, ExitLocks::EasySet,
     true, true},
    {Hard, 1, 0, CreakingSet::Normal, false, false, true, false, Tier::High, true, Tier::High, true, true,
     ExitLocks::HardSet, true, true},
    {Extreme, 0, 1, CreakingSet::Extreme, false, false, true, false, Tier::Highest, true, Tier::High, true, true,
     ExitLocks::AllThree, true, true},
    {Practice, 4, 0, CreakingSet::Normal, true, true, false, true, Tier::Middle, false, Tier::Low, false, false,
     ExitLocks::NormalSet, false, false},
}};

/// The row of a stored "DiffData" value, or null for a value outside 0..4.
inline const Rules* of(int diffData) {
    return diffData >= 0 && diffData < static_cast<int>(kTable.size()) ? &kTable[static_cast<size_t>(diffData)]
                                                                       : nullptr;
}

/// For the readers that treat the never-stored value 5 as extreme.
inline const Rules* forEnemy(int diffData) { return of(diffData == 5 ? Extreme : diffData); }

/// The last day before the days run out: 5, or 6 once the picture is complete where it counts.
inline int lastDay(int diffData, bool pictureComplete) {
    const Rules* r = of(diffData);
    return r && r->pictureEarnsDay && pictureComplete ? 6 : 5;
}

}  // namespace difficulty

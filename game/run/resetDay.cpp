/*
 * Shows the house's doors and drawers closed by playing one clip on each. A table pairs every door
 * member with its clip name, and resetDays walks it once, skipping empty references. All clips
 * start in the same step, with no waiting for one to finish.
 */
#include "run/resetDay.h"

#include "core/MyHelper.h"

using namespace eng;

// Pairs hold pointers to this component's own members, so the list must not outlive it. Rows are
// grouped by clip and not by number: door10 shares SmallDoorClose with door5 and door6, and loda11
// and loda12 go with loda1.
std::vector<std::pair<resetDay::Obj*, const char*>> resetDay::closingClips() {
    return {
        {&door1, "InnerdoorClose"},
        {&door2, "InnerdoorClose"},
        {&door3, "InnerdoorClose"},
        {&door4, "InnerdoorClose"},
        {&door5, "SmallDoorClose"},
        {&door6, "SmallDoorClose"},
        {&door10, "SmallDoorClose"},
        {&door7, "Garde1Close"},
        {&door8, "Garde1Close"},
        {&door9, "Garde1Close"},
        {&loda1, "Loda1Close"},
        {&loda2, "Loda1Close"},
        {&loda11, "Loda1Close"},
        {&loda12, "Loda1Close"},
        {&loda3, "Loda2Close"},
        {&loda4, "Loda2Close"},
        {&loda5, "Loda2Close"},
        {&loda6, "Loda2Close"},
        {&loda7, "Loda2Close"},
        {&loda8, "Loda2Close"},
        {&loda9, "Loda2Close"},
        {&loda10, "Loda2Close"},
        {&kylDoor, "KylClose"},
        {&kitchenDoor1, "KitchenDoor1Close"},
        {&kitchenDoor2, "KitchenDoor1Close"},
        {&kitchenDoor3, "KitchenDoor1Close"},
        {&kitchenDoor4, "KitchenDoor1Close"},
        {&kitchenDoor5, "KitchenDoor2Close"},
        {&kitchenDoor6, "KitchenDoor2Close"},
        {&vitrinDoor1, "VitrindoorVRLClose"},
        {&vitrinDoor2, "VitrindoorVRRClose"},
        {&vitrinDoor3, "VitrindoorHallLClose"},
        {&vitrinDoor4, "VitrindoorHallClose"},
    };
}

// A door added to the class needs a line here and a row in closingClips; without the row it is
// never closed in the morning.
void resetDay::describe(Fields& f) {
    f.field("door1", door1);
    f.field("door2", door2);
    f.field("door3", door3);
    f.field("door4", door4);
    f.field("door5", door5);
    f.field("door6", door6);
    f.field("door7", door7);
    f.field("door8", door8);
    f.field("door9", door9);
    f.field("door10", door10);
    f.field("loda1", loda1);
    f.field("loda2", loda2);
    f.field("loda3", loda3);
    f.field("loda4", loda4);
    f.field("loda5", loda5);
    f.field("loda6", loda6);
    f.field("loda7", loda7);
    f.field("loda8", loda8);
    f.field("loda9", loda9);
    f.field("loda10", loda10);
    f.field("loda11", loda11);
    f.field("loda12", loda12);
    f.field("kylDoor", kylDoor);
    f.field("kitchenDoor1", kitchenDoor1);
    f.field("kitchenDoor2", kitchenDoor2);
    f.field("kitchenDoor3", kitchenDoor3);
    f.field("kitchenDoor4", kitchenDoor4);
    f.field("kitchenDoor5", kitchenDoor5);
    f.field("kitchenDoor6", kitchenDoor6);
    f.field("vitrinDoor1", vitrinDoor1);
    f.field("vitrinDoor2", vitrinDoor2);
    f.field("vitrinDoor3", vitrinDoor3);
    f.field("vitrinDoor4", vitrinDoor4);
    f.op("resetDays", &resetDay::resetDays);
}

void resetDay::resetDays() {
    // The returned vector lives until the loop ends, so binding to its elements by reference
    // holds.
    for (auto& [door, clip] : closingClips())
        if (*door) MyHelper::PlayAnim(door->get(), clip);
}

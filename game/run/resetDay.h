#pragma once
// Every morning the house's doors and drawers are shown closed again: one closing clip on each.
// Only the clip plays; the door controllers keep their own state flags.
#include <utility>
#include <vector>

#include "engine/engine.h"

class resetDay : public eng::Behaviour {
    ENGINE_COMPONENT(resetDay)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    Obj door1, door2, door3, door4, door5, door6, door7, door8, door9, door10;
    Obj loda1, loda2, loda3, loda4, loda5, loda6, loda7, loda8, loda9, loda10, loda11, loda12;
    Obj kylDoor;
    Obj kitchenDoor1, kitchenDoor2, kitchenDoor3, kitchenDoor4, kitchenDoor5, kitchenDoor6;
    Obj vitrinDoor1, vitrinDoor2, vitrinDoor3, vitrinDoor4;

    void describe(eng::Fields& f) override;
    void resetDays();

    /// Each door or drawer with the closing clip it plays, in house order.
    std::vector<std::pair<Obj*, const char*>> closingClips();
};

// The on-screen buttons of the generated house: the door's open button never lies over a button
// that can show at the same time (the action button with the hand's ray on a door's pins or a
// lock, the crank button at the well, the fire, drop, place, remote and crouch buttons), so a
// tap meant for one never lands on the other.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "game/test_content.h"

using namespace eng;

namespace {

UiBox rectOf(Engine& e, const std::string& name) {
    auto all = e.findAllNamed(name);
    if (all.size() != 1 || !all.front()->getComponent<UiRect>()) {
        ADD_FAILURE() << "no single button " << name;
        return {};
    }
    return all.front()->getComponent<UiRect>()->canvasRect();
}

bool overlap(const UiBox& a, const UiBox& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

TEST(HouseButtons, TheOpenButtonLiesOverNoButtonThatShowsWithIt) {
    Engine e{contentConfig()};
    installSimModules(e);
    e.loadProject();
    ASSERT_TRUE(e.startScene("Scene"));
    e.frame(0.02);
    const UiBox open = rectOf(e, "openDoorButton");
    EXPECT_GT(open.size().x, 50.0f) << "a button a thumb can hit";
    for (const char* other : {"pickupButton", "brunnsVevButton", "useRemoteButton", "placeObjectButton", "shootButton",
                              "arrowButton", "sprayButton", "dropButton", "crouchButton"}) {
        SCOPED_TRACE(other);
        const UiBox b = rectOf(e, other);
        EXPECT_GT(b.size().x, 0.0f);
        EXPECT_FALSE(overlap(open, b)) << "open (" << open.min.x << ", " << open.min.y << ")-(" << open.max.x << ", "
                                       << open.max.y << ") over (" << b.min.x << ", " << b.min.y << ")-(" << b.max.x
                                       << ", " << b.max.y << ")";
    }
}

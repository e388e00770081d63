// Hint texts that hide themselves: three seconds on screen, drifting down from their start
// height, then off until shown again; and the floor volume that shows the get-out hint once.
#include <gtest/gtest.h>

#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "ui/hint_texts.h"

using namespace eng;

namespace {

struct HintRig {
    Engine e;
    SceneObject* text = nullptr;
    explicit HintRig(bool second = false) {
        installSimModules(e);
        text = &e.createObject("haveToLeaveText");
        text->setActive(false);
        if (second)
            text->addComponent<TextInactive2>();
        else
            text->addComponent<TextInactivate>();
    }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s / 0.02 + 0.5); ++i) e.frame(0.02);
    }
};

}  // namespace

// Shown, the text stays three seconds (hidden in the first frame past them), starting from its
// own height and sinking a fixed step per frame; shown again later, it does the same once more.
TEST(HintTexts, AShownHintHidesItselfAfterThreeSecondsEachTimeItIsShown) {
    struct Row {
        bool second;
        float startHeight;
    };
    for (const Row r : {Row{false, 14.15f}, Row{true, 14.27f}}) {
        SCOPED_TRACE(r.startHeight);
        HintRig rig(r.second);
        for (int showing = 0; showing < 2; ++showing) {
            rig.text->setActive(true);
            rig.seconds(0.02);
            EXPECT_TRUE(rig.text->activeSelf());
            EXPECT_NEAR(rig.text->localPosition().y, r.startHeight - 0.001f, 1e-4f);
            rig.seconds(2.9);
            EXPECT_TRUE(rig.text->activeSelf()) << "still on just before three seconds";
            EXPECT_LT(rig.text->localPosition().y, r.startHeight - 0.1f);
            rig.seconds(0.2);
            EXPECT_FALSE(rig.text->activeSelf()) << "off once three seconds have passed";
            EXPECT_NEAR(rig.text->localPosition().y, r.startHeight, 1e-4f) << "back at its start height";
            rig.seconds(5);
        }
    }
}

// The get-out volume shows its hint for the player only, and only once: it removes itself.
TEST(HintTexts, TheGetOutVolumeShowsItsHintOnceForThePlayer) {
    HintRig rig;
    SceneObject& vol = rig.e.createObject("NeedToGetOuttrigger");
    auto* trigger = vol.addComponent<NeedToGetOuttrigger>();
    trigger->needToGetOutText = rig.text;
    SceneObject& other = rig.e.createObject("chair");
    auto* otherBox = other.addComponent<BoxCollider>();
    SceneObject& player = rig.e.createObject("Player");
    player.setTag("Player");
    auto* playerBox = player.addComponent<BoxCollider>();
    rig.seconds(0.1);

    trigger->onTriggerEnter(*otherBox);
    rig.seconds(0.1);
    EXPECT_FALSE(rig.text->activeSelf()) << "nothing for anything but the player";
    trigger->onTriggerEnter(*playerBox);
    EXPECT_TRUE(rig.text->activeSelf());
    EXPECT_TRUE(rig.text->getComponent<TextInactivate>()->travelDown);
    rig.seconds(0.1);
    EXPECT_EQ(rig.e.find("NeedToGetOuttrigger"), nullptr) << "the volume is gone after its first use";
}

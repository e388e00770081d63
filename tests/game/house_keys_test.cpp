// The generated house's other locks and sockets: every target tag stands on an object PickUp can
// aim at, PickUp's fields for them are set, the frame's volume is wired, and the extra-day message
// shows when the last piece goes in.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "items/PickUp.h"
#include "items/tavelbitTrigger.h"
#include "run/startNewDay.h"
#include "ui/VorlaGoneText.h"

using namespace eng;

namespace {

std::unique_ptr<Engine> house() {
    EngineConfig cfg;
    cfg.contentRoot = FIVEDAYS_SOURCE_DIR "/content";
    auto e = std::make_unique<Engine>(cfg);
    installSimModules(*e);
    e->loadProject();
    if (!e->startScene("Scene")) return nullptr;
    e->frame(0.02);
    return e;
}

}  // namespace

TEST(HouseKeys, EveryTargetAndFieldIsThere) {
    auto e = house();
    ASSERT_TRUE(e);
    for (const char* tag : {"safedoor", "vapenskopdoor", "phpadlock", "tavelbitar", "giljocutarea", "stortkugg",
                            "vind2lock", "bookplace"})
        EXPECT_EQ(e->findAllWithTag(tag).size(), 1u) << tag;
    auto* pu = e->findAllNamed("Player").front()->getComponent<PickUp>();
    ASSERT_TRUE(pu);
    for (const PickUp::Obj* o : {&pu->playhouseDoor, &pu->kugg1inPlace, &pu->kugg2inPlace, &pu->playHouseLucka,
                                 &pu->giljoCutArea, &pu->melonInPlace, &pu->giljotin, &pu->specialkeyLock,
                                 &pu->specialkeyDoor, &pu->specialkeyInPlace, &pu->secretWall, &pu->bookInPlace})
        EXPECT_TRUE(*o);
    EXPECT_EQ(pu->playhouseDoor->tag(), "innerdoorLocked");
    auto* trigger = e->find("tavelbitTrigger")->getComponent<tavelbitTrigger>();
    ASSERT_TRUE(trigger);
    EXPECT_TRUE(trigger->tb1Ram && trigger->tb4Ram && trigger->tb1Hand && trigger->tb4Hand);
}

// The message's own timer must run while its text waits hidden: its object stays on.
TEST(HouseKeys, TheExtraDayMessageShowsWhenThePictureIsComplete) {
    auto e = house();
    ASSERT_TRUE(e);
    auto* day = e->find("GameController")->getComponent<startNewDay>();
    SceneObject* msg = e->findAllNamed("playerGetExtraDay").front();
    auto* gone = msg->getComponent<VorlaGoneText>();
    ASSERT_TRUE(gone && gone->text);
    EXPECT_FALSE(gone->text->enabled() && msg->activeInHierarchy()) << "hidden before";
    day->tavelbit1 = day->tavelbit2 = day->tavelbit3 = day->tavelbit4 = true;
    for (int i = 0; i < 10; ++i) e->frame(0.02);
    EXPECT_TRUE(gone->text->enabled() && msg->activeInHierarchy());
    for (int i = 0; i < 260; ++i) e->frame(0.02);
    EXPECT_FALSE(gone->text->enabled()) << "gone again after five seconds";
}

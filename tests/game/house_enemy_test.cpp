// The enemy as the generated house wires her: the references her hiding checks and her capture
// use point at the house's own objects, and those objects carry what she calls on them.
#include <gtest/gtest.h>

#include <string>

#include "audio/soundEffects.h"
#include "audio/soundEffectsBeds.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/sight_triggers.h"
#include "enemy/spiderControll.h"
#include "enemy/vorlaRestart.h"
#include "engine/engine.h"
#include "engine/navigation.h"
#include "engine/sim_modules.h"
#include "game/test_content.h"
#include "player/bedEyes.h"
#include "player/hidingPlaces.h"

using namespace eng;

namespace {

struct House {
    Engine e{contentConfig()};
    EnemyAIVorla* ai = nullptr;

    House() {
        installSimModules(e);
        e.loadProject();
        if (!e.startScene("Scene")) return;
        e.findAllNamed("GameController").front()->setActive(false);  // no morning
        if (SceneObject* v = one("VorlaParent")) ai = v->getComponent<EnemyAIVorla>();
    }
    SceneObject* one(const std::string& name) {
        auto all = e.findAllNamed(name);
        return all.size() == 1 ? all.front() : nullptr;
    }
};

}  // namespace

TEST(HouseEnemy, HerHidingAndCaptureReferencesPointAtTheHouse) {
    House h;
    ASSERT_NE(h.ai, nullptr);
    EnemyAIVorla& ai = *h.ai;
    const struct {
        const char* field;
        const Ref<SceneObject>& ref;
        const char* object;
    } rows[] = {
        {"bedtargetTemp1", ai.bedtargetTemp1, "bedtargetTemp1"},
        {"bedtargetTemp2", ai.bedtargetTemp2, "bedtargetTemp2"},
        {"bedtargetTemp3", ai.bedtargetTemp3, "bedtargetTemp3"},
        {"coffintargetTemp4", ai.coffintargetTemp4, "coffintargetTemp4"},
        {"coffintargetTempBY", ai.coffintargetTempBY, "coffintargetTempBY"},
        {"cartargetTemp", ai.cartargetTemp, "cartargetTemp"},
        {"bedCam1", ai.bedCam1, "BedCam1"},
        {"bedCam2", ai.bedCam2, "BedCam2"},
        {"bedCam3", ai.bedCam3, "BedCam3"},
        {"coffinHead1", ai.coffinHead1, "coffinHead1"},
        {"coffinHead2", ai.coffinHead2, "coffinHead2"},
        {"carHead", ai.carHead, "carHead"},
        {"PlayerCoffinPos", ai.PlayerCoffinPos, "PlayerCoffinPos"},
        {"PlayerCoffinBYPos", ai.PlayerCoffinBYPos, "PlayerCoffinBYPos"},
        {"PlayerCarPos", ai.PlayerCarPos, "PlayerCarPos"},
        {"coffinLock", ai.coffinLock, "coffinLock"},
        {"coffinLockBY", ai.coffinLockBY, "coffinLockBY"},
        {"soundHolder1", ai.soundHolder1, "bedSound1"},
        {"soundHolder2", ai.soundHolder2, "bedSound2"},
        {"soundHolder3", ai.soundHolder3, "bedSound3"},
        {"playerSounds", ai.playerSounds, "ljudHolder"},
        {"Spider", ai.Spider, "Spider"},
        {"playerHukaKnappParent", ai.playerHukaKnappParent, "crouchButton"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        ASSERT_TRUE(row.ref) << "unset";
        EXPECT_EQ(row.ref->name(), row.object);
    }
    // What she calls on them.
    for (const Ref<SceneObject>* s : {&ai.soundHolder1, &ai.soundHolder2, &ai.soundHolder3})
        EXPECT_NE((*s)->getComponent<soundEffectsBeds>(), nullptr);
    EXPECT_NE(ai.playerSounds->getComponent<soundEffects>(), nullptr);
    EXPECT_NE(ai.Spider->getComponent<spiderControll>(), nullptr);
    EXPECT_NE(h.one("GameController")->getComponent<vorlaRestart>(), nullptr);
}

TEST(HouseEnemy, EachBedViewFindsTheObjectItLooksUpByName) {
    // The view under each bed looks up "BedCam1".."BedCam3" when it first shows: the house names
    // its views so, and the enemy's bedCam references are those same views.
    House h;
    ASSERT_NE(h.ai, nullptr);
    const Ref<SceneObject>* cams[] = {&h.ai->bedCam1, &h.ai->bedCam2, &h.ai->bedCam3};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        SceneObject* holder = h.one("bedCam" + std::to_string(i) + "Holder");
        ASSERT_NE(holder, nullptr);
        holder->setActive(true);
        h.e.frame(0.02);
        SceneObject* view = h.one("BedCam" + std::to_string(i));
        ASSERT_NE(view, nullptr);
        auto* eyes = view->getComponent<BedEyesBase>();
        ASSERT_NE(eyes, nullptr);
        EXPECT_EQ(eyes->playerStop.get(), view);
        EXPECT_EQ(cams[i - 1]->get(), view);
        holder->setActive(false);
    }
}

// Held still at the foot of the main stairs (in a trap, say), inside her near volume but round the
// end of the stairs' wall from her: she does not halt at the distance she keeps while she chases
// him in view (there she stood for good, out of sight of him), but comes round until she sees him.
TEST(HouseEnemy, HeldRoundTheStairsWallSheComesRoundAndGrabsHim) {
    House h;
    ASSERT_NE(h.ai, nullptr);
    SceneObject* player = h.one("Player");
    ASSERT_NE(player, nullptr);
    const Vec3 held{8.8f, 1.2f, 3.7f};
    player->setActive(true);  // the morning would wake him
    player->setPosition(held);
    h.ai->object().setPosition({7.5f, 0.1f, 4.6f});
    h.ai->setEnabled(true);
    if (auto* agent = h.ai->object().getComponent<NavAgent>()) agent->stoppingDistance = 2;  // as a chase leaves it
    for (int i = 0; i < 1500 && !h.ai->playerGetCaught; ++i) {
        player->setPosition(held);  // he cannot move
        h.e.frame(0.02);
    }
    EXPECT_TRUE(h.ai->playerGetCaught) << "she stands at " << h.ai->object().position().x << " "
                                       << h.ai->object().position().z;
}

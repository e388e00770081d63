// The attic's boarded-up opening as the generated house builds it: her coming in at the attic door
// knocks the three planks loose, and the volume goes; a player with the hammer knocks one loose
// himself, and without it is told he needs one. Loose, a plank is the one a player carries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "game/test_content.h"
#include "items/PickUp.h"
#include "player/CameraFollowExample.h"

using namespace eng;

namespace {

constexpr const char* kPlanks[] = {"PlankaVind", "PlankaVind2", "PlankaVind3"};

struct Attic {
    Engine e{contentConfig()};
    Attic() {
        installSimModules(e);
        e.loadProject();
        if (!e.startScene("Scene")) return;
        e.findAllNamed("GameController").front()->setActive(false);  // no morning
        run(0.1f);
    }
    void run(float s) {
        for (int i = 0; i < static_cast<int>(s / 0.02f + 0.5f); ++i) e.frame(0.02);
    }
    SceneObject* one(const char* name) {
        auto all = e.findAllNamed(name);
        return all.size() == 1 ? all.front() : nullptr;
    }
    // The player switched on, his feet at `feet`, turned so that his ray points at `at`.
    void aim(Vec3 feet, Vec3 at) {
        e.findAllNamed("playerInBed").front()->setActive(false);
        SceneObject* player = one("Player");
        player->setActive(true);
        run(0.1f);
        player->setPosition(feet + Vec3(0, 1.4f, 0));
        const Vec3 d = at - (feet + Vec3(0, 1.4f + 0.786f, 0));
        player->setEulerAngles({0, glm::degrees(std::atan2(d.x, d.z)), 0});
        e.find("Player/playerHead/Main Camera")->getComponent<CameraFollowExample>()->rotationx =
            glm::degrees(std::atan2(d.y, std::hypot(d.x, d.z)));
        run(0.1f);
    }
    bool loose(SceneObject* plank) {
        auto* b = plank->getComponent<Body>();
        return b && !b->isKinematic && plank->compareTag("plankawalk");
    }
};

}  // namespace

TEST(HouseAtticPlanks, HerComingInAtTheAtticDoorKnocksThemLoose) {
    Attic a;
    SceneObject* volume = a.one("stopVorla");
    ASSERT_NE(volume, nullptr);
    float heights[3];
    for (int i = 0; i < 3; ++i) {
        SceneObject* p = a.one(kPlanks[i]);
        ASSERT_NE(p, nullptr) << kPlanks[i];
        EXPECT_TRUE(p->compareTag("plankavind"));
        EXPECT_TRUE(p->getComponent<Body>()->isKinematic);
        heights[i] = p->position().y;
    }
    a.one("VorlaParent")->setPosition(volume->position() - Vec3(0, 1.3f, 0));
    a.run(2);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kPlanks[i]);
        SceneObject* p = a.one(kPlanks[i]);
        EXPECT_TRUE(a.loose(p));
        EXPECT_LT(p->position().y, heights[i] - 0.2f) << "it fell";
    }
    EXPECT_EQ(a.one("stopVorla"), nullptr) << "the volume goes";
}

TEST(HouseAtticPlanks, TheHammerKnocksOneLooseWithoutItAHint) {
    for (bool hammer : {false, true}) {
        SCOPED_TRACE(hammer ? "with the hammer" : "without");
        Attic a;
        SceneObject* plank = a.one("PlankaVind2");
        ASSERT_NE(plank, nullptr);
        a.aim({7.0f, 7.2f, plank->position().z}, plank->position());
        auto* pu = a.one("Player")->getComponent<PickUp>();
        pu->haveHammare = hammer;
        SceneObject* button = a.e.find("Canvas/pickupButton");
        ASSERT_NE(button, nullptr) << "the action button shows";
        button->getComponent<Button>()->click();
        a.run(1);
        EXPECT_EQ(a.loose(plank), hammer);
        EXPECT_EQ(a.e.find("Canvas/allTexts/NeedhammerText") != nullptr, !hammer);
        EXPECT_TRUE(a.one("PlankaVind")->getComponent<Body>()->isKinematic) << "the others stay";
    }
}

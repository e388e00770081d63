// The sauna trap as the generated house builds it: the bar hangs on its hooks over the inside of
// the door and drops across it by its clip; the door breaking open throws a dropped bar off, and
// leaves a bar on its hooks alone.
#include <gtest/gtest.h>

#include "core/MyHelper.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sim_modules.h"
#include "game/test_content.h"

using namespace eng;

namespace {

struct Sauna {
    Engine e{contentConfig()};
    SceneObject* bar = nullptr;
    SceneObject* door = nullptr;
    EnemyAIVorla* ai = nullptr;
    Sauna() {
        installSimModules(e);
        e.loadProject();
        if (!e.startScene("Scene")) return;
        e.findAllNamed("GameController").front()->setActive(false);  // no morning
        bar = e.find("bastuBom");
        door = e.find("bastuDoor");
        if (SceneObject* v = e.findAllNamed("VorlaParent").front()) ai = v->getComponent<EnemyAIVorla>();
        run(0.1f);
    }
    void run(float s) {
        for (int i = 0; i < static_cast<int>(s / 0.02f + 0.5f); ++i) e.frame(0.02);
    }
};

}  // namespace

TEST(HouseSauna, TheDoorBreakingOpenThrowsOffTheDroppedBarOnly) {
    for (bool dropped : {true, false}) {
        SCOPED_TRACE(dropped ? "bar down" : "bar on its hooks");
        Sauna s;
        ASSERT_TRUE(s.bar && s.door && s.ai);
        EXPECT_TRUE(s.bar->compareTag("bastubomUppe"));
        if (dropped) {
            MyHelper::PlayAnim(s.bar, "BastuBomNer");
            s.ai->bastuBomNere = true;
            s.run(1);
            EXPECT_NEAR(s.bar->localPosition().y, 0, 0.01f);
        }
        MyHelper::PlayAnim(s.door, "InnerdoorOpen");
        s.run(1.5f);
        if (dropped) {
            EXPECT_TRUE(s.bar->compareTag("Untagged"));
            EXPECT_FALSE(s.bar->getComponent<Body>()->isKinematic);
            EXPECT_FALSE(s.ai->bastuBomNere);
        } else {
            EXPECT_TRUE(s.bar->compareTag("bastubomUppe"));
            EXPECT_TRUE(s.bar->getComponent<Body>()->isKinematic);
        }
    }
}

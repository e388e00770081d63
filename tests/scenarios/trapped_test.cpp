// The trapped bot on the real house: she drops a trap after her search, he walks into it, is held
// with the stuck overlay and the snap calling her, looks down at it and holds the remove button
// until free; twice with the same seed, the same house.
#include <gtest/gtest.h>

#include "bots/bots.h"
#include "engine/ui.h"
#include "player/FPSControllerNEW.h"

using namespace eng;

namespace {

struct Played {
    scenario::BotReport report;
    uint64_t hash = 0;
    bool overlayWhileHeld = false;  // the stuck overlay showed while he was held
    bool calledHer = false;         // the snap raised her hearing and left a marker
    float speedAfter = 0;           // his forward speed once free
};

Played play(uint64_t seed) {
    Played out;
    auto e = scenario::startHouse(seed);
    if (!e) return out;
    scenario::Bot bot(*e);
    bot.observer = [&] {
        SceneObject* trap = e->findWithTag("BearTrapActivated");
        if (!trap) return;
        if (SceneObject* o = e->find("Canvas/bloodScreenStuck"))
            out.overlayWhileHeld = out.overlayWhileHeld || o->getComponent<Image>()->drawColor().a > 0.9f;
        out.calledHer = out.calledHer || e->find("TempNavObjects(Clone)") != nullptr;
    };
    scenario::playBot("trapped", bot, out.report);
    out.hash = e->stateHash();
    if (SceneObject* p = e->find("Player"))
        if (auto* move = p->getComponent<FPSControllerNEW>()) out.speedAfter = move->forwardSpeed;
    return out;
}

}  // namespace

TEST(TrappedScenario, WalksIntoHerTrapIsHeldAndHoldsTheButtonUntilFree) {
    const Played a = play(1);
    ASSERT_TRUE(a.report.finished) << a.report.text();
    const double held = a.report.at("held"), sees = a.report.at("sees the trap"), free = a.report.at("free");
    EXPECT_GT(held, a.report.at("she dropped a trap")) << a.report.text();
    EXPECT_GT(sees, held);
    // Two seconds of holding the button, and a frame or two for the ray and the button.
    EXPECT_NEAR(free - sees, 2.0, 0.1) << a.report.text();
    EXPECT_TRUE(a.overlayWhileHeld);
    EXPECT_TRUE(a.calledHer);
    EXPECT_FLOAT_EQ(a.speedAfter, 5);

    const Played b = play(1);
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash);
}

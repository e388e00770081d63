// The winch bot on the real house, on the layout that leaves the winch handle in the bedroom: he
// fetches it, puts it on the well and holds the crank button till the rope's end is up (the winch
// then turns no more), goes down into the cell, is shut in by the camera, works the door's pins
// loose and walks out, never caught; twice with the same seed, the same house.
#include <gtest/gtest.h>

#include "bots/bots.h"
#include "core/settings_keys.h"
#include "engine/settings_store.h"
#include "items/mechanisms.h"

using namespace eng;

namespace {

struct Played {
    scenario::BotReport report;
    uint64_t hash = 0;
    bool ropeUp = false;  // the winch is done for good
};

Played play(uint64_t seed) {
    Played out;
    auto e = scenario::startAt("Scene", seed, [&](Engine& en) { en.settings().setInt(keys::randomNR, 2); });
    if (!e) return out;
    scenario::Bot bot(*e);
    scenario::playBot("winch", bot, out.report);
    out.hash = e->stateHash();
    if (SceneObject* well = e->find("brunn"))
        if (auto* v = well->getComponent<playerVevar>()) out.ropeUp = v->noMoreVev;
    return out;
}

}  // namespace

TEST(WinchScenario, CranksTheRopeUpAndGetsOutOfTheCell) {
    const Played a = play(12);
    const auto& r = a.report;
    ASSERT_TRUE(r.finished) << r.text();
    // Never caught: the day never ends (the window's jumps take the controls away for a moment).
    EXPECT_EQ(r.count("day 2"), 0) << r.text();
    for (const char* step : {"held brunnsvevpickup", "handle on", "rope up", "shut in", "pins out", "out of the cell"})
        EXPECT_GE(r.at(step), 0) << step << "\n" << r.text();
    EXPECT_LT(r.at("handle on"), r.at("rope up"));
    EXPECT_LT(r.at("shut in"), r.at("pins out"));
    EXPECT_LT(r.at("pins out"), r.at("out of the cell"));
    EXPECT_TRUE(a.ropeUp);

    const Played b = play(12);
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash);
}

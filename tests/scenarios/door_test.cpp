// The door bot on the real menu and house, on each difficulty from a stored layout: it gathers
// what the main door needs, frees every lock, opens the door, reaches the escape scene and then
// the menu. Each plays twice and must come out the same.
#include <gtest/gtest.h>

#include <string>

#include "bots/bots.h"
#include "core/settings_keys.h"
#include "engine/settings_store.h"

using namespace eng;

namespace {

struct Played {
    scenario::BotReport report;
    uint64_t hash = 0;
};

// The layout stored from an earlier run: 4 shows layout 4 and puts the code and the battery at
// their first places; 2 puts the wire cutters and the house key in the garage, out by the window;
// 0 is a first run, which draws its layout.
Played play(const std::string& option, uint64_t seed, int layout) {
    Played out;
    auto e = scenario::startAt("Menu", seed, [&](Engine& en) { en.settings().setInt(keys::randomNR, layout); });
    if (!e) return out;
    scenario::Bot bot(*e);
    scenario::playBot("door:" + option, bot, out.report);
    out.hash = e->stateHash();
    return out;
}

struct DoorCase {
    const char* difficulty;
    uint64_t seed;
    int layout = 4;
};

class DoorScenario : public testing::TestWithParam<DoorCase> {};

}  // namespace

TEST_P(DoorScenario, EscapesByTheMainDoorAndReachesTheMenu) {
    const DoorCase c = GetParam();
    const Played a = play(c.difficulty, c.seed, c.layout);
    ASSERT_TRUE(a.report.finished) << a.report.text();
    const double end = a.report.at("EndScene"), menu = a.report.at("back in the menu");
    ASSERT_GT(end, 0) << a.report.text();
    EXPECT_GT(menu, end) << a.report.text();
    EXPECT_GE(a.report.count("freed planka"), 2) << a.report.text();
    EXPECT_EQ(a.report.count("freed hanglock"), 1) << a.report.text();
    EXPECT_EQ(a.report.count("freed bluekabel"), 1) << a.report.text();
    EXPECT_EQ(a.report.count("freed bluekabelcellar"), 1) << a.report.text();
    // The key turns, the screen goes black at once, and the escape scene follows 5 s later.
    const double key = a.report.at("picked up exitkey");
    EXPECT_GT(key, 0) << a.report.text();
    EXPECT_LT(key, end) << a.report.text();

    if (c.layout == 2) {
        // The wire cutters and the house key lie in the garage: out by the window and back in.
        EXPECT_GE(a.report.count("out by the window"), 1) << a.report.text();
        EXPECT_GE(a.report.count("in by the window"), 1) << a.report.text();
    }

    const Played b = play(c.difficulty, c.seed, c.layout);
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash) << "the same run twice gives the same state";
}

namespace {
std::string caseName(const testing::TestParamInfo<DoorCase>& i) {
    return std::string(i.param.difficulty) + "_Layout" + std::to_string(i.param.layout);
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(EachDifficulty, DoorScenario,
                         testing::Values(DoorCase{"Practice", 8}, DoorCase{"Easy", 3}, DoorCase{"Normal", 1},
                                         DoorCase{"Hard", 8}, DoorCase{"Extreme", 1}, DoorCase{"Easy", 1, 2}),
                         caseName);

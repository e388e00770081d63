// The car bot on the real menu and house (practice): it opens the bonnet, fastens the six
// cylinder-head screws with the wrench, puts in the cylinder head, the battery and the spark plug
// and fills the tank, through the stick, the look pad and the buttons only; played twice, it comes
// out the same. (The whole
// escape needs the items the attic holds in every layout, behind the door she opens on her rounds;
// the bot leaves the attic's item for last and stops there.)
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "bots/bots.h"

using namespace eng;

namespace {

struct Played {
    scenario::BotReport report;
    uint64_t hash = 0;
};

constexpr long long kFrames = 40000;  // 800 game seconds

Played play(uint64_t seed) {
    Played out;
    auto e = scenario::startAt("Menu", seed);
    if (!e) return out;
    scenario::Bot bot(*e);
    bot.limitFrames(kFrames);
    scenario::playBot("car", bot, out.report);
    out.hash = e->stateHash();
    return out;
}

}  // namespace

TEST(CarScenario, RepairsTheEngineAndFillsTheTank) {
    const Played a = play(2);
    EXPECT_GT(a.report.at("bonnet open"), 0) << a.report.text();
    EXPECT_EQ(a.report.count("fixed topplocksskruv"), 6) << a.report.text();
    // Each part goes in after it was picked up, the cylinder head onto the fastened screws.
    for (const auto& [item, place] :
         {std::pair{"topplock", "topplockPlace"}, {"carbattery", "carbatteryPlace"}, {"sparkplug", "sparkplugPlace"}}) {
        EXPECT_GT(a.report.at(std::string("picked up ") + item), 0) << item << "\n" << a.report.text();
        EXPECT_GT(a.report.at(std::string("fixed ") + place), a.report.at(std::string("picked up ") + item))
            << place << "\n"
            << a.report.text();
    }
    EXPECT_GT(a.report.at("fixed topplockPlace"), a.report.at("fixed topplocksskruv")) << a.report.text();
    EXPECT_GT(a.report.at("tank filled"), a.report.at("picked up gascan")) << a.report.text();
    EXPECT_GT(a.report.at("picked up gascan"), 0) << a.report.text();
    const Played b = play(2);
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash) << "the same run twice gives the same state";
}

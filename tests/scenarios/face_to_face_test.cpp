// Face to face within arm's reach: on seed 17 the caught bot, coming down the main stairs to meet
// her, stands 0.7 m in front of her at their foot, his eyes level with hers and his middle under
// the bottom of her view. She grabs him there; had she missed him, she would follow him into a
// corner of the living room and stand pressed against him there for good. It plays twice and must
// come out the same.
#include <gtest/gtest.h>

#include "bots/bots.h"

namespace {

struct Played {
    scenario::BotReport report;
    uint64_t hash = 0;
};

Played play(uint64_t seed) {
    Played out;
    auto e = scenario::startHouse(seed);
    if (!e) return out;
    scenario::Bot bot(*e);
    scenario::playBot("caught", bot, out.report);
    out.hash = e->stateHash();
    return out;
}

}  // namespace

TEST(BotScenario, FaceToFaceAtTheFootOfTheStairsSheGrabsHim) {
    const Played a = play(17);
    ASSERT_TRUE(a.report.finished) << a.report.text();
    const double control = a.report.at("control"), caught = a.report.at("caught");
    ASSERT_GT(caught, control) << a.report.text();
    EXPECT_LT(caught - control, 15) << "caught as they meet at the foot of the stairs\n" << a.report.text();
    const Played b = play(17);
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash);
}

// The items bot on the real house, on each stored item layout: he waits till she is away, walks to
// the layout's nearest items, picks one up (its hint on the screen), swaps it for another (the
// first lands on the floor at his feet), drops that one, and is done before she catches him;
// twice with the same layout and seed, the same house.
#include <gtest/gtest.h>

#include "bots/bots.h"
#include "core/settings_keys.h"
#include "engine/settings_store.h"
#include "items/PickUp.h"

using namespace eng;

namespace {

struct Played {
    scenario::BotReport report;
    uint64_t hash = 0;
    bool handEmpty = false;  // no held flag left once he dropped the last
    int copies = 0;          // released copies lying in the house
};

Played play(int layout, uint64_t seed) {
    Played out;
    auto e = scenario::startAt("Scene", seed, [&](Engine& en) { en.settings().setInt(keys::randomNR, layout); });
    if (!e) return out;
    scenario::Bot bot(*e);
    scenario::playBot("items", bot, out.report);
    out.hash = e->stateHash();
    if (SceneObject* p = e->find("Player"))
        if (auto* pick = p->getComponent<PickUp>()) {
            out.handEmpty = true;
            for (const PickUp::Item& it : PickUp::items()) {
                out.handEmpty = out.handEmpty && !(pick->*it.flagField);
                out.copies += static_cast<int>(e->findAllNamed(std::string(it.templ) + "(Clone)").size());
            }
        }
    return out;
}

}  // namespace

class ItemsScenario : public ::testing::TestWithParam<int> {};

TEST_P(ItemsScenario, PicksUpSwapsAndDropsBeforeSheComes) {
    const int layout = GetParam();
    const Played a = play(layout, 2);
    const auto& r = a.report;
    ASSERT_TRUE(r.finished) << r.text();
    EXPECT_EQ(r.count("caught"), 0) << r.text();
    // Two items held one after the other, each with its hint seen before the tap.
    std::vector<std::string> held;
    for (const auto& m : r.milestones)
        if (m.what.rfind("held ", 0) == 0) held.push_back(m.what.substr(5));
    ASSERT_EQ(held.size(), 2u) << r.text();
    int hints = 0;
    for (const auto& m : r.milestones) hints += m.what.rfind("hint ", 0) == 0;
    EXPECT_EQ(hints, 2) << r.text();
    // The swap: the first lands on the floor once the second is in the hand; the drop: the second.
    EXPECT_GT(r.at("on the floor " + held[0]), r.at("held " + held[1])) << r.text();
    EXPECT_GT(r.at("dropped " + held[1]), r.at("on the floor " + held[0])) << r.text();
    EXPECT_GT(r.at("on the floor " + held[1]), r.at("dropped " + held[1])) << r.text();
    EXPECT_TRUE(a.handEmpty);
    EXPECT_EQ(a.copies, 2) << "the two released copies lie in the house";

    if (layout != 3) return;
    const Played b = play(layout, 2);
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ItemsScenario, ::testing::Values(1, 2, 3, 4, 5));

// The shooter bot on the real house, twice with the same seed: it makes the shotgun at the
// workbench, loads it, shoots her down and blinds her with the spray once she is back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "bots/bots.h"
#include "core/settings_keys.h"
#include "engine/settings_store.h"

using namespace eng;

namespace {

struct Played {
    scenario::BotReport report;
    uint64_t hash = 0;
};

// The layout whose shotgun parts and spray all lie indoors where he can walk.
constexpr int kIndoorLayout = 4;
// Easy: she is slower and keeps her knock-outs longest, so the bots' errands have room.
constexpr int kEasy = 1;

Played play(const std::string& bot, uint64_t seed) {
    Played out;
    auto e = scenario::startAt("Scene", seed, [](Engine& en) {
        en.settings().setInt(keys::randomNR, kIndoorLayout);
        en.settings().setInt(keys::DiffData, kEasy);
    });
    if (!e) return out;
    scenario::Bot b(*e);
    scenario::playBot(bot, b, out.report);
    out.hash = e->stateHash();
    if (std::getenv("BOT_TRACE")) std::cerr << out.report.text();
    return out;
}

}  // namespace

TEST(WeaponsScenario, TheShooterMakesTheGunShootsHerDownAndBlindsHerWhenSheIsBack) {
    const Played a = play("shooter", 2);
    ASSERT_TRUE(a.report.finished) << a.report.text();
    for (int part = 1; part <= 3; ++part)
        EXPECT_GT(a.report.at("part " + std::to_string(part) + " on the bench"), 0) << a.report.text();
    EXPECT_GT(a.report.at("loaded"), a.report.at("the gun is made")) << a.report.text();
    EXPECT_GT(a.report.at("she fell"), a.report.at("fired")) << a.report.text();
    EXPECT_GT(a.report.at("she is back"), a.report.at("she fell")) << a.report.text();
    EXPECT_GT(a.report.at("she is blinded"), a.report.at("she is back")) << a.report.text();
    const Played b = play("shooter", 2);
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash);
}

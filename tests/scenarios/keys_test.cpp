// The keys bot on the real house, on a stored item layout at easy: he lays the melon on the
// guillotine's block, pulls the lever, takes the weapon-cabinet key out of the split melon and opens
// the cabinet with it; he carries the four pieces of the picture to its frame and sees the
// extra-day message, opens the safe with its key, and lets her catch him until the sixth morning
// begins, which only the complete picture earns; twice with the same layout and seed, the same
// house.
#include <gtest/gtest.h>

#include <iterator>

#include "bots/bots.h"
#include "core/settings_keys.h"
#include "engine/settings_store.h"
#include "run/startNewDay.h"

using namespace eng;

namespace {

constexpr int kLayout = 4;  // the safe key lies in the children's room
constexpr int kEasy = 1;
constexpr uint64_t kSeed = 7;  // a run whose rounds leave him time for the cellar and the safe

struct Played {
    scenario::BotReport report;
    uint64_t hash = 0;
    bool picture = false;      // all four pieces in the frame
    bool cabinetOpen = false;  // the weapon cabinet's door no longer answers the ray
};

Played play(const char* botName = "keys") {
    Played out;
    auto e = scenario::startAt("Scene", kSeed, [](Engine& en) {
        en.settings().setInt(keys::randomNR, kLayout);
        en.settings().setInt(keys::DiffData, kEasy);
    });
    if (!e) return out;
    scenario::Bot bot(*e);
    scenario::playBot(botName, bot, out.report);
    out.hash = e->stateHash();
    if (SceneObject* gc = e->find("GameController"))
        if (auto* d = gc->getComponent<startNewDay>()) out.picture = d->allaTavelbitarOnPlace;
    if (SceneObject* door = e->find("KeysAndPlaces/vapenskopDoorFrame/vapenskopDoor"))
        out.cabinetOpen = door->tag() == "Untagged";
    return out;
}

}  // namespace

TEST(KeysScenario, TheMelonsKeyOpensTheCabinetThePictureAndTheSafeThenTheSixthDay) {
    const Played a = play();
    const auto& r = a.report;
    ASSERT_TRUE(r.finished) << r.text();
    // The melon under the blade, split, its key taken and the cabinet opened with it, in that order.
    const char* melon[] = {"picked up melon", "melon under the blade", "melon split", "picked up weaponkey",
                           "opened the weapon cabinet"};
    for (size_t i = 1; i < std::size(melon); ++i)
        EXPECT_GT(r.at(melon[i]), r.at(melon[i - 1])) << melon[i] << "\n" << r.text();
    EXPECT_GE(r.at(melon[0]), 0) << r.text();
    EXPECT_TRUE(a.cabinetOpen);
    EXPECT_TRUE(a.picture);
    const double last = r.at("placed tb4");
    for (const char* piece : {"placed tb1", "placed tb2", "placed tb3"}) {
        EXPECT_GE(last, r.at(piece)) << piece << "\n" << r.text();
        EXPECT_GE(r.at(piece), 0) << piece << "\n" << r.text();
    }
    EXPECT_GE(r.at("extra day"), last) << r.text();
    EXPECT_GT(r.at("opened the safe"), r.at("picked up safekey")) << r.text();
    EXPECT_GT(r.at("day 6"), last) << r.text();
    EXPECT_EQ(r.count("menu"), 0) << "the run goes on into the sixth day\n" << r.text();

    const Played b = play();
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash);
}

// The melon alone, from the first morning: out of the living-room window to the guillotine, the
// melon on the block, the lever pulled, the key out of the split melon, back in and down to the
// storage room, the cabinet opened with it; the same twice.
TEST(KeysScenario, TheMelonsKeyOpensTheWeaponCabinet) {
    const Played a = play("melon");
    const auto& r = a.report;
    ASSERT_TRUE(r.finished) << r.text();
    const char* steps[] = {"picked up melon", "melon under the blade", "melon split", "picked up weaponkey",
                           "opened the weapon cabinet"};
    EXPECT_GE(r.at(steps[0]), 0) << r.text();
    for (size_t i = 1; i < std::size(steps); ++i)
        EXPECT_GT(r.at(steps[i]), r.at(steps[i - 1])) << steps[i] << "\n" << r.text();
    EXPECT_TRUE(a.cabinetOpen);

    const Played b = play("melon");
    EXPECT_EQ(a.report.text(), b.report.text());
    EXPECT_EQ(a.hash, b.hash);
}

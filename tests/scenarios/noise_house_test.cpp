// The noise makers of the real house: the loose furniture stands still and silent until the player
// walks into it; a piece he knocks over calls her to a marker beside it, she searches there, and
// the tidy-up puts a working piece back at its home (by her, and by the end of the day).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "enemy/EnemyAIVorla.h"
#include "enemy/noise_makers.h"
#include "engine/physics.h"
#include "run/playerCaught.h"
#include "run/startNewDay.h"
#include "bots/bot.h"

using namespace eng;

namespace {

// Every piece the tidy-up knows, at home.
const char* const kPieces[] = {"LitetBordVR",     "LampaVR",        "TavlaVR",         "RumBVTavla",  "RumBVLampa",
                               "LjusstakeHall",   "LjusstakeHall2", "LjusstakeCellar", "LitenTavla1", "LitenTavla2",
                               "LitenTavla3",     "TavlaSR1",       "ChairSR1",        "Galge",       "LampaSR2",
                               "LitetBordSR3",    "TavlaSR3",       "TavlaKitchen",    "Tallrik1",    "Tallrik2",
                               "Tallrik3",        "GallerDoor",     "WoodenBox",       "Pedistal",    "ManikinDoll",
                               "MetalCanOuthouse"};

FallingNoise* noiseOf(SceneObject& piece) {
    SceneObject* sensor = piece.findChild("fallSensor");
    return sensor ? sensor->getComponent<FallingNoise>() : nullptr;
}

float flat(const Vec3& a, const Vec3& b) { return glm::length(Vec3(a.x - b.x, 0, a.z - b.z)); }

struct House {
    std::unique_ptr<Engine> e;
    std::unique_ptr<scenario::Bot> bot;
    EnemyAIVorla* ai = nullptr;
    startNewDay* day = nullptr;

    explicit House(uint64_t seed) : e(scenario::startHouse(seed)) {
        if (!e) return;
        bot = std::make_unique<scenario::Bot>(*e);
        if (SceneObject* v = e->find("VorlaParent")) ai = v->getComponent<EnemyAIVorla>();
        if (SceneObject* gc = e->find("GameController")) day = gc->getComponent<startNewDay>();
    }
    bool ok() const { return e && ai && day; }
    /// Runs until the morning hands control back (the player stands up, she is switched on).
    bool morning() {
        return bot->runUntil([&] { return bot->player() && ai->enabled(); }, 40);
    }
};

}  // namespace

// Nobody touches anything for the first half minute: every piece settles where it stands, none of
// them is heard and no marker appears.
TEST(NoiseHouse, PiecesAtRestStaySilentAndInPlace) {
    House h(5);
    ASSERT_TRUE(h.ok());
    std::vector<std::pair<SceneObject*, Vec3>> start;
    for (const char* n : kPieces) {
        SceneObject* p = h.e->find(n);
        ASSERT_NE(p, nullptr) << n;
        ASSERT_NE(noiseOf(*p), nullptr) << n << " has its falling-noise member";
        start.emplace_back(p, p->position());
    }
    bool heard = false, marker = false;
    for (double t = 0; t < 30; t += scenario::Bot::kDt) {
        h.bot->frame();
        heard = heard || h.ai->vorlaHearObject;
        marker = marker || h.e->find(noise::kMarker) || h.e->find(noise::kMarkerOld);
    }
    EXPECT_FALSE(heard);
    EXPECT_FALSE(marker);
    for (auto& [p, at] : start) {
        SCOPED_TRACE(p->name());
        EXPECT_EQ(h.e->find(p->name()), p) << "still the same piece under its plain name";
        EXPECT_LT(glm::length(p->position() - at), 0.02f);
        EXPECT_FALSE(noiseOf(*p)->touchGround);
    }
}

// The player knocks the bedroom chair over by walking into it. She hears it, runs to the marker
// beside it and searches there, standing where she arrived; a quarter of a minute later her
// tidy-up stands a fresh chair at its home. That chair is a whole piece again: knocked over once
// more it calls her again, and the end of the day puts it back once more, ready for the next day.
static void chairRound(uint64_t& hash) {
    House h(9);
    ASSERT_TRUE(h.ok());
    ASSERT_TRUE(h.morning());
    SceneObject* home = h.e->find("ChairSR1Pos");
    ASSERT_NE(home, nullptr);

    // Knocks the chair now standing at home over; true once she has heard it.
    auto knockOver = [&](SceneObject*& chair) {
        chair = h.e->find("ChairSR1");
        if (!chair) return false;
        h.bot->face(chair->position(), 10, 20);
        return h.bot->shove(
            *chair, [&] { return h.ai->vorlaHearObject; }, 10);
    };

    SceneObject* first = nullptr;
    ASSERT_TRUE(knockOver(first)) << "walking into the chair knocks it over and she hears it";
    EXPECT_TRUE(noiseOf(*first)->touchGround);
    EXPECT_LT((first->rotation() * Vec3(0, 1, 0)).y, 0.5f) << "it lies on the floor";
    SceneObject* marker = h.e->find(noise::kMarker);
    ASSERT_NE(marker, nullptr);
    EXPECT_LT(flat(marker->position(), first->position()), 1.5f) << "the marker lies where the chair fell";
    EXPECT_LT(std::fabs(marker->position().y - first->position().y), 1.0f) << "on the same floor";

    // She is left alone with the noise: the player steps out of the house for a while.
    SceneObject* player = h.bot->player();
    player->setActive(false);
    const bool searched = h.bot->runUntil(
        [&] {
            return h.ai->VorlaSearching && h.ai->startTimerSearch &&
                   glm::distance(h.ai->object().position(), marker->position()) < 5;
        },
        120);
    ASSERT_TRUE(searched) << "she came within 5 m of the marker and searches there";
    // She searches where she arrived, standing still and looking, though the noise is still heard.
    const Vec3 searchingAt = h.ai->object().position();
    float wandered = 0;
    for (double t = 0; t < 7 && h.ai->VorlaSearching; t += scenario::Bot::kDt) {
        h.bot->frame();
        wandered = std::max(wandered, flat(h.ai->object().position(), searchingAt));
    }
    EXPECT_TRUE(h.ai->vorlaHearObject);
    EXPECT_LT(wandered, 0.3f) << "she walked on during her search";
    h.bot->run(10);  // her tidy-up starts 15 s after she arrived and takes half a second a piece
    SceneObject* second = h.e->find("ChairSR1");
    ASSERT_NE(second, nullptr) << "a chair stands at home again under its plain name";
    EXPECT_NE(second, first);
    EXPECT_EQ(h.e->find("ChairSR1(Clone)"), nullptr);
    EXPECT_LT(glm::distance(second->position(), home->position()), 0.05f);
    ASSERT_NE(noiseOf(*second), nullptr);
    EXPECT_FALSE(noiseOf(*second)->touchGround);

    // Back in the house the player knocks the new chair over as well; she hears that one too.
    player->setActive(true);
    h.bot->frame();
    h.ai->vorlaHearObject = false;  // she has given up on the first noise by now
    SceneObject* again = nullptr;
    ASSERT_TRUE(knockOver(again)) << "the chair put back makes its noise like the first";
    EXPECT_EQ(again, second);

    // Whether she reaches him first or not, the day ends; the morning puts the chair back.
    if (auto* caught = h.bot->player()->getComponent<playerCaught>()) caught->vorlaTakePlayer = true;
    const int day = h.day->daysCounter;
    ASSERT_TRUE(h.bot->runUntil([&] { return h.day->daysCounter == day + 1; }, 15));
    h.bot->run(1);
    SceneObject* third = h.e->find("ChairSR1");
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, second);
    EXPECT_EQ(h.e->find("ChairSR1(Clone)"), nullptr);
    EXPECT_LT(glm::distance(third->position(), home->position()), 0.05f);
    EXPECT_FALSE(noiseOf(*third)->touchGround);
    hash = h.e->stateHash();
}

TEST(NoiseHouse, AKnockedOverChairCallsHerAndIsPutBack) {
    uint64_t a = 0, b = 0;
    chairRound(a);
    chairRound(b);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a, b) << "the same round twice gives the same state";
}

// On the landing outside the bedroom a board creaks under the player: she hears him, and the
// marker lies on the creaking board.
TEST(NoiseHouse, ACreakingBoardOnTheLandingCallsHer) {
    House h(7);
    ASSERT_TRUE(h.ok());
    ASSERT_TRUE(h.morning());
    SceneObject* board = h.e->find("knarr4");
    ASSERT_NE(board, nullptr) << "the morning switched the creaking floors of this difficulty on";
    ASSERT_TRUE(h.bot->walkTo({5.0f, 0, 9.0f}, 0.3f, 20));
    ASSERT_TRUE(h.bot->face({6.5f, 0, 9.0f}, 2.0f, 5));
    ASSERT_TRUE(h.bot->runUntil([&] { return h.e->find("Canvas/openDoorButton") != nullptr; }, 2));
    h.bot->tap("Canvas/openDoorButton");
    h.bot->run(1.5);
    ASSERT_TRUE(h.bot->walkTo({7.5f, 0, 9.0f}, 0.4f, 10));
    EXPECT_FALSE(h.ai->vorlaHearObject) << "the doorway itself is quiet";
    h.bot->walkTo(board->position(), 0.3f, 10);
    EXPECT_TRUE(h.ai->vorlaHearObject);
    SceneObject* marker = h.e->find(noise::kMarker);
    ASSERT_NE(marker, nullptr);
    EXPECT_LT(glm::distance(marker->position(), board->position()), 0.01f);
}

// A picture hangs on its rail until the player walks into it: shoved, it falls to the floor, she
// hears it and the marker lies under it.
TEST(NoiseHouse, APictureThePlayerWalksIntoFallsAndCallsHer) {
    struct Run {
        bool fell = false, heard = false, nearFloor = false, markerBy = false;
        uint64_t hash = 0;
    };
    auto knockDown = [] {
        Run out;
        House h(3);
        if (!h.ok() || !h.morning()) return out;
        SceneObject* picture = h.e->find("TavlaSR1");
        if (!picture) return out;
        const Vec3 hung = picture->position();
        h.bot->walkTo({3.0f, 0, 10.6f}, 0.3f, 10);
        h.bot->face(picture->position(), 5, 10);
        out.heard = h.bot->shove(
            *picture, [&] { return h.ai->vorlaHearObject; }, 10);
        h.bot->stick(0, 0);
        h.bot->run(0.5);
        out.fell = noiseOf(*picture)->touchGround;
        out.nearFloor = picture->position().y < hung.y - 1.0f;
        SceneObject* marker = h.e->find(noise::kMarker);
        out.markerBy = marker && flat(marker->position(), picture->position()) < 1.0f &&
                       std::fabs(marker->position().y - 3.6f) < 1.0f;
        out.hash = h.e->stateHash();
        return out;
    };
    const Run a = knockDown();
    EXPECT_TRUE(a.heard) << "walking into the picture knocks it off its rail and she hears it land";
    EXPECT_TRUE(a.fell);
    EXPECT_TRUE(a.nearFloor) << "it lies on the bedroom floor";
    EXPECT_TRUE(a.markerBy) << "the marker lies by the picture, on the upper floor";
    const Run b = knockDown();
    EXPECT_EQ(a.hash, b.hash) << "the same shove twice gives the same state";
}

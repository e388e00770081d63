// On practice (no door obstacles, no door probe) she sees the player through the open bedroom door
// and hunts him; he shuts it in her face and waits behind it, where she stops against the leaf two
// metres short of him. A shut door hides him: she neither sees nor grabs him through it, gives up,
// searches and walks away.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cmath>

#include "core/settings_keys.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "bots/bot.h"

using namespace eng;

namespace {

struct Outcome {
    bool seenOnTheLanding = false;
    bool doorShut = false;
    bool seenThroughTheDoor = false;
    bool grabbedThroughTheDoor = false;
    float closest = 100;  // her eye's nearest approach to the leaf's plane while it was shut
    float playerX = 0;    // where he waited, in the bedroom behind the leaf (x < 6)
    uint64_t hash = 0;
};

Outcome shutTheDoorOnHer(uint64_t seed) {
    Outcome out;
    EngineConfig cfg;
    cfg.contentRoot = FIVEDAYS_SOURCE_DIR "/content";
    cfg.seed = seed;
    auto e = std::make_unique<Engine>(cfg);
    installSimModules(*e);
    e->loadProject();
    e->settings().setInt(keys::DiffData, 4);  // practice, as chosen in the menu
    if (!e->startScene("Scene")) return out;
    scenario::Bot bot(*e);
    SceneObject* vorla = e->find("VorlaParent");
    auto* ai = vorla ? vorla->getComponent<EnemyAIVorla>() : nullptr;
    if (!ai || !bot.runUntil([&] { return ai->enabled(); }, 30)) return out;
    SceneObject* door = e->find("door1");
    if (!door) return out;
    const bool trace = std::getenv("SHUT_TRACE") != nullptr;
    // Opens the bedroom door, steps back into the room and waits by the open leaf, looking at it,
    // until she sees him.
    bot.walkTo({5.0f, 0, 9.0f}, 0.3f, 20);
    bot.face({6.5f, 0, 9.0f}, 2.0f, 5);
    bot.runUntil([&] { return e->find("Canvas/openDoorButton") != nullptr; }, 2);
    bot.tap("Canvas/openDoorButton");
    bot.run(1.5);
    bot.walkTo({3.0f, 0, 9.0f}, 0.2f, 10);
    bot.stick(0, 0);
    bot.face({5.2f, 0, 9.74f}, 2.0f, 5);
    for (double t = 0; t < 240 && !ai->seePlayer; t += bot.dt()) {
        bot.frame();
        if (trace && static_cast<int>(t / bot.dt()) % 250 == 0)
            std::printf("t=%.0f her (%.1f %.1f %.1f) target %s\n", t, vorla->position().x, vorla->position().y,
                        vorla->position().z, ai->target ? ai->target->name().c_str() : "-");
    }
    out.seenOnTheLanding = ai->seePlayer;
    // He shuts the door in her face and steps up behind it, to where she will stop against it.
    bot.tap("Canvas/openDoorButton");
    // (she stops 2 m short of a player she follows: here, pressed against the leaf)
    bot.walkTo({4.1f, 0, 9.0f}, 0.15f, 3);
    bot.stick(0, 0);
    for (double t = 0; t < 25; t += bot.dt()) {
        bot.frame();
        const bool shut = door->tag() == "innerdoorClosed";
        if (shut) {
            out.doorShut = true;
            out.closest = std::min(out.closest, std::abs(ai->vorlaEye->position().x - 6.0f));
            if (ai->seePlayer) out.seenThroughTheDoor = true;
            if (ai->playerGetCaught) out.grabbedThroughTheDoor = true;
        }
        if (trace && static_cast<int>(t / bot.dt()) % 10 == 0)
            std::printf("t=%.1f door %s her (%.2f %.2f) eye x %.2f see %d follow %d caught %d player x %.2f\n", t,
                        door->tag().c_str(), vorla->position().x, vorla->position().z, ai->vorlaEye->position().x,
                        ai->seePlayer, ai->vorlaIsFollow, ai->playerGetCaught,
                        bot.player() ? bot.player()->position().x : -1.0f);
    }
    if (SceneObject* p = bot.player()) out.playerX = p->position().x;
    out.hash = e->stateHash();
    return out;
}

}  // namespace

TEST(ShutDoorScenario, OnPracticeAShutDoorHidesThePlayerFromHer) {
    const Outcome a = shutTheDoorOnHer(3);
    ASSERT_TRUE(a.seenOnTheLanding) << "she saw him through the open doorway and hunts him";
    ASSERT_TRUE(a.doorShut);
    EXPECT_LT(a.closest, 0.1f) << "she came up against the shut leaf";
    EXPECT_LT(a.playerX, 5.0f) << "he waited in the bedroom, behind the leaf";
    EXPECT_FALSE(a.seenThroughTheDoor);
    EXPECT_FALSE(a.grabbedThroughTheDoor);
    const Outcome b = shutTheDoorOnHer(3);
    EXPECT_EQ(a.hash, b.hash) << "the same round twice gives the same state";
}

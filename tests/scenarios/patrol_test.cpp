// After the first morning the enemy patrols the real house while the player keeps still in a
// corner of his bedroom: the waypoints she draws lie behind closed doors, and her door probe opens
// each one in her way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "enemy/EnemyAIVorla.h"
#include "bots/bot.h"

using namespace eng;

namespace {

const char* const kDoors[] = {"door1", "door2", "door3", "door4", "door5", "door6", "bastuDoor", "door10"};

struct Lap {
    std::set<std::string> reached;  // waypoints she stood within 5 m of on their floor while each was her target
    std::map<std::string, std::string> closedBefore;  // door -> its tag when she was switched on
    std::set<std::string> openedOnHerWay;             // doors that went from closed to open near her
    std::vector<std::string> order;
    std::set<int> storeys;              // floors of the waypoints reached (0 ground)
    std::set<std::string> wrongStorey;  // waypoints she counted as reached from another floor
    uint64_t hash = 0;
    bool playerInCorner = false;
    bool drawnToPlayer = false;  // she made the player her target, stood by him or saw him
};

Lap patrol(double seconds, uint64_t seed = 11) {
    Lap out;
    auto e = scenario::startHouse(seed);
    if (!e) return out;
    scenario::Bot bot(*e);
    SceneObject* vorla = e->find("VorlaParent");
    auto* ai = vorla ? vorla->getComponent<EnemyAIVorla>() : nullptr;
    if (!ai) return out;
    if (!bot.runUntil([&] { return ai->enabled(); }, 30)) return out;
    // The player stays in the house, standing still in the far corner of the bedroom, round the bed
    // from where he woke: her bedroom waypoint lies by the bed, and the corner is out of reach of
    // the volume around her that turns her toward a player she passes.
    SceneObject* player = bot.player();
    out.playerInCorner = bot.walkTo({3.1f, 0, 10.6f}, 0.3f, 10) && bot.walkTo({0.8f, 0, 11.2f}, 0.3f, 10);
    bot.stick(0, 0);
    std::map<std::string, SceneObject*> doors;
    for (const char* d : kDoors) {
        doors[d] = e->find(d);
        if (doors[d]) out.closedBefore[d] = doors[d]->tag();
    }
    std::map<std::string, std::string> last = out.closedBefore;
    for (double t = 0; t < seconds; t += scenario::Bot::kDt) {
        bot.frame();
        if (std::getenv("PATROL_TRACE") && static_cast<int>(t / scenario::Bot::kDt) % 100 == 0) {
            const Vec3 p = vorla->position();
            std::printf("t=%.0f target=%s pos=(%.1f %.1f %.1f) dw=%.1f door=%d speed=%.1f vel=%.2f\n", t,
                        ai->target ? ai->target->name().c_str() : "-", p.x, p.y, p.z, ai->distanceWaypoint,
                        ai->vorlaSeeDoor, ai->navComponent->speed, glm::length(ai->navComponent->velocity()));
        }
        if (ai->target.get() == player || ai->playerNearVorla || ai->seePlayer) out.drawnToPlayer = true;
        // Her own arrival at a waypoint, which counts only on the waypoint's floor: a landing
        // waypoint straight above the kitchen is under 5 m away but not reached from there.
        const bool onNav = ai->target && ai->target->name().rfind("Nav", 0) == 0;
        const bool sameFloor = onNav && std::abs(ai->target->position().y - vorla->position().y) < 1.8f;
        if (onNav && ai->waypointStop && !sameFloor) out.wrongStorey.insert(ai->target->name());
        if (sameFloor && ai->distanceWaypoint < 5) {
            if (out.reached.insert(ai->target->name()).second) {
                out.order.push_back(ai->target->name());
                out.storeys.insert(static_cast<int>(std::floor(ai->target->position().y / 3.6f + 0.5f)));
            }
        }
        for (auto& [name, d] : doors) {
            if (!d) continue;
            const std::string& tag = d->tag();
            if (tag == last[name]) continue;
            const float far = glm::distance(d->position(), vorla->position());
            if (std::getenv("PATROL_TRACE"))
                std::printf("t=%.1f %s: %s -> %s (she is %.1f m away)\n", t, name.c_str(), last[name].c_str(),
                            tag.c_str(), far);
            if (tag.find("Open") != std::string::npos && far < 4) out.openedOnHerWay.insert(name);
            last[name] = tag;
        }
    }
    out.hash = e->stateHash();
    if (std::getenv("PATROL_TRACE")) {
        std::printf("seed %llu corner=%d drawn=%d reached=%zu opened=%zu:", (unsigned long long)seed,
                    out.playerInCorner, out.drawnToPlayer, out.reached.size(), out.openedOnHerWay.size());
        for (auto& w : out.order) std::printf(" %s", w.c_str());
        std::printf(" |");
        for (auto& d : out.openedOnHerWay) std::printf(" %s", d.c_str());
        std::printf("\n");
    }
    return out;
}

}  // namespace

TEST(PatrolScenario, SheWalksTheHouseAndOpensTheClosedDoorsInHerWay) {
    const Lap a = patrol(300);
    ASSERT_TRUE(a.playerInCorner) << "the player walked into the corner of the bedroom";
    // The player is in the house, still and out of her way: nothing of his turns her round.
    EXPECT_FALSE(a.drawnToPlayer);
    // Five minutes take her through several rooms on more than two floors.
    EXPECT_GE(a.reached.size(), 6u);
    EXPECT_GE(a.storeys.size(), 3u);
    EXPECT_TRUE(a.wrongStorey.empty()) << "she arrived at " << *a.wrongStorey.begin() << " from another floor";
    // The doors in her way were shut when she set out and stood open once she had been by.
    EXPECT_GE(a.openedOnHerWay.size(), 3u);
    for (const std::string& d : a.openedOnHerWay)
        EXPECT_NE(a.closedBefore.at(d).find("Closed"), std::string::npos) << d << " was shut when she set out";
    const Lap b = patrol(300);
    EXPECT_EQ(a.order, b.order);
    EXPECT_EQ(a.openedOnHerWay, b.openedOnHerWay);
    EXPECT_EQ(a.hash, b.hash) << "the same round twice gives the same state";
}

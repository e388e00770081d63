// The items in the generated house: each of the five layouts puts every item (the teddy lives in
// the children's room, the door's code and battery at its clue places, the picture's pieces at
// their places, the items behind a lock in it) in the house exactly once, at its own markers; PickUp on the player has
// a hand model, a tagged template and a hint for each row; the teddy is one prefab.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/settings_keys.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/settings_store.h"
#include "enemy/noise_makers.h"
#include "engine/sim_modules.h"
#include "items/PickUp.h"
#include "run/startNewDay.h"

using namespace eng;

namespace {

std::unique_ptr<Engine> houseWithLayout(int stored) {
    EngineConfig cfg;
    cfg.contentRoot = FIVEDAYS_SOURCE_DIR "/content";
    auto e = std::make_unique<Engine>(cfg);
    installSimModules(*e);
    e->loadProject();
    e->settings().setInt(keys::randomNR, stored);
    if (!e->startScene("Scene")) return nullptr;
    e->frame(0.02);
    return e;
}

// The items that lie behind a lock, in the object they lie in, instead of in the layouts.
const std::map<std::string, std::string> kBehindALock = {{"playhousekey", "safeInside"},
                                                         {"book", "toyChestInside"},
                                                         {"specialkey", "secretNiche"},
                                                         {"armborst", "vapenskopRackRest"},
                                                         {"remotecontrol", "vind2Shelf"}};

/// The layout group ("OP3", "OP3_2", ...) an object lies under, or empty.
std::string layoutOf(const SceneObject* o) {
    for (; o; o = o->parent())
        if (o->name().rfind("OP", 0) == 0) return o->name().substr(0, 3);
    return {};
}

}  // namespace

TEST(HouseItems, EachLayoutPlacesEveryItemOnceAtItsMarkers) {
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("layout " + std::to_string(k));
        auto e = houseWithLayout(k);
        ASSERT_TRUE(e);
        EXPECT_FLOAT_EQ(e->find("GameController")->getComponent<startNewDay>()->RandomNR, static_cast<float>(k));
        for (const PickUp::Item& it : PickUp::items()) {
            int live = 0;
            std::string where;
            for (SceneObject* o : e->findAllWithTag(it.tag))
                if (o->activeInHierarchy()) {
                    ++live;
                    where = layoutOf(o);
                }
            const std::string tag = it.tag;
            const auto behind = kBehindALock.find(tag);
            if (tag == "weaponkey") {
                EXPECT_EQ(live, 0) << "the weapon cabinet key lies in the melon until the blade splits it";
                continue;
            }
            if (tag != "battery") {
                EXPECT_EQ(live, 1) << it.tag;
            }
            if (behind != kBehindALock.end()) {
                SceneObject* o = e->findAllWithTag(tag).front();
                EXPECT_EQ(where, "") << tag;
                EXPECT_TRUE(o->parent() && o->parent()->name() == behind->second) << tag;
            } else if (tag.size() == 3 && tag.rfind("tb", 0) == 0) {
                SceneObject* o = e->findAllWithTag(tag).front();
                EXPECT_EQ(where, "") << "the picture's pieces lie at its places";
                EXPECT_TRUE(o->parent() && o->parent()->name().rfind("tavelBit", 0) == 0) << tag;
            } else if (tag == "teddy") {
                EXPECT_EQ(where, "") << "the teddy sits in the children's room";
            } else if (std::string(it.tag) == "dpadlockCode") {
                EXPECT_EQ(where, "") << "the code lies at the door's clue place";
            } else if (std::string(it.tag) == "battery") {
                EXPECT_EQ(live, 0) << "normal puts no battery lock on, so no battery lies out";
            } else {
                EXPECT_EQ(where, "OP" + std::to_string(k)) << it.tag;
            }
        }
    }
}

TEST(HouseItems, PickUpHasEveryRowsHandModelTemplateAndHint) {
    auto e = houseWithLayout(1);
    ASSERT_TRUE(e);
    auto players = e->findAllNamed("Player");  // lying in bed: switched off
    ASSERT_EQ(players.size(), 1u);
    SceneObject* player = players.front();
    auto* pu = player->getComponent<PickUp>();
    ASSERT_TRUE(pu);
    SceneObject* camera = e->findAllNamed("Main Camera").front();
    for (const PickUp::Item& it : PickUp::items()) {
        SCOPED_TRACE(it.tag);
        const auto& hand = pu->*it.handField;
        ASSERT_TRUE(hand);
        EXPECT_FALSE(hand->activeSelf()) << "no item is held at the start";
        bool underCamera = false;
        for (const SceneObject* o = hand.get(); o; o = o->parent()) underCamera |= o == camera;
        EXPECT_TRUE(underCamera);
        const auto& tmpl = pu->*it.templField;
        ASSERT_TRUE(tmpl && tmpl->root);
        EXPECT_EQ(tmpl->root->tag(), it.tag) << "a dropped copy can be picked up again";
        EXPECT_TRUE(tmpl->root->getComponentInChildren<HandObjectFalls>(true)) << "it makes its noise when it lands";
        if (it.hintField) {
            ASSERT_TRUE(pu->*it.hintField);
            EXPECT_FALSE((pu->*it.hintField)->activeSelf());
        }
    }
    for (PickUp::Obj* h : pu->needHints()) EXPECT_TRUE(*h);
    for (PickUp::Obj* h : pu->itemHints()) EXPECT_TRUE(*h);
    EXPECT_TRUE(pu->dropPoint && pu->dropPointPlanka && pu->SeeRay && pu->pickUpButton && pu->dropObjectButton &&
                pu->placeObjectButton && pu->mittenRing);
    // The teddy: one prefab, which the morning's return and a release both copy.
    auto* day = e->find("GameController")->getComponent<startNewDay>();
    ASSERT_TRUE(day->Teddy);
    EXPECT_EQ(day->Teddy, pu->newteddy);
    EXPECT_EQ(day->Teddy->name, "Teddy");
    SceneObject* teddy = e->find("Teddy");
    ASSERT_TRUE(teddy);
    EXPECT_EQ(teddy->tag(), "teddy");
}

// What lies behind a shut front is out of the hand's reach until the front opens: a ray from a
// standing player's eye in front of it toward the item meets the front first.
TEST(HouseItems, TheCabinetAndTheClosetHideWhatTheyHoldWhileShut) {
    auto e = houseWithLayout(1);
    ASSERT_TRUE(e);
    e->frame(0.02);
    struct Case {
        const char* item;
        Vec3 eye;
        const char* front;
    };
    for (const Case& c : {Case{"armborst", {13.6f, -3.6f + 2.2f, 10.3f}, "vapenskopDoor"},
                          Case{"vapenskopArrow", {13.6f, -3.6f + 2.2f, 10.3f}, "vapenskopDoor"},
                          Case{"remotecontrol", {2.8f, 7.2f + 2.2f, 7.8f}, "specialkeyDoor"}}) {
        SCOPED_TRACE(c.item);
        SceneObject* item = nullptr;  // the loose one, not the hand model of the same name
        for (SceneObject* o : e->findAllNamed(c.item))
            if (o->tag() != "Untagged" && !o->tag().empty()) item = o;
        ASSERT_TRUE(item);
        const Vec3 to = item->position() - c.eye;
        ASSERT_LT(glm::length(to), 5.0f) << "within the hand's reach once open";
        auto hit = e->module<PhysicsModule>()->raycast(c.eye, glm::normalize(to), 5, -257);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object->name(), c.front);
    }
}

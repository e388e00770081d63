// The held item on a small rig built in code: the 5-unit ray, the pick-up of each of the 39 items
// with its hand model, hint and template, the swap and the drop at the drop point (and the noise
// the dropped copy makes), a capture while holding, the plank and the shared need-hint timer.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <set>

#include "car/checkTheCar.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/noise_makers.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "game/test_content.h"
#include "items/PickUp.h"
#include "items/itemPlaces.h"

using namespace eng;

namespace {

constexpr float kDt = 0.02f;
const Vec3 kDropAt{3, 1.2f, 0.5f};

struct ItemRig {
    Engine e{contentConfig()};
    PickUp* pu = nullptr;
    SceneObject* player = nullptr;
    SceneObject* ray = nullptr;
    Button *pickBtn = nullptr, *dropBtn = nullptr, *placeBtn = nullptr;
    AudioSource* source = nullptr;
    EnemyAIVorla* ai = nullptr;
    checkTheCar* car = nullptr;
    std::map<std::string, SceneObject*> templates;  // by template field name

    ItemRig() {
        installSimModules(e);
        e.module<AudioModule>()->addClip(AudioClip::silence("pick", 30));
        e.module<AudioModule>()->addClip(AudioClip::silence("thud", 30));
        SceneObject& v = e.createObject("VorlaParent");
        ai = v.addComponent<EnemyAIVorla>();
        SceneObject& gc = e.createObject("GameController");
        car = gc.addComponent<checkTheCar>();
        SceneObject& floor = e.createObject("Golv");
        floor.setTag("golv");
        floor.setPosition({0, -0.05f, 0});
        auto* fc = floor.addComponent<BoxCollider>();
        fc->size = {40, 0.1f, 40};
        fc->refresh();

        player = &e.createObject("Player");
        ray = &e.createObject("SeeRay", player);
        ray->setPosition({0, 1, 0});
        source = player->addComponent<AudioSource>();
        source->setPlayOnAwake(false);
        pu = player->addComponent<PickUp>();
        pu->SeeRay = ray;
        pu->Vorla = &v;
        pu->gameController = &gc;
        for (PickUp::Obj* o : {&pu->pickUpButton, &pu->dropObjectButton, &pu->placeObjectButton, &pu->mittenRing,
                               &pu->arrowButton, &pu->shootButton, &pu->sprayButton, &pu->useRemoteButton,
                               &pu->RemoteControlText, &pu->highlightedPlanka, &pu->plankaHole})
            *o = &inactive("ui");
        for (PickUp::Obj* o : pu->itemHints()) *o = &inactive("hint");
        for (PickUp::Obj* o : pu->needHints()) *o = &inactive("need");
        pu->dropPoint = &e.createObject("dropPoint");
        pu->dropPoint->setPosition(kDropAt);
        pu->dropPointPlanka = &e.createObject("dropPointPlanka");
        pu->dropPointPlanka->setPosition({-3, 1.2f, 0.5f});
        pu->plockaUppObject = pu->plockaUppNyckel = pu->plockaUppCrossbow = pu->pickUpTeddy = pu->pickUpGascan = "pick";
        int k = 0;
        for (const PickUp::Item& it : PickUp::items()) {
            pu->*it.handField = &inactive(it.hand);
            // A loose template far off: a body with a box, tagged, and the noise volume.
            SceneObject& t = looseItem(it.templ, it.tag, {100.0f + 3 * k++, 0.3f, 100});
            auto prefab = std::make_shared<Prefab>();
            prefab->name = it.templ;
            prefab->root = &t;
            pu->*it.templField = prefab;
            templates[it.templ] = &t;
        }
        pickBtn = button<SeeObjects>();
        dropBtn = button<dropObjects>();
        placeBtn = button<placePlankaHole>();
        run(1);
    }
    SceneObject& inactive(const std::string& name) {
        SceneObject& o = e.createObject(name);
        o.setActive(false);
        return o;
    }
    template <class H>
    Button* button() {
        SceneObject& o = e.createObject("btn");
        auto* b = o.addComponent<Button>();
        auto* h = o.addComponent<H>();
        h->btn1 = b;
        h->handHolder = player;
        return b;
    }
    /// A loose item: a dynamic body, its box, and on a child the falling-noise volume.
    SceneObject& looseItem(const std::string& name, const char* tag, Vec3 at) {
        SceneObject& o = e.createObject(name);
        o.setTag(tag);
        o.setPosition(at);
        o.addComponent<Body>()->mass = 1;
        auto* c = o.addComponent<BoxCollider>();
        c->size = {0.3f, 0.3f, 0.3f};
        c->refresh();
        SceneObject& s = e.createObject("fallSensor", &o);
        s.setLayer(8);
        auto* vol = s.addComponent<BoxCollider>();
        vol->isTrigger = true;
        vol->size = {0.4f, 0.4f, 0.4f};
        vol->refresh();
        s.addComponent<AudioSource>()->setPlayOnAwake(false);
        auto* n = s.addComponent<HandObjectFalls>();
        n->ParentObject = &o;
        n->ObjectLjud = "thud";
        return o;
    }
    /// A loose copy of the row's item resting on a stand 2 units in front of the eye.
    SceneObject& inFront(const PickUp::Item& it, float distance = 2) {
        SceneObject& o = e.createObject(std::string("loose ") + it.tag);
        o.setTag(it.tag);
        o.setPosition({0, 1, distance + 0.15f});
        auto* c = o.addComponent<BoxCollider>();
        c->size = {0.3f, 0.3f, 0.3f};
        c->refresh();
        return o;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) e.frame(kDt);
    }
    void seconds(float s) { run(static_cast<int>(s / kDt + 0.5f)); }
    int heldCount() const {
        int n = 0;
        for (const PickUp::Item& it : PickUp::items()) n += pu->*it.flagField;
        return n;
    }
    std::vector<SceneObject*> clones(const std::string& templ) {
        std::vector<SceneObject*> out;
        for (SceneObject* o : e.findAllNamed(templ + "(Clone)")) out.push_back(o);
        return out;
    }
    int activeHints() {
        int n = 0;
        for (PickUp::Obj* h : pu->itemHints()) n += (*h)->activeSelf();
        return n + pu->RemoteControlText->activeSelf();
    }
};

const PickUp::Item& row(const char* tag) { return *PickUp::itemOfTag(tag); }

}  // namespace

TEST(PickUp, TheItemTable) {
    // 39 rows, distinct tags, hand models and templates; 31 distinct item hints besides the remote's.
    ASSERT_EQ(PickUp::items().size(), 39u);
    std::set<std::string> tags, hands, templs;
    for (const PickUp::Item& it : PickUp::items()) {
        tags.insert(it.tag);
        hands.insert(it.hand);
        templs.insert(it.templ);
        std::string flag = it.flag, hand = std::string("have") + it.hand;
        flag[4] = static_cast<char>(std::tolower(flag[4]));
        hand[4] = static_cast<char>(std::tolower(hand[4]));
        EXPECT_EQ(flag, hand) << it.tag;
    }
    EXPECT_EQ(tags.size(), 39u);
    EXPECT_EQ(hands.size(), 39u);
    EXPECT_EQ(templs.size(), 39u);
    ItemRig r;
    EXPECT_EQ(r.pu->itemHints().size(), 31u);
    EXPECT_EQ(r.pu->needHints().size(), 30u);
    EXPECT_EQ(r.pu->layerMask, -257);
}

// Every row in turn: aiming shows the button, the ring and the row's hint (none for the vases and
// the message); a press puts its hand model up and sets its flag, and what was held before lands
// as a copy of its own template at the drop point.
TEST(PickUp, EachItemPickedUpInTurnSwapsThePreviousOne) {
    ItemRig r;
    const PickUp::Item* before = nullptr;
    for (const PickUp::Item& it : PickUp::items()) {
        SCOPED_TRACE(it.tag);
        r.inFront(it);
        r.run(1);
        EXPECT_TRUE(r.pu->pickUpButton->activeSelf());
        EXPECT_TRUE(r.pu->mittenRing->activeSelf());
        if (it.hintField) {
            EXPECT_TRUE((r.pu->*it.hintField)->activeSelf());
        }
        EXPECT_EQ(r.activeHints(), it.hintField ? 1 : 0);
        const auto clips = r.source->oneShotCount();
        r.pickBtn->click();
        EXPECT_TRUE(r.pu->pickUp) << "the press waits for the next frame";
        r.run(1);
        EXPECT_FALSE(r.pu->pickUp);
        EXPECT_FALSE(r.e.find(std::string("loose ") + it.tag)) << "the loose one is gone";
        EXPECT_TRUE((r.pu->*it.handField)->activeSelf());
        EXPECT_TRUE(r.pu->*it.flagField);
        EXPECT_EQ(r.heldCount(), 1);
        EXPECT_EQ(r.pu->held(), &it);
        EXPECT_TRUE(r.pu->dropObjectButton->activeSelf());
        EXPECT_EQ(r.source->oneShotCount(), clips + 1);
        if (before) {
            EXPECT_FALSE((r.pu->*before->handField)->activeSelf());
            auto copies = r.clones(before->templ);
            ASSERT_EQ(copies.size(), 1u) << before->templ;
            EXPECT_LT(distance(copies[0]->position(), kDropAt), 0.01f);
            EXPECT_EQ(copies[0]->tag(), before->tag) << "a copy can be picked up again";
            r.e.destroy(*copies[0]);  // out of the way of the next ray
        }
        before = &it;
        r.run(1);
    }
}

TEST(PickUp, DropReleasesAtTheDropPointAndSheHearsItLand) {
    ItemRig r;
    r.inFront(row("hammer"));
    r.run(1);
    r.pickBtn->click();
    r.run(1);
    ASSERT_TRUE(r.pu->haveHammare);
    r.dropBtn->click();
    r.run(1);
    EXPECT_FALSE(r.pu->haveHammare);
    EXPECT_FALSE(r.pu->dropObject);
    EXPECT_FALSE(r.pu->hammare->activeSelf());
    EXPECT_FALSE(r.pu->dropObjectButton->activeSelf());
    auto copies = r.clones("newHammare");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NEAR(copies[0]->position().x, kDropAt.x, 0.01f);
    EXPECT_FALSE(r.ai->vorlaHearObject);
    r.seconds(1.5f);
    EXPECT_TRUE(r.ai->vorlaHearObject) << "the copy fell to the floor and made its noise";
    SceneObject* marker = r.e.find(noise::kMarker);
    ASSERT_TRUE(marker);
    EXPECT_NEAR(marker->position().x, kDropAt.x, 0.3f);
    // A drop request with nothing held stays set until the next day clears it.
    r.dropBtn->click();
    r.run(3);
    EXPECT_TRUE(r.pu->dropObject);
}

TEST(PickUp, CaughtWhileHoldingTheItemLiesWhereHeWasCaught) {
    ItemRig r;
    r.inFront(row("teddy"));
    r.run(1);
    r.pickBtn->click();
    r.run(1);
    ASSERT_TRUE(r.pu->haveteddy);
    EXPECT_TRUE(r.ai->playerHaveTeddy);
    // He walks off; the drop point goes with him. Then she catches him.
    r.player->setPosition({5, 0, 6});
    r.pu->dropPoint->setPosition({5, 1.2f, 6.5f});
    r.pu->playerTaken = true;
    r.pu->dropObject = true;
    r.pickBtn->click();
    r.run(1);
    EXPECT_FALSE(r.pu->pickUp) << "no picking up while taken";
    EXPECT_FALSE(r.pu->haveteddy);
    EXPECT_FALSE(r.ai->playerHaveTeddy);
    auto copies = r.clones("newteddy");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_LT(distance(copies[0]->position(), Vec3(5, 1.2f, 6.5f)), 0.01f);
    EXPECT_FALSE(r.pu->pickUpButton->activeSelf());
}

TEST(PickUp, ReleaseExtras) {
    // The car key tells the car; the plank dropped goes to its own point, swapped to the drop point;
    // a plank picked up while holding one leaves one in the hand and one loose; the loaded crossbow
    // drops with its dart.
    {
        ItemRig r;
        r.inFront(row("carkey"));
        r.run(1);
        r.pickBtn->click();
        r.run(1);
        EXPECT_TRUE(r.car->playerHaveCarKey);
        r.dropBtn->click();
        r.run(1);
        EXPECT_FALSE(r.car->playerHaveCarKey);
    }
    {
        ItemRig r;
        r.inFront(row("plankawalk"));
        r.run(1);
        r.pickBtn->click();
        r.run(1);
        r.inFront(row("plankawalk"));
        r.run(1);
        r.pickBtn->click();
        r.run(1);
        EXPECT_TRUE(r.pu->haveplanka);
        auto copies = r.clones("newplanka");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_LT(distance(copies[0]->position(), kDropAt), 0.01f);
        r.e.destroy(*copies[0]);
        r.run(1);
        r.dropBtn->click();
        r.run(1);
        copies = r.clones("newplanka");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_LT(distance(copies[0]->position(), r.pu->dropPointPlanka->position()), 0.01f);
    }
    {
        ItemRig r;
        auto dart = std::make_shared<Prefab>();
        dart->name = "newArrow";
        dart->root = &r.looseItem("newArrow", "arrow", {-100, 0.3f, -100});
        r.pu->newArrow = dart;
        r.inFront(row("armborst"));
        r.run(1);
        r.pickBtn->click();
        r.run(1);
        r.pu->armborstArrowOK = r.pu->haveArrow = true;  // loaded (the weapons load it)
        r.dropBtn->click();
        r.run(1);
        EXPECT_EQ(r.clones("newarmborst").size(), 1u);
        EXPECT_EQ(r.clones("newArrow").size(), 1u);
        EXPECT_FALSE(r.pu->armborstArrowOK);
        EXPECT_FALSE(r.pu->haveArrow);
    }
}

TEST(PickUp, PlacingThePlankOverTheHole) {
    ItemRig r;
    r.inFront(row("plankawalk"));
    r.run(1);
    r.pickBtn->click();
    r.run(1);
    r.placeBtn->click();
    r.run(1);
    EXPECT_TRUE(r.pu->haveplanka) << "not over the hole";
    r.pu->plankaHighlighted = true;
    r.run(1);
    EXPECT_FALSE(r.pu->haveplanka);
    EXPECT_FALSE(r.pu->planka->activeSelf());
    EXPECT_TRUE(r.pu->plankaHole->activeSelf());
    EXPECT_FALSE(r.pu->placeObject);
    EXPECT_TRUE(r.clones("newplanka").empty()) << "no copy";
}

TEST(PickUp, RayReachesFiveUnitsAndIgnoresLayerEight) {
    struct Case {
        float at;
        int blockerLayer;  // -1: none
        bool shown;
    };
    for (const Case c : {Case{4.9f, -1, true}, Case{5.1f, -1, false}, Case{3, 8, true}, Case{3, 0, false}}) {
        ItemRig r;
        r.inFront(row("hammer"), c.at);
        if (c.blockerLayer >= 0) {
            SceneObject& b = r.e.createObject("blocker");
            b.setLayer(c.blockerLayer);
            b.setPosition({0, 1, 1});
            auto* bc = b.addComponent<BoxCollider>();
            bc->size = {1, 1, 0.1f};
            bc->refresh();
        }
        r.run(1);
        EXPECT_EQ(r.pu->pickUpButton->activeSelf(), c.shown) << c.at << " " << c.blockerLayer;
        EXPECT_EQ(r.pu->hammerText->activeSelf(), c.shown) << c.at << " " << c.blockerLayer;
    }
}

// One timer for the need-hints: a new one restarts it and switches the others off; the four
// running-timer hints keep its time and leave the others on; the melon's first pick-up shows its hint.
TEST(PickUp, NeedHintsShareOneTimer) {
    ItemRig r;
    r.pu->showNeedHint(r.pu->NeedhammerText);
    r.seconds(2.9f);
    r.pu->showNeedHint(r.pu->NeedsafeKeyText);
    EXPECT_FALSE(r.pu->NeedhammerText->activeSelf());
    r.seconds(2.9f);
    EXPECT_TRUE(r.pu->NeedsafeKeyText->activeSelf()) << "restarted: 2.9 s in";
    r.pu->showNeedHintOnRunningTimer(r.pu->NeedShotgunText);
    EXPECT_TRUE(r.pu->NeedsafeKeyText->activeSelf());
    r.seconds(0.2f);
    EXPECT_FALSE(r.pu->NeedsafeKeyText->activeSelf());
    EXPECT_FALSE(r.pu->NeedShotgunText->activeSelf()) << "out with the running timer";
    EXPECT_FALSE(r.pu->textTimerOnOff);

    r.inFront(row("melon"));
    r.run(1);
    r.pickBtn->click();
    r.run(1);
    EXPECT_TRUE(r.pu->somethingInsideMelonText->activeSelf());
    EXPECT_TRUE(r.pu->haveSeenMelonText);
    r.seconds(3.1f);
    EXPECT_FALSE(r.pu->somethingInsideMelonText->activeSelf());
}

TEST(teddyFalls, TheResetFloorPutsItBack) {
    ItemRig r;
    SceneObject& reset = r.e.createObject("ObjectResetPoint");
    reset.setPosition({2, 1, 2});
    SceneObject& teddy = r.looseItem("Teddy(Clone)", "teddy", {0, 5, 10});
    SceneObject& s = r.e.createObject("teddySensor", &teddy);
    auto* vol = s.addComponent<BoxCollider>();
    vol->isTrigger = true;
    vol->size = {0.4f, 0.4f, 0.4f};
    vol->refresh();
    s.addComponent<teddyFalls>()->ParentObject = &teddy;
    SceneObject& floor = r.e.createObject("resetFloor");
    floor.setTag("resetfloor");
    floor.setPosition({0, -10, 10});
    auto* fc = floor.addComponent<BoxCollider>();
    fc->size = {10, 1, 10};  // solid: volumes do not meet volumes
    fc->refresh();
    // Lost under the house: it falls through a gap onto the reset floor.
    teddy.setPosition({0, -8, 10});
    r.seconds(1.0f);
    // Back at its reset point, lying on the floor there rather than falling on.
    EXPECT_NEAR(teddy.position().x, 2, 0.1f);
    EXPECT_NEAR(teddy.position().z, 2, 0.1f);
    EXPECT_GT(teddy.position().y, 0.0f);
}

TEST(RandomPlaces, EachShowsExactlyTheDrawnPlace) {
    for (int seed = 0; seed < 6; ++seed) {
        ItemRig r;
        r.e.random().seed(static_cast<std::uint64_t>(seed));
        SceneObject& holder = r.e.createObject("holder");
        holder.setActive(false);
        auto* k = holder.addComponent<RandomDunkPlace>();
        std::vector<SceneObject*> places;
        for (auto* p : {&k->dunkPlace1, &k->dunkPlace2, &k->dunkPlace3, &k->dunkPlace4}) {
            places.push_back(&r.inactive("place"));
            *p = places.back();
        }
        holder.setActive(true);
        r.run(1);
        ASSERT_GE(k->number, 1);
        ASSERT_LE(k->number, 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(places[i]->activeSelf(), i + 1 == k->number);
    }
}

// The ends of a run: the game-over films' timelines and the rotation that picks them, the end scene
// after the main door (with the teddy variant), the car ending, the cradle, and practice hiding her
// whole. Small rigs built in code on the project's content (its clips and the "Menu" scene).
#include <gtest/gtest.h>

#include <functional>

#include "core/settings_keys.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/animation_module.h"
#include "engine/clip_player.h"
#include "engine/mesh_renderer.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "engine/ui.h"
#include "player/playerInBeartrap.h"
#include "run/enemy_body.h"
#include "run/playerDead.h"
#include "run/startEndScene.h"
#include "run/startNewDay.h"
#include "run/teddyInVagga.h"
#include "test_content.h"
#include "ui/options.h"

using namespace eng;

namespace {

constexpr double kDt = 0.02;

// An engine on the project's content, in a small scene, with time running.
struct Stage {
    Engine e{contentConfig()};
    std::map<std::string, SceneObject*> obj;

    explicit Stage(std::map<std::string, int> settings = {}) {
        installSimModules(e);
        EXPECT_TRUE(e.loadProject());
        EXPECT_TRUE(e.startScene("render_test"));
        for (auto& [k, v] : settings) e.settings().setInt(k, v);
    }
    SceneObject* make(const std::string& name, bool active = true, SceneObject* parent = nullptr) {
        SceneObject& o = e.createObject(name);
        if (parent) o.setParent(parent);
        o.setActive(active);
        obj[name] = &o;
        return &o;
    }
    ClipPlayer* clips(SceneObject* o, std::vector<std::string> names) {
        auto* p = o->addComponent<ClipPlayer>();
        p->playAutomatically = false;
        p->clips = std::move(names);
        return p;
    }
    bool on(const std::string& name) {
        SceneObject* o = e.find(name);
        return o && o->activeInHierarchy();
    }
    bool inMenu() const { return e.activeSceneName() == "Menu"; }
};

// The house's game controller with the films and what they switch.
struct FilmRig : Stage {
    playerDead* dead = nullptr;
    startNewDay* day = nullptr;
    Image* black = nullptr;
    Image* hit = nullptr;

    explicit FilmRig(std::map<std::string, int> settings = {}) : Stage(std::move(settings)) {
        SceneObject* gc = make("GameController");
        dead = gc->addComponent<playerDead>();
        day = gc->addComponent<startNewDay>();
        day->setEnabled(false);  // only its hand-over to the films is used here
        gc->addComponent<FetchAds>();
        auto* trap = gc->addComponent<playerInBeartrap>();
        hit = make("bloodScreenHit")->addComponent<Image>();
        hit->color.a = 0;
        trap->bloodScreenHit = hit;
        dead->gameController = gc;
        black = make("blackScreen")->addComponent<Image>();
        dead->blackScreenTexture = black;
        for (const char* n : {"cam1", "cam2", "endScene2", "PlayerendScene3", "vorlaOverPlayer", "bloodscreenEnd",
                              "gameOverText", "soundHolder", "giljoSoundHolder", "carEngineSound", "carEngineStart",
                              "carCrashSound", "vorlaLaughSound", "vorlaInCar", "carReverseSound", "carForwardSound"})
            make(n, false);
        for (const char* n : {"player", "cellarDoor", "musicHolder", "BGnoiceHolder", "playerInBed", "carSensors",
                              "VorlaEndPos", "CarStartPos"})
            make(n);
        obj["VorlaEndPos"]->setPosition({2.9f, 3.6f, 9});
        obj["CarStartPos"]->setPosition({22.5f, 0, 0.5f});
        dead->gameOverTexture = obj["gameOverText"]->addComponent<Image>();
        dead->cam1 = obj["cam1"];
        dead->cam2 = obj["cam2"];
        dead->endScene2 = obj["endScene2"];
        dead->PlayerendScene3 = obj["PlayerendScene3"];
        dead->vorlaOverPlayer = obj["vorlaOverPlayer"];
        dead->vorlaOverPlayerAnim = obj["vorlaOverPlayer"];
        clips(obj["vorlaOverPlayer"], {"VorlaEnd"});
        dead->bloodscreenEnd = obj["bloodscreenEnd"];
        dead->gameOverText = obj["gameOverText"];
        dead->soundHolder = obj["soundHolder"];
        dead->giljoSoundHolder = obj["giljoSoundHolder"];
        dead->carEngineSound = obj["carEngineSound"];
        dead->carEngineStart = obj["carEngineStart"];
        dead->carCrashSound = obj["carCrashSound"];
        dead->vorlaLaughSound = obj["vorlaLaughSound"];
        dead->vorlaInCar = obj["vorlaInCar"];
        dead->carReverseSound = obj["carReverseSound"];
        dead->carForwardSound = obj["carForwardSound"];
        dead->player = obj["player"];
        dead->cellarDoor = obj["cellarDoor"];
        dead->musicHolder = obj["musicHolder"];
        dead->BGnoiceHolder = obj["BGnoiceHolder"];
        dead->playerInBed = obj["playerInBed"];
        dead->carSensors = obj["carSensors"];
        dead->VorlaEndPos = obj["VorlaEndPos"];
        dead->CarStartPos = obj["CarStartPos"];
        SceneObject* vorla = make("VorlaParent");
        dead->vorla = vorla;
        SceneObject* car = make("car");
        car->setPosition({22.5f, 0, -1});  // where the player left it
        clips(car, {"CarReverse", "CarForward"});
        dead->Car = car;
        SceneObject* gilj = make("giljotin", true, obj["endScene2"]);
        clips(gilj, {"giljotinOn"});
        dead->giljoAnimHolder = gilj;
        SceneObject* fig = make("vorlaGiljotin", true, obj["endScene2"]);
        clips(fig, {"VorlaLooking", "VorlaPullGiljotin"});
        dead->vorlaAnimHolder = fig;
        make("VorlaRagdoll(Clone)");  // a knocked-out enemy's ragdoll lying about
        e.frame(kDt);
    }
    // Caught on the last day: the next morning's count runs out and hands over to a film.
    void loseTheLastDay() {
        day->daysCounter = 6;
        day->startRoutine(day->newDay());
    }
    bool playing(const std::string& holder, const char* clip) {
        SceneObject* o = e.find(holder);
        auto* p = o ? o->getComponent<ClipPlayer>() : nullptr;
        return p && p->isPlaying(clip);
    }
};

struct Probe {
    const char* what;
    double at;  // seconds after the film starts
};

// Runs until the menu (or `maxSeconds`), noting when each probe first holds.
std::map<std::string, double> watch(FilmRig& r, const std::map<std::string, std::function<bool()>>& probes,
                                    double maxSeconds) {
    std::map<std::string, double> seen;
    double t = 0;
    for (; t < maxSeconds && !r.inMenu(); t += kDt) {
        r.e.frame(kDt);
        if (r.inMenu()) break;
        for (auto& [name, holds] : probes)
            if (!seen.count(name) && holds()) seen[name] = t + kDt;
    }
    seen["menu"] = r.inMenu() ? t + kDt : -1;
    return seen;
}

}  // namespace

// Each stored rotation picks its film and stores the next; each film keeps the waits of its
// timeline and ends in the menu at time scale 1. A value outside 0..2 plays the car film as 0
// does and stores 1, so a lost run never stays on the black screen.
TEST(GameOver, EachFilmsTimelineAndTheStoredRotationAfterIt) {
    struct Row {
        int diff, storedBefore, storedAfter;
        const char* film;
        std::vector<Probe> probes;
        double menuAt;        // real seconds
        float timeScale = 1;  // what the run left the clock at
    };
    const std::vector<Row> rows = {
        {0, 2, 0, "over", {{"hit", 0.9}, {"cam2", 6.9}, {"vorlaOverPlayer", 15.2}, {"gameOverText", 18.9}}, 25.9},
        {0, 1, 2, "guillotine", {{"looking", 9.5}, {"blade", 11.6}, {"gameOverText", 15.5}}, 22.5},
        {0,
         0,
         1,
         "car",
         {{"vorlaInCar", 7.5}, {"reverse", 14.5}, {"forward", 19.8}, {"crash", 20.5}, {"gameOverText", 23.5}},
         30.5},
        {0, 7, 1, "car", {{"vorlaInCar", 7.5}, {"gameOverText", 23.5}}, 30.5},
        {0, -3, 1, "car", {{"vorlaInCar", 7.5}}, 30.5},
        {4, 1, 1, "practice", {{"gameOverText", 0.0}}, 7.0},
        {4, 1, 1, "practice", {{"gameOverText", 0.0}}, 14.0, 0.5f},  // slowed down: still 1 in the menu
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.film) + " from stored " + std::to_string(row.storedBefore));
        FilmRig r({{keys::DiffData, row.diff}, {keys::DiffGOsceneData, row.storedBefore}});
        r.e.setTimeScale(row.timeScale);
        r.loseTheLastDay();
        EXPECT_EQ(r.e.settings().getInt(keys::DiffGOsceneData), row.storedAfter);
        const std::string film = row.film;
        EXPECT_EQ(r.dead->endSceneRunning, film == "over");
        EXPECT_EQ(r.dead->endSceneRunning2, film == "guillotine");
        EXPECT_EQ(r.dead->endSceneRunning3, film == "car");
        EXPECT_EQ(r.dead->gameOverNoVorlaRunning, film == "practice");
        if (film == "over") {
            EXPECT_TRUE(r.on("cam1"));
            EXPECT_FALSE(r.on("musicHolder"));
            EXPECT_LT(glm::distance(r.obj["VorlaParent"]->position(), Vec3(2.9f, 3.6f, 9)), 1e-4f)
                << "she stands over the bed";
        }
        if (film == "guillotine") {
            EXPECT_TRUE(r.on("endScene2"));
        }
        if (film == "car") {
            EXPECT_TRUE(r.on("PlayerendScene3"));
            EXPECT_FALSE(r.on("carSensors"));
            EXPECT_LT(glm::distance(r.obj["car"]->position(), Vec3(22.5f, 0, 0.5f)), 1e-4f) << "back at its start";
        }
        const std::map<std::string, std::function<bool()>> probes = {
            {"hit", [&] { return r.hit->color.a == 1; }},
            {"cam2", [&] { return r.on("cam2") && !r.on("cam1") && !r.on("player"); }},
            {"vorlaOverPlayer", [&] { return r.playing("vorlaOverPlayer", "VorlaEnd"); }},
            {"gameOverText", [&] { return r.on("gameOverText"); }},
            {"looking", [&] { return r.playing("vorlaGiljotin", "VorlaLooking"); }},
            {"blade", [&] { return r.on("giljoSoundHolder") && r.playing("giljotin", "giljotinOn"); }},
            {"vorlaInCar", [&] { return r.on("vorlaInCar"); }},
            {"reverse", [&] { return r.on("carReverseSound") && r.playing("car", "CarReverse"); }},
            {"forward", [&] { return r.playing("car", "CarForward"); }},
            {"crash", [&] { return r.on("carCrashSound"); }},
        };
        const auto seen = watch(r, probes, 40);
        for (const Probe& p : row.probes) {
            ASSERT_TRUE(seen.count(p.what)) << p.what << " never happened";
            EXPECT_NEAR(seen.at(p.what), p.at, 0.05) << p.what;
        }
        EXPECT_NEAR(seen.at("menu"), row.menuAt, 0.05);
        EXPECT_EQ(r.e.time().timeScale, 1.0f);
        EXPECT_EQ(r.e.find("VorlaRagdoll(Clone)"), nullptr);
    }
}

// The films fade their pieces as the Part's cuts say: black lifts at the start and falls at the
// end, and the game-over text fades out before the menu.
TEST(GameOver, TheBlackScreenAndTheTextFade) {
    FilmRig r({{keys::DiffGOsceneData, 1}});
    r.black->setFadeAlpha(1);
    r.loseTheLastDay();                            // the guillotine: black lifts over 6 s, falls at 12.5 s over 0.1 s
    for (int i = 0; i < 150; ++i) r.e.frame(kDt);  // 3 s
    EXPECT_NEAR(r.black->fadeAlpha(), 0.5f, 0.02f);
    for (int i = 0; i < 470; ++i) r.e.frame(kDt);  // 12.4 s
    EXPECT_LT(r.black->fadeAlpha(), 0.01f);
    for (int i = 0; i < 20; ++i) r.e.frame(kDt);  // 12.8 s
    EXPECT_GT(r.black->fadeAlpha(), 0.99f);
    for (int i = 0; i < 415; ++i) r.e.frame(kDt);  // 21.1 s: the text's fade (from 19.5 s, 2.2 s) is past half
    EXPECT_LT(r.dead->gameOverTexture->fadeAlpha(), 0.35f);
    EXPECT_GT(r.dead->gameOverTexture->fadeAlpha(), 0.2f);
}

namespace {

// "EndScene" as the game loads it.
struct EndRig {
    Engine e{contentConfig()};
    startEndScene* end = nullptr;

    explicit EndRig(std::map<std::string, int> settings) {
        installSimModules(e);
        EXPECT_TRUE(e.loadProject());
        for (auto& [k, v] : settings) e.settings().setInt(k, v);
        EXPECT_TRUE(e.startScene("EndScene"));
        SceneObject* o = e.find("EndScene");
        end = o ? o->getComponent<startEndScene>() : nullptr;
    }
    bool on(const char* path) {
        SceneObject* o = e.find(path);
        return o && o->activeInHierarchy();
    }
    float fogEnd() { return e.module<RenderModule>()->settings().fog.end; }
    float ghostAlpha() {
        auto* r = e.find("Scene/vorla2/ilvane/ilvaneBody")->getComponent<MeshRenderer>();
        return r->material(0).color.a;
    }
};

}  // namespace

// Both sets, on practice and on the other levels: what shows, the fog, the ghost's fade, the
// stored teddy flag, and the menu at time scale 1 17 s (23 s on practice) after the start.
TEST(EndScene, EachVariantShowsItsSetAndReturnsToTheMenu) {
    struct Row {
        int diff, teddy;
        std::vector<const char*> shown, hidden;
        bool fog;
        double menuAt;
    };
    const std::vector<Row> rows = {
        {0,
         0,
         {"Scene/vorla1", "Scene/cam1Rig/cam1", "Canvas/theEndText1"},
         {"Scene/vorla2", "Scene/vorla3Home", "Canvas/theEndText2"},
         true,
         17},
        {4,
         0,
         {"Scene/vorla3Home", "Scene/cam1Rig/cam1", "Canvas/theEndText2"},
         {"Scene/vorla1", "Scene/vorla2", "Canvas/theEndText1"},
         false,
         23},
        {2,
         1,
         {"Scene/vorla2/cam2", "Scene/vorla2/teddy", "Scene/vorla2/vorla2Gone", "Canvas/theEndText1"},
         {"Scene/vorla1", "Scene/vorla2/VorlaGoneTeddy", "Scene/cam1Rig/cam1", "Canvas/theEndText2"},
         true,
         17},
        {4,
         1,
         {"Scene/vorla2/cam2", "Scene/vorla2/VorlaGoneTeddy", "Scene/vorla3Home", "Canvas/theEndText2"},
         {"Scene/vorla2/teddy", "Scene/vorla2/vorla2Gone", "Scene/vorla1"},
         false,
         23},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("DiffData " + std::to_string(row.diff) + ", teddyInPlace " + std::to_string(row.teddy));
        EndRig r({{keys::DiffData, row.diff}, {keys::teddyInPlace, row.teddy}});
        ASSERT_NE(r.end, nullptr);
        const float fogAtStart = r.fogEnd();
        for (int i = 0; i < 50; ++i) r.e.frame(kDt);  // 1 s
        for (const char* p : row.shown) EXPECT_TRUE(r.on(p)) << p;
        for (const char* p : row.hidden) EXPECT_FALSE(r.on(p)) << p;
        for (int i = 0; i < 350; ++i) r.e.frame(kDt);  // 8 s
        if (row.fog)
            EXPECT_NEAR(r.fogEnd(), fogAtStart - 9, 0.5f) << "the fog closes in from 7 s at 9 a second";
        else
            EXPECT_EQ(r.fogEnd(), fogAtStart);
        if (row.teddy) {
            EXPECT_NEAR(r.ghostAlpha(), 0.55f - 0.3f, 0.03f) << "the ghost fades from 7 s";
            EXPECT_EQ(r.e.settings().getInt(keys::teddyInPlace), 1) << "cleared at 10 s, not before";
        }
        double t = 8;
        for (; t < 40 && r.e.activeSceneName() != "Menu"; t += kDt) r.e.frame(kDt);
        EXPECT_NEAR(t, row.menuAt, 0.05);
        EXPECT_EQ(r.e.activeSceneName(), "Menu");
        EXPECT_EQ(r.e.time().timeScale, 1.0f);
        EXPECT_EQ(r.e.settings().getInt(keys::teddyInPlace), 0) << "every escape clears the teddy";
    }
}

// The car ending: its text after `time`, the menu at time scale 1 after `time2` more, the teddy
// flag cleared; the slow motion beside it only slows the clock.
TEST(CarEnding, TextThenMenuAtTimeScaleOne) {
    Stage s({{keys::teddyInPlace, 1}});
    SceneObject* gc = s.make("GameController");
    gc->addComponent<FetchAds>();
    SceneObject* text = s.make("theEndText", false);
    SceneObject* ending = s.make("theEndCarEscape", false);
    ending->addComponent<SlowMotion>();
    auto* car = ending->addComponent<theEndCarEscape>();
    car->GameController = gc;
    car->theEndText = text;
    car->time = 2;
    car->time2 = 5;
    ending->setActive(true);
    s.e.frame(kDt);
    EXPECT_FLOAT_EQ(s.e.time().timeScale, 0.4f);
    double real = 0;
    while (!text->activeSelf() && real < 20) {
        s.e.frame(kDt);
        real += kDt;
    }
    EXPECT_NEAR(real, 2 / 0.4, 0.1) << "2 game seconds at slow motion";
    while (!s.inMenu() && real < 40) {
        s.e.frame(kDt);
        real += kDt;
    }
    EXPECT_NEAR(real, 7 / 0.4, 0.1);
    EXPECT_TRUE(s.inMenu());
    EXPECT_EQ(s.e.time().timeScale, 1.0f);
    EXPECT_EQ(s.e.settings().getInt(keys::teddyInPlace), 0);
}

namespace {

// The children's room: the cradle's volume, the enemy with her start mark, the ghost, a teddy.
struct CradleRig : Stage {
    teddyInVagga* cradle = nullptr;
    EnemyAIVorla* ai = nullptr;
    startNewDay* day = nullptr;
    SceneObject* teddy = nullptr;

    CradleRig() {
        SceneObject* gc = make("GameController");
        day = gc->addComponent<startNewDay>();
        day->setEnabled(false);
        SceneObject* vorla = make("VorlaParent");
        ai = vorla->addComponent<EnemyAIVorla>();
        ai->setEnabled(false);
        vorla->setPosition({10, 0, 10});
        make("VorlaStartPos")->setPosition({2.5f, 0, 10.5f});
        make("ilvane", false);
        SceneObject* v = make("vagga", false);  // fields set before the volume wakes
        v->setPosition({0, 50, 0});
        auto* box = v->addComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {1, 1, 1};
        v->setActive(true);
        cradle = v->addComponent<teddyInVagga>();
        cradle->ilvane = obj["ilvane"];
        cradle->gameController = gc;
        cradle->vorla = vorla;
        cradle->VorlaStartPos = obj["VorlaStartPos"];
        e.frame(kDt);
    }
    // A teddy (its model a child) falls into the cradle.
    void dropTeddy(const char* name) {
        teddy = make(name, false);
        teddy->setTag("teddy");
        teddy->setPosition({0, 50.3f, 0});
        teddy->addComponent<Body>()->useGravity = false;
        teddy->addComponent<BoxCollider>()->size = {0.3f, 0.4f, 0.25f};
        SceneObject& model = e.createObject("model");
        model.setParent(teddy);
        model.addComponent<MeshRenderer>()->mesh = "sphere";
        obj["teddyModel"] = &model;
        teddy->setActive(true);
    }
    void seconds(double s) {
        for (int i = 0, n = static_cast<int>(s / kDt + 0.5); i < n; ++i) e.frame(kDt);
    }
};

}  // namespace

// Laid in the cradle the teddy fades (0.3 a second), the ghost shows and "teddyInPlace" is 1; she is
// sent home unless she lies knocked out; nothing happens during a capture.
TEST(Cradle, TheTeddyFadesTheGhostShowsAndSheGoesHomeUnlessKnockedOut) {
    struct Row {
        const char* what;
        void (*before)(EnemyAIVorla&);
        bool takes, sentHome;
    };
    const Row rows[] = {
        {"she walks the house", [](EnemyAIVorla&) {}, true, true},
        {"an arrow put her down", [](EnemyAIVorla& a) { a.hitByArrow = true; }, true, false},
        {"a shot put her down", [](EnemyAIVorla& a) { a.hitByGun = true; }, true, false},
        {"the car put her down", [](EnemyAIVorla& a) { a.hitByCar = true; }, true, false},
        {"the sauna put her down", [](EnemyAIVorla& a) { a.bastuKilled = true; }, true, false},
        {"she lies as a ragdoll", [](EnemyAIVorla& a) { a.ragdollSpawn = true; }, true, false},
        {"she is carrying out a capture", [](EnemyAIVorla& a) { a.playerGetCaught = true; }, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CradleRig r;
        row.before(*r.ai);
        r.dropTeddy("Teddy");  // the one the morning put back carries the plain name
        r.seconds(0.1);
        EXPECT_EQ(r.cradle->fadeDown, row.takes);
        EXPECT_EQ(r.day->ilvaneAppeard, row.takes);
        EXPECT_EQ(r.teddy->tag(), row.takes ? "Untagged" : "teddy");
        const float dist = glm::distance(r.obj["VorlaParent"]->position(), Vec3(2.5f, 0, 10.5f));
        EXPECT_EQ(dist < 1e-3f, row.sentHome) << dist;
        if (!row.takes) continue;
        // A teddy named as a dropped copy lies elsewhere: the one that entered fades, not it.
        SceneObject* other = r.make("Teddy(Clone)");
        other->addComponent<MeshRenderer>()->mesh = "sphere";
        r.seconds(2);
        auto* rend = r.obj["teddyModel"]->getComponent<MeshRenderer>();
        EXPECT_NEAR(rend->material(0).color.a, 1 - 0.3f * 2.1f, 0.03f);
        EXPECT_EQ(rend->material(0).shader, "Mobile/Transparent/Vertex Color");
        EXPECT_FALSE(other->getComponent<MeshRenderer>()->hasOwnMaterial(0)) << "the other teddy is left alone";
        EXPECT_FALSE(r.obj["ilvane"]->activeSelf());
        EXPECT_EQ(r.e.settings().getInt(keys::teddyInPlace), 0);
        r.seconds(1.4);
        EXPECT_TRUE(r.obj["ilvane"]->activeSelf());
        EXPECT_EQ(r.e.settings().getInt(keys::teddyInPlace), 1);
        EXPECT_NE(r.e.find("Teddy(Clone)"), nullptr) << "the other teddy stays";
        EXPECT_FALSE(r.cradle->teddyInCradle) << "the faded teddy is gone";
    }
}

// Practice hides her whole: every renderer of her body, not one, and her collision volume.
TEST(Practice, SheIsHiddenWhole) {
    Stage s;
    SceneObject* vorla = s.make("VorlaParent");
    auto* capsule = vorla->addComponent<CapsuleCollider>();
    SceneObject* holder = s.make("animationHolder", true, vorla);
    std::vector<MeshRenderer*> parts;
    for (const char* n : {"VorlaSkin", "vorlaTorso", "vorlaHead", "vorlaHair", "VorlaEyeColor"})
        parts.push_back(s.make(n, true, holder)->addComponent<MeshRenderer>());
    parts.push_back(s.make("vorlaShawl", false, holder)->addComponent<MeshRenderer>());  // off just now
    SceneObject* bone = s.make("VorlaBone", true, holder);
    game::hideEnemyWhole(vorla, bone);
    for (MeshRenderer* m : parts) EXPECT_FALSE(m->enabled()) << m->object().name();
    EXPECT_FALSE(capsule->enabled());
    EXPECT_FALSE(bone->activeSelf());
}

// The blow's red overlay of the last capture fades out (three seconds after it showed, over about
// two) instead of covering the game-over film; the next blow shows it at full strength again.
TEST(GameOver, TheLastBlowsOverlayFadesBeforeTheFilm) {
    Stage s;
    SceneObject* gc = s.make("GameController");
    auto* trap = gc->addComponent<playerInBeartrap>();
    SceneObject* overlay = s.make("bloodScreenHit", false);
    auto* img = overlay->addComponent<Image>();
    img->color = {0.7f, 0, 0, 0};
    trap->bloodScreenHit = img;
    trap->bloodScreenHitTexture = overlay;
    for (int blow = 0; blow < 2; ++blow) {
        SCOPED_TRACE(blow);
        trap->playerHit();
        for (int i = 0; i < 100; ++i) s.e.frame(kDt);  // 2 s
        EXPECT_TRUE(overlay->activeSelf());
        EXPECT_FLOAT_EQ(img->drawColor().a, 1.0f);
        for (int i = 0; i < 200; ++i) s.e.frame(kDt);  // 6 s
        EXPECT_FALSE(overlay->activeSelf());
        EXPECT_FALSE(trap->bloodHitON);
    }
}

// The start of each day: the first morning's timeline and run setup, and the later mornings'
// branches, on a small rig built in code.
#include <gtest/gtest.h>

#include "audio/backgroundSound.h"
#include "core/settings_keys.h"
#include "core/stored_settings.h"
#include "enemy/EnemyAIVorla.h"
#include "enemy/EnemyEye.h"
#include "engine/animation_module.h"
#include "engine/camera.h"
#include "engine/render.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "player/FPSControllerNEW.h"
#include "publisher/ADSS.h"
#include "run/playerDead.h"
#include "run/startNewDay.h"
#include "ui/VorlaGoneText.h"

using namespace eng;

namespace {

// Builds the whole morning scene in one engine, with objects looked up by name through a shared
// map, so a test can read what the day script switched on. The constructor stores the settings,
// wires the components while the controller is inactive, then activates it and runs one frame.
// From there a test moves time on with seconds(), and the later-morning tests start newDay
// themselves as a routine once the first morning is over. Each check then reads object flags,
// image alphas, tags or stored settings. Tables build a fresh rig per row, so no state leaks from
// one row to the next.
struct DayRig {
    Engine e;
    startNewDay* day = nullptr;
    playerDead* dead = nullptr;
    EnemyAIVorla* ai = nullptr;
    // The engine owns the objects and this map only points at them. Making a second object under
    // the same name replaces the entry, so names have to be unique within a rig.
    std::map<std::string, SceneObject*> obj;

    SceneObject* make(const std::string& name, bool active = true) {
        SceneObject& o = e.createObject(name);
        o.setActive(active);
        obj[name] = &o;
        return &o;
    }
    // The alpha starts at 0, so a later value above 0 can only come from a fade.
    Image* image(const std::string& name) {
        Image* i = make(name)->addComponent<Image>();
        i->color.a = 0;
        return i;
    }

    // Settings are written before the game controller wakes; `frames` more frames then run.
    explicit DayRig(std::map<std::string, int> settings = {}) {
        installSimModules(e);
        for (auto& [k, v] : settings) e.settings().setInt(k, v);
        // Created inactive so that all the fields below are filled in before the day script wakes;
        // activating it earlier would start the morning on null references.
        SceneObject* gc = make("GameController", false);
        dead = gc->addComponent<playerDead>();
        day = gc->addComponent<startNewDay>();
        // At speed 2 a full fade takes 1 / 2 = 0.5 s, which is the fade-in time the timeline test
        // counts on.
        day->fadeTextSpeed = 2;
        day->day1 = image("day1");
        for (const char* n : {"day2", "day3", "day4", "day5", "day6", "day5LastDay"}) {
            Image* i = image(n);
            if (std::string(n) == "day2") day->day2 = i;
            if (std::string(n) == "day3") day->day3 = i;
            if (std::string(n) == "day4") day->day4 = i;
            if (std::string(n) == "day5") day->day5 = i;
            if (std::string(n) == "day6") day->day6 = i;
            if (std::string(n) == "day5LastDay") day->day5LastDay = i;
        }
        day->day1Text = make("day1Text");
        // Made without image(), so its alpha is not zeroed like that of the day images.
        day->blackScreenTexture = make("blackScreen")->addComponent<Image>();
        day->joystickTexture = image("joystickTexture");
        day->joystickRingTexture = image("joystickRingTexture");
        day->playerInBed = make("playerInBed");
        // Starts hidden because the first morning is spent in bed; the script shows it when the
        // player gets up.
        SceneObject* player = make("Player", false);
        player->addComponent<FPSControllerNEW>();
        day->Player = player;
        SceneObject* clip = make("clipPlane");
        clip->addComponent<Camera>();
        day->clipPlaneHolder = clip;
        day->joystick = make("joystick", false);
        day->crouchButton = make("crouchButton", false);
        day->optionButton = make("optionButton", false);
        day->allBedButtons = make("allBedButtons", false);
        day->mittPrick = make("mittPrick", false);
        day->kliverUrBedLjud = make("kliverUrBedLjud", false);
        SceneObject* vorla = make("VorlaParent");
        ai = vorla->addComponent<EnemyAIVorla>();
        // Switched off here so the timeline test can see the moment the script enables it.
        ai->setEnabled(false);
        day->Vorla = vorla;
        SceneObject* eye = make("VorlaEye");
        // Deliberately different from the 200 that the second morning writes, so that the write
        // can be seen.
        eye->addComponent<EnemyEye>()->seeRange = 5;
        day->VorlaEye = eye;
        // All of these start hidden, so on() returning true for one of them means that the script
        // showed it.
        for (const char* n : {"KnarrandeGolv", "KnarrandeGolvExtreme", "VorlaMessage", "tavla", "tavelBitPlace1",
                              "tavelBitPlace2", "tavelBitPlace3", "bloodHanging", "rats", "musicHolder",
                              "musicHolderNightmare", "bloodscreen", "bloodOnBed", "haveToLeaveText"})
            make(n, false);
        day->KnarrandeGolv = obj["KnarrandeGolv"];
        day->KnarrandeGolvExtreme = obj["KnarrandeGolvExtreme"];
        day->VorlaMessage = obj["VorlaMessage"];
        day->tavla = obj["tavla"];
        day->tavelBitPlace1 = obj["tavelBitPlace1"];
        day->tavelBitPlace2 = obj["tavelBitPlace2"];
        day->tavelBitPlace3 = obj["tavelBitPlace3"];
        day->bloodHanging = obj["bloodHanging"];
        day->rats = obj["rats"];
        day->musicHolder = obj["musicHolder"];
        day->musicHolderNightmare = obj["musicHolderNightmare"];
        day->bloodscreen = obj["bloodscreen"];
        day->bloodOnBed = obj["bloodOnBed"];
        day->haveToLeaveText = obj["haveToLeaveText"];
        day->doorRoom1 = make("doorRoom1");
        // Both room doors start closed but unlocked; the second morning may change only the first
        // one's tag.
        day->doorRoom1->setTag("innerdoorClosed");
        day->doorRoom2 = make("doorRoom2");
        day->doorRoom2->setTag("innerdoorClosed");
        SceneObject* bg = make("soundHolder2");
        bg->addComponent<backgroundSound>();
        day->soundHolder2 = bg;
        // Layout groups: one marker per slot, all hidden.
        for (int k = 1; k <= 5; ++k) {
            // Group 2 has 5 slots, group 3 has 6 and the others 7, which gives the last names
            // OP2_5, OP3_6 and OP1_7 used below.
            const int n = k == 2 ? 5 : k == 3 ? 6 : 7;
            // The first slot has no suffix and the rest count from 2: for k = 1 the names run OP1,
            // OP1_2, up to OP1_7.
            for (int i = 0; i < n; ++i) make("OP" + std::to_string(k) + (i ? "_" + std::to_string(i + 1) : ""), false);
        }
        // Just the first and last marker of each group are handed to the script.
        day->OP1 = obj["OP1"];
        day->OP1_7 = obj["OP1_7"];
        day->OP2 = obj["OP2"];
        day->OP2_5 = obj["OP2_5"];
        day->OP3 = obj["OP3"];
        day->OP3_6 = obj["OP3_6"];
        day->OP4 = obj["OP4"];
        day->OP4_7 = obj["OP4_7"];
        day->OP5 = obj["OP5"];
        day->OP5_7 = obj["OP5_7"];
        gc->setActive(true);
        e.frame(0.05);  // the first morning starts (and sets the run up) in the first frame
    }
    // Reads the object's own flag, not its parents'. An unknown name throws from at(), so a
    // misspelt name fails the test instead of reading as hidden.
    bool on(const std::string& name) { return obj.at(name)->activeSelf(); }
    // Runs whole frames and rounds to the nearest count. Without the + 0.5, a quotient such as 1.2
    // / 0.05 that lands just under 24 would be cut to 23 frames.
    void seconds(double s, double dt = 0.05) {
        for (int i = 0, n = static_cast<int>(s / dt + 0.5); i < n; ++i) e.frame(dt);
    }
    // Returns the lowest-numbered group whose first marker is shown, or 0 for none. It stops at
    // the first match, so it can't tell whether two groups show at once.
    int shownLayout() {
        for (int k = 1; k <= 5; ++k)
            if (on("OP" + std::to_string(k))) return k;
        return 0;
    }
};

}  // namespace

TEST(startNewDay, FirstMorningTimeline) {
    DayRig r;
    // The constructor has already run one 0.05 s frame, so this reaches 4.9 s, just before the
    // first fade.
    r.seconds(4.85);
    EXPECT_FLOAT_EQ(r.day->day1->color.a, 0.0f) << "the first 5 s are black";
    EXPECT_FALSE(r.on("Player"));
    // Now at 5.3 s: about 0.3 s of fading at speed 2 gives an alpha near 0.6, well clear of the
    // 0.2 limit.
    r.seconds(0.4);  // the day image is fading in (0.5 s at speed 2)
    EXPECT_GT(r.day->day1->color.a, 0.2f);
    // 5 + 0.5 (in) + 2 + 1 (out) + 11 (waking) = 19.5 s: out of bed, the stick fades in.
    r.seconds(13.9);
    EXPECT_FALSE(r.on("Player"));
    EXPECT_TRUE(r.on("kliverUrBedLjud"));
    EXPECT_FALSE(r.on("day1Text"));
    EXPECT_NEAR(r.day->blackScreenTexture->fadeAlpha(), 0.0f, 1e-4) << "the black screen faded out over 6 s";
    // Goes from 19.2 s to 19.6 s, across the 19.5 s mark at which the player gets up.
    r.seconds(0.4);
    EXPECT_TRUE(r.on("Player"));
    EXPECT_FALSE(r.on("playerInBed"));
    EXPECT_TRUE(r.on("joystick"));
    EXPECT_FALSE(r.ai->enabled()) << "the enemy waits for the stick to fade in";
    // Reaches 20.8 s, past the 20.5 s at which the stick has finished fading.
    r.seconds(1.2);  // + 1 s joystick fade: control handed back
    EXPECT_TRUE(r.ai->enabled());
    EXPECT_TRUE(r.on("crouchButton"));
    EXPECT_TRUE(r.on("optionButton"));
    EXPECT_TRUE(r.on("mittPrick"));
    EXPECT_FALSE(r.on("kliverUrBedLjud"));
    EXPECT_FALSE(r.on("allBedButtons")) << "the bed buttons come with the later mornings";
    // The stick and its ring stop at half alpha instead of fading to 1.
    EXPECT_FLOAT_EQ(r.day->joystickTexture->color.a, 0.5f);
    EXPECT_FLOAT_EQ(r.day->joystickRingTexture->color.a, 0.5f);
    // One call belongs to the first morning; the second-morning test expects the total to reach 2.
    EXPECT_EQ(ADSS::instance(r.e).calls, 1);
    EXPECT_EQ(r.day->daysCounter, 1);
}

TEST(startNewDay, DifficultySetupTable) {
    struct Row {
        int diff;
        bool creaking, creakingExtreme, message, picture;
    };
    const Row rows[] = {{0, true, false, false, true},  {1, false, false, false, true},
                        {2, true, false, false, false}, {3, false, true, false, false},
                        {4, true, false, true, true},   {8, false, false, false, false}};
    for (const Row& row : rows) {
        DayRig r({{keys::DiffData, row.diff}});
        EXPECT_EQ(r.on("KnarrandeGolv"), row.creaking) << row.diff;
        EXPECT_EQ(r.on("KnarrandeGolvExtreme"), row.creakingExtreme) << row.diff;
        EXPECT_EQ(r.on("VorlaMessage"), row.message) << row.diff;
        EXPECT_EQ(r.on("tavla"), row.picture) << row.diff;
        // The flags add up as 0 or 1, so the sum counts the shown places.
        const int places = r.on("tavelBitPlace1") + r.on("tavelBitPlace2") + r.on("tavelBitPlace3");
        EXPECT_EQ(places, row.picture ? 1 : 0) << row.diff;
        // The drawn number is checked only where the picture exists. The draw is stored as a
        // float, hence the cast before it becomes part of a name: 2 gives tavelBitPlace2.
        if (row.picture) {
            EXPECT_TRUE(r.on("tavelBitPlace" + std::to_string(static_cast<int>(r.day->RandomNRTavelbitar))));
        }
    }
}

TEST(startNewDay, ItemLayoutRotatesAcrossRuns) {
    // A fresh install: a drawn layout shows on the first two runs, then the cycle goes on.
    std::map<std::string, int> stored;
    std::vector<int> shown;
    // Eight runs make six steps of the cycle, enough to pass the wrap from 5 to 1 whatever the
    // first draw. A first draw of 3 gives 3, 3, 4, 5, 1, 2, 3, 4.
    for (int run = 0; run < 8; ++run) {
        DayRig r(stored);
        shown.push_back(r.shownLayout());
        // Only this key is carried into the next rig, which stands in for quitting and starting
        // the game again.
        stored[keys::randomNR] = r.e.settings().getInt(keys::randomNR);
        EXPECT_EQ(r.day->RandomNR, shown.back());
    }
    // shownLayout() gives 0 when nothing shows, so this also catches a first run without a layout.
    EXPECT_GE(shown[0], 1);
    EXPECT_EQ(shown[1], shown[0]);
    // The modulo wraps the end of the cycle: after 5 comes 5 % 5 + 1 = 1, after 3 comes 4.
    for (size_t i = 2; i < shown.size(); ++i) EXPECT_EQ(shown[i], shown[i - 1] % 5 + 1) << i;
    // A stored value outside 1..5 is left as it is, and the run still shows exactly one layout.
    for (int bad : {9, 6, -1}) {
        DayRig odd({{keys::randomNR, bad}});
        const int k = odd.shownLayout();
        EXPECT_GE(k, 1) << bad;
        int showing = 0;
        // Counts every group, because shownLayout() would miss a second one.
        for (int j = 1; j <= 5; ++j) showing += odd.on("OP" + std::to_string(j));
        EXPECT_EQ(showing, 1) << bad;
        EXPECT_EQ(odd.e.settings().getInt(keys::randomNR), bad);
    }
}

TEST(startNewDay, FogFarClipMusicAndNightmareTable) {
    struct Row {
        int fogOnExtreme, fogOnOff, music, nightmare;
        bool fog;
        float farClip;
        bool musicHolder, musicNightmare, dressing;
    };
    const Row rows[] = {
        {0, 0, 0, 0, false, 35, true, false, false},
        {0, 1, 0, 0, true, 18, true, false, false},
        {1, 0, 1, 0, true, 35, false, false, false},
        {1, 1, 0, 1, true, 18, false, true, true},
    };
    // Either fog setting turns the fog on, but only fogOnOff shortens the far clip to 18. In the
    // last row music is left at 0, yet the nightmare music replaces the ordinary one.
    for (const Row& row : rows) {
        DayRig r({{keys::fogOnExtreme, row.fogOnExtreme},
                  {keys::fogOnOff, row.fogOnOff},
                  {keys::musikOnOff, row.music},
                  {keys::NightMareOnOff, row.nightmare}});
        EXPECT_EQ(r.e.module<RenderModule>()->settings().fog.enabled, row.fog);
        // Fog is already right after the first frame; the far clip, music and dressing are read
        // once the first morning has ended.
        r.seconds(21);
        EXPECT_FLOAT_EQ(r.obj["clipPlane"]->getComponent<Camera>()->farClip, row.farClip);
        EXPECT_EQ(r.on("musicHolder"), row.musicHolder);
        EXPECT_EQ(r.on("musicHolderNightmare"), row.musicNightmare);
        EXPECT_EQ(r.on("bloodHanging"), row.dressing);
        EXPECT_EQ(r.on("rats"), row.dressing);
    }
}

TEST(startNewDay, LaterMorningsImagesAndTheEnd) {
    struct Row {
        int diff;
        int dayBefore;  // daysCounter when newDay starts
        bool picture;
        const char* image;  // the image that fades in, or "" when the game is lost
        int goSceneBefore;
        int goSceneAfter;
        const char* sequence;  // which game-over sequence runs
    };
    const Row rows[] = {
        {0, 1, false, "day2", 0, 0, ""},
        {0, 4, true, "day5", 0, 0, ""},
        {0, 4, false, "day5LastDay", 0, 0, ""},
        {2, 4, true, "day5LastDay", 0, 0, ""},  // hard: always the last-day image
        {0, 5, true, "day6", 0, 0, ""},
        {0, 5, false, "", 0, 1, "3"},  // day 6 without the picture: lost
        {0, 6, true, "", 1, 2, "2"},   // day 7: lost
        {2, 5, false, "", 2, 0, "1"},
        {4, 5, false, "", 0, 0, "practice"},  // practice: the game over without the enemy
        // A stored rotation outside 0..2 plays and stores what 0 does, never a black screen for ever.
        {0, 5, false, "", 7, 1, "3"},
        {0, 6, true, "", -1, 1, "3"},
    };
    for (const Row& row : rows) {
        DayRig r({{keys::DiffData, row.diff}, {keys::DiffGOsceneData, row.goSceneBefore}});
        // Lets the first morning finish, at about 20.5 s, before the counter is overwritten and a
        // second routine starts.
        r.seconds(22);
        // newDay moves on from this value: 1 leads to the day2 image, 5 to day6 or to the lost
        // game.
        r.day->daysCounter = static_cast<float>(row.dayBefore);
        // The chain sets all four pieces alike, so a row has either the full picture or none of
        // it.
        r.day->tavelbit1 = r.day->tavelbit2 = r.day->tavelbit3 = r.day->tavelbit4 = row.picture;
        r.day->startRoutine(r.day->newDay());
        // At speed 3 this brings the alpha to about 0.9, so the 0.3 threshold leaves a wide
        // margin.
        r.seconds(0.3);  // the image fades in at speed 3
        for (const char* n : {"day2", "day3", "day4", "day5", "day6", "day5LastDay"}) {
            const float a = r.obj[n]->getComponent<Image>()->color.a;
            // Compares both ways: the expected image must be up and the others must stay dark,
            // which for a lost game means all six.
            EXPECT_EQ(a > 0.3f, std::string(n) == row.image) << row.diff << "/" << row.dayBefore << " " << n;
        }
        const std::string seq = row.sequence;
        EXPECT_EQ(r.dead->endSceneRunning3, seq == "3");
        EXPECT_EQ(r.dead->endSceneRunning2, seq == "2");
        EXPECT_EQ(r.dead->endSceneRunning, seq == "1");
        EXPECT_EQ(r.dead->gameOverNoVorlaRunning, seq == "practice");
        // The stored rotation goes 0 to 1 to 2 and back to 0, playing sequences 3, 2 and 1 in that
        // order. It moves only when one of those plays; a normal morning and practice leave it
        // alone.
        EXPECT_EQ(r.e.settings().getInt(keys::DiffGOsceneData), row.goSceneAfter);
    }
}

TEST(startNewDay, SecondMorningRelocksUnlessPracticeAndPutsTheEnemyBack) {
    for (int diff : {0, 4}) {
        DayRig r({{keys::DiffData, diff}});
        r.seconds(22);
        // These values differ from what the morning should write, so a skipped reset would show up
        // below.
        r.ai->timerBed = 3;
        r.ai->bastuTimer = 1;
        r.ai->playerHiding = true;
        r.e.find("VorlaEye")->getComponent<EnemyEye>()->seeRange = 5;
        r.day->startRoutine(r.day->newDay());
        r.seconds(20);
        // Practice, difficulty 4, leaves the first room's door closed but unlocked; the second
        // door stays closed in both cases.
        EXPECT_EQ(r.e.find("doorRoom1")->tag(), diff == 4 ? "innerdoorClosed" : "innerdoorLocked") << diff;
        EXPECT_EQ(r.e.find("doorRoom2")->tag(), "innerdoorClosed");
        EXPECT_TRUE(r.on("haveToLeaveText"));
        EXPECT_TRUE(r.e.find("Player")->getComponent<FPSControllerNEW>()->day2);
        EXPECT_TRUE(r.on("allBedButtons"));
        EXPECT_FLOAT_EQ(r.ai->timerBed, 0);
        EXPECT_FLOAT_EQ(r.ai->bastuTimer, 15);
        EXPECT_FALSE(r.ai->playerHiding);
        EXPECT_FLOAT_EQ(r.e.find("VorlaEye")->getComponent<EnemyEye>()->seeRange, 200);
        EXPECT_EQ(ADSS::instance(r.e).calls, 2);
    }
}

TEST(startNewDay, TeddyComesHomeUntilLaidInTheCradle) {
    for (bool laid : {false, true}) {
        DayRig r;
        SceneObject& tmpl = r.e.createObject("Teddy");  // the template the copies are made from
        SceneObject& home = r.e.createObject("TeddyPos");
        home.setPosition({1, 0, 2});
        auto prefab = std::make_shared<Prefab>();
        prefab->name = "Teddy";
        // The template is a live scene object with the plain name, so name searches further down
        // find it too.
        prefab->root = &tmpl;
        r.day->Teddy = prefab;
        r.day->TeddyPos = &home;
        // This flag is what tells newDay that the teddy has been laid down and must not be fetched
        // home.
        r.day->ilvaneAppeard = laid;
        r.seconds(22);
        r.e.spawn(tmpl, {9, 0, 9}, identityQuat());  // a carried and dropped teddy: "Teddy(Clone)"
        r.day->startRoutine(r.day->newDay());
        r.seconds(4);
        auto named = r.e.findAllNamed("Teddy");
        if (laid) {
            EXPECT_NE(r.e.find("Teddy(Clone)"), nullptr) << "a laid teddy stays where it is";
        } else {
            EXPECT_EQ(r.e.findAllNamed("Teddy(Clone)").size(), 0u);
            // Stops the test on a wrong count, so the index below can't run past the end. The
            // index relies on the template, which was made first, being listed first.
            ASSERT_EQ(named.size(), 2u);  // the template and the one at home
            EXPECT_EQ(named[1]->position(), Vec3(1, 0, 2));
        }
    }
}

TEST(startNewDay, ExtraDayMessageOnceAllPiecesAreIn) {
    DayRig r;
    SceneObject* msg = r.make("playerGetExtraDay");
    auto* text = msg->addComponent<VorlaGoneText>();
    text->text = msg->addComponent<Text>();
    r.day->playerGetExtraDay = msg;
    // Three pieces of four must not be enough to raise the message.
    r.day->tavelbit1 = r.day->tavelbit2 = r.day->tavelbit3 = true;
    r.seconds(0.2);
    EXPECT_FALSE(text->textOnOff);
    r.day->tavelbit4 = true;
    r.seconds(0.1);
    EXPECT_TRUE(r.day->allaTavelbitarOnPlace);
    EXPECT_TRUE(text->textOnOff);
    // All the pieces are still in place here, so the message has to go away by itself and not be
    // raised again each frame.
    r.seconds(5.2);
    EXPECT_FALSE(text->textOnOff);
    EXPECT_FALSE(text->text->enabled());
}

/*
 * Small handlers that pass a screen's button presses and start events on to the shared ADSS
 * object, the scene loader and the audio module. The screens lead from one to the next by loading
 * scenes: the start screen goes to "policy" by itself, and Agree goes on from there. Two
 * components bring the sound back, one when its object starts and one after each load of build
 * index 0.
 */
#include "publisher/publisher_screens.h"

#include "core/settings_keys.h"
#include "engine/audio.h"
#include "engine/settings_store.h"
#include "publisher/ADSS.h"

using namespace eng;

namespace {
void soundOn(Engine& e) {
    AudioModule& a = *e.module<AudioModule>();
    a.setMasterVolume(1);
    a.setPaused(false);
}
void doNothing() {}
}  // namespace

// --- ShowAD ------------------------------------------------------------------------------------

void ShowAD::describe(Fields& f) {
    f.field("isEnableShow", isEnableShow);
    f.op("ShowYS", &ShowAD::ShowYS);
    f.op("Show_JL", &ShowAD::Show_JL);
    f.op("ShowCustomAd", &ShowAD::ShowCustomAd);
    f.op("ShowAD_Test", &ShowAD::ShowAD_Test);
    f.op("CleanPackageData", &ShowAD::CleanPackageData);
    f.op("首页", &ShowAD::首页);
    f.op("AddToDesk", &ShowAD::AddToDesk);
}

void ShowAD::onEnable() {
    if (isEnableShow) ADSS::instance(engine()).ShowAD_Panel();
}

void ShowAD::ShowYS() { ADSS::instance(engine()).ShowCustomAd(); }
void ShowAD::ShowCustomAd() { ADSS::instance(engine()).ShowCustomAd(); }
void ShowAD::ShowAD_Test() { ADSS::instance(engine()).ShowAD_Test(); }
void ShowAD::CleanPackageData() { ADSS::instance(engine()).CleanPackageData(); }

void ShowAD::Show_JL() {
    ADSS& ads = ADSS::instance(engine());
    // Set before the video is requested, replacing any callback an earlier caller left on the
    // shared ADSS object.
    ads.rewardCallback = doNothing;
    ads.ShowAD_JL();
}

void ShowAD::首页() { engine().loadScene("Home"); }

// --- TovraStart --------------------------------------------------------------------------------

void TovraStart::describe(Fields& f) {
    f.field("m_index", m_index);
    f.op("OpenPolicy", &TovraStart::OpenPolicy);
    f.op("Agree", &TovraStart::Agree);
    f.op("Refuse", &TovraStart::Refuse);
}

void TovraStart::start() {
    // The delayed call names its method by string, so renaming OpenPolicy means changing this text
    // too.
    if (m_index == 0) invoke("OpenPolicy", 2.0f);
}

void TovraStart::OpenPolicy() { engine().loadScene("policy"); }

// The consent screen comes back on every launch, so neither answer is stored: Agree goes on to
// the main menu (build index 2), Refuse leaves the screen up.
void TovraStart::Agree() { engine().loadScene(2); }
void TovraStart::Refuse() {}

// --- homeSrc -----------------------------------------------------------------------------------

void homeSrc::describe(Fields& f) { f.op("开始游戏", &homeSrc::开始游戏); }

void homeSrc::开始游戏() {
    const int level = engine().settings().getInt(keys::Level, 0);
    // The string loads by scene name, unlike the build index in Agree(). With nothing stored the
    // level is 0 and scene "1" loads; a stored 4 loads scene "5".
    engine().loadScene(std::to_string(level + 1));
}

// --- PlayVideoAds, LoadVideos ------------------------------------------------------------------

void PlayVideoAds::awake() { engine().subscribeSceneLoaded(*this); }

// Pairs with the subscription made in awake().
void PlayVideoAds::onDestroy() { engine().unsubscribeSceneLoaded(*this); }

void PlayVideoAds::onSceneLoaded(const std::string&, int buildIndex) {
    // The subscription is not tied to one scene, so loads with another build index are filtered
    // out here.
    if (buildIndex != 0) return;
    engine().setTimeScale(1);
    soundOn(engine());
}

void LoadVideos::start() { soundOn(engine()); }

#pragma once
// The small components of the publisher's screens: the advert buttons (`ShowAD`), the start
// screen that opens the consent screen (`TovraStart`), the home screen's start button
// (`homeSrc`) and the two that make sure sound and time run on the start screen.
#include <string>

#include "engine/engine.h"

/// Advert buttons on the publisher's screens; with `isEnableShow` the panel advert is asked for
/// whenever the object is activated.
class ShowAD : public eng::Behaviour {
    ENGINE_COMPONENT(ShowAD)
public:
    bool isEnableShow = false;

    void describe(eng::Fields& f) override;
    void onEnable() override;
    void ShowYS();
    /// The reward video; its reward is an action that does nothing.
    void Show_JL();
    void ShowCustomAd();
    void ShowAD_Test();
    void CleanPackageData();
    /// Loads the publisher's home screen.
    void 首页();
    /// The publisher scenes' add-to-desktop button: there is no desktop shortcut to add here.
    void AddToDesk() {}
};

/// On the start screen (`m_index` 0) opens the consent screen after 2 s; on the consent screen
/// Agree goes on to the main menu (build index 2) and Refuse leaves it up; neither is stored, so
/// the consent screen shows on every launch.
class TovraStart : public eng::Behaviour {
    ENGINE_COMPONENT(TovraStart)
public:
    int m_index = 0;

    void describe(eng::Fields& f) override;
    void start() override;
    void OpenPolicy();
    void Agree();
    void Refuse();
};

/// The home screen's "start game": the scene named after the stored "Level" + 1.
class homeSrc : public eng::Behaviour {
    ENGINE_COMPONENT(homeSrc)
public:
    void describe(eng::Fields& f) override;
    void 开始游戏();
};

/// Whenever the start screen (build index 0) has loaded: time scale 1, master volume 1, sound
/// unpaused.
class PlayVideoAds : public eng::Behaviour {
    ENGINE_COMPONENT(PlayVideoAds)
public:
    void awake() override;
    void onDestroy() override;
    void onSceneLoaded(const std::string& name, int buildIndex) override;
};

/// When its object starts: master volume 1, sound unpaused.
class LoadVideos : public eng::Behaviour {
    ENGINE_COMPONENT(LoadVideos)
public:
    void start() override;
};

#pragma once
// The game's side of the publisher bridge: every advert request goes through the one live ADSS,
// found afresh on each use (or made and kept alive across scene loads). The calls go out by name
// through the engine's publisher bridge and return at once; the reward video's answer,
// "RVCallBack", comes back to the object named "ADSS".
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

class ADSS : public eng::Behaviour {
    ENGINE_COMPONENT(ADSS)
public:
    std::function<void()> rewardCallback;  // run by "RVCallBack"; empty until set
    int calls = 0;  // how many platform calls went out through this bridge (tests and the hash see them)

    void describe(eng::Fields& f) override;
    /// Keeps itself across scene loads; a second ADSS (a scene bringing its own while one is
    /// kept) removes itself, so there is one live instance and one receiver of the answers.
    void awake() override;

    void ShowCustomAd();
    /// Asks the activity for its interstitial at a break in play.
    void ShowTestJL();
    void ShowAD_JL();
    void ShowRewardVideoAd();
    void ShowAD_Panel();
    void ShowAD_Test();
    void ShowAD_Video();
    void GameExit();
    void CleanPackageData();
    /// The platform's answer when a reward video has been watched.
    void RVCallBack();

    /// True when this component removed itself as a double.
    bool isDouble() const { return m_double; }

    /// The bridge of this engine (found, or made and kept alive).
    static ADSS& instance(eng::Engine& e);

private:
    void call(const std::string& method);
    bool m_double = false;
};

#pragma once
// The bridge to the publisher's activity, kept alive across scene loads. On desktop and headless
// there is no activity: calls are logged. The full bridge (answers, buttons) comes with the
// publisher screens.
#include <string>

#include "engine/engine.h"

class ADSS : public eng::Behaviour {
    ENGINE_COMPONENT(ADSS)
public:
    int calls = 0;  // how many activity calls were made (tests and the state hash see them)

    void describe(eng::Fields& f) override;
    void awake() override;
    /// Asks the activity for its interstitial at a break in play.
    void ShowTestJL();
    /// Asks the activity for its custom advert before a menu or option press acts ("ShowAD_YS").
    void ShowCustomAd();

    /// The bridge of this engine (found, or made and kept alive).
    static ADSS& instance(eng::Engine& e);

private:
    void call(const std::string& method);
};

#pragma once
// The publisher's coins-and-stamina panel: a seven-day sign-in calendar, a prize wheel and the
// stamina shop. One component on the panel's root drives all of it: it finds its panels by their
// child names, registers the buttons' handlers itself and keeps coins, stamina and the sign-in
// record in the stored settings ("Coin", "TiLi", "TiLiFirst", "WEEK", "DAY", "beforeTime").
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/curve.h"
#include "engine/engine.h"
#include "engine/ui.h"

class AdMore : public eng::Behaviour {
    ENGINE_COMPONENT(AdMore)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    std::vector<int> 签到金币{5, 10, 15, 20, 25, 30, 35};      // sign-in reward by calendar day 1..7
    std::vector<int> 抽奖金币{35, 40, 20, 5, 10, 25, 30, 15};  // wheel prize by sector 0..7
    Obj 签到, 抽奖, 体力;                                      // sign-in, wheel and stamina panels
    Obj 主签到, 主抽奖;                                        // the calendar row and the wheel body
    eng::Ref<eng::Text> 体力Txt, 金币Txt;
    int defaultTiLi = 10;
    eng::Curve curve;         // the wheel's speed profile over 0..1 of its 8 s
    std::function<void()> a;  // the running wheel's per-frame step, if any
    bool onceGame = true;     // the sign-in opens by itself on the first start in an app run

    // Wheel state.
    bool isMoving = false;
    int r = -1;  // the chosen sector; -1 before the first spin
    float curTime = 0;
    Obj roT;
    int targetR = 0;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void onSceneLoaded(const std::string& name, int buildIndex) override;

    /// Stamina refill: one point per whole two minutes since the last refill, up to 10.
    void addTiLi();
    /// Spends one stamina point if there is one; with none, shows the stamina panel.
    bool judgeHaveTiLi();
    /// Shows `coin`, or the stored coins when `coin` is 0.
    void coinTxtUpdate(int coin);
    /// Shows or hides the panel's first child (the coins-and-stamina bar).
    void isShow(bool show);
    /// Shows the prize dialog of the wheel.
    void InveteFun();
    /// Claims today's sign-in reward (twice it with `doubled`); `glow` is the day's glow.
    void OnClickSingInBtn(eng::SceneObject* glow, bool doubled);

    /// Starts the wheel toward `sector` (the spin button draws it).
    void spinTo(int sector);
    /// The sector a draw of 0..100 wins.
    static int sectorFor(int draw);
    /// Angular distance of two angles in degrees, 0..180, across the 0/360 seam.
    static float angleGap(float a, float b);
    /// Whole two-minute periods from `before` to `now` (ms); 0 when `now` is not later.
    static int64_t periodsBetween(int64_t before, int64_t now);
    /// "beforeTime" as stored: decimal milliseconds, 0 when absent or not a number.
    static int64_t parseMillis(const std::string& text);

private:
    void setUpSignIn();
    void judgeDay();
    void markClaimed();
    void setUpWheel();
    void spin();
    void wheelStep();
    void claimPrize(int times);
    void setUpStamina();
    void showTiLi();
    int stored(const char* key) const;
    void store(const char* key, int v);
    /// The child at `path` under the component's object, inactive ones included; logs when absent.
    eng::SceneObject* part(eng::SceneObject* from, std::string_view path) const;
    /// Adds a press handler to the button on `o` (logs when `o` has none).
    void onPress(eng::SceneObject* o, std::function<void()> fn);
    int today() const;
};

/// A button's helper that shows or hides one panel: the panels of the coins screen open and
/// close from buttons, and a closed panel cannot be found by path from a scene call.
class PanelSwitch : public eng::Behaviour {
    ENGINE_COMPONENT(PanelSwitch)
public:
    eng::Ref<eng::SceneObject> panel;

    void describe(eng::Fields& f) override;
    void Show();
    void Hide();
};

/*
 * Runs a panel with a daily sign-in, a prize wheel and a stamina counter, whose balances live in
 * the engine's settings store and are read afresh for each action. start() sets up the three
 * sections and wires their buttons by child path. From then on presses drive the work, a repeating
 * addTiLi refills stamina, and update() runs the step held in `a`, which turns the wheel during a
 * spin. A small second component at the end shows and hides one panel.
 */
#include "publisher/AdMore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/settings_store.h"

using namespace eng;

namespace {
// Caps the timed refill only; the stamina buttons can lift the count above it.
constexpr int kMaxTiLiByRefill = 10;
// The same two minutes as the repeat in start(), but measured on the clock so that time away from
// the game counts too.
constexpr int64_t kRefillPeriodMs = 120000;
constexpr float kSpinSeconds = 8.0f;
// Kept across scene loads from the first start of the panel in a run: a later start (the home
// screen loaded again) finds it and leaves the sign-in closed. An object of the engine's, not a
// static, so that each engine is a run of its own.
constexpr const char* kRunMarker = "AdMoreStartedThisRun";
}  // namespace

void AdMore::describe(Fields& f) {
    f.field("签到金币", 签到金币);
    f.field("抽奖金币", 抽奖金币);
    f.field("签到", 签到);
    f.field("抽奖", 抽奖);
    f.field("体力", 体力);
    f.field("主签到", 主签到);
    f.field("主抽奖", 主抽奖);
    f.field("体力Txt", 体力Txt);
    f.field("金币Txt", 金币Txt);
    f.field("defaultTiLi", defaultTiLi);
    f.field("curve", curve);
    f.field("isMoving", isMoving);
    f.field("r", r);
    f.field("curTime", curTime);
    f.field("targetR", targetR);
    f.field("roT", roT);
    // The panels are found by their child names at start.
    for (const char* p : {"签到", "抽奖", "体力", "主签到", "主抽奖", "roT"}) f.optional(p);
    f.looksUpChild("签到", "签到");
    f.looksUpChild("抽奖", "抽奖");
    f.looksUpChild("体力", "体力");
    f.looksUpChild("签到/主签到", "主签到");
    f.looksUpChild("抽奖/主抽奖", "主抽奖");
    f.looksUpChild("抽奖/主抽奖/wheelVideo", "roT");
    for (const char* p : {"签到/领取/双倍领取", "签到/领取/单倍领取", "签到/签到成功", "抽奖/主抽奖/关闭",
                          "抽奖/主抽奖/领取", "抽奖/领取/双倍领取", "抽奖/领取/单倍领取", "抽奖/领取成功",
                          "主页/金币/金币激励", "金币不足/金币激励", "主页/体力/体力激励"})
        f.looksUpChild(p);
    // These names are also passed to invokeRepeating and invoke, so a rename has to cover both
    // places.
    f.op("addTiLi", &AdMore::addTiLi);
    f.op("InveteFun", &AdMore::InveteFun);
}

// --- helpers -----------------------------------------------------------------------------------

int AdMore::stored(const char* key) const { return engine().settings().getInt(key, 0); }
void AdMore::store(const char* key, int v) { engine().settings().setInt(key, v); }
int AdMore::today() const { return engine().clock().now().day; }

// Accepts a null parent and returns null after a warning. Lookups can therefore be chained and
// handed to onPress, which ignores null: a missing child costs one button and a log line.
SceneObject* AdMore::part(SceneObject* from, std::string_view path) const {
    SceneObject* o = from ? from->findChild(path) : nullptr;
    if (!o)
        logWarn("AdMore on '", object().path(), "': no child '", path, "'",
                from ? " under '" + from->path() + "'" : "");
    return o;
}

// Handlers are added, not replaced, so wiring the same object twice makes one press run both.
void AdMore::onPress(SceneObject* o, std::function<void()> fn) {
    if (!o) return;
    auto* b = o->getComponent<Button>();
    if (!b) b = o->addComponent<Button>();
    b->addOnClick(std::move(fn));
}

// Upper bounds are inclusive and the bands are uneven: 0 to 3 gives sector 3, 11 to 55 gives
// sector 7, and 60 gives sector 2.
int AdMore::sectorFor(int v) {
    if (v <= 3) return 3;
    if (v <= 10) return 4;
    if (v <= 55) return 7;
    if (v <= 65) return 2;
    if (v <= 75) return 5;
    if (v <= 85) return 6;
    if (v <= 95) return 0;
    return 1;
}

// Shortest way round the circle, from 0 to 180: for 350 and 10 the difference is 340, so the gap
// is 20.
float AdMore::angleGap(float x, float y) {
    float d = std::fmod(std::fabs(x - y), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

// Whole refill periods only: 300000 ms apart gives 2. A clock set back gives 0 instead of a
// negative count.
int64_t AdMore::periodsBetween(int64_t before, int64_t now) {
    if (now <= before) return 0;
    // now > before: the difference fits in an unsigned 64-bit number whatever the two values are.
    const uint64_t diff = static_cast<uint64_t>(now) - static_cast<uint64_t>(before);
    return static_cast<int64_t>(diff / static_cast<uint64_t>(kRefillPeriodMs));
}

// The whole text must be a number in range. "12x" stops before the end and counts as 0, like a
// time that was never stored.
int64_t AdMore::parseMillis(const std::string& text) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end) return 0;
    return v;
}

// --- start and frame ---------------------------------------------------------------------------

void AdMore::start() {
    // One panel at a time: a scene bringing its own panel replaces the one kept from before.
    auto all = engine().findObjectsOfType<AdMore>();
    if (all.size() > 1) engine().destroy(all.front()->object());
    if (!object().parent()) engine().keepAlive(object());
    engine().subscribeSceneLoaded(*this);

    onceGame = engine().find(kRunMarker) == nullptr;
    if (onceGame) engine().keepAlive(engine().createObject(kRunMarker));
    if (!签到) 签到 = part(&object(), "签到");
    if (!抽奖) 抽奖 = part(&object(), "抽奖");
    setUpSignIn();
    setUpWheel();
    setUpStamina();
    invokeRepeating("addTiLi", 120.0f, 120.0f);
    // The repeat first fires after 120 s, so this call pays at once what is owed for the time
    // away. It has to follow setUpStamina, whose first-run default would otherwise overwrite the
    // refill.
    addTiLi();
    coinTxtUpdate(stored("Coin"));
    for (const char* path : {"主页/金币/金币激励", "金币不足/金币激励"})
        onPress(part(&object(), path), [this] {
            store("Coin", stored("Coin") + 10);
            coinTxtUpdate(stored("Coin"));
        });
}

void AdMore::onDestroy() {
    if (hasEngine()) engine().unsubscribeSceneLoaded(*this);
}

// The panel is kept across loads for the publisher's screens; over the house or the menus it
// would cover the game, so it draws only on the home screen.
void AdMore::onSceneLoaded(const std::string& name, int) {
    if (auto* c = getComponent<Canvas>()) c->setEnabled(name == "Home");
}

void AdMore::update() {
    if (a) {
        auto step = a;  // the step may clear or replace `a`
        step();
    }
}

// --- sign-in -----------------------------------------------------------------------------------

void AdMore::setUpSignIn() {
    if (签到) 签到->setActive(onceGame);
    if (!主签到) 主签到 = part(签到.get(), "主签到");
    judgeDay();
    markClaimed();
}

void AdMore::markClaimed() {
    const int week = stored("WEEK");
    logInfo("之前累计签到的天数 ", week);
    if (!主签到) return;
    // WEEK is a count of claimed days, so 3 marks children 0, 1 and 2. The childCount test keeps a
    // larger count from reaching past the last day.
    for (int i = 0; i < week && i < static_cast<int>(主签到->childCount()); ++i)
        if (SceneObject* y = 主签到->child(static_cast<size_t>(i))->findChild("ylq")) y->setActive(true);
}

// If DAY holds today, the claim is done and only the marks are redrawn. Otherwise the first WEEK
// days show as claimed and the next one glows and opens the dialog: with WEEK 2, days 0 and 1 are
// marked and child 2 can be pressed.
void AdMore::judgeDay() {
    if (stored("DAY") == today()) {
        logInfo("oldDay");
        markClaimed();
        return;
    }
    logInfo("isNewDay");
    int w = stored("WEEK");
    // A stored day outside the week (edited, or from a broken file) starts the week again.
    if (w > 6 || w < 0) {
        // Normal play gets here as well: the seventh claim stores 7, and the next new day begins
        // again at 0.
        store("WEEK", 0);
        w = 0;
    }
    if (!主签到) return;
    for (int i = 0; i < w && i < static_cast<int>(主签到->childCount()); ++i) {
        SceneObject* day = 主签到->child(static_cast<size_t>(i));
        if (SceneObject* g = day->findChild("guang")) g->setActive(false);
        if (SceneObject* y = day->findChild("ylq")) y->setActive(true);
    }
    if (w >= static_cast<int>(主签到->childCount())) return;
    SceneObject* glow = part(主签到->child(static_cast<size_t>(w)), "guang");
    if (!glow) return;
    glow->setActive(true);
    SceneObject* dialog = part(签到.get(), "领取");
    onPress(glow, [dialog] {
        logInfo("一次");
        if (dialog) dialog->setActive(true);
    });
    if (!dialog) return;
    onPress(part(dialog, "双倍领取"), [this, glow] { OnClickSingInBtn(glow, true); });
    onPress(part(dialog, "单倍领取"), [this, glow] { OnClickSingInBtn(glow, false); });
}

void AdMore::OnClickSingInBtn(SceneObject* glow, bool doubled) {
    // Claimed already today (a second press before the dialog closed, a second dialog): nothing.
    if (stored("DAY") == today()) return;
    if (glow) glow->setActive(false);
    markClaimed();
    // DAY is what the guard at the top tests, so storing it closes the claim for today. WEEK then
    // grows by one, and the second markClaimed marks the day just claimed.
    store("DAY", today());
    store("WEEK", stored("WEEK") + 1);
    markClaimed();
    const int n = stored("WEEK");
    logInfo("签到成功，奖励处理");
    if (SceneObject* ok = part(签到.get(), "签到成功")) ok->setActive(true);
    // n already includes this claim, so the third claim reads entry 2. With a shorter list the day
    // still counts but pays no coins.
    if (n >= 1 && n <= static_cast<int>(签到金币.size()))
        store("Coin", stored("Coin") + 签到金币[static_cast<size_t>(n - 1)] * (doubled ? 2 : 1));
    if (SceneObject* d = part(签到.get(), "领取")) d->setActive(false);
    coinTxtUpdate(stored("Coin"));
}

// --- wheel -------------------------------------------------------------------------------------

void AdMore::setUpWheel() {
    if (!主抽奖) 主抽奖 = part(抽奖.get(), "主抽奖");
    isMoving = false;
    // -1 means no prize drawn yet, and claimPrize refuses it.
    r = -1;
    onPress(part(主抽奖.get(), "关闭"), [this] { isMoving = false; });
    onPress(part(主抽奖.get(), "领取"), [this] { spin(); });
    onPress(part(抽奖.get(), "领取/双倍领取"), [this] { claimPrize(2); });
    onPress(part(抽奖.get(), "领取/单倍领取"), [this] { claimPrize(1); });
}

void AdMore::spin() {
    if (isMoving) return;
    isMoving = true;
    const int v = engine().random().randomInt(0, 100);
    logInfo("随机到 ", v);
    spinTo(sectorFor(v));
}

// The prize is fixed here, before the wheel turns; the animation only has to stop on the matching
// sector.
void AdMore::spinTo(int sector) {
    isMoving = true;
    r = std::clamp(sector, 0, 7);
    // The prize shown is 0 unless the list has exactly one entry for each of the eight sectors.
    const int prize = 抽奖金币.size() == 8 ? 抽奖金币[static_cast<size_t>(r)] : 0;
    roT = part(主抽奖.get(), "wheelVideo");
    curTime = 0;
    // Eight sectors of 45 degrees: sector 7 aims at 315.
    targetR = 45 * r;
    logInfo(prize, "抽奖金币，目标值", targetR);
    // The first "Text金币" under the wheel panel, depth first.
    std::function<SceneObject*(SceneObject*)> findText = [&](SceneObject* o) -> SceneObject* {
        if (!o) return nullptr;
        for (SceneObject* c : o->children()) {
            if (c->name() == "Text金币") return c;
            if (SceneObject* d = findText(c)) return d;
        }
        return nullptr;
    };
    if (SceneObject* t = findText(抽奖.get()))
        if (auto* text = t->getComponent<Text>()) text->text = std::to_string(prize) + "金币";
    a = [this] { wheelStep(); };
}

void AdMore::wheelStep() {
    const float k = curve.evaluate(curTime / kSpinSeconds);
    const float old = curTime;
    const float dt = deltaTime();
    curTime += dt;
    if (!roT) return;
    // The old / kSpinSeconds factor grows with time, so any slowing must come from the curve. With
    // k = 1, 4 s in and a frame of 0.01 s, the turn is 0.01 * 0.5 * 10000 = 50 degrees.
    roT->rotate(Vec3(0, 0, dt * k * (old / kSpinSeconds) * 10000.0f), Space::Self);
    float z = std::fmod(roT->localEulerAngles().z, 360.0f);
    if (z < 0) z += 360.0f;
    // Eight seconds is the minimum. The wheel then turns on until it is within half a sector of
    // the target, such as 292.5 to 337.5 for 315, so the curve must still give some turn after its
    // end. Clearing `a` ends the stepping, and the claim dialog opens two seconds later.
    if (curTime > kSpinSeconds && angleGap(static_cast<float>(targetR), z) <= 22.5f) {
        isMoving = false;
        a = nullptr;
        invoke("InveteFun", 2.0f);
    }
}

void AdMore::InveteFun() {
    if (SceneObject* d = part(抽奖.get(), "领取")) d->setActive(true);
}

void AdMore::claimPrize(int times) {
    if (r < 0 || r >= static_cast<int>(抽奖金币.size())) return;  // no prize drawn yet
    store("Coin", stored("Coin") + times * 抽奖金币[static_cast<size_t>(r)]);
    coinTxtUpdate(stored("Coin"));
    if (SceneObject* d = part(抽奖.get(), "领取")) d->setActive(false);
    if (SceneObject* ok = part(抽奖.get(), "领取成功")) ok->setActive(true);
}

// --- stamina -----------------------------------------------------------------------------------

void AdMore::setUpStamina() {
    onPress(part(&object(), "主页/体力/体力激励"), [this] {
        store("TiLi", stored("TiLi") + 5);
        showTiLi();
    });
    // A missing TiLi also reads as 0, so this separate flag tells a first run from stamina that
    // was used up.
    if (stored("TiLiFirst") == 0) {
        store("TiLiFirst", 1);
        store("TiLi", defaultTiLi);
    }
    if (!体力) 体力 = part(&object(), "体力");
    if (!体力 || 体力->childCount() == 0) return;
    SceneObject* page = 体力->child(0);
    // Each level is checked for children before child(0) is taken from it.
    if (page->childCount() > 0 && page->child(0)->childCount() > 0)
        onPress(page->child(0)->child(0), [this] { engine().loadScene("Home"); });
    onPress(part(page, "视频体力"), [this] {
        store("TiLi", stored("TiLi") + 5);
        showTiLi();
    });
    onPress(part(page, "金币体力"), [this] {
        // One stamina costs 10 coins. The return comes before either balance changes, so a refused
        // purchase takes nothing.
        if (stored("Coin") < 10) {
            if (SceneObject* m = part(&object(), "金币不足")) m->setActive(true);
            return;
        }
        store("Coin", stored("Coin") - 10);
        coinTxtUpdate(stored("Coin"));
        store("TiLi", stored("TiLi") + 1);
        showTiLi();
        if (SceneObject* m = part(体力.get(), "获得体力")) m->setActive(true);
    });
}

void AdMore::showTiLi() {
    if (体力Txt) 体力Txt->text = std::to_string(stored("TiLi"));
}

void AdMore::addTiLi() {
    const int64_t now = engine().clock().localEpochMillis();
    const int64_t before = parseMillis(engine().settings().getString("beforeTime", "0"));
    const int64_t g = periodsBetween(before, now);
    logInfo("增加的体力", g);
    const int tiLi = stored("TiLi");
    // beforeTime moves only when stamina is granted, so waits shorter than a period add up over
    // several calls. The minimum is taken in 64 bits before the cast, which keeps a very long
    // absence from overflowing int: 7 with 5 periods owed gives 10.
    if (g > 0 && tiLi < kMaxTiLiByRefill) {
        store("TiLi", static_cast<int>(std::min<int64_t>(static_cast<int64_t>(tiLi) + g, kMaxTiLiByRefill)));
        engine().settings().setString("beforeTime", std::to_string(now));
    }
    showTiLi();
}

// Spends as well as checks: a true result has already taken one stamina, so call it once per use.
// At zero it opens the stamina panel and takes nothing.
bool AdMore::judgeHaveTiLi() {
    const int tiLi = stored("TiLi");
    if (tiLi <= 0) {
        if (体力) 体力->setActive(true);
        return false;
    }
    store("TiLi", tiLi - 1);
    return true;
}

void AdMore::coinTxtUpdate(int coin) {
    // 0 means "read the store", so a caller can refresh the text without knowing the balance.
    if (金币Txt) 金币Txt->text = std::to_string(coin == 0 ? stored("Coin") : coin);
}

void AdMore::isShow(bool show) {
    if (SceneObject* first = object().child(0)) first->setActive(show);
}

// --- PanelSwitch -------------------------------------------------------------------------------

void PanelSwitch::describe(Fields& f) {
    f.field("panel", panel);
    f.op("Show", &PanelSwitch::Show);
    f.op("Hide", &PanelSwitch::Hide);
}
// Does nothing while no panel is assigned, as does Hide.
void PanelSwitch::Show() {
    if (panel) panel->setActive(true);
}
void PanelSwitch::Hide() {
    if (panel) panel->setActive(false);
}

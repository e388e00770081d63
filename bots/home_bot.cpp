#include "bots/home_bot.h"

#include <string>

using namespace eng;

namespace scenario {

namespace {
constexpr const char* kPanel = "AdMore";

std::string at(const std::string& rest) { return std::string(kPanel) + "/" + rest; }

// Taps a message or dialog button when it shows, and says whether it did.
bool tapWhenShown(Bot& bot, const std::string& path, double within) {
    if (!bot.runUntil([&] { return bot.object(path) != nullptr; }, within)) return false;
    return bot.tap(path);
}
}  // namespace

bool playHomeScreen(Bot& bot, BotReport& report) {
    auto note = [&](const std::string& what) { report.milestones.push_back({what, bot.elapsed()}); };
    bot.run(0.5);
    // The sign-in calendar opens by itself on the first start of a run; else from its button.
    if (!bot.object(at("签到"))) bot.tap(at("主页/签到按钮"));
    if (!bot.object(at("签到"))) return false;
    std::string glow;
    for (int d = 1; d <= 7 && glow.empty(); ++d) {
        const std::string g = at("签到/主签到/Day" + std::to_string(d) + "/guang");
        if (bot.object(g)) glow = g;
    }
    if (glow.empty()) {
        note("nothing to claim");
    } else {
        bot.tap(glow);
        if (!tapWhenShown(bot, at("签到/领取/双倍领取"), 1)) return false;
        note("signed in");
        tapWhenShown(bot, at("签到/签到成功"), 1);
    }
    bot.tap(at("签到/关闭"));

    bot.tap(at("主页/抽奖按钮"));
    if (!tapWhenShown(bot, at("抽奖/主抽奖/领取"), 1)) return false;
    // The wheel turns for 8 s and more, then the prize dialog comes 2 s after it stops.
    if (!bot.runUntil([&] { return bot.object(at("抽奖/领取")) != nullptr; }, 40)) return false;
    note("wheel stopped");
    if (!bot.tap(at("抽奖/领取/双倍领取"))) return false;
    note("prize taken");
    tapWhenShown(bot, at("抽奖/领取成功"), 1);
    bot.tap(at("抽奖/主抽奖/关闭"));

    bot.tap(at("主页/体力按钮"));
    if (!tapWhenShown(bot, at("体力/面板/金币体力"), 1)) return false;
    if (bot.object(at("体力/获得体力"))) note("bought stamina");
    if (bot.object(at("金币不足"))) note("too few coins");
    bot.run(0.5);
    return true;
}

}  // namespace scenario

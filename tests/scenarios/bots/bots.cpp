#include "scenarios/bots/bots.h"

#include <cstdio>
#include <functional>
#include <map>

#include "engine/ui.h"
#include "run/startNewDay.h"

namespace scenario {

using namespace eng;

double BotReport::at(const std::string& what) const {
    for (const Milestone& m : milestones)
        if (m.what == what) return m.at;
    return -1;
}

int BotReport::count(const std::string& what) const {
    int n = 0;
    for (const Milestone& m : milestones) n += m.what == what;
    return n;
}

std::string BotReport::text() const {
    std::string out;
    char line[160];
    for (const Milestone& m : milestones) {
        std::snprintf(line, sizeof line, "%8.2f s  %s\n", m.at, m.what.c_str());
        out += line;
    }
    out += finished ? "finished\n" : "did not finish\n";
    return out;
}

namespace {

constexpr double kMorningSeconds = 40;  // black, day image, waking up, stick fading in: about 21 s
constexpr double kChaseSeconds = 300;   // she patrols the whole house; sooner or later she is close

// Watches what a player would notice and notes each change as a milestone: the controls coming
// and going, the screen turning black, a new day's number, the menu.
class Watcher {
public:
    Watcher(Bot& bot, BotReport& report) : m_bot(bot), m_report(report), m_previous(bot.observer) {
        m_bot.observer = [this] {
            look();
            if (m_previous) m_previous();
        };
        look();
    }
    ~Watcher() { m_bot.observer = m_previous; }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    int day() const { return m_day; }
    bool inMenu() const { return m_menu; }

private:
    void note(std::string what) { m_report.milestones.push_back({std::move(what), m_bot.elapsed()}); }

    void look() {
        Engine& e = m_bot.engine();
        if (!m_menu && e.activeSceneName() == "Menu") {
            m_menu = true;
            note("menu");
            return;
        }
        const bool control = m_bot.inControl();
        if (control != m_control) note(control ? "control" : "caught");
        m_control = control;
        float alpha = 0;
        if (SceneObject* b = e.find("Canvas/blackScreenTexture"))
            if (auto* img = b->getComponent<Image>()) alpha = img->drawColor().a;
        const bool black = alpha >= 0.99f;
        if (black && !m_black) note("black");
        m_black = black;
        if (SceneObject* gc = e.find("GameController"))
            if (auto* d = gc->getComponent<startNewDay>()) {
                const int day = static_cast<int>(d->daysCounter);
                if (day != m_day && day > 0) note("day " + std::to_string(day));
                m_day = day;
            }
    }

    Bot& m_bot;
    BotReport& m_report;
    std::function<void()> m_previous;
    bool m_control = false;
    bool m_black = false;
    bool m_menu = false;
    int m_day = 0;
};

// A couple of metres in front of her, where her eyes are turned: walking there meets her face
// to face wherever she is going.
Vec3 inFrontOfHer(Engine& e) {
    SceneObject* v = e.find("VorlaParent");
    if (!v) return Vec3{0};
    Vec3 f = v->forward();
    f.y = 0;
    const float n = glm::length(f);
    return n > 1e-3f ? v->position() + f / n * 2.5f : v->position();
}

// Waits for the controls, walks toward her until she has him, and waits for the next morning to
// hand the controls back (or for the run to end in the menu).
bool caughtOnce(Bot& bot, Watcher& w) {
    if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
    Engine& e = bot.engine();
    // Meet her face to face; if she has turned away by the time he gets there, go round again.
    const double giveUpAt = bot.elapsed() + kChaseSeconds;
    while (bot.inControl()) {
        if (bot.elapsed() >= giveUpAt) return false;
        const Bot::Walk walk = bot.navigate([&] { return inFrontOfHer(e); }, 0.5f, giveUpAt - bot.elapsed(),
                                            [&] { return !bot.inControl(); });
        if (walk == Bot::Walk::TimedOut) return false;
        if (walk == Bot::Walk::Arrived) bot.run(0.5);
    }
    return bot.runUntil([&] { return bot.inControl() || w.inMenu(); }, kMorningSeconds);
}

bool playCaught(Bot& bot, BotReport&, Watcher& w) { return caughtOnce(bot, w); }

bool playDays(Bot& bot, BotReport&, Watcher& w) {
    for (int round = 0; round < 8; ++round) {
        if (!caughtOnce(bot, w)) return false;
        if (w.inMenu()) return true;
    }
    return false;
}

// A piece the player can knock over near the bedroom, and a room to hide in behind a door.
struct NoisePlan {
    const char* piece = "ChairSR1";
    Vec3 hideDoorStand{5.0f, 0, 3.0f};  // inside the children's room, before its door
    Vec3 hideDoor{6.5f, 0, 3.0f};
    Vec3 hideSpot{1.5f, 0, 1.5f};
};

bool playNoisy(Bot& bot, BotReport& report, Watcher&) {
    if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
    Engine& e = bot.engine();
    const NoisePlan plan;
    SceneObject* piece = e.find(plan.piece);
    if (!piece) return false;
    const Vec3 home = piece->position();
    // Walk into it and keep pushing until it lies on the floor.
    bot.navigate([&] { return home; }, 0.3f, 60, [&] {
        SceneObject* p = e.find(plan.piece);
        return !p || glm::distance(p->position(), home) > 0.5f;
    });
    bot.stick(0, 1);
    bot.run(1.0);
    bot.stick(0, 0);
    report.milestones.push_back({"knocked over", bot.elapsed()});
    // Hide: into the children's room, shut the door behind, into the far corner.
    const float y = bot.player() ? bot.player()->position().y : 0;
    const auto at = [y](Vec3 p) { return Vec3{p.x, y, p.z}; };
    if (bot.navigate([&] { return at(plan.hideDoorStand); }, 0.4f, 60) != Bot::Walk::Arrived) return false;
    bot.face(at(plan.hideDoor), 2.0f, 5);
    if (bot.runUntil([&] { return e.find("Canvas/openDoorButton") != nullptr; }, 1)) bot.tap("Canvas/openDoorButton");
    bot.run(1.0);
    if (bot.navigate([&] { return at(plan.hideSpot); }, 0.5f, 20) != Bot::Walk::Arrived) return false;
    report.milestones.push_back({"hidden", bot.elapsed()});
    bot.run(60);  // lie low while she comes to the noise and searches
    return true;
}

using BotFn = bool (*)(Bot&, BotReport&, Watcher&);
const std::map<std::string, BotFn>& bots() {
    static const std::map<std::string, BotFn> table{{"caught", playCaught}, {"days", playDays}, {"noisy", playNoisy}};
    return table;
}

}  // namespace

const std::vector<std::string>& botNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, fn] : bots()) out.push_back(name);
        return out;
    }();
    return names;
}

bool playBot(const std::string& name, Bot& bot, BotReport& report) {
    const auto it = bots().find(name);
    if (it == bots().end()) return false;
    Watcher watcher(bot, report);
    report.finished = it->second(bot, report, watcher);
    bot.stick(0, 0);
    return true;
}

}  // namespace scenario

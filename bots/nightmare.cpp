#include "bots/nightmare.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "engine/ui.h"

namespace scenario {

using namespace eng;

namespace {

constexpr double kMorning = 40;  // black, the day image, waking up
constexpr double kWalk = 120;    // to reach one place
constexpr const char* kPractice = "Item 4: Practice";

bool trace() { return std::getenv("BOT_TRACE") != nullptr; }

// The bite's blood over the screen.
bool bloodShows(Bot& bot) {
    SceneObject* o = bot.object("Canvas/bloodScreenStuck");
    const auto* img = o ? o->getComponent<Image>() : nullptr;
    return img && img->drawColor().a > 0.9f;
}

// The mannequin's face is turned to him (within 20 degrees, seen from above).
bool facesHim(Bot& bot, SceneObject& m) {
    SceneObject* p = bot.player();
    if (!p) return false;
    Vec3 to = p->position() - m.position();
    Vec3 fwd = m.forward();
    to.y = fwd.y = 0;
    if (glm::length(to) < 1e-3f || glm::length(fwd) < 1e-3f) return false;
    return glm::dot(glm::normalize(to), glm::normalize(fwd)) > std::cos(glm::radians(20.0f));
}

// The menu: play, practice, nightmare on, start.
bool throughTheMenu(Bot& bot, BotReport& report) {
    Engine& e = bot.engine();
    const std::string menu = "Canvas/allButtons/Menu", page = "Canvas/allButtons/difficultyMenu",
                      options = "Canvas/OptionButtons";
    if (!bot.runUntil([&] { return bot.object(menu + "/helpButton") != nullptr; }, 20)) return false;
    bot.tap(menu + "/playButton");
    bot.frame();
    if (!bot.object(page)) return false;
    bot.tap(page + "/difficultyDropdown");
    if (!bot.tap(std::string("Canvas/Dropdown List/") + kPractice)) return false;
    bot.run(0.1);
    bot.tap(page + "/playGame");
    bot.run(0.1);
    if (!bot.object(options)) return false;
    if (!bot.object(options + "/nightmareToggle/Checkmark")) bot.tap(options + "/nightmareToggle");
    bot.run(0.1);
    if (!bot.object(options + "/nightmareToggle/Checkmark")) return false;
    report.milestones.push_back({"nightmare on", bot.elapsed()});
    bot.tap(options + "/continueButton");
    return bot.runUntil([&] { return e.activeSceneName() == "Scene"; }, 3);
}

// Watches the mannequin after every frame, as a player would see it turn whenever he passes it
// (also while he chases the rat): notes the first time it has turned from where it stood to face him.
class MannequinWatch {
public:
    MannequinWatch(Bot& bot, std::function<void(std::string)> note)
        : m_bot(bot), m_note(std::move(note)), m_previous(bot.observer) {
        if (SceneObject* m = bot.object("Manikin")) {
            m_standing = m->rotation();
            m_at = m->position();
        }
        m_bot.observer = [this] {
            look();
            if (m_previous) m_previous();
        };
    }
    ~MannequinWatch() { m_bot.observer = m_previous; }
    MannequinWatch(const MannequinWatch&) = delete;
    MannequinWatch& operator=(const MannequinWatch&) = delete;

    bool looked() const { return m_looked; }
    Vec3 at() const { return m_at; }

private:
    void look() {
        SceneObject* m = m_bot.object("Manikin");
        if (m_looked || !m) return;
        if (glm::abs(glm::dot(m->rotation(), m_standing)) > 0.99f || !facesHim(m_bot, *m)) return;
        m_looked = true;
        m_note("the mannequin looks at him");
    }

    Bot& m_bot;
    std::function<void(std::string)> m_note;
    std::function<void()> m_previous;
    Quat m_standing{1, 0, 0, 0};
    Vec3 m_at{0};
    bool m_looked = false;
};

}  // namespace

bool playNightmare(Bot& bot, BotReport& report) {
    Engine& e = bot.engine();
    const auto note = [&](std::string what) {
        if (trace()) std::printf("bot %.1f: %s\n", bot.elapsed(), what.c_str());
        report.milestones.push_back({std::move(what), bot.elapsed()});
    };
    if (!throughTheMenu(bot, report)) return false;
    note("house");
    MannequinWatch mannequin(bot, note);
    bool bitten = false, called = false;
    for (int day = 0; day < 5 && !(bitten && mannequin.looked()); ++day) {
        if (!bot.runUntil([&] { return bot.inControl(); }, kMorning)) return false;
        note("awake");
        // The rat: walk at it until it bites (it bites only while it sits; a running rat is
        // followed to where it sits down again).
        if (!bitten) {
            SceneObject* rat = bot.object("rats/rat1");
            if (!rat) {
                note("no rat");
                return false;
            }
            const double giveUp = bot.elapsed() + kWalk;
            while (!bloodShows(bot) && bot.inControl() && bot.elapsed() < giveUp) {
                const auto w = bot.navigate([&] { return rat->position(); }, 0.2f, 10,
                                            [&] { return bloodShows(bot) || !bot.inControl(); });
                bot.stick(0, 0);
                if (w == Bot::Walk::Arrived) bot.runUntil([&] { return bloodShows(bot); }, 0.3);
            }
            if (!bot.inControl()) continue;
            if (!bloodShows(bot)) return false;
            bitten = true;
            note("bitten");
            bot.stick(0, 0);
        }
        // Its noise drops to the floor and leaves her a marker there.
        if (!called) {
            if (!bot.runUntil([&] { return e.find("TempNavObjects(Clone)") != nullptr; }, 3)) return false;
            called = true;
            note("she is called");
        }
        // Out onto the landing, up to the mannequin (unless it has looked at him already).
        const double giveUp = bot.elapsed() + kWalk;
        while (!mannequin.looked() && bot.inControl() && bot.elapsed() < giveUp) {
            bot.navigate([&] { return mannequin.at(); }, 1.2f, 15,
                         [&] { return mannequin.looked() || !bot.inControl(); });
            bot.stick(0, 0);
            bot.runUntil([&] { return mannequin.looked() || !bot.inControl(); }, 1);
        }
        if (!bot.inControl()) continue;
        if (!mannequin.looked()) return false;
    }
    if (!mannequin.looked() || !bitten) return false;
    // It stands still after five seconds and is gone half a minute after that.
    if (!bot.runUntil([&] { return bot.object("Manikin") == nullptr; }, 40)) return false;
    note("the mannequin is gone");
    return true;
}

}  // namespace scenario

/*
 * Polls for the scene objects that mark a lost run from the bot's observer, latching what it finds
 * so later calls don't note it again; the closing wait then reads the latched film.
 */
#include "bots/days_end.h"

namespace scenario {

namespace {

// Each film's first shot: the camera that shows it.
struct Film {
    const char* name;
    const char* camera;
};
const Film kFilms[] = {
    {"car", "gameOverGarage/PlayerendScene3"},
    {"guillotine", "endScene2"},
    {"over", "gameOverBedroom/gameOverCam1"},
};

}  // namespace

GameOverWatcher::GameOverWatcher(Bot& bot, BotReport& report) : m_bot(bot), m_report(report), m_previous(bot.observer) {
    m_bot.observer = [this] {
        look();
        if (m_previous) m_previous();
    };
}

// Puts back the observer saved at construction, so nested watchers must be destroyed in reverse
// order.
GameOverWatcher::~GameOverWatcher() { m_bot.observer = m_previous; }

void GameOverWatcher::look() {
    if (m_film.empty())
        for (const Film& f : kFilms)
            if (m_bot.object(f.camera)) {
                m_film = f.name;
                m_report.milestones.push_back({std::string("film: ") + f.name, m_bot.elapsed()});
            }
    if (!m_text && m_bot.object("Canvas/gameOverText")) {
        m_text = true;
        m_report.milestones.push_back({"game over", m_bot.elapsed()});
    }
}

bool gameOverToMenu(Bot& bot, const GameOverWatcher& films, const std::function<bool()>& inMenu, double maxSeconds) {
    bot.runUntil(inMenu, maxSeconds);
    // The film is read after the wait, so one first seen during it counts; on a timeout inMenu()
    // is still false.
    return !films.film().empty() && inMenu();
}

}  // namespace scenario

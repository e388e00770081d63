#pragma once
// The end of a lost run as a player sees it: which game-over film plays (its first shot's camera),
// the game-over text, then the menu. The days bot watches for it while it plays.
#include <functional>
#include <string>

#include "bots/bots.h"

namespace scenario {

/// Notes "film: car", "film: guillotine" or "film: over" (she stands over the bed) when a film's
/// first shot shows, and "game over" when its text does, as milestones of `report`. Chains the
/// bot's observer while it lives.
class GameOverWatcher {
public:
    GameOverWatcher(Bot& bot, BotReport& report);
    ~GameOverWatcher();
    GameOverWatcher(const GameOverWatcher&) = delete;
    GameOverWatcher& operator=(const GameOverWatcher&) = delete;

    /// The film seen, or empty.
    const std::string& film() const { return m_film; }

private:
    void look();

    Bot& m_bot;
    BotReport& m_report;
    std::function<void()> m_previous;
    std::string m_film;
    bool m_text = false;
};

/// After the last capture: waits out the film (up to `maxSeconds`) until the menu; true when a
/// film played and the menu came.
bool gameOverToMenu(Bot& bot, const GameOverWatcher& films, const std::function<bool()>& inMenu,
                    double maxSeconds = 60);

}  // namespace scenario

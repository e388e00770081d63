#include "bots/bots.h"
#include "bots/attic.h"
#include "bots/home_bot.h"

#include "bots/trapped.h"

#include "bots/car_bot.h"
#include "bots/door.h"
#include "bots/nightmare.h"

#include <cstdio>
#include <functional>
#include <cmath>
#include <map>
#include <optional>

#include "bots/found_bot.h"
#include "bots/held_item.h"
#include "bots/maniac_bot.h"
#include "bots/keys.h"
#include "bots/days_end.h"
#include "engine/navigation.h"
#include "engine/ui.h"
#include "bots/weapon_bots.h"
#include "bots/winch.h"
#include "bots/sauna_bot.h"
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
// She patrols the whole house and comes by sooner or later; on the second morning the bedroom
// door is locked again and he calls her with a noise.
constexpr double kChaseSeconds = 900;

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
    bool black() const { return m_black; }

private:
    void note(std::string what) { m_report.milestones.push_back({std::move(what), m_bot.elapsed()}); }

    void look() {
        Engine& e = m_bot.engine();
        if (!m_menu && e.activeSceneName() == "Menu") {
            m_menu = true;
            note("menu");
            return;
        }
        // The paused game's panel hides the controls without taking them.
        const bool paused = m_bot.object("Canvas/optionMenu") != nullptr;
        if (paused != m_paused) note(paused ? "paused" : "resumed");
        m_paused = paused;
        const bool control = m_bot.inControl();
        if (control != m_control && !paused) note(control ? "control" : "caught");
        if (!paused) m_control = control;
        float alpha = 0;
        if (SceneObject* b = m_bot.object("Canvas/blackScreenTexture"))
            if (auto* img = b->getComponent<Image>()) alpha = img->drawColor().a;
        const bool black = alpha >= 0.99f;
        if (black && !m_black) note("black");
        m_black = black;
        if (SceneObject* gc = m_bot.object("GameController"))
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
    bool m_paused = false;
    bool m_black = false;
    bool m_menu = false;
    int m_day = 0;
};

// A couple of metres in front of her, where her eyes are turned: walking there meets her face
// to face wherever she is going. When that point is off the walkable floor (she faces a wall),
// he waits the same distance from her on his own side instead of walking into her.
Vec3 inFrontOfHer(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    if (!v) return Vec3{0};
    const Vec3 at = v->position();
    Vec3 f = v->forward();
    f.y = 0;
    const float n = glm::length(f);
    const Vec3 front = n > 1e-3f ? at + f / n * 2.5f : at;
    auto* nav = bot.engine().module<NavModule>();
    const std::optional<Vec3> onFloor = nav ? nav->samplePosition(front, 0.5f) : std::nullopt;
    if (onFloor && glm::distance(*onFloor, front) < 0.5f) return front;
    SceneObject* p = bot.player();
    Vec3 away = p ? p->position() - at : Vec3{0};
    away.y = 0;
    const float m = glm::length(away);
    return m > 1e-3f ? at + away / m * 2.5f : front;
}

// The pieces of furniture a player walking into them knocks over, each with the side to push it
// from (an offset from where it stands) so that it falls into the room and not against a wall.
struct Tippable {
    const char* name;
    Vec3 pushFrom;
};
const Tippable kTippable[] = {
    {"ChairSR1", {0.6f, 0, 0}},
    {"LjusstakeHall", {0.8f, 0, 0}},
    {"LjusstakeHall2", {0.8f, 0, 0}},
};

bool lyingDown(const SceneObject& o) { return (o.rotation() * Vec3(0, 1, 0)).y < 0.5f; }

// The nearest tippable piece standing on the player's floor, or null.
const Tippable* nearestStandingPiece(Engine& e, const Vec3& at) {
    const Tippable* best = nullptr;
    float bestDistance = 1e9f;
    for (const Tippable& t : kTippable) {
        SceneObject* piece = e.find(t.name);  // a knocked-over piece carries "(Clone)" in its name
        if (!piece || lyingDown(*piece) || std::fabs(piece->position().y - at.y) > 2.5f) continue;
        const float d = glm::distance(piece->position(), at);
        if (d < bestDistance) {
            best = &t;
            bestDistance = d;
        }
    }
    return best;
}

// Walks round to the side it is pushed from and into it until it lies on the floor; true if it
// fell.
bool knockOver(Bot& bot, const Tippable& t) {
    SceneObject* piece = bot.engine().find(t.name);
    if (!piece) return false;
    const Vec3 home = piece->position();
    const Vec3 from = home + t.pushFrom;
    bot.navigate([&] { return from; }, 0.3f, 30);
    bot.face(home, 5, 5);
    return bot.shove(
        *piece, [&] { return lyingDown(*piece); }, 10);
}

// Waits for the controls, walks toward her until she has him, and waits for the next morning to
// hand the controls back (or for the run to end in the menu). When she has not come for a
// minute (the bedroom door is locked again on the second morning), he knocks a piece of
// furniture over to call her.
bool caughtOnce(Bot& bot, Watcher& w, BotReport& report) {
    if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
    Engine& e = bot.engine();
    const double giveUpAt = bot.elapsed() + kChaseSeconds;
    double callAt = bot.elapsed() + 60;
    while (bot.inControl()) {
        if (bot.elapsed() >= giveUpAt) return false;
        // Meet her face to face; if she has turned away by the time he gets there, go round again.
        const double until = callAt > bot.elapsed() ? callAt : giveUpAt;
        const Bot::Walk walk = bot.navigate([&] { return inFrontOfHer(bot); }, 0.5f, until - bot.elapsed(),
                                            [&] { return !bot.inControl(); });
        if (walk == Bot::Walk::Arrived) bot.run(0.5);
        if (walk == Bot::Walk::TimedOut && bot.elapsed() >= callAt && bot.inControl()) {
            callAt = giveUpAt;  // once a day
            SceneObject* p = bot.player();
            if (const Tippable* piece = p ? nearestStandingPiece(e, p->position()) : nullptr)
                if (knockOver(bot, *piece)) report.milestones.push_back({"knocked over", bot.elapsed()});
        }
    }
    // Held in one of her traps he has lost the controls before she has him: the day ends when she
    // gets there. Then the morning.
    if (!bot.runUntil([&] { return w.black() || w.inMenu(); }, kChaseSeconds)) return false;
    return bot.runUntil([&] { return bot.inControl() || w.inMenu(); }, kMorningSeconds);
}

bool playCaught(Bot& bot, BotReport& report, Watcher& w) { return caughtOnce(bot, w, report); }

bool trappedRow(Bot& bot, BotReport& report, Watcher&) { return playTrapped(bot, report); }

// Caught every morning until the days run out; the run ends in the game-over film the stored
// rotation picks, and then the menu.
bool playDays(Bot& bot, BotReport& report, Watcher& w) {
    GameOverWatcher films(bot, report);
    const auto inMenu = [&] { return w.inMenu(); };
    for (int round = 0; round < 8; ++round) {
        const bool next = caughtOnce(bot, w, report);
        if (!films.film().empty() || w.inMenu()) return gameOverToMenu(bot, films, inMenu);
        if (!next) return false;
    }
    return false;
}

// Where the noisy bot hides after the noise: the children's room, behind its shut door. The
// door swings into the room, so he shuts it from inside, looking at the open leaf.
struct Hideout {
    const char* door = "door2";
    Vec3 inside{4.0f, 0, 2.2f};  // in the room, clear of the leaf's swing
    Vec3 corner{3.0f, 0, 1.4f};  // between the bed and the wardrobe, out of sight of the door
    // In the bedroom, where the noise calls her; the next ones when the item did not reach the
    // floor there (the chair, shoved out of its place on his way, caught it).
    Vec3 dropAt[3] = {{4.6f, 0, 7.0f}, {3.4f, 0, 7.2f}, {3.4f, 0, 8.3f}};
};

// The middle of a door leaf (it hangs from its hinge along its own x axis).
Vec3 leafMiddle(const SceneObject& door) { return door.position() + door.rotation() * Vec3(0.65f, 1.5f, 0); }

// Where she is: down in the cellar.
bool inTheCellar(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    return v && v->position().y < -1.8f;
}

// How long he waits for her to be well away: her rounds pick waypoints at random and can go a
// quarter of an hour without the cellar or the yard.
constexpr double kAwayWithinSeconds = 1800;

// Keeps still in the bedroom's far corner, round the bed from where he woke (she passes by the
// bed on her rounds without noticing him there), until `away` holds; false if it never does.
bool waitInTheBedroomCorner(Bot& bot, const std::function<bool()>& away) {
    const float floor = bot.player() ? bot.player()->position().y - 1.38f : 0;
    for (const Vec3& p : {Vec3{3.1f, floor, 10.6f}, Vec3{0.8f, floor, 11.2f}})
        if (!bot.walkTo(p, 0.3f, 10)) return false;
    return bot.runUntil(away, kAwayWithinSeconds);
}

// Drops the held item at the hideout's first spot; when it did not reach the floor, picks it up
// again and tries the next spot. True once it lies on the floor.
bool dropOnTheFloor(Bot& bot, BotReport& report, const Hideout& hide) {
    const PickUp::Item* item = itemInHand(bot);
    if (!item) return false;
    const float floor = bot.player() ? bot.player()->position().y - 1.38f : 0;
    for (const Vec3& p : hide.dropAt) {
        if (bot.navigate([&] { return Vec3{p.x, floor, p.z}; }, 0.4f, 60) != Bot::Walk::Arrived) return false;
        if (!itemInHand(bot)) {
            SceneObject* copy = bot.engine().find(std::string(item->templ) + "(Clone)");
            if (!copy || !pickUpItem(bot, report, LooseItem{copy, item})) return false;
        }
        if (dropHeldItem(bot, report)) return true;
        if (!bot.inControl()) return false;
    }
    return false;
}

// One day's try of the noisy bot: from the morning's controls to hidden behind the shut door.
// False when it did not get there (she caught him on the way, or a step failed).
bool noisyDay(Bot& bot, BotReport& report) {
    Engine& e = bot.engine();
    const Hideout hide;
    // Wait till she is well away, down in the cellar (from the yard she is back too soon), so that
    // there is time to fetch the item, and to hide before she comes running to the noise.
    const float floor = bot.player() ? bot.player()->position().y - 1.38f : 0;
    // Caught while he waits, he stops waiting: the day is over.
    const auto awayOrCaught = [&] { return inTheCellar(bot) || !bot.inControl(); };
    if (!waitInTheBedroomCorner(bot, awayOrCaught) || !bot.inControl()) return false;
    // The noise: he fetches the nearest item of the run's layout and lets it fall in the bedroom.
    const std::vector<LooseItem> items = goToNearestItems(bot, report);
    const bool holding = pickUpOneOf(bot, report, items);
    // With it in his hand, back to the corner till she is down in the cellar again: while he
    // fetched it she may have come back from the yard.
    const auto at = [floor](Vec3 p) { return Vec3{p.x, floor, p.z}; };
    if (!holding ||
        bot.navigate(
            [&] {
                return at({3.1f, 0, 10.6f});
            },
            0.4f, 60) != Bot::Walk::Arrived ||
        !waitInTheBedroomCorner(bot, awayOrCaught) || !bot.inControl())
        return false;
    if (!dropOnTheFloor(bot, report, hide)) return false;
    // Hide: into the children's room, shut the door behind, into the far corner.
    SceneObject* door = e.find(hide.door);
    if (!door || bot.navigate([&] { return at(hide.inside); }, 0.4f, 60) != Bot::Walk::Arrived) return false;
    if (door->tag().find("Open") != std::string::npos) {
        bot.face(leafMiddle(*door), 2.0f, 5);
        if (bot.runUntil([&] { return e.find("Canvas/openDoorButton") != nullptr; }, 1))
            bot.tap("Canvas/openDoorButton");
        bot.run(1.5);
    }
    if (bot.navigate([&] { return at(hide.corner); }, 0.5f, 20) != Bot::Walk::Arrived) return false;
    report.milestones.push_back({"hidden", bot.elapsed()});
    bot.run(30);  // lie low while she comes to the noise and searches
    return true;
}

// How many times the noisy bot tries: when she catches him on the way (fetching the item, or back
// in the corner with it) he wakes in bed the next morning and starts over; when a step fails with
// him free he starts over at once. The fifth capture ends the game.
constexpr int kNoisyTries = 10;

bool playNoisy(Bot& bot, BotReport& report, Watcher& w) {
    for (int tries = 0; tries < kNoisyTries; ++tries) {
        if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
        if (noisyDay(bot, report)) return true;
        if (w.inMenu()) return false;
        // A step failed with him still free (a door locked again in the morning, an item out of
        // reach): he starts over from the corner, waiting for her to go down again.
        if (bot.inControl()) continue;
        // Caught: the end of the day runs until the next morning gives the controls back.
        if (!bot.runUntil([&] { return bot.inControl() || w.inMenu(); }, kChaseSeconds) || w.inMenu()) return false;
    }
    return false;
}

// Once she is down in the cellar, out through the living-room window and round the house into the
// backyard, where he walks over the well's low curb and falls in: the fall kills, and he wakes in
// bed the next morning.
bool playWell(Bot& bot, BotReport& report, Watcher& w) {
    if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
    Engine& e = bot.engine();
    // She walks her rounds on the ground floor too, and the way down passes the kitchen and the
    // living room's arch: wait till she is down in the cellar.
    if (!waitInTheBedroomCorner(bot, [&] { return inTheCellar(bot); })) return false;
    report.milestones.push_back({"she is in the cellar", bot.elapsed()});
    // Down to the living room, into the volume by the window where the jump is offered.
    const Vec3 byTheWindow{1.0f, 0, 3.0f};
    if (bot.navigate([&] { return byTheWindow; }, 0.3f, 120) != Bot::Walk::Arrived) return false;
    report.milestones.push_back({"at the window", bot.elapsed()});
    SceneObject* p = bot.player();
    if (!p || !bot.face({-2.0f, p->position().y, 3.0f}, 2.0f, 5)) return false;
    if (!bot.runUntil([&] { return e.find("Canvas/openDoorButton") != nullptr; }, 2)) return false;
    bot.tap("Canvas/openDoorButton");
    // The player is away for the jump and comes back outside, west of the house.
    if (!bot.runUntil([&] { return bot.player() && bot.player()->position().x < -0.5f; }, 5)) return false;
    report.milestones.push_back({"outside", bot.elapsed()});
    // Away from the window first: while it can jump back in, the open button stays offered.
    p = bot.player();
    if (!p || !bot.walkTo({-4.0f, p->position().y, 3.0f}, 0.4f, 10)) return false;
    // Round to the backyard, to the well's south side; then straight on over the curb.
    const Vec3 wellSide{12.0f, 0, 16.2f};
    if (bot.navigate([&] { return wellSide; }, 0.3f, 120) != Bot::Walk::Arrived) return false;
    p = bot.player();
    if (!p || !bot.face({12.0f, p->position().y, 18.0f}, 2.0f, 5)) return false;
    bot.stick(0, 1);
    const bool fell = bot.runUntil([&] { return !bot.player() || bot.player()->position().y < -2.0f; }, 5);
    bot.stick(0, 0);
    if (!fell) return false;
    report.milestones.push_back({"fell", bot.elapsed()});
    // The landing ends the day; the next morning hands the controls back.
    if (!bot.runUntil([&] { return !bot.inControl(); }, 5)) return false;
    return bot.runUntil([&] { return bot.inControl() || w.inMenu(); }, kMorningSeconds);
}

// Where she is against him: on his floor (her feet within a storey's half of his) and how far.
float herDistanceOnMyFloor(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    SceneObject* p = bot.player();
    if (!v || !p) return 1e9f;
    const Vec3 a = v->position(), b = p->position() - Vec3(0, 1.38f, 0);
    if (std::fabs(a.y - b.y) > 1.8f) return 1e9f;
    return glm::distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z));
}

// Hides in a place through its button: walks into the volume beside it until the button shows,
// taps it; true once the player is switched off (in the hidden view).
bool hideIn(Bot& bot, const std::string& volume, const std::string& button, double maxSeconds) {
    SceneObject* v = bot.object(volume);
    if (!v) return false;
    const Vec3 at = v->position();
    const auto shown = [&] { return bot.object(button) != nullptr; };
    if (bot.navigate([&] { return at; }, 0.4f, maxSeconds, shown) == Bot::Walk::TimedOut && !shown()) return false;
    bot.stick(0, 0);
    if (!bot.runUntil(shown, 2) || !bot.tap(button)) return false;
    return bot.runUntil([&] { return bot.player() == nullptr; }, 1);
}

// How long he lies hidden: until she has been away from his floor (or far along it) for a while,
// or the day ends with her finding him.
enum class Hidden { SheWent, Found, TimedOut };
Hidden lieHidden(Bot& bot, Watcher& w, double maxSeconds) {
    const int day = w.day();
    double awayFor = 0;
    bool cameBy = false;
    for (double t = 0; t < maxSeconds; t += bot.dt()) {
        if (w.day() != day) return Hidden::Found;  // the day ended with him in there
        if (SceneObject* v = bot.object("VorlaParent")) {
            // He cannot see her from where he lies; he hears her steps come near and go.
            const float d = [&] {
                SceneObject* view = nullptr;
                for (const char* n : {"bedCam1Holder", "bedCam2Holder", "bedCam3Holder", "coffinHead1", "coffinHead2"})
                    if (SceneObject* o = bot.object(n)) view = o;
                if (!view) return 1e9f;
                const Vec3 a = v->position(), b = view->position();
                return std::fabs(a.y - b.y) > 1.8f ? 1e9f : glm::distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z));
            }();
            // Her steps on his floor within hearing count as coming by, even when she turns off
            // short of the bed.
            if (d < 9) cameBy = true;
            awayFor = d > 10 ? awayFor + bot.dt() : 0;
            if (cameBy && awayFor > 5) return Hidden::SheWent;
        }
        bot.frame();
    }
    return Hidden::TimedOut;
}

// Hears her come up to his floor, hides under the nearest bed and lies still: she passes (he
// comes out once her steps are gone) or, when she followed him there, looks under the bed and
// the day ends under it; then down to the crypt's coffin and the same again.
bool playHider(Bot& bot, BotReport& report, Watcher& w) {
    const auto note = [&](std::string what) { report.milestones.push_back({std::move(what), bot.elapsed()}); };
    // When she catches him on his way to the bed, the day ends; he tries again the next morning.
    const auto underTheBed = [&] { return bot.object("bedCam1Holder") != nullptr; };
    for (int day = 0;; ++day) {
        if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
        if (!bot.runUntil([&] { return herDistanceOnMyFloor(bot) < 9; }, kAwayWithinSeconds)) return false;
        note("heard her coming");
        if (hideIn(bot, "bedTrigger1", "Canvas/allBedButtons/bedButton1", 20) && underTheBed()) break;
        if (day == 3 || bot.inControl()) return false;
        note("caught before the bed");
        if (!bot.runUntil([&] { return bot.inControl() || w.inMenu(); }, kMorningSeconds) || w.inMenu()) return false;
    }
    note("under the bed");
    const Hidden bed = lieHidden(bot, w, 300);
    if (bed == Hidden::TimedOut) return false;
    if (bed == Hidden::Found) {
        note("found under the bed");
        if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
    } else {
        note("she passed the bed");
        if (!bot.tap("Canvas/allBedButtons/bedButton1")) return false;
        if (!bot.runUntil([&] { return bot.inControl(); }, 1)) return false;
        note("out from under the bed");
    }
    // Down to the crypt once she is up in the attic or out in the yard, clear of the stairs and
    // the cellar. Out in the yard means well away from the back door: a step outside it she is a
    // few metres from the hall, and the first creaking board on his way brings her straight back.
    const auto farAway = [&] {
        SceneObject* v = bot.object("VorlaParent");
        return enemyWellAwayInTheYard(bot) || (v && v->position().y > 6.5f);
    };
    if (!bot.runUntil(farAway, kAwayWithinSeconds)) return false;
    note("she is far away");
    if (!hideIn(bot, "coffinTrigger4", "Canvas/allBedButtons/CoffinButton1", 240)) return false;
    note("in the coffin");
    const Hidden coffin = lieHidden(bot, w, 900);
    if (coffin == Hidden::Found) {
        note("found in the coffin");
        return bot.runUntil([&] { return bot.inControl() || w.inMenu(); }, kMorningSeconds);
    }
    if (coffin == Hidden::TimedOut)
        note("she did not come by");
    else
        note("she passed the coffin");
    if (!bot.tap("Canvas/allBedButtons/CoffinButton1")) return false;
    if (!bot.runUntil([&] { return bot.inControl(); }, 1)) return false;
    note("out of the coffin");
    return true;
}

// The way in, as a new player takes it: waits on the start screen for the consent screen, opens
// the privacy policy from it and agrees, waits on the menu for the play picture to fade in and
// taps it, picks the difficulty from the drop-down, turns fog on, starts, waits for the
// controls, pauses (time stops) and resumes, and walks out from the bed.
constexpr const char* kDifficultyEntries[] = {"Extreme", "Hard", "Normal", "Easy", "Practice"};

bool playMenu(Bot& bot, BotReport& report, Watcher&, const std::string& choice) {
    Engine& e = bot.engine();
    const auto note = [&](std::string what) { report.milestones.push_back({std::move(what), bot.elapsed()}); };
    int entry = -1;
    for (int i = 0; i < 5; ++i)
        if (choice == kDifficultyEntries[i] || (choice.empty() && i == 2)) entry = i;
    if (entry < 0) {
        note("no difficulty '" + choice + "'");
        return false;
    }
    const std::string menu = "Canvas/allButtons/Menu", page = "Canvas/allButtons/difficultyMenu",
                      options = "Canvas/OptionButtons";
    // The start screen gives way to the consent screen after a moment; it asks on every launch.
    if (!bot.runUntil([&] { return e.activeSceneName() == "policy"; }, 5)) return false;
    note("consent screen");
    if (!bot.tap("Canvas/Panel/PolicyButton")) return false;
    note("read the policy");
    if (!bot.tap("Canvas/Panel/AgreeButton")) return false;
    note("agreed");
    if (!bot.runUntil([&] { return e.activeSceneName() == "Menu"; }, 1)) return false;
    // The side buttons show once the play picture has faded in and takes a touch.
    if (!bot.runUntil([&] { return bot.object(menu + "/helpButton") != nullptr; }, 20)) return false;
    note("play ready");
    bot.tap(menu + "/playButton");
    if (!bot.object(page)) return false;
    bot.tap(page + "/difficultyDropdown");
    const std::string item = "Canvas/Dropdown List/Item " + std::to_string(entry) + ": " + kDifficultyEntries[entry];
    if (!bot.tap(item)) return false;
    bot.run(0.1);
    note(std::string("difficulty ") + kDifficultyEntries[entry]);
    bot.tap(page + "/playGame");
    if (!bot.object(options)) return false;
    bot.run(0.1);
    // On extreme the fog is forced on and the toggle locked; otherwise he switches it on.
    const auto fogOn = [&] {
        SceneObject* t = bot.object(options + "/fogToggle/Checkmark");
        return t != nullptr;
    };
    if (!fogOn()) bot.tap(options + "/fogToggle");
    bot.run(0.1);
    if (fogOn()) note("fog on");
    bot.tap(options + "/continueButton");
    if (!bot.runUntil([&] { return e.activeSceneName() == "Scene"; }, 2)) return false;
    note("house");
    if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
    // Pause (the options button shows once the stick has faded in): the game's clock holds still
    // for a second of frames, then runs again on resume.
    if (!bot.runUntil([&] { return bot.object("Canvas/optionButton") != nullptr; }, 10)) return false;
    bot.tap("Canvas/optionButton");
    if (!bot.object("Canvas/optionMenu")) return false;
    const double before = e.time().time;
    for (int i = 0; i < 50; ++i) bot.frame();
    if (e.time().time == before) note("time stopped");
    bot.tap("Canvas/optionMenu/closeButton");
    bot.run(0.5);
    if (e.time().time > before && bot.inControl()) note("time runs");
    // Out from the bed, round its foot into the room.
    SceneObject* p = bot.player();
    if (!p) return false;
    const Vec3 from = p->position();
    if (!bot.walkTo({3.1f, from.y, 10.6f}, 0.3f, 10)) return false;
    note("walked");
    return true;
}

using BotFn = bool (*)(Bot&, BotReport&, Watcher&, const std::string& option);
template <bool (*F)(Bot&, BotReport&, Watcher&)>
bool noOption(Bot& bot, BotReport& report, Watcher& w, const std::string&) {
    return F(bot, report, w);
}
// A bot of its own file: it plays with the report alone (the watcher notes what it sees anyway).
template <bool (*F)(Bot&, BotReport&)>
bool ownFile(Bot& bot, BotReport& report, Watcher&, const std::string&) {
    return F(bot, report);
}
const std::map<std::string, BotFn>& bots() {
    // One row per bot, in name order.
    static const std::map<std::string, BotFn> table{
        {"attic", [](Bot& b, BotReport& r, Watcher&, const std::string& o) { return playAttic(b, r, o); }},
        {"car", [](Bot& b, BotReport& r, Watcher&, const std::string& o) { return playCar(b, r, o); }},
        {"caught", noOption<playCaught>},
        {"days", noOption<playDays>},
        {"door", [](Bot& b, BotReport& r, Watcher&, const std::string& o) { return playDoor(b, r, o); }},
        {"found", ownFile<playFound>},
        {"hider", noOption<playHider>},
        {"home", ownFile<playHomeScreen>},
        {"items", ownFile<playItems>},
        {"maniac", ownFile<playManiac>},
        {"keys", ownFile<playKeys>},
        {"melon", ownFile<playMelon>},
        {"menu", playMenu},
        {"nightmare", ownFile<playNightmare>},
        {"noisy", noOption<playNoisy>},
        {"sauna", ownFile<playSauna>},
        {"shooter", ownFile<playShooter>},
        {"trapped", noOption<trappedRow>},
        {"well", noOption<playWell>},
        {"winch", ownFile<playWinch>},
    };
    return table;
}

// "name" or "name:option".
std::pair<std::string, std::string> splitName(const std::string& full) {
    const size_t colon = full.find(':');
    if (colon == std::string::npos) return {full, ""};
    return {full.substr(0, colon), full.substr(colon + 1)};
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

bool isBot(const std::string& name) { return bots().count(splitName(name).first) > 0; }

std::string botStartScene(const std::string& name) {
    const std::string bare = splitName(name).first;
    if (bare == "menu") return "";
    if (bare == "home") return "Home";
    if (bare == "door" || bare == "nightmare" || bare == "maniac" || bare == "car") return "Menu";
    return "Scene";
}

bool playBot(const std::string& name, Bot& bot, BotReport& report) {
    const auto [bare, option] = splitName(name);
    const auto it = bots().find(bare);
    if (it == bots().end()) return false;
    Watcher watcher(bot, report);
    try {
        report.finished = it->second(bot, report, watcher, option);
    } catch (const Bot::OutOfFrames&) {
        report.milestones.push_back({"out of frames", bot.elapsed()});
        report.finished = false;
    }
    bot.stick(0, 0);
    return true;
}

}  // namespace scenario

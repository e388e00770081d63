// Bot "found": the hider's other outcome, played on purpose. He waits in the bedroom beside the
// bed, where its hide button shows, facing the door; when she comes and sees him, he slips under
// the bed before her eyes. She follows him there, looks under the bed, and the day ends under it;
// the next morning hands him the controls again.
#include "bots/found_bot.h"

#include <cmath>

#include "enemy/EnemyAIVorla.h"
#include "run/startNewDay.h"

namespace scenario {

using namespace eng;

namespace {

constexpr double kMorningSeconds = 40;
// Her rounds pick waypoints at random: she comes up to the bedroom sooner or later.
constexpr double kComesWithinSeconds = 1800;
// He slips in while she is this close and sees him: near enough that she keeps him in mind to
// the bed, far enough that she cannot grab him first.
constexpr float kSlipInWithin = 7.0f;
constexpr const char* kButton = "Canvas/allBedButtons/bedButton1";

void note(const Bot& bot, BotReport& report, std::string what) {
    report.milestones.push_back({std::move(what), bot.elapsed()});
}

int dayOf(const Bot& bot) {
    SceneObject* gc = bot.object("GameController");
    auto* d = gc ? gc->getComponent<startNewDay>() : nullptr;
    return d ? static_cast<int>(d->daysCounter) : 0;
}

// Her distance to him on his floor (her feet within a storey's half of his), or far.
float herDistance(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    SceneObject* p = bot.player();
    if (!v || !p) return 1e9f;
    const Vec3 a = v->position(), b = p->position() - Vec3(0, 1.38f, 0);
    if (std::fabs(a.y - b.y) > 1.8f) return 1e9f;
    return glm::length(Vec2{a.x - b.x, a.z - b.z});
}

// She has seen him and is after him: what her eyes turned on him and the hunt music tell a player.
bool sheSeesHim(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    auto* ai = v ? v->getComponent<EnemyAIVorla>() : nullptr;
    return ai && ai->seePlayer && ai->vorlaIsFollow;
}

// She has grabbed him: the capture runs and the day ends.
bool sheHasHim(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    auto* ai = v ? v->getComponent<EnemyAIVorla>() : nullptr;
    return ai && ai->playerGetCaught;
}

}  // namespace

bool playFound(Bot& bot, BotReport& report) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
        const int day = dayOf(bot);
        // Into the bed's volume until its button shows, then turn to face the bedroom's door.
        SceneObject* volume = bot.object("bedTrigger1");
        if (!volume) return false;
        const Vec3 at = volume->position();
        const auto shown = [&] { return bot.object(kButton) != nullptr; };
        if (bot.navigate([&] { return at; }, 0.3f, 20, shown) == Bot::Walk::TimedOut && !shown()) return false;
        SceneObject* p = bot.player();
        if (!p || !bot.face({6.0f, p->position().y, 9.0f}, 3, 5) || !shown()) return false;
        note(bot, report, "by the bed");
        if (!bot.runUntil([&] { return !bot.inControl() || (sheSeesHim(bot) && herDistance(bot) < kSlipInWithin); },
                          kComesWithinSeconds))
            return false;
        if (!bot.inControl()) {
            // Grabbed before he could slip in: the day ends; he tries again the next morning.
            note(bot, report, "caught by the bed");
            continue;
        }
        note(bot, report, "she sees him");
        // She may first see him within her reach (coming round the door): she grabs him as he taps.
        if (!bot.tap(kButton) || !bot.runUntil([&] { return bot.player() == nullptr || sheHasHim(bot); }, 1))
            return false;
        if (sheHasHim(bot)) {
            note(bot, report, "caught by the bed");
            continue;
        }
        note(bot, report, "under the bed");
        // She comes to the bed, looks under it, and the day ends with him there.
        if (!bot.runUntil([&] { return dayOf(bot) != day; }, 60)) return false;
        note(bot, report, "found under the bed");
        if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
        note(bot, report, "the next morning");
        return true;
    }
    return false;
}

}  // namespace scenario

#include "bots/weapon_bots.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics.h"
#include "weapons/weapons.h"

namespace scenario {

using namespace eng;

namespace {

constexpr double kMorning = 40;  // until the controls are handed over
const std::string kCam = "Player/playerHead/Main Camera";
const std::string kHand = kCam + "/handHolder/";

void note(Bot& bot, BotReport& report, const std::string& what) { report.milestones.push_back({what, bot.elapsed()}); }

SceneObject* eye(const Bot& bot) { return bot.object(kCam + "/seeHolder"); }
SceneObject* her(const Bot& bot) { return bot.object("VorlaParent"); }

// The eye's pitch error toward a point, degrees (positive: look up).
float pitchError(const SceneObject& e, const Vec3& target) {
    const Vec3 to = glm::normalize(target - e.position());
    const Vec3 f = e.forward();
    return (std::asin(std::clamp(to.y, -1.0f, 1.0f)) - std::asin(std::clamp(f.y, -1.0f, 1.0f))) * kRad2Deg;
}
float yawError(const SceneObject& p, const Vec3& target) {
    const Vec3 to = target - p.position();
    const Vec3 f = p.forward();
    return std::atan2(f.z * to.x - f.x * to.z, f.x * to.x + f.z * to.z) * kRad2Deg;
}

// Turns and tips the head with the look pad, one frame; true when the eye points at the target
// within `tolerance` degrees both ways. `sign` learns which way the pad tips the head.
bool aimStep(Bot& bot, const Vec3& target, float tolerance, float& sign, float& previous) {
    SceneObject* p = bot.player();
    SceneObject* e = eye(bot);
    if (!p || !e) return false;
    const float yaw = yawError(*p, target), pitch = pitchError(*e, target);
    if (std::fabs(yaw) <= tolerance && std::fabs(pitch) <= tolerance) return true;
    if (std::fabs(pitch) > previous + 0.01f && std::fabs(yaw) <= tolerance) sign = -sign;
    previous = std::fabs(pitch);
    bot.look(std::clamp(yaw * 0.5f, -30.0f, 30.0f), sign * std::clamp(pitch * 0.3f, -10.0f, 10.0f));
    bot.frame();
    return false;
}

bool aimAt(Bot& bot, const Vec3& target, double maxSeconds, float tolerance = 2.0f) {
    bot.stick(0, 0);
    float sign = 1, previous = 1e9f;
    for (double t = 0; t < maxSeconds; t += bot.dt())
        if (aimStep(bot, target, tolerance, sign, previous)) return true;
    return false;
}

bool shown(const Bot& bot, const std::string& path) { return bot.object(path) != nullptr; }

// Walks up to a loose thing, aims at it and taps the action button; true once `done` holds.
bool take(Bot& bot, const Vec3& at, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3 && !done(); ++attempt) {
        if (bot.navigate([&] { return at; }, 1.3f, 60, [&] { return !bot.inControl(); }) != Bot::Walk::Arrived)
            continue;
        if (!aimAt(bot, at, 4)) continue;
        if (!bot.runUntil([&] { return shown(bot, "Canvas/pickupButton"); }, 1)) continue;
        bot.tap("Canvas/pickupButton");
        bot.runUntil(done, 1);
    }
    return done();
}

// An open line from the eye to her chest.
bool seesHer(const Bot& bot, float range) {
    SceneObject* e = eye(bot);
    SceneObject* v = her(bot);
    if (!e || !v) return false;
    const Vec3 chest = v->position() + Vec3(0, 1.2f, 0);
    const Vec3 d = chest - e->position();
    const float n = glm::length(d);
    if (n > range || n < 1e-3f) return false;
    auto hit = bot.engine().module<PhysicsModule>()->raycast(e->position(), d / n, n + 0.5f, shootGun::kLayerMask);
    return hit && hit->object == v;
}

// Waits for her to come into sight within `range` (walking toward her when she is on his floor
// but out of sight), keeps her in his sights and presses `button` once the eye points at her.
bool fireAt(Bot& bot, float range, const std::string& button, double maxSeconds) {
    const double until = bot.elapsed() + maxSeconds;
    while (bot.elapsed() < until) {
        if (!bot.inControl() || !her(bot)) return false;
        if (!seesHer(bot, range + 6)) {
            SceneObject* v = her(bot);
            SceneObject* p = bot.player();
            const bool sameFloor = v && p && std::fabs(v->position().y - (p->position().y - 1.38f)) < 1.5f;
            if (sameFloor)
                bot.navigate([&] { return her(bot) ? her(bot)->position() : Vec3(0); }, 2.0f, 1,
                             [&] { return seesHer(bot, range + 6) || !bot.inControl(); });
            else
                bot.run(0.2);
            continue;
        }
        // In sight: keep her in the sights, close in until she is within reach, then press.
        float sign = 1, previous = 1e9f;
        for (int i = 0; i < 500 && seesHer(bot, range + 6); ++i) {
            SceneObject* v = her(bot);
            SceneObject* e = eye(bot);
            if (!v || !e) return false;
            const Vec3 chest = v->position() + Vec3(0, 1.2f, 0);
            const bool near = glm::distance(e->position(), chest) <= range;
            bot.stick(0, near ? 0.0f : 0.7f);
            if (aimStep(bot, chest, 4.0f, sign, previous)) {
                if (near && seesHer(bot, range) && shown(bot, button)) {
                    bot.stick(0, 0);
                    bot.tap(button);
                    return true;
                }
                bot.frame();
            }
        }
        bot.stick(0, 0);
    }
    return false;
}

// Waits for the morning; after a capture he goes on the next one.
bool inPlay(Bot& bot) {
    if (bot.inControl()) return true;
    return bot.runUntil([&] { return bot.inControl(); }, kMorning + 15);
}

bool playerHolds(const Bot& bot, const std::string& hand) { return shown(bot, kHand + hand); }

// She is well away: down in the cellar or out of the house (it stands on x 0..16, z 0..12).
bool away(const Bot& bot) {
    SceneObject* v = her(bot);
    if (!v) return true;
    const Vec3 p = v->position();
    return p.y < -1.8f || p.x < 0 || p.x > 16 || p.z < 0 || p.z > 12;
}

// Keeps still until she is well away, so that there is time for an errand unseen.
bool waitTillAway(Bot& bot) {
    bot.stick(0, 0);
    return bot.runUntil([&] { return away(bot) || !bot.inControl(); }, 1200) && bot.inControl();
}

// The first morning he waits in the bedroom's far corner, round the bed from where he woke.
bool waitInTheBedroom(Bot& bot) {
    const float floor = bot.player() ? bot.player()->position().y - 1.38f : 0;
    for (const Vec3& p : {Vec3{3.1f, floor, 10.6f}, Vec3{0.8f, floor, 11.2f}})
        if (!bot.walkTo(p, 0.3f, 10)) return false;
    bot.stick(0, 0);
    return bot.runUntil([&] { return away(bot) || !bot.inControl(); }, 1200) && bot.inControl();
}

}  // namespace

bool playShooter(Bot& bot, BotReport& report) {
    if (!inPlay(bot) || !waitInTheBedroom(bot)) return false;
    Engine& e = bot.engine();
    // The three parts, each carried to the workbench in the back hall.
    // The workbench against the bathroom's south wall upstairs.
    const Vec3 bench{12.5f, 3.6f, 7.2f};
    for (int part = 1; part <= 3; ++part) {
        const std::string tag = "shotgunp" + std::to_string(part), hand = "gunDel" + std::to_string(part);
        bool delivered = false;
        for (int attempt = 0; attempt < 3 && !delivered; ++attempt) {
            if (!inPlay(bot)) return false;
            SceneObject* loose = e.findWithTag(tag);
            if (!playerHolds(bot, hand)) {
                if (part > 1 && !waitTillAway(bot)) return false;
                if (!loose || !take(bot, loose->position(), [&] { return playerHolds(bot, hand); })) continue;
                note(bot, report, "holds part " + std::to_string(part));
            }
            bot.navigate([&] { return bench; }, 0.4f, 90, [&] { return !playerHolds(bot, hand); });
            delivered = bot.runUntil([&] { return !playerHolds(bot, hand); }, 2) && bot.inControl();
        }
        if (!delivered) return false;
        note(bot, report, "part " + std::to_string(part) + " on the bench");
    }
    SceneObject* gun = bot.object("Workbench/Shotgun");
    if (!gun) return false;
    note(bot, report, "the gun is made");
    if (!take(bot, gun->position(), [&] { return playerHolds(bot, "oldShotgun"); })) return false;
    SceneObject* shells = bot.object("Workbench/moreAmmo");
    const std::string shoot = "Canvas/shootButtonHolder/shootButton";
    if (!shells || !take(bot, shells->position(), [&] { return shown(bot, shoot); })) return false;
    note(bot, report, "loaded");
    // Find her and shoot.
    if (!fireAt(bot, 11.0f, shoot, 600)) return false;
    note(bot, report, "fired");
    if (!bot.runUntil([&] { return e.find("VorlaForceRagdoll(Clone)") != nullptr; }, 1)) return false;
    note(bot, report, "she fell");
    // The pepper spray, then wait for her to come back and blind her.
    SceneObject* spray = e.findWithTag("pepperspray");
    if (!spray || !take(bot, spray->position(), [&] { return playerHolds(bot, "pepperspray"); })) return false;
    note(bot, report, "holds the spray");
    // Away from where she comes back (the four start points are downstairs) to wait for her.
    bot.navigate([&] { return bench; }, 0.6f, 90, [&] { return !bot.inControl(); });
    if (!bot.runUntil([&] { return !e.find("VorlaForceRagdoll(Clone)") && bot.object("VorlaParent/animationHolder"); },
                      200))
        return false;
    note(bot, report, "she is back");
    for (int tries = 0; tries < 5; ++tries) {
        if (!inPlay(bot)) return false;
        if (!fireAt(bot, 6.5f, "Canvas/shootButtonHolder/sprayButton", 300)) continue;
        note(bot, report, "sprayed");
        SceneObject* v = her(bot);
        if (bot.runUntil([&] { return v && !v->getComponent<CapsuleCollider>()->enabled(); }, 1.5)) {
            note(bot, report, "she is blinded");
            return true;
        }
    }
    return false;
}

}  // namespace scenario

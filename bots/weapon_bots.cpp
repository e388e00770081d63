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

// Keeps the eye on a moving target with the look pad, a frame at a time: it learns how far a unit
// of the pad turns the view (the sensitivity setting scales it) from what the last frame did, and
// swipes half the error each frame.
class Tracker {
public:
    /// One frame; true when the eye pointed at the target within `tolerance` degrees before it.
    bool step(Bot& bot, const Vec3& target, float tolerance) {
        SceneObject* e = eye(bot);
        if (!e) return false;
        const Vec3 to = target - e->position(), f = e->forward();
        const float yaw = yawOf(f), pitch = pitchOf(f);
        if (!m_first) {
            if (std::fabs(m_padX) > 0.5f && std::fabs(wrap(yaw - m_lastYaw)) > 1e-3f)
                m_perUnitYaw = std::clamp(wrap(yaw - m_lastYaw) / m_padX, 1e-3f, 10.0f);
            if (std::fabs(m_padY) > 0.5f && std::fabs(pitch - m_lastPitch) > 1e-3f)
                m_perUnitPitch = std::clamp((pitch - m_lastPitch) / m_padY, 1e-3f, 10.0f);
        }
        const bool first = m_first;
        m_first = false;
        const float errYaw = wrap(yawOf(to) - yaw), errPitch = pitchOf(to) - pitch;
        // The view keeps turning a little after a swipe: on target only once it holds still too.
        const bool still =
            !first && std::fabs(wrap(yaw - m_lastYaw)) < kStill && std::fabs(pitch - m_lastPitch) < kStill;
        const bool on = still && std::fabs(errYaw) <= tolerance && std::fabs(errPitch) <= tolerance;
        m_padX = std::clamp(0.5f * errYaw / m_perUnitYaw, -kSwipe, kSwipe);
        m_padY = std::clamp(0.5f * errPitch / m_perUnitPitch, -kSwipe, kSwipe);
        m_lastYaw = yaw;
        m_lastPitch = pitch;
        if (on) return true;
        bot.look(m_padX, m_padY);
        bot.frame();
        return false;
    }

private:
    static float yawOf(const Vec3& d) { return std::atan2(d.x, d.z) * kRad2Deg; }
    static float pitchOf(const Vec3& d) { return std::asin(std::clamp(glm::normalize(d).y, -1.0f, 1.0f)) * kRad2Deg; }
    static float wrap(float deg) {
        while (deg > 180) deg -= 360;
        while (deg < -180) deg += 360;
        return deg;
    }
    static constexpr float kSwipe = 60;    // what a quick finger swipes across the pad in a frame
    static constexpr float kStill = 0.5f;  // degrees a frame
    float m_perUnitYaw = 0.05f, m_perUnitPitch = 0.025f;
    float m_lastYaw = 0, m_lastPitch = 0, m_padX = 0, m_padY = 0;
    bool m_first = true;
};

// Turns the eye onto a still point with the tracker; true once it points there.
bool lookAt(Bot& bot, const Vec3& target, double maxSeconds) {
    bot.stick(0, 0);
    Tracker tracker;
    for (double t = 0; t < maxSeconds; t += bot.dt())
        if (tracker.step(bot, target, 2.0f)) return true;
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
    return hit && (hit->object == v || hit->object->tag() == "vorla");
}

// The bedroom's far corner, round the bed from where he wakes: she passes the bed on her rounds
// without noticing him there, and from it he sees the doorway 6 m off. From elsewhere in the house
// he walks there first.
const Vec3 kCorner{0.8f, 3.6f, 11.2f};
const Vec3 kBedroomDoorway{6.0f, 3.6f + 1.3f, 9.0f};
// Inside the bedroom a few steps from its doorway, south of the open leaf (it swings in from its
// hinge at the doorway's north end): she passes within the spray's reach on the landing.
const Vec3 kBesideTheDoorway{3.6f, 3.6f, 7.4f};
bool toTheCorner(Bot& bot, const Vec3& corner = kCorner) {
    SceneObject* p = bot.player();
    if (!p) return false;
    const Vec3 at = p->position();
    const bool inTheBedroom = at.y > 3.6f && at.y < 7.0f && at.x < 6 && at.z > 6;
    if (!inTheBedroom && bot.navigate(
                             [&] {
                                 return Vec3{3.1f, 3.6f, 10.6f};
                             },
                             0.4f, 60, [&] { return !bot.inControl(); }) != Bot::Walk::Arrived)
        return false;
    const float floor = bot.player() ? bot.player()->position().y - 1.38f : 0;
    for (const Vec3& q : {Vec3{3.1f, floor, 10.6f}, Vec3{corner.x, floor, corner.z}})
        if (!bot.walkTo(q, 0.3f, 10)) return false;
    bot.stick(0, 0);
    return true;
}

// Nothing stands in front of her a third of a metre to either side of her chest either: she is not at
// the edge of a doorway or a corner, where the next step takes her out of the line of fire.
bool clearShot(const Bot& bot) {
    SceneObject* e = eye(bot);
    SceneObject* v = her(bot);
    if (!e || !v) return false;
    const Vec3 chest = v->position() + Vec3(0, 1.2f, 0);
    const Vec3 d = chest - e->position();
    const Vec3 side = glm::normalize(Vec3(-d.z, 0, d.x));
    for (float off : {-0.35f, 0.35f}) {
        const Vec3 to = chest + side * off - e->position();
        const float n = glm::length(to);
        auto hit = bot.engine().module<PhysicsModule>()->raycast(e->position(), to / n, n, shootGun::kLayerMask);
        if (hit && hit->object != v && hit->distance < n - 0.6f) return false;
    }
    return true;
}

// Waits for her at the lookout in the bedroom (when he is upstairs), the doorway in his sights,
// until she comes into sight within `range`; then keeps her in his sights, steps toward her while
// she is too far and presses `button` once the eye holds still on her with a clear line.
bool fireAt(Bot& bot, float range, float aimRadius, const std::string& button, double maxSeconds, const Vec3& lookout) {
    const double until = bot.elapsed() + maxSeconds;
    bool atLookout = false;
    while (bot.elapsed() < until) {
        if (!bot.inControl()) return false;
        if (!seesHer(bot, range + 6)) {
            SceneObject* p = bot.player();
            if (!atLookout && p && p->position().y > 3.6f && p->position().y < 7.0f) {
                // Back to his lookout with the doorway in his sights: walking to meet her, she
                // sees him first.
                atLookout = toTheCorner(bot, lookout) && lookAt(bot, kBedroomDoorway, 3);
            } else {
                bot.run(0.2);
            }
            continue;
        }
        // In sight: keep her in the sights, close in until she is within reach, then press.
        Tracker tracker;
        for (int i = 0; i < 500 && seesHer(bot, range + 6) && bot.inControl(); ++i) {
            SceneObject* v = her(bot);
            SceneObject* e = eye(bot);
            if (!v || !e) return false;
            const Vec3 chest = v->position() + Vec3(0, 1.2f, 0);
            const bool near = glm::distance(e->position(), chest) <= range;
            bot.stick(0, near ? 0.0f : 0.7f);
            // Within `aimRadius` of her chest, however far she is.
            const float tolerance =
                std::clamp(std::atan(aimRadius / glm::distance(e->position(), chest)) * kRad2Deg, 1.0f, 6.0f);
            if (tracker.step(bot, chest, tolerance)) {
                if (near && seesHer(bot, range) && clearShot(bot) && shown(bot, button)) {
                    bot.stick(0, 0);
                    bot.tap(button);
                    return true;
                }
                bot.frame();
            }
        }
        bot.stick(0, 0);
        atLookout = false;  // he may have stepped toward her
    }
    return false;
}

// Waits for the controls: the first morning's, or after a capture the next morning's.
bool inPlay(Bot& bot) {
    if (bot.inControl()) return true;
    return bot.runUntil([&] { return bot.inControl(); }, kMorning + 15);
}

bool playerHolds(const Bot& bot, const std::string& hand) { return shown(bot, kHand + hand); }

// She is well away: down in the cellar, or out in the yard far from the back door.
bool away(const Bot& bot) {
    SceneObject* v = her(bot);
    return !v || v->position().y < -1.8f || enemyWellAwayInTheYard(bot);
}

// Keeps still until she is well away, so that there is time for an errand unseen. When she
// catches him first he goes on the next morning: from the bedroom's corner, and on a morning the
// bedroom door is locked again, only once she has unlocked it on her rounds and gone away again.
bool waitTillAway(Bot& bot) {
    for (int capture = 0; capture < 4; ++capture) {
        if (!inPlay(bot)) return false;
        if (!toTheCorner(bot)) continue;
        SceneObject* door = bot.object("door1");
        const auto locked = [&] { return door && door->tag() == "innerdoorLocked"; };
        bot.stick(0, 0);
        if (bot.runUntil([&] { return (away(bot) && !locked()) || !bot.inControl(); }, 1800) && bot.inControl())
            return true;
    }
    return false;
}

}  // namespace

bool playShooter(Bot& bot, BotReport& report) {
    Engine& e = bot.engine();
    // The three parts, each carried to the workbench against the bathroom's south wall upstairs,
    // each errand once she is well away.
    const Vec3 bench{12.5f, 3.6f, 7.2f};
    for (int part = 1; part <= 3; ++part) {
        const std::string tag = "shotgunp" + std::to_string(part), hand = "gunDel" + std::to_string(part);
        bool delivered = false;
        for (int attempt = 0; attempt < 6 && !delivered; ++attempt) {
            if (!waitTillAway(bot)) return false;
            if (!playerHolds(bot, hand)) {
                SceneObject* loose = e.findWithTag(tag);
                if (!loose || !take(bot, loose->position(), [&] { return playerHolds(bot, hand); })) continue;
                note(bot, report, "holds part " + std::to_string(part));
            }
            bot.navigate([&] { return bench; }, 0.4f, 90, [&] { return !playerHolds(bot, hand); });
            delivered = bot.runUntil([&] { return !playerHolds(bot, hand); }, 2) && bot.inControl();
        }
        if (!delivered) return false;
        note(bot, report, "part " + std::to_string(part) + " on the bench");
    }
    if (!bot.object("Workbench/Shotgun")) return false;
    note(bot, report, "the gun is made");
    // The gun, loaded with the shells from the bench; then find her and shoot. When she catches
    // him first, the next morning he fetches the gun from where it fell and goes on.
    const std::string shoot = "Canvas/shootButtonHolder/shootButton";
    bool fired = false, loaded = false;
    for (int attempt = 0; attempt < 4 && !fired; ++attempt) {
        if (!shown(bot, shoot)) {
            if (!waitTillAway(bot)) return false;
            SceneObject* gun = bot.object("Workbench/Shotgun");
            if (!gun) gun = e.findWithTag("shotgun");
            if (!playerHolds(bot, "oldShotgun") &&
                (!gun || !take(bot, gun->position(), [&] { return playerHolds(bot, "oldShotgun"); })))
                continue;
            SceneObject* shells = bot.object("Workbench/moreAmmo");
            if (!shells || !take(bot, shells->position(), [&] { return shown(bot, shoot); })) continue;
            if (!loaded) note(bot, report, "loaded");
            loaded = true;
        }
        fired = fireAt(bot, 11.0f, 0.25f, shoot, 600, kCorner);
    }
    if (!fired) return false;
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
    for (int tries = 0; tries < 8; ++tries) {
        if (!inPlay(bot)) return false;
        spray = e.findWithTag("pepperspray");
        if (!playerHolds(bot, "pepperspray") && (!waitTillAway(bot) || !spray || !take(bot, spray->position(), [&] {
                return playerHolds(bot, "pepperspray");
            })))
            continue;
        if (!fireAt(bot, 6.5f, 0.6f, "Canvas/shootButtonHolder/sprayButton", 300, kBesideTheDoorway)) continue;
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

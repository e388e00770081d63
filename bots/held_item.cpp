#include "bots/held_item.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "enemy/noise_makers.h"
#include "engine/navigation.h"
#include "run/startNewDay.h"

namespace scenario {

using namespace eng;

namespace {

constexpr const char* kHand = "Player/playerHead/Main Camera/handHolder/";
constexpr const char* kEye = "Player/playerHead/Main Camera/seeHolder";
// The player object stands this far above the floor (the middle of his capsule).
constexpr float kCentreToFeet = 1.38f;

void note(const Bot& bot, BotReport& report, std::string what) {
    report.milestones.push_back({std::move(what), bot.elapsed()});
}

// The hand model's object: named after PickUp's field, but the winch handle's after the house's.
std::string handObject(const PickUp::Item& it) {
    const std::string hand = it.hand;
    return kHand + (hand == "brunnsvev" ? std::string("brunnsvevHand") : hand);
}

float flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

// Yaw (about +Y, positive to the right) and pitch (positive up) of a direction, in degrees.
float yawOf(const Vec3& d) { return std::atan2(d.x, d.z) * kRad2Deg; }
float pitchOf(const Vec3& d) { return std::asin(std::clamp(glm::normalize(d).y, -1.0f, 1.0f)) * kRad2Deg; }
float wrap(float deg) {
    while (deg > 180) deg -= 360;
    while (deg < -180) deg += 360;
    return deg;
}

}  // namespace

std::vector<std::vector<LooseItem>> layoutItems(Engine& e, const Vec3& from) {
    std::vector<std::pair<float, std::vector<LooseItem>>> markers;
    SceneObject* gc = e.find("GameController");
    auto* day = gc ? gc->getComponent<startNewDay>() : nullptr;
    if (!day) return {};
    const int k = static_cast<int>(day->RandomNR);
    const float feet = from.y - kCentreToFeet;
    for (int i = 1; i <= 7; ++i) {
        SceneObject* m = e.find("OP" + std::to_string(k) + (i == 1 ? "" : "_" + std::to_string(i)));
        if (!m || !m->activeInHierarchy()) continue;
        std::vector<LooseItem> here;
        for (SceneObject* c : m->children())
            if (const PickUp::Item* it = PickUp::itemOfTag(c->tag()); it && c->activeInHierarchy())
                here.push_back({Ref<SceneObject>(c), it});
        std::sort(here.begin(), here.end(), [&](const LooseItem& a, const LooseItem& b) {
            return glm::distance(a.object->position(), from) < glm::distance(b.object->position(), from);
        });
        // On his own floor first (a marker on a shelf stands up to a metre and a bit above it).
        const float up = m->position().y - feet;
        const float rank = flat(m->position(), from) + (up < -0.5f || up > 2.0f ? 1000.0f : 0.0f);
        markers.push_back({rank, std::move(here)});
    }
    std::stable_sort(markers.begin(), markers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::vector<LooseItem>> out;
    for (auto& [rank, items] : markers) out.push_back(std::move(items));
    return out;
}

const PickUp::Item* itemInHand(const Bot& bot) {
    for (const PickUp::Item& it : PickUp::items())
        if (bot.object(handObject(it))) return &it;
    return nullptr;
}

bool copyLanded(Engine& e, const PickUp::Item& item) {
    for (SceneObject* c : e.findAllNamed(std::string(item.templ) + "(Clone)"))
        if (auto* n = c->getComponentInChildren<HandObjectFalls>(); n && n->touchGround) return true;
    return false;
}

bool aimAt(Bot& bot, const Vec3& target, float toleranceDeg, double maxSeconds) {
    // How far one unit of the look pad turns the view in a frame, learnt from what it did (the
    // sensitivity setting scales it; the pitch turns at half the yaw's speed).
    float perUnitYaw = 0.05f, perUnitPitch = 0.025f;
    float lastYaw = 0, lastPitch = 0, padX = 0, padY = 0;
    bool first = true;
    for (double t = 0; t < maxSeconds; t += bot.dt()) {
        SceneObject* eye = bot.object(kEye);
        if (!eye) return false;
        const Vec3 to = target - eye->position();
        const Vec3 f = eye->forward();
        const float yaw = yawOf(f), pitch = pitchOf(f);
        if (!first) {
            if (std::fabs(padX) > 0.5f && std::fabs(wrap(yaw - lastYaw)) > 1e-3f)
                perUnitYaw = std::clamp(wrap(yaw - lastYaw) / padX, 1e-3f, 10.0f);
            if (std::fabs(padY) > 0.5f && std::fabs(pitch - lastPitch) > 1e-3f)
                perUnitPitch = std::clamp((pitch - lastPitch) / padY, 1e-3f, 10.0f);
        }
        first = false;
        const float errYaw = wrap(yawOf(to) - yaw), errPitch = pitchOf(to) - pitch;
        if (std::fabs(errYaw) <= toleranceDeg && std::fabs(errPitch) <= toleranceDeg) {
            bot.look(0, 0);
            bot.frame();
            return true;
        }
        // Half the error each frame, within what a finger swipes across the pad.
        padX = std::clamp(0.5f * errYaw / perUnitYaw, -30.0f, 30.0f);
        padY = std::clamp(0.5f * errPitch / perUnitPitch, -30.0f, 30.0f);
        lastYaw = yaw;
        lastPitch = pitch;
        bot.look(padX, padY);
        bot.frame();
    }
    bot.look(0, 0);
    return false;
}

bool pickUpItem(Bot& bot, BotReport& report, const LooseItem& loose) {
    if (!loose.object || !loose.object->activeInHierarchy()) return false;
    const PickUp::Item& it = *loose.item;
    const PickUp::Item* before = itemInHand(bot);
    SceneObject* eye = bot.object(kEye);
    if (!eye) return false;
    // The ray must meet the item's box: within a third of its smallest side as seen from here.
    const float dist = glm::distance(eye->position(), loose.object->position());
    const float tol = std::clamp(std::atan(0.03f / std::max(dist, 0.1f)) * kRad2Deg, 0.3f, 2.0f);
    const bool trace = std::getenv("BOT_TRACE") != nullptr;
    if (!aimAt(bot, loose.object->position(), tol, 8)) {
        if (trace) std::printf("bot %.1f: cannot aim at %s\n", bot.elapsed(), it.tag);
        return false;
    }
    if (!bot.runUntil([&] { return bot.object("Canvas/pickupButton") != nullptr; }, 0.5)) {
        if (trace) std::printf("bot %.1f: no action button at %s\n", bot.elapsed(), it.tag);
        return false;
    }
    // The hint on the screen, noted once the item is in the hand.
    const double hintAt = it.hint && bot.object(std::string("Canvas/allTexts/") + it.hint) ? bot.elapsed() : -1;
    if (trace) std::printf("bot %.1f: taps the action button at %s\n", bot.elapsed(), it.tag);
    bot.tap("Canvas/pickupButton");
    if (!bot.runUntil([&] { return itemInHand(bot) == &it; }, 1)) {
        if (trace) std::printf("bot %.1f: the hand does not show %s\n", bot.elapsed(), it.tag);
        return false;
    }
    if (hintAt >= 0) report.milestones.push_back({std::string("hint ") + it.hint, hintAt});
    note(bot, report, std::string("held ") + it.tag);
    if (before) {
        if (!bot.runUntil([&] { return copyLanded(bot.engine(), *before); }, 3)) return false;
        note(bot, report, std::string("on the floor ") + before->tag);
    }
    return true;
}

bool dropHeldItem(Bot& bot, BotReport& report) {
    const PickUp::Item* held = itemInHand(bot);
    if (!held || !bot.tap("Canvas/dropButtonHolder/dropButton")) return false;
    if (!bot.runUntil([&] { return itemInHand(bot) == nullptr; }, 1)) return false;
    note(bot, report, std::string("dropped ") + held->tag);
    if (std::getenv("BOT_TRACE"))
        if (SceneObject* v = bot.object("VorlaParent"))
            std::printf("bot %.1f: she is at (%.1f %.1f %.1f)\n", bot.elapsed(), v->position().x, v->position().y,
                        v->position().z);
    if (!bot.runUntil([&] { return copyLanded(bot.engine(), *held); }, 3)) return false;
    note(bot, report, std::string("on the floor ") + held->tag);
    return true;
}

bool sheIsInTheCellar(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    return v && v->position().y < -1.8f;
}

bool sheIsOutdoors(const Bot& bot) {
    SceneObject* v = bot.object("VorlaParent");
    if (!v) return false;
    const Vec3 p = v->position();
    return p.x < 0 || p.x > 16 || p.z < 0 || p.z > 12;
}

bool waitInTheCorner(Bot& bot, const std::function<bool()>& away, double maxSeconds) {
    const float floor = bot.player() ? bot.player()->position().y - kCentreToFeet : 0;
    for (const Vec3& p : {Vec3{3.1f, floor, 10.6f}, Vec3{0.8f, floor, 11.2f}})
        if (!bot.walkTo(p, 0.3f, 10)) return false;
    return bot.runUntil(away, maxSeconds);
}

namespace {
constexpr double kMorningSeconds = 40;
constexpr double kAwayWithinSeconds = 1800;
// He stands this far from the marker: the items round it are in reach of the ray, and what he
// drops falls clear of the furniture it lies on.
constexpr float kReachFromMarker = 1.5f;
}  // namespace

std::vector<LooseItem> goToNearestItems(Bot& bot, BotReport& report) {
    SceneObject* p = bot.player();
    if (!p) return {};
    auto markers = layoutItems(bot.engine(), p->position());
    if (markers.empty() || markers.front().empty()) return {};
    std::vector<LooseItem> here = std::move(markers.front());
    const Vec3 marker = here.front().object->position();
    // Up to the nearest floor beside them (in their room, not behind a wall), then a step back.
    auto* nav = bot.engine().module<NavModule>();
    const Vec3 beside = nav ? nav->samplePosition(marker, 3.0f).value_or(marker) : marker;
    // Items lying on open floor stop him short of them: walked into, they tip over and clatter,
    // and she hears it.
    const bool onTheFloor = std::fabs(beside.y - marker.y) < 0.3f;
    const auto nearThem = [&] {
        SceneObject* q = bot.player();
        return !bot.inControl() ||
               (onTheFloor && q &&
                glm::length(Vec2{q->position().x - marker.x, q->position().z - marker.z}) < kReachFromMarker &&
                std::fabs(q->position().y - 1.38f - beside.y) < 1.0f);
    };
    const Bot::Walk w = bot.navigate([&] { return beside; }, 0.4f, 60, nearThem);
    if (w != Bot::Walk::Arrived && (w != Bot::Walk::Stopped || !bot.inControl())) return {};
    if (SceneObject* q = bot.player()) {
        Vec3 back = q->position() - marker;
        back.y = 0;
        const float d = glm::length(back);
        if (d > 1e-3f && d < kReachFromMarker) bot.walkTo(q->position() + back / d * (kReachFromMarker - d), 0.1f, 3);
    }
    note(bot, report, "at the items");
    return here;
}

bool pickUpOneOf(Bot& bot, BotReport& report, const std::vector<LooseItem>& items) {
    const auto tryAll = [&] {
        for (const LooseItem& l : items)
            if (bot.inControl() && pickUpItem(bot, report, l)) return true;
        return false;
    };
    if (items.empty() || tryAll()) return true;
    SceneObject* p = bot.player();
    auto* nav = bot.engine().module<NavModule>();
    if (!p || !nav) return false;
    const Vec3 marker = items.front().object->position();
    const float floor = p->position().y - kCentreToFeet;
    for (int k = 0; k < 8 && bot.inControl(); ++k) {
        const float a = static_cast<float>(k) * 0.785398f;
        const Vec3 want{marker.x + kReachFromMarker * std::cos(a), floor, marker.z + kReachFromMarker * std::sin(a)};
        const std::optional<Vec3> spot = nav->samplePosition(want, 0.3f);
        if (!spot || std::fabs(spot->y - floor) > 0.3f) continue;
        if (bot.navigate([&] { return *spot; }, 0.3f, 10) != Bot::Walk::Arrived) continue;
        if (tryAll()) return true;
    }
    return false;
}

bool playItems(Bot& bot, BotReport& report) {
    if (!bot.runUntil([&] { return bot.inControl(); }, kMorningSeconds)) return false;
    if (!waitInTheCorner(
            bot, [&] { return sheIsInTheCellar(bot) || sheIsOutdoors(bot); }, kAwayWithinSeconds))
        return false;
    note(bot, report, "she is away");
    const std::vector<LooseItem> here = goToNearestItems(bot, report);
    if (here.size() < 2) return false;
    const Vec3 marker = here.front().object->position();
    // Two items with hints (the vases and the message show none), nearest first: the first picked
    // up, then swapped for the second, which he drops.
    int picked = 0;
    for (const LooseItem& l : here) {
        if (!l.item->hint || picked == 2) continue;
        if (pickUpItem(bot, report, l)) ++picked;
        if (!bot.inControl()) return false;
    }
    if (picked < 2) return false;
    // Back to the room before the drop, so that the item falls on the open floor and not onto
    // the furniture the others lie on.
    SceneObject* p = bot.player();
    if (!p) return false;
    const Vec3 at = p->position();
    Vec3 away = at - marker;
    away.y = 0;
    if (glm::length(away) > 1e-3f) bot.face(at + glm::normalize(away) * 3.0f, 5, 5);
    bot.look(0, 0);
    return dropHeldItem(bot, report) && bot.inControl();
}

}  // namespace scenario

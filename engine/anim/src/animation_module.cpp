#include "engine/animation_module.h"

#include <filesystem>

#include "engine/animator.h"
#include "engine/content_names.h"
#include "engine/log.h"
#include "engine/skeleton.h"  // registers Skin with the engine's component types

namespace eng {

void AnimationDriver::enlist() {
    if (m_enlisted || !hasEngine()) return;
    AnimationModule* m = engine().module<AnimationModule>();
    if (!m) return;  // an engine without the animation module steps no clips
    m_enlisted = true;
    m->enlist(*this);
}

std::shared_ptr<const AnimationClip> AnimationModule::clip(std::string_view name) {
    if (auto it = m_clips.find(name); it != m_clips.end()) return it->second;
    std::shared_ptr<const AnimationClip> c;
    if (name.empty()) {
        logWarn("animation: empty clip name");
    } else if (m_engine) {
        const auto path = contentFile(m_engine->config().contentRoot, "clips", name, ".json", "animation clip");
        if (!path.empty()) c = loadClipFile(path);  // logs when missing or broken
    }
    m_clips.emplace(std::string(name), c);
    return c;
}

void AnimationModule::addClip(std::shared_ptr<const AnimationClip> clip) {
    if (!clip) return;
    m_clips[clip->name] = std::move(clip);
}

std::shared_ptr<const AnimatorController> AnimationModule::controller(std::string_view name) {
    if (auto it = m_controllers.find(name); it != m_controllers.end()) return it->second;
    std::shared_ptr<const AnimatorController> c;
    if (!name.empty() && m_engine) {
        const auto path = contentFile(m_engine->config().contentRoot, "animators", name, ".json", "animator");
        if (!path.empty()) c = loadControllerFile(path);
        // A state's clip that the library does not hold is the controller file's mistake: say
        // where, not only that a clip file is missing.
        if (c) c->checkClips([this](const std::string& clipName) { return clip(clipName) != nullptr; });
    }
    m_controllers.emplace(std::string(name), c);
    return c;
}

void AnimationModule::addController(std::string name, std::shared_ptr<const AnimatorController> c) {
    m_controllers[std::move(name)] = std::move(c);
}

void AnimationModule::enlist(AnimationDriver& d) { m_drivers.emplace_back(&d); }

void AnimationModule::lateStep(float scaledDt, float /*realDt*/) {
    // A paused game (time scale 0) freezes every pose: nothing advances, samples or fires.
    if (scaledDt <= 0) return;
    bool stale = false;
    // By index: an event handler may add players (spawn) while this runs.
    for (size_t i = 0; i < m_drivers.size(); ++i) {
        AnimationDriver* d = m_drivers[i].get();
        if (!d) {
            stale = true;
            continue;
        }
        if (d->isActiveAndEnabled()) d->animate(scaledDt);
    }
    if (stale) std::erase_if(m_drivers, [](const Ref<AnimationDriver>& r) { return !r; });
}

}  // namespace eng

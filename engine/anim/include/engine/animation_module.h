#pragma once
/// The animation module: the library of clips and animator controllers (loaded from content
/// once, or added in code) and the phase-6 step that advances and samples every clip player and
/// animator with the scaled frame time.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim_clip.h"
#include "engine/component.h"
#include "engine/engine.h"

namespace eng {

struct AnimatorController;

/// Base of the components the module steps (ClipPlayer, Animator).
class AnimationDriver : public Component {
public:
    /// Advances by `dt` scaled seconds, writes the pose and fires clip events.
    virtual void animate(float dt) = 0;

protected:
    /// Puts this component on the module's list (once).
    void enlist();

private:
    bool m_enlisted = false;
};

class AnimationModule : public EngineModule {
public:
    explicit AnimationModule(Engine& engine) : m_engine(&engine) {}

    /// A clip by name: one added in code, else content/clips/NAME.json (loaded once). Null and
    /// one log line when missing or unreadable.
    std::shared_ptr<const AnimationClip> clip(std::string_view name);
    /// Makes a code-built clip available under its name (replaces one of the same name).
    void addClip(std::shared_ptr<const AnimationClip> clip);
    /// A controller by name: added in code, else content/animators/NAME.json.
    std::shared_ptr<const AnimatorController> controller(std::string_view name);
    void addController(std::string name, std::shared_ptr<const AnimatorController> c);

    void enlist(AnimationDriver& d);
    void lateStep(float scaledDt, float realDt) override;

private:
    Engine* m_engine = nullptr;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> m_clips;  // null: failed
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> m_controllers;
    std::vector<Ref<AnimationDriver>> m_drivers;  // enlisting order
};

}  // namespace eng

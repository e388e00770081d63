#pragma once
// Internal to the animation module: binds clips to the objects under a player once, blends the
// weighted samples of several clips per frame and writes the result through SceneObject setters.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim_clip.h"
#include "engine/component.h"

namespace eng {

/// Local clip time for a raw (unwrapped) time.
float wrapTime(float raw, float length, WrapMode mode);

/// Calls the events a clip's raw time passed going from `from` to `to` on every component of
/// `obj` that has the operation, in the order they were passed. Forward travel covers
/// [from, to), backward (to, from]; `inclusiveEnd` adds `to` itself (a once-clip crossing an end).
void fireClipEvents(SceneObject& obj, const AnimationClip& clip, WrapMode mode, float from, float to, bool inclusiveEnd,
                    std::vector<std::string>& warned);

class PoseMixer {
public:
    /// Resolves a clip's curves against `root` (paths, components, fields) and returns its index;
    /// the same clip is bound only once. Unresolved curves are logged once and skipped.
    int bind(SceneObject& root, const std::shared_ptr<const AnimationClip>& clip);
    /// Forgets every binding (targets are resolved again on next use).
    void clear();

    void begin();
    /// Adds one clip's pose at local time `t` with weight `w`.
    void add(int binding, float t, float w);
    /// Writes the blended pose. Properties no added clip drives are left alone.
    void apply();

private:
    enum class Kind : uint8_t { Position, Rotation, Scale, Active, Float };
    struct Slot {
        Kind kind;
        Ref<SceneObject> object;
        Ref<Component> component;  // Float: the owner of `field`
        float* field = nullptr;
        Vec3 rest{0};  // Rotation: Euler degrees when bound, for axes a clip leaves alone
        Vec3 acc{0}, wsum{0};
        Quat qacc{0, 0, 0, 0};
        float qw = 0;
        float bestW = 0;
        bool activeValue = false;
        Vec3 tmp{0};
        uint32_t tmpStamp = 0;
    };
    struct BoundCurve {
        const AnimationCurve* curve;
        uint32_t slot;
        uint8_t axis;
    };
    struct Binding {
        std::shared_ptr<const AnimationClip> clip;
        std::vector<BoundCurve> curves;
        std::vector<uint32_t> rotationSlots;
    };
    uint32_t slotFor(Kind kind, SceneObject& obj, Component* comp, float* field);

    std::vector<Slot> m_slots;
    std::vector<Binding> m_bindings;
    uint32_t m_stamp = 0;
};

}  // namespace eng

/*
 * Plays animation clips onto scene objects: it maps unwrapped play time to clip time, calls the
 * operations of events passed on the way, and blends several clips' curves into one pose. bind
 * resolves each curve to a slot, and clips that drive the same target share that slot. The order
 * for a pose is begin, which clears the slots' sums, then add for each clip with its weight, then
 * apply, which divides by the gathered weight and writes. Bindings refer to slots by index, so
 * clear empties both lists together.
 */
#include "pose_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"

namespace eng {

// Using floor keeps negative times in range: with length 2, Loop maps -0.5 to -0.5 - 2 * -1 = 1.5.
// A raw time exactly at the end of a loop gives 0, not the length. A clip without length returns 0
// before any division.
float wrapTime(float raw, float length, WrapMode mode) {
    if (length <= 0) return 0;
    switch (mode) {
        case WrapMode::Once:
        case WrapMode::ClampForever: return std::clamp(raw, 0.0f, length);
        case WrapMode::Loop: return raw - length * std::floor(raw / length);
        // A round trip lasts 2 * length and its second half counts back down. With length 2, raw 3
        // gives m = 3 and so 4 - 3 = 1, while raw 5 gives m = 1, on the way up again.
        case WrapMode::PingPong: {
            const float m = raw - 2 * length * std::floor(raw / (2 * length));
            return m <= length ? m : 2 * length - m;
        }
    }
    return 0;
}

// Lays the events out on the raw time axis, once per cycle touched, so a step across several loops
// or turns needs no wrapping of the interval. Leaving one end open lets consecutive steps share a
// boundary without firing its event twice. The caller owns warned, which holds the operations
// already reported so that they are not logged again.
void fireClipEvents(SceneObject& obj, const AnimationClip& clip, WrapMode mode, float from, float to, bool inclusiveEnd,
                    std::vector<std::string>& warned) {
    if (clip.events.empty() || from == to || !obj.engine()) return;
    const float L = clip.length;
    const bool forward = to > from;
    const float lo = std::min(from, to), hi = std::max(from, to);
    const bool cycles = mode == WrapMode::Loop || mode == WrapMode::PingPong;
    long k0 = 0, k1 = 0;
    if (cycles && L > 0) {
        // The cycle in which each end lies; floor keeps this right for negative times. A loop of
        // length 2 going from 1.5 to 2.5 touches cycles 0 and 1.
        k0 = static_cast<long>(std::floor(lo / L));
        k1 = static_cast<long>(std::floor(hi / L));
        if (k1 - k0 > 16) {  // a huge step fires only the cycles nearest to where it ends
            // The cap leaves 17 cycles: with length 1, going from 0 to 100 keeps cycles 84 to 100,
            // and going from 100 to 0 keeps 0 to 16.
            if (forward)
                k0 = k1 - 16;
            else
                k1 = k0 + 16;
        }
    }
    // Gather (raw time, event) pairs inside the travelled interval, then fire in travel order.
    std::vector<std::pair<float, const ClipEvent*>> hits;
    for (long k = k0; k <= k1; ++k) {
        for (const ClipEvent& e : clip.events) {
            float r = e.time;
            if (cycles) {
                // Odd ping-pong cycles run backwards. With length 2, an event at 0.5 sits at raw
                // 0.5 in cycle 0 and at 2 * 2 - 0.5 = 3.5 in cycle 1.
                const bool mirrored = mode == WrapMode::PingPong && (k & 1) != 0;
                if (mirrored && (e.time <= 0 || e.time >= L)) continue;  // the turn already fired it
                r = mirrored ? static_cast<float>(k + 1) * L - e.time : static_cast<float>(k) * L + e.time;
            }
            const bool inside = forward ? (r >= from && r < to) : (r <= from && r > to);
            if (inside || (inclusiveEnd && r == to)) hits.emplace_back(r, &e);
        }
    }
    if (hits.empty()) return;
    // Stable, so events at the same raw time within a cycle keep their order in the clip.
    std::stable_sort(hits.begin(), hits.end(),
                     [forward](auto& a, auto& b) { return forward ? a.first < b.first : a.first > b.first; });
    // Copy what the calls need: a handler may change the player, its clips or the object.
    std::vector<std::pair<std::string, std::optional<std::string>>> calls;
    for (auto& h : hits) calls.emplace_back(h.second->op, h.second->arg);
    Engine& eng = *obj.engine();
    Ref<SceneObject> self(&obj);
    for (auto& [op, arg] : calls) {
        if (!self) return;
        // Collected afresh for each operation, since an earlier handler may have added or removed
        // components. One that is destroyed during the calls below reads as null and is skipped.
        std::vector<Ref<Component>> comps;
        for (auto& c : self->components()) comps.emplace_back(c.get());
        bool handled = false;
        for (auto& rc : comps)
            if (Component* c = rc.get()) handled |= eng.callOp(*c, op, arg ? &*arg : nullptr);
        if (!handled && std::find(warned.begin(), warned.end(), op) == warned.end()) {
            warned.push_back(op);
            logWarn("clip '", clip.name, "' on '", self->name(), "': event '", op, "' has no receiver");
        }
    }
}

namespace {

/// Finds the address of a described float field by name.
class FloatFinder final : public Fields {
public:
    // Keeps only a view of the name, so the string behind it must outlive the finder.
    explicit FloatFinder(std::string_view name) : m_name(name) {}
    float* found = nullptr;
    // Set when the name exists with another type, which lets bind log a more exact reason.
    bool wrongKind = false;
    void field(std::string_view n, float& v) override {
        // Takes the address of the described variable itself, so apply can write to it later.
        if (n == m_name) found = &v;
    }
    void field(std::string_view n, bool&) override { other(n); }
    void field(std::string_view n, int&) override { other(n); }
    void field(std::string_view n, std::string&) override { other(n); }
    void field(std::string_view n, Vec3&) override { other(n); }
    void field(std::string_view n, Quat&) override { other(n); }
    void field(std::string_view n, Color&) override { other(n); }
    void field(std::string_view n, std::vector<float>&) override { other(n); }
    void field(std::string_view n, std::vector<int>&) override { other(n); }
    void field(std::string_view n, std::vector<std::string>&) override { other(n); }
    void field(std::string_view n, PrefabRef&) override { other(n); }
    void refField(std::string_view n, const RefSlot&) override { other(n); }
    void refListField(std::string_view n, const RefListSlot&) override { other(n); }

private:
    void other(std::string_view n) { wrongKind |= n == m_name; }
    std::string_view m_name;
};

}  // namespace

// Clips that animate the same thing must get the same slot, or they would overwrite each other
// instead of blending. A slot whose object is gone never matches. The result is an index because
// m_slots may move its elements when it grows.
uint32_t PoseMixer::slotFor(Kind kind, SceneObject& obj, Component* comp, float* field) {
    for (uint32_t i = 0; i < m_slots.size(); ++i) {
        const Slot& s = m_slots[i];
        if (s.kind == kind && s.object.get() == &obj && s.field == field) return i;
    }
    Slot s;
    s.kind = kind;
    s.object = Ref<SceneObject>(&obj);
    s.component = Ref<Component>(comp);
    s.field = field;
    // Read once, when the slot is made; clips bound later share these angles.
    if (kind == Kind::Rotation) s.rest = obj.localEulerAngles();
    m_slots.push_back(s);
    return static_cast<uint32_t>(m_slots.size() - 1);
}

// The lookup compares the clip pointer alone and ignores root, so a bound clip keeps its first
// targets until clear. A clip with no resolvable curve still gets a valid index.
int PoseMixer::bind(SceneObject& root, const std::shared_ptr<const AnimationClip>& clip) {
    for (size_t i = 0; i < m_bindings.size(); ++i)
        if (m_bindings[i].clip == clip) return static_cast<int>(i);
    Binding b;
    b.clip = clip;
    for (const AnimationCurve& c : clip->curves) {
        SceneObject* target = c.path.empty() ? &root : root.findChild(c.path);
        if (!target) {
            logWarn("clip '", clip->name, "' on '", root.name(), "': no object at path '", c.path, "' (curve skipped)");
            continue;
        }
        Kind kind = Kind::Position;
        uint8_t axis = 0;
        Component* comp = nullptr;
        float* field = nullptr;
        switch (c.property) {
            case CurveProperty::PositionX:
            case CurveProperty::PositionY:
            case CurveProperty::PositionZ:
                kind = Kind::Position;
                // Relies on X, Y and Z being consecutive in CurveProperty: PositionY - PositionX =
                // 1 selects axis 1.
                axis = static_cast<uint8_t>(static_cast<int>(c.property) - static_cast<int>(CurveProperty::PositionX));
                break;
            case CurveProperty::RotationX:
            case CurveProperty::RotationY:
            case CurveProperty::RotationZ:
                kind = Kind::Rotation;
                axis = static_cast<uint8_t>(static_cast<int>(c.property) - static_cast<int>(CurveProperty::RotationX));
                break;
            case CurveProperty::ScaleX:
            case CurveProperty::ScaleY:
            case CurveProperty::ScaleZ:
                kind = Kind::Scale;
                axis = static_cast<uint8_t>(static_cast<int>(c.property) - static_cast<int>(CurveProperty::ScaleX));
                break;
            case CurveProperty::Active: kind = Kind::Active; break;
            case CurveProperty::ComponentFloat: {
                kind = Kind::Float;
                for (auto& up : target->components())
                    if (up->typeInfo().name == c.componentType) {
                        comp = up.get();
                        break;
                    }
                if (!comp) {
                    logWarn("clip '", clip->name, "' on '", root.name(), "': '", target->name(), "' has no component '",
                            c.componentType, "' (curve skipped)");
                    continue;
                }
                FloatFinder finder(c.fieldName);
                comp->describe(finder);
                if (!finder.found) {
                    logWarn("clip '", clip->name, "' on '", root.name(), "': ", c.componentType,
                            " has no float field '", c.fieldName, finder.wrongKind ? "' (not a float)" : "'",
                            " (curve skipped)");
                    continue;
                }
                field = finder.found;
                break;
            }
        }
        const uint32_t slot = slotFor(kind, *target, comp, field);
        // The pointer to the curve stays valid because the binding also shares ownership of the
        // clip.
        b.curves.push_back({&c, slot, axis});
        // Up to three curves feed one rotation, but add must blend it once per clip, so the slot
        // is listed once.
        if (kind == Kind::Rotation &&
            std::find(b.rotationSlots.begin(), b.rotationSlots.end(), slot) == b.rotationSlots.end())
            b.rotationSlots.push_back(slot);
    }
    m_bindings.push_back(std::move(b));
    return static_cast<int>(m_bindings.size() - 1);
}

void PoseMixer::clear() {
    m_bindings.clear();
    m_slots.clear();
}

// Leaves rest alone, which has to last from frame to frame, and tmpStamp, which add renews itself.
void PoseMixer::begin() {
    for (Slot& s : m_slots) {
        s.acc = Vec3(0);
        s.wsum = Vec3(0);
        s.qacc = Quat(0, 0, 0, 0);
        s.qw = 0;
        s.bestW = 0;
    }
}

// Position, scale and float channels gather weight times value and the weight itself, per axis,
// and leave the division to apply. An unknown binding or a weight of zero or less adds nothing.
void PoseMixer::add(int binding, float t, float w) {
    if (binding < 0 || static_cast<size_t>(binding) >= m_bindings.size() || w <= 0) return;
    const Binding& b = m_bindings[static_cast<size_t>(binding)];
    // A new number per call shows which slots this call has already seeded. It is raised before
    // use so the first call differs from a slot's initial tmpStamp of 0.
    const uint32_t stamp = ++m_stamp;
    for (const BoundCurve& bc : b.curves) {
        const float v = bc.curve->evaluate(t);
        Slot& s = m_slots[bc.slot];
        switch (s.kind) {
            case Kind::Position:
            case Kind::Scale:
            case Kind::Float:
                s.acc[bc.axis] += w * v;
                s.wsum[bc.axis] += w;
                break;
            case Kind::Rotation:
                if (s.tmpStamp != stamp) {
                    // Axes this clip has no curve for start from the bound angles, not from what
                    // another clip left in tmp.
                    s.tmp = s.rest;
                    s.tmpStamp = stamp;
                }
                s.tmp[bc.axis] = v;
                break;
            case Kind::Active:
                // On and off cannot be averaged, so the heaviest clip decides; with equal weights
                // the one added first stays.
                if (w > s.bestW) {
                    s.bestW = w;
                    s.activeValue = v > 0.5f;
                }
                break;
        }
    }
    // Comes after the curve loop because all Euler axes must be in place before the conversion.
    for (uint32_t si : b.rotationSlots) {
        Slot& s = m_slots[si];
        Quat q = quatFromEuler(s.tmp);
        // q and -q are the same rotation. Keeping the dot product non-negative also stops opposite
        // signs from cancelling out, which would leave apply nothing to normalize.
        if (s.qw > 0 && glm::dot(s.qacc, q) < 0) q = -q;  // blend along the short way
        s.qacc += q * w;
        s.qw += w;
    }
}

// Dividing by the gathered weight means the weights need not add up to 1: a value of 2 at weight
// 0.5 and 8 at 0.25 give (1 + 2) / 0.75 = 4.
void PoseMixer::apply() {
    for (Slot& s : m_slots) {
        SceneObject* o = s.object.get();
        if (!o) continue;
        switch (s.kind) {
            case Kind::Position:
            case Kind::Scale: {
                if (s.wsum == Vec3(0)) break;
                const Vec3 cur = s.kind == Kind::Position ? o->localPosition() : o->localScale();
                // Starts from the current value so that axes without any weight keep it.
                Vec3 v = cur;
                for (int a = 0; a < 3; ++a)
                    if (s.wsum[a] > 0) v[a] = s.acc[a] / s.wsum[a];
                if (v == cur) break;  // an unchanged pose is not a move (physics would see a teleport)
                if (s.kind == Kind::Position)
                    o->setLocalPosition(v);
                else
                    o->setLocalScale(v);
                break;
            }
            case Kind::Rotation: {
                if (s.qw <= 0) break;
                const Quat q = glm::normalize(s.qacc);
                const Quat& cur = o->localRotation();
                // Either sign stands for the same rotation, so both count as unchanged.
                if (q == cur || q == -cur) break;
                o->setLocalRotation(q);
                break;
            }
            case Kind::Active:
                if (s.bestW > 0 && o->activeSelf() != s.activeValue) o->setActive(s.activeValue);
                break;
            case Kind::Float:
                // The field lies inside the component, so the component must still exist before
                // the write. Float curves gather in axis 0.
                if (s.wsum[0] > 0 && s.component) *s.field = s.acc[0] / s.wsum[0];
                break;
        }
    }
}

}  // namespace eng

/*
 * Lets callers address clips by part of a name, and finds or turns scene objects. The clip calls
 * resolve the text to a full clip name through getAnimationName and pass that name to the player,
 * except IsPlaying, which reads the found state directly.
 */
#include "core/MyHelper.h"

#include "engine/ui.h"

using namespace eng;

// A short text can fit several clips and the first one wins, so pass enough of the name to tell
// them apart.
std::string MyHelper::getAnimationName(const ClipPlayer* player, std::string_view text) {
    const ClipState* s = player ? player->findContaining(text) : nullptr;
    return s ? s->name() : std::string();
}

void MyHelper::PlayAnim(ClipPlayer* player, std::string_view text) {
    if (player) player->play(getAnimationName(player, text));
}

void MyHelper::StopAnim(ClipPlayer* player, std::string_view text) {
    if (player) player->stop(getAnimationName(player, text));
}

void MyHelper::CrossFade(ClipPlayer* player, std::string_view text) {
    if (player) player->crossFade(getAnimationName(player, text));
}

ClipState* MyHelper::AnimState(ClipPlayer* player, std::string_view text) {
    if (!player) return nullptr;
    const std::string name = getAnimationName(player, text);
    return name.empty() ? nullptr : player->find(name);
}

bool MyHelper::IsPlaying(const ClipPlayer* player, std::string_view text) {
    // The first clip whose name holds the text; isPlaying of its name finds that same state.
    const ClipState* s = player ? player->findContaining(text) : nullptr;
    return s && s->enabled;
}

SceneObject* MyHelper::FindChild(const SceneObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    // Direct children are checked before going deeper, at each level of the recursion: a match
    // inside the first child loses to a direct child later in the list.
    for (SceneObject* c : parent->children())
        if (c->name() == name) return c;
    for (SceneObject* c : parent->children())
        if (SceneObject* found = FindChild(c, name)) return found;
    return nullptr;
}

void MyHelper::LookAtTarget(const Vec3& direction, SceneObject* obj, float rate) {
    if (!obj || glm::dot(direction, direction) < 1e-10f) return;
    // A share of the remaining turn, not a fixed angle: 0.02 s at rate 5 gives 0.1, a tenth of
    // what is left. Without an engine it is 0 and the rotation stays.
    const float t = obj->engine() ? obj->engine()->time().deltaTime * rate : 0.0f;
    obj->setRotation(slerpClamped(obj->rotation(), lookRotation(direction), t));
}

std::string MyHelper::EventSystemCurrentObj(Engine& e) { return e.module<UiModule>()->currentSelectionName(); }

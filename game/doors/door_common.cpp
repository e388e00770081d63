/*
 * Gathers the hit, sound, collider and carving steps that door code shares. The sound and carving
 * helpers accept empty clip names and null obstacles and then do nothing.
 */
#include "doors/door_common.h"

#include "engine/audio.h"
#include "engine/audio_source.h"

using namespace eng;

namespace doors {

SceneObject& hitObject(const RayHit& hit) {
    if (hit.body) return hit.body->object();
    return *hit.object;
}

void playOnce(SceneObject& on, const std::string& clip) {
    if (clip.empty()) return;
    if (auto* src = on.getComponent<AudioSource>()) src->playOneShot(clip, 1.0f);
}

void playOnceAt(Engine& e, const std::string& clip, const Vec3& where) {
    if (clip.empty()) return;
    AudioModule& a = *e.module<AudioModule>();
    if (auto c = a.clip(clip)) a.playClipAtPoint(c, where, 1.0f);
}

Collider* solidCollider(SceneObject& door) {
    for (Collider* c : door.getComponentsInChildren<Collider>(true))
        if (!c->isTrigger) return c;
    // Callers must expect null: a door may have triggers only.
    return nullptr;
}

void setCarve(NavObstacle* obstacle, bool carve) {
    if (!obstacle || obstacle->carve == carve) return;
    obstacle->carve = carve;  // the navigation phase places it again in its new mode
}

void carveOpening(NavObstacle* obstacle) {
    // For an enabled obstacle carve becomes true here and false in carveClosed(); both read the
    // flag at the moment of the call.
    if (obstacle) setCarve(obstacle, obstacle->enabled());
}

void carveClosed(NavObstacle* obstacle) {
    if (obstacle) setCarve(obstacle, !obstacle->enabled());
}

}  // namespace doors

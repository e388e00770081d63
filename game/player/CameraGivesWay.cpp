/*
 * Each late update enables this object's camera and listener together unless `over` is active; an
 * unset `over` leaves them on.
 */
#include "player/CameraGivesWay.h"

#include "engine/audio_source.h"
#include "engine/camera.h"

using namespace eng;

void CameraGivesWay::describe(Fields& f) { f.field("over", over); }

void CameraGivesWay::lateUpdate() {
    const bool show = !over || !over->activeInHierarchy();
    if (auto* cam = getComponent<Camera>()) cam->setEnabled(show);
    if (auto* ear = getComponent<AudioListener>()) ear->setEnabled(show);
}

#include "ui/alpha_link.h"

#include "engine/audio_source.h"
#include "engine/camera.h"

using namespace eng;

void GraphicAlphaLink::describe(Fields& f) { f.field("source", source); }

void GraphicAlphaLink::lateUpdate() {
    if (!source) return;
    const float a = source->color.a * source->fadeAlpha();
    for (Graphic* g : object().getComponents<Graphic>()) g->color.a = a;
}

void CameraGivesWay::describe(Fields& f) { f.field("over", over); }

void CameraGivesWay::lateUpdate() {
    const bool show = !over || !over->activeInHierarchy();
    if (auto* cam = getComponent<Camera>()) cam->setEnabled(show);
    if (auto* ear = getComponent<AudioListener>()) ear->setEnabled(show);
}

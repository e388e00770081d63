#include "engine/component.h"

#include "engine/engine.h"

namespace eng {

SceneObject& Component::detachedObject() {
    // Target of object() on a component that belongs to no object (a null-handle sink): the
    // sink of the engine whose code runs now, reset every frame like the component sinks.
    return NullSinks::current().get<SceneObject>();
}

Engine& Component::engine() const {
    // Only components in a world call this; a detached one is a programming error.
    if (!hasEngine()) {
        logError("component used outside any world");
        std::abort();
    }
    return *m_object->engine();
}

void Component::setEnabled(bool e) {
    if (hasEngine())
        EngineLifecycle::setComponentEnabled(engine(), *this, e);
    else
        m_enabled = e;
}

float Component::deltaTime() const { return hasEngine() ? engine().time().deltaTime : 0.0f; }

RoutineHandle Component::startRoutine(Routine r) {
    if (!hasEngine()) return {};
    if (!m_object->activeInHierarchy()) {
        logWarn("object '", m_object->name(), "': routine not started, the object is inactive");
        return {};
    }
    return engine().scheduler().start(this, std::move(r));
}

void Component::stopRoutine(RoutineHandle h) {
    if (hasEngine()) engine().scheduler().stop(h);
}

void Component::stopAllRoutines() {
    if (hasEngine()) engine().scheduler().stopAll(this);
}

void Component::invoke(std::string_view op, float delay) {
    if (hasEngine()) engine().invoke(*this, op, delay, -1.0f);
}

void Component::invokeRepeating(std::string_view op, float delay, float rate) {
    if (hasEngine()) engine().invoke(*this, op, delay, rate);
}

void Component::cancelInvoke(std::string_view op) {
    if (hasEngine() && !op.empty()) engine().cancelInvoke(*this, op);
}

void Component::cancelAllInvokes() {
    if (hasEngine()) engine().cancelInvoke(*this, "");
}

bool Component::isInvoking(std::string_view op) const { return hasEngine() && engine().isInvoking(*this, op); }

bool Component::callOp(std::string_view name, const std::string* arg) {
    return hasEngine() && engine().callOp(*this, name, arg);
}

Handled* objectOf(SceneObject& obj) { return &obj; }

}  // namespace eng

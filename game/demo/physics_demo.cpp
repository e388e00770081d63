/*
 * Runs a walker between two points and a door that cuts its route. DemoWalker sets a goal through
 * head(), then polls its agent each frame until it arrives and turns round. The two classes never
 * call each other: the walker learns of the door from its path status.
 */
#include "demo/physics_demo.h"

using namespace eng;

void DemoWalker::describe(Fields& f) {
    f.field("pointA", pointA);
    f.field("pointB", pointB);
    f.field("towardB", towardB);
    f.field("arrivals", arrivals);
}

void DemoWalker::start() { head(); }

void DemoWalker::head() {
    auto* agent = getComponent<NavAgent>();
    Ref<SceneObject> goal = towardB ? pointB : pointA;
    if (!agent || !goal) return;
    agent->setDestination(goal->position());
}

void DemoWalker::update() {
    auto* agent = getComponent<NavAgent>();
    if (!agent) return;
    const NavPathStatus s = agent->pathStatus();
    // Logged on the change only, not on each frame the path stays partial.
    if (s != m_lastStatus && s == NavPathStatus::Partial)
        logInfo("demo: walker cut off on its way to ", towardB ? "B" : "A", " (the door is shut)");
    m_lastStatus = s;
    // Arrival needs a complete path, under 0.3 left and a standstill. A walker stopped by the shut
    // door has only a partial path and doesn't count.
    if (s == NavPathStatus::Complete && agent->remainingDistance() < 0.3f && agent->velocity() == Vec3(0)) {
        ++arrivals;
        logInfo("demo: walker reached ", towardB ? "B" : "A", " (arrival ", arrivals, ")");
        towardB = !towardB;
        head();
    }
}

void DemoDoor::describe(Fields& f) {
    f.field("closeAfter", closeAfter);
    f.field("closedOffset", closedOffset);
    f.field("closed", closed);
    f.op("CloseLater", &DemoDoor::CloseLater);
}

void DemoDoor::start() { startRoutine(CloseLater()); }

Routine DemoDoor::CloseLater() {
    co_await wait(closeAfter);
    object().setPosition(object().position() + closedOffset);
    if (auto* ob = getComponent<NavObstacle>()) ob->setEnabled(true);
    closed = true;
    logInfo("demo: the door is shut");
}

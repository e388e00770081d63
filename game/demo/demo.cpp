/*
 * Keeps a small scene busy. DemoDirector counts the launch, then runs a spawn loop and a repeating
 * log report side by side; both find the copies by the tag "demoSpawn", so the prefab must carry
 * it. DemoSpinner works alone, from frame time.
 */
#include "demo/demo.h"

#include <cmath>

#include "engine/random.h"
#include "engine/settings_store.h"

using namespace eng;

void DemoDirector::describe(Fields& f) {
    f.field("spawnPrefab", spawnPrefab);
    f.field("interval", interval);
    f.field("lifetime", lifetime);
    f.field("maxAlive", maxAlive);
    f.field("spawned", spawned);
    f.op("Report", &DemoDirector::Report);
    f.looksUpTag("demoSpawn");
}

void DemoDirector::start() {
    const int launches = engine().settings().getInt("demoLaunches", 0) + 1;
    engine().settings().setInt("demoLaunches", launches);
    logInfo("demo: launch number ", launches, " (kept in the settings store)");
    startRoutine(SpawnLoop());
    invokeRepeating("Report", 1.0f, 3.0f);
}

Routine DemoDirector::SpawnLoop() {
    for (;;) {
        co_await wait(interval);
        // Going round again leads back to the wait, so a missing prefab can't spin the loop.
        if (!spawnPrefab) continue;
        // With the defaults, copies made at 2, 4 and 6 s go at 7, 9 and 11 s, so the check at 8 s
        // counts two and spawns.
        if (static_cast<int>(engine().findAllWithTag("demoSpawn").size()) >= maxAlive) continue;
        const Vec3 at(engine().random().randomFloat(-3, 3), 1, engine().random().randomFloat(-3, 3));
        SceneObject* copy = engine().spawn(*spawnPrefab, at, identityQuat());
        if (!copy) continue;
        ++spawned;
        engine().destroy(*copy, lifetime);
        logInfo("demo: spawned ", copy->name(), " #", spawned, " at (", at.x, ", ", at.z, ")");
    }
}

void DemoDirector::Report() {
    logInfo("demo: t=", engine().time().time, " s, ", engine().findAllWithTag("demoSpawn").size(), " copies alive, ",
            engine().objectCount(), " objects");
}

void DemoSpinner::describe(Fields& f) {
    f.field("degreesPerSecond", degreesPerSecond);
    f.field("bob", bob);
    f.field("phase", phase);
}

void DemoSpinner::update() {
    phase += deltaTime();
    object().rotate({0, degreesPerSecond * deltaTime(), 0});
    Vec3 p = object().localPosition();
    // Height is set outright around 1, by default between 0.75 and 1.25; x and z stay.
    p.y = 1.0f + bob * std::sin(phase * 2.0f);
    object().setLocalPosition(p);
}

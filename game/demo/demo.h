#pragma once
// A small demonstration scene's behaviours: they show spawning, timed routines and the settings
// store working, and give the headless run something to say in its log.
#include "engine/engine.h"

/// Counts launches in the settings store and spawns a prefab at intervals, each copy removing
/// itself after a while.
class DemoDirector : public eng::Behaviour {
    ENGINE_COMPONENT(DemoDirector)
public:
    eng::PrefabRef spawnPrefab;
    float interval = 2.0f;
    float lifetime = 5.0f;
    int maxAlive = 3;
    int spawned = 0;

    void describe(eng::Fields& f) override;
    void start() override;
    eng::Routine SpawnLoop();
    void Report();
};

/// Spins its object and bobs it up and down.
class DemoSpinner : public eng::Behaviour {
    ENGINE_COMPONENT(DemoSpinner)
public:
    float degreesPerSecond = 90.0f;
    float bob = 0.25f;
    float phase = 0.0f;

    void describe(eng::Fields& f) override;
    void update() override;
};

#pragma once
// Hint texts that go away by themselves: shown for three seconds, drifting down a little, then
// switched off until something shows them again; and the floor volume that shows, once, the
// hint that the player must get out.
#include "engine/engine.h"
#include "engine/physics.h"

/// On a hint text: each time its object is switched on it shows for 3 s, its local height
/// falling by a fixed step per frame from its start height, then switches its own object off.
class TextInactivate : public eng::Behaviour {
    ENGINE_COMPONENT(TextInactivate)
public:
    bool travelDown = false;  // counting down and drifting; never cleared
    float timer = 0;          // seconds left

    static constexpr float kShowSeconds = 3;
    static constexpr float kStepPerFrame = 0.001f;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

protected:
    /// The local height the text starts from each time it shows.
    virtual float startHeight() const { return 14.15f; }

private:
    void setHeight(float y);
};

/// The same text behaviour starting a little higher.
class TextInactive2 : public TextInactivate {
    ENGINE_COMPONENT(TextInactive2)
protected:
    float startHeight() const override { return 14.27f; }
};

/// A floor volume: the player walking in shows `needToGetOutText` (and starts its countdown),
/// and the volume removes itself, so the hint shows once per scene load.
class NeedToGetOuttrigger : public eng::Behaviour {
    ENGINE_COMPONENT(NeedToGetOuttrigger)
public:
    eng::Ref<eng::SceneObject> needToGetOutText;  // carries TextInactivate

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

#pragma once
// The guillotine that splits the melon (its key falls out), and the blast of an explosive: whoever
// the blast reaches in its first second is knocked out (her) or killed (the player).
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"

/// At the foot of the guillotine: the falling blade enters it.
class giljotinTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(giljotinTrigger)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    Obj spak;                        // the lever, tagged "giljotinspak" while it can be pulled
    bool meloninPlace = false;       // the melon lies under the blade (set by placing it)
    Obj melon, deladMelon, keyShow;  // the whole melon, the split one, the key inside
    std::string ObjectLjud;          // the chop
    Obj Vorla;                       // "VorlaParent", looked up at start
    eng::PrefabRef spawnObject;      // the noise marker ("TempNavObjects" when left empty)

    static constexpr float kLeverBack = 1.6f;

    void describe(eng::Fields& f) override;
    void start() override;
    void onTriggerEnter(eng::Collider& other) override;

    /// The lever can be pulled again 1.6 s after the blade came down.
    eng::Routine giljoTimer();
    eng::Routine removeOldMarkerLater();

private:
    void playChop();
};

/// The blast volume of an explosion template; dangerous during its first second only.
class explodeTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(explodeTrigger)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    Obj Vorla;              // "VorlaParent"
    Obj gameController;     // "GameController", carries playerInBeartrap
    bool vorlaHit = false;  // set after the first second, or after it hit someone: it hits once

    static constexpr float kDangerSeconds = 1;

    void describe(eng::Fields& f) override;
    void start() override;
    void onTriggerEnter(eng::Collider& other) override;
    eng::Routine blastEnds();
};

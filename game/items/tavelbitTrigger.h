#pragma once
// The volume in front of the picture frame: a player standing in it with a piece of the picture in
// his hand puts it into the frame, one piece per physics step. The day cycle counts the pieces.
#include "engine/engine.h"
#include "engine/physics.h"

class tavelbitTrigger : public eng::Behaviour {
    ENGINE_COMPONENT(tavelbitTrigger)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    Obj checkTavelbitar;                 // carries PickUp
    Obj checkTavla;                      // carries startNewDay
    Obj tb1Ram, tb2Ram, tb3Ram, tb4Ram;  // the pieces in the frame, off until placed
    Obj tb1Hand, tb2Hand, tb3Hand, tb4Hand;
    Obj dropObjectButton, mittenRing;
    Obj soundHolder;  // carries soundEffects

    void describe(eng::Fields& f) override;
    void onTriggerStay(eng::Collider& other) override;
};

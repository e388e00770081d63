#pragma once
// The cradle in the children's room. A teddy laid in it (an object tagged "teddy" entering its
// volume) sends the enemy home unless she lies knocked out, stops the morning from returning the
// teddy, fades the teddy out and shows the ghost; from then on the run ends in the teddy variant
// of the end scene ("teddyInPlace" 1). Nothing happens while she is carrying out a capture.
#include <string>

#include "engine/engine.h"

class teddyInVagga : public eng::Behaviour {
    ENGINE_COMPONENT(teddyInVagga)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    Obj ilvane;  // the ghost, shown once the teddy has faded
    Obj teddyTexture;
    Obj gameController;  // startNewDay
    Obj vorla;
    bool fadeDown = false;
    std::string shader1;
    Obj rend;
    Obj VorlaStartPos;
    /// The teddy that was laid in the cradle, held by its handle while it fades.
    Obj teddyInCradle;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    void onTriggerEnter(eng::Collider& other) override;

private:
    bool capturing() const;
};

#pragma once
// The game-over sequences on the house's game controller. Each ends the run in the menu; the
// cinematics themselves arrive with the endings' work, so for now each marks its flag, blacks
// the screen and returns to the menu.
#include "engine/engine.h"
#include "engine/ui.h"

class playerDead : public eng::Behaviour {
    ENGINE_COMPONENT(playerDead)
public:
    eng::Ref<eng::Image> blackScreenTexture;
    bool endSceneRunning = false;
    bool endSceneRunning2 = false;
    bool endSceneRunning3 = false;
    bool gameOverNoVorlaRunning = false;

    void describe(eng::Fields& f) override;
    eng::Routine startEndScene();
    eng::Routine startEndScene2();
    eng::Routine startEndScene3();
    eng::Routine gameOverNoVorla();

private:
    eng::Routine toMenu();
};

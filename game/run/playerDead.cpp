#include "run/playerDead.h"

using namespace eng;

void playerDead::describe(Fields& f) {
    f.field("blackScreenTexture", blackScreenTexture);
    f.field("endSceneRunning", endSceneRunning);
    f.field("endSceneRunning2", endSceneRunning2);
    f.field("endSceneRunning3", endSceneRunning3);
    f.field("gameOverNoVorlaRunning", gameOverNoVorlaRunning);
    f.op("startEndScene", &playerDead::startEndScene);
    f.op("startEndScene2", &playerDead::startEndScene2);
    f.op("startEndScene3", &playerDead::startEndScene3);
    f.op("gameOverNoVorla", &playerDead::gameOverNoVorla);
}

Routine playerDead::toMenu() {
    if (blackScreenTexture) blackScreenTexture->crossFadeAlpha(1, 1, false);
    co_await wait(3.0f);
    engine().setTimeScale(1);
    engine().loadScene("Menu");
}

Routine playerDead::startEndScene() {
    endSceneRunning = true;
    co_await toMenu();
}
Routine playerDead::startEndScene2() {
    endSceneRunning2 = true;
    co_await toMenu();
}
Routine playerDead::startEndScene3() {
    endSceneRunning3 = true;
    co_await toMenu();
}
Routine playerDead::gameOverNoVorla() {
    gameOverNoVorlaRunning = true;
    co_await toMenu();
}

#include "run/teddyInVagga.h"

#include "core/refs.h"
#include "core/settings_keys.h"
#include "enemy/EnemyAIVorla.h"
#include "engine/mesh_renderer.h"
#include "engine/settings_store.h"
#include "engine/physics.h"
#include "run/enemy_body.h"
#include "run/startNewDay.h"

using namespace eng;

void teddyInVagga::describe(Fields& f) {
    f.field("ilvane", ilvane);
    f.field("teddyTexture", teddyTexture);
    f.field("gameController", gameController);
    f.field("vorla", vorla);
    f.field("fadeDown", fadeDown);
    f.field("shader1", shader1);
    f.field("rend", rend);
    f.field("VorlaStartPos", VorlaStartPos);
    f.field("teddyInCradle", teddyInCradle);
    // The teddy to fade is the one that entered; these name the template's look and stay unset.
    f.optional("teddyTexture");
    f.optional("rend");
    f.optional("teddyInCradle");
    f.looksUpTag("teddy");
}

void teddyInVagga::start() { shader1 = "Mobile/Transparent/Vertex Color"; }

bool teddyInVagga::capturing() const {
    const auto* ai = vorla ? vorla->getComponent<EnemyAIVorla>() : nullptr;
    return ai && ai->playerGetCaught;
}

void teddyInVagga::onTriggerEnter(Collider& other) {
    if (capturing()) return;
    // The loose teddy carries its tag on the object with its body.
    SceneObject* t = &other.object();
    if (!t->compareTag("teddy") && other.attachedBody()) t = &other.attachedBody()->object();
    if (!t->compareTag("teddy")) return;
    t->setTag("Untagged");
    teddyInCradle = t;
    fadeDown = true;
    // She is sent home, except while she lies knocked out: her return brings her back then.
    if (vorla && !game::knockedOut(*vorla)) {
        vorla->setActive(false);
        if (VorlaStartPos) vorla->setPosition(VorlaStartPos->position());
        vorla->setActive(true);
    }
    if (auto* day = game::on<startNewDay>(gameController)) day->ilvaneAppeard = true;
}

void teddyInVagga::update() {
    if (!fadeDown || capturing()) return;
    if (!teddyInCradle) {
        fadeDown = false;  // the teddy is gone (removed by something else): nothing left to fade
        return;
    }
    float alpha = 0;
    const float dt = engine().time().deltaTime;
    for (MeshRenderer* r : teddyInCradle->getComponentsInChildren<MeshRenderer>(true)) {
        Material& m = r->material(0);
        m.shader = shader1;
        m.color.a -= 0.3f * dt;
        alpha = m.color.a;
    }
    if (alpha > 0) return;
    fadeDown = false;
    game::setActive(ilvane, true);
    engine().destroy(*teddyInCradle);
    engine().settings().setInt(keys::teddyInPlace, 1);
}

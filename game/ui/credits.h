#pragma once
/// The credits page of the settings menu.
#include "engine/engine.h"

/// Opens and closes the credits page: `Toggle` is its button's click (and the page's back
/// button's). The page's text is written by the menu generator from content/credits.json, so
/// the models, sounds and fonts the game uses are credited where a player can read them.
class creditsPage : public eng::Behaviour {
    ENGINE_COMPONENT(creditsPage)
public:
    eng::Ref<eng::SceneObject> page;

    void describe(eng::Fields& f) override;
    void Toggle();
};

#pragma once
// The spider's companions: the volumes of its zone, of the way out of it, of the back-off point,
// of its nest and of the food plate; the bite volume on the spider; its three sounds; and the
// hatch button that shuts its nest. Each holds `Spider`, the object carrying spiderControll.
// The volumes that react to the spider itself (back-off point, nest, plate) hear its solid food
// box, which sits on a layer of its own that meets only the volumes' layer.
#include <string>

#include "engine/engine.h"
#include "engine/physics.h"

class spiderControll;

/// Base of the companions: the spider they serve.
class spiderPart : public eng::Behaviour {
public:
    using Obj = eng::Ref<eng::SceneObject>;
    Obj Spider;

protected:
    spiderControll* spider() const;
    void describeSpider(eng::Fields& f);
};

/// The zone: the player walking in sets it hunting, walking out sends it back off.
class spiderTrigger : public spiderPart {
    ENGINE_COMPONENT(spiderTrigger)
public:
    Obj spiderbackOfPoint;
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};

/// A volume on the way out of the zone: the player entering it counts as leaving the zone.
class playerLeaveSpider : public spiderPart {
    ENGINE_COMPONENT(playerLeaveSpider)
public:
    Obj SpiderTrigger1, SpiderTrigger2, spiderbackOfPoint;
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// The back-off point: the spider waits here before it goes home.
class SpiderBackoff : public spiderPart {
    ENGINE_COMPONENT(SpiderBackoff)
public:
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// The nest: the spider is home; the starting zone is on again.
class resetSpider : public spiderPart {
    ENGINE_COMPONENT(resetSpider)
public:
    Obj SpiderTrigger1, SpiderTrigger2, spiderbackOfPoint;
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// The food plate: the spider eats for 10 seconds.
class spiderFoodTrigger : public spiderPart {
    ENGINE_COMPONENT(spiderFoodTrigger)
public:
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// The bite volume on the spider.
class spiderHitPlayer : public spiderPart {
    ENGINE_COMPONENT(spiderHitPlayer)
public:
    Obj Player;  // carries playerCaught
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// On the starting zone: once the player is in, a larger zone replaces it.
class spiderHuntPlayer : public spiderPart {
    ENGINE_COMPONENT(spiderHuntPlayer)
public:
    Obj largeTrigger, startTrigger;
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// The spider's three sounds, each a positional one-shot at this object.
class spiderSoundEffects : public eng::Behaviour {
    ENGINE_COMPONENT(spiderSoundEffects)
public:
    std::string spiderSee, SpiderAttack, SpiderDie;
    void describe(eng::Fields& f) override;
    void spiderSeePlayer();
    void spiderAttackPlayer();
    void spiderDie();

private:
    void playAtMe(const std::string& clip);
};

/// The hatch button over the nest, hit by a shot or an arrow. With the spider at home the hatch
/// shuts it away for good; with the spider out the hatch still closes, its nest and start move in
/// front of the hatch (`nestClosedPos`, `startClosedPos`, markers in the scene) and it hunts.
class shootSpiderButton : public spiderPart {
    ENGINE_COMPONENT(shootSpiderButton)
public:
    bool buttonShot = false;
    Obj luckaAnim;  // plays "SpiderLuckaClose"
    Obj spider;     // the spider object (shut away with the rest)
    Obj spiderTrigger1, spiderTrigger2, leaveTrigger, shootbutton, foodPos, spiderNestpos, spiderStartpos;
    Obj luckaFaller;  // its audio source: the hatch falling shut
    Obj nestClosedPos, startClosedPos;
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    /// The hatch closes (once).
    void closeSpiderlucka();
    /// A shotgun's shot at the button.
    void shotByGun();
};

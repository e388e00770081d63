#pragma once
// The wardrobe pair the player hides in from the maniac, and the yellow ray that offers the
// door-opener button.
#include <string>

#include "engine/clip_player.h"
#include "engine/engine.h"
#include "engine/physics.h"

/// The volume inside the wardrobe: walking in shuts both doors behind the player.
class triggerCloseGarderobdoor : public eng::Behaviour {
    ENGINE_COMPONENT(triggerCloseGarderobdoor)
public:
    using Obj = eng::Ref<eng::SceneObject>;
    bool playerInLocker = false;
    Obj doorButton;               // the button that opens the doors again
    Obj doorV, doorH;             // left and right door (IfgarderobDoorOpens / IfHgarderobDoorOpens)
    Obj player;                   // carries FPSControllerNEW
    Obj nos;                      // the maniac, carrying AIfollow
    std::string gardeDoorsClose;  // sound clip

    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// What the two wardrobe doors share: when the own open clip plays while shut, the other door
/// opens too and the player walks at full speed again.
class GarderobDoorOpens : public eng::Behaviour {
public:
    using Obj = eng::Ref<eng::SceneObject>;
    bool doorsClosed = false;
    bool openRequest = false;  // the door button was pressed: push this door open at the next frame
    Obj doorButton;
    Obj player;  // carries FPSControllerNEW
    Obj nos;     // carries AIfollow
    eng::Ref<eng::ClipPlayer> anim;

    void start() override;
    void update() override;
    /// The door button's press: asks for this door to be pushed open from inside.
    void pushOpen() { openRequest = true; }

protected:
    GarderobDoorOpens(const char* ownClip, const char* otherClip) : m_ownClip(ownClip), m_otherClip(otherClip) {}
    void describeShared(eng::Fields& f);
    virtual Obj otherDoor() const = 0;
    virtual void playOpenSound() {}

private:
    const char* m_ownClip;
    const char* m_otherClip;
};

class IfgarderobDoorOpens : public GarderobDoorOpens {
    ENGINE_COMPONENT(IfgarderobDoorOpens)
public:
    Obj gardeDoorH;
    std::string gardeDoorsOpen;  // sound clip
    IfgarderobDoorOpens() : GarderobDoorOpens("VgarderobDoorOpen", "HgarderobDoorOpen") {}
    void describe(eng::Fields& f) override;

protected:
    Obj otherDoor() const override { return gardeDoorH; }
    void playOpenSound() override;
};

class IfHgarderobDoorOpens : public GarderobDoorOpens {
    ENGINE_COMPONENT(IfHgarderobDoorOpens)
public:
    Obj gardeDoorV;
    IfHgarderobDoorOpens() : GarderobDoorOpens("HgarderobDoorOpen", "VgarderobDoorOpen") {}
    void describe(eng::Fields& f) override;

protected:
    Obj otherDoor() const override { return gardeDoorV; }
};

/// A 4-unit ray that shows `hitDoorButton` while it rests on a "dooropener".
class SeeDooropener : public eng::Behaviour {
    ENGINE_COMPONENT(SeeDooropener)
public:
    eng::Ref<eng::SceneObject> yellowRay1;
    eng::Ref<eng::SceneObject> hitDoorButton;

    void describe(eng::Fields& f) override;
    void update() override;
};

#pragma once
// The old doors (a right and a left one) whose swept area is carved by a separate obstacle
// object, that obstacle's carving switch, and the locker door.
#include "engine/clip_player.h"
#include "engine/engine.h"
#include "engine/navigation.h"

/// On an obstacle object: its carving follows `doorOpenCarve` every frame.
class enableDisableCarve : public eng::Behaviour {
    ENGINE_COMPONENT(enableDisableCarve)
public:
    bool doorOpenCarve = false;
    eng::Ref<eng::NavObstacle> Innerdoor;  // cached when the object starts

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
};

/// What the two old doors share: no sounds; the stop object's carving; collider off while moving;
/// a blocked door never settles closed and reads "doorLockedNoKey".
class OldDoorController : public eng::Behaviour {
public:
    bool DoorOpen = false;
    bool DoorBlocked = false;
    eng::Ref<eng::SceneObject> doorStop;  // carries enableDisableCarve
    eng::Ref<eng::ClipPlayer> anim;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
    eng::Routine timerDooropen();
    eng::Routine timerDoorclosed();

protected:
    OldDoorController(const char* openClip, const char* closeClip, const char* openTag, const char* closedTag)
        : m_openClip(openClip), m_closeClip(closeClip), m_openTag(openTag), m_closedTag(closedTag) {}

private:
    void setCarve(bool on);
    void setDoorCollider(bool on);
    const char* m_openClip;
    const char* m_closeClip;
    const char* m_openTag;
    const char* m_closedTag;
};

class OpenCloseOldDoor : public OldDoorController {
    ENGINE_COMPONENT(OpenCloseOldDoor)
public:
    OpenCloseOldDoor() : OldDoorController("InnerdoorOpen", "InnerdoorClose", "doorOpen", "doorClosed") {}
};

class OpenCloseLeftOldDoor : public OldDoorController {
    ENGINE_COMPONENT(OpenCloseLeftOldDoor)
public:
    OpenCloseLeftOldDoor()
        : OldDoorController("InnerdoorLeftOpen", "InnerdoorLeftClose", "doorLeftOpen", "doorLeftClosed") {}
};

/// The locker door: only follows its clips into `doorOpen` and the moving tag.
class lockerdoorscript : public eng::Behaviour {
    ENGINE_COMPONENT(lockerdoorscript)
public:
    bool doorOpen = false;
    eng::Ref<eng::ClipPlayer> anim;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;
};

"""The game's behaviours on the house: which component goes on which object, with its fields.

Kept apart from the geometry so the wiring reads as a list. `wire(path_of)` returns
{object path: [component dicts]}; `path_of(name)` gives the one path of a uniquely named object
(or takes a path as it is).
"""


def wire(path_of):
    P = path_of
    cam = "Player/playerHead/Main Camera"
    extras = {}

    def add(path, *comps):
        extras.setdefault(path, []).extend(comps)

    day_images = {"day%d" % i: "Canvas/day%d" % i for i in range(1, 7)}
    day_images["day5LastDay"] = "Canvas/day5LastDay"
    day_texts = {k + "Text": v + "Text" for k, v in day_images.items()}
    layouts = {}
    for k, n in ((1, 7), (2, 5), (3, 6), (4, 7), (5, 7)):
        for i in range(n):
            name = "OP%d" % k + ("" if i == 0 else "_%d" % (i + 1))
            layouts[name] = P(name)

    add("GameController",
        dict({"type": "startNewDay", "fadeTextSpeed": 1, "daysCounter": 0,
              "blackScreenTexture": "Canvas/blackScreenTexture", "bloodscreen": "Canvas/bloodscreen",
              "bloodscreenImage": "Canvas/bloodscreen/bloodscreenImage", "bloodOnBed": P("bloodOnBed"),
              "allTexts": "Canvas/allTexts", "haveToLeaveText": "Canvas/allTexts/haveToLeaveText",
              "animationHolder": "playerInBed/animationHolder", "playerInBed": "playerInBed", "Player": "Player",
              "playerCam": cam, "clipPlaneHolder": cam, "playerHead": "Player/playerHead",
              "joystick": "Canvas/joystick", "joystickTexture": "Canvas/joystick/joystickTexture",
              "joystickRingTexture": "Canvas/joystick/joystickRingTexture", "crouchButton": "Canvas/crouchButton",
              "optionButton": "Canvas/optionButton", "allBedButtons": "Canvas/allBedButtons",
              "mittPrick": "Canvas/mittPrick", "Vorla": "VorlaParent", "VorlaEye": "VorlaParent/VorlaEye",
              "VorlaEyeColor": "VorlaParent/animationHolder/VorlaEyeColor",
              "VorlaMessage": "Canvas/allTexts/VorlaMessage", "doorRoom1": P("door1"), "doorRoom2": P("door2"),
              "doorklocka1": P("doorklocka1"), "doorklocka2": P("doorklocka2"), "gameController": "GameController",
              "soundHolder": "soundHolder", "soundHolder2": "soundHolder2", "musicHolder": "musicHolder",
              "musicHolderNightmare": "musicHolderNightmare", "kliverUrBedLjud": "kliverUrBedLjud",
              "KnarrandeGolv": "KnarrandeGolv", "KnarrandeGolvExtreme": "KnarrandeGolvExtreme",
              "bloodHanging": "bloodHanging", "rats": "rats", "adsPauseContinueButton": "adsPauseContinueButton",
              "scriptC": "scriptC", "savedValue": "savedValue", "tavla": P("tavla"),
              "tavelBitPlace1": P("tavelBitPlace1"), "tavelBitPlace2": P("tavelBitPlace2"),
              "tavelBitPlace3": P("tavelBitPlace3"), "playerGetExtraDay": "Canvas/allTexts/playerGetExtraDay",
              "Teddy": P("Teddy"), "TeddyPos": P("TeddyPos")},
             **day_images, **day_texts, **layouts),
        {"type": "playerDead", "blackScreenTexture": "Canvas/blackScreenTexture"})

    # The player: movement, capture, doors, pushing, reset floor.
    add("Player",
        {"type": "FPSControllerNEW", "moveTouchPad": "Canvas/joystick", "footstepScriptHolder": cam,
         "headBobAnimHolder": cam, "soundHolder": "ljudHolder", "FallsoundHolder": "Player/fallSoundHolder",
         "vorla": "VorlaParent", "Player": "Player", "checkGround": "Player/checkGround"},
        {"type": "playerCaught", "player": "Player", "footstepScriptHolder": cam},
        {"type": "openDoors"},
        {"type": "pushRigidbody"},
        {"type": "playerResetFloor", "player": "Player", "playerResetPos": P("playerResetPos")})
    add(cam,
        {"type": "ClipPlayer", "clips": ["HeadBobAnimation", "HeadBobAnimation2", "HeadBobAnimation3",
                                         "playerHurt", "PlayerDie"], "playAutomatically": False},
        {"type": "Footsteps", "headBob": cam,
         "footstepConcrete": ["footstep_concrete_1", "footstep_concrete_2", "footstep_concrete_3"],
         "footstepConcreteSticky": ["footstep_sticky_1", "footstep_sticky_2", "footstep_sticky_3"],
         "footstepGrus": ["footstep_gravel_1", "footstep_gravel_2"]},
        {"type": "CameraFollowExample", "player": "Player", "playerHead": "Player/playerHead",
         "playerActive": "Player", "senseHolder": "savedValue"})
    add("Player/fallSoundHolder", {"type": "playerFallingSound", "fallWindSound": "fall_wind"})
    add("playerInBed/animationHolder",
        {"type": "ClipPlayer", "clips": ["PlayerInBed", "PlayerInBed2", "PlayerInBed3"], "playAutomatically": False})
    add("savedValue", {"type": "saveSensitivityData"})
    add("Canvas/joystick", {"type": "Joystick", "footstepScriptHolder": cam})
    add("Canvas/crouchButton",
        {"type": "playerCrawl", "player": "Player", "playerHead": "Player/playerHead", "soundHolder": "ljudHolder",
         "standTexture": "stand", "crouchTexture": "crouch", "button": "Canvas/crouchButton",
         "btn1": "Canvas/crouchButton"})
    for name, image in day_images.items():
        add(day_texts[name + "Text"], {"type": "GraphicAlphaLink", "source": image})
    add("Canvas/allTexts/playerGetExtraDay",
        {"type": "VorlaGoneText", "text": "Canvas/allTexts/playerGetExtraDay"})

    # Sound: the shared holder, the day sound, the ambiences and the music faders.
    add("ljudHolder", dict({"type": "soundEffects"}, **{e: "sfx_" + e for e in (
        "PCaught", "PCaughtNightmare", "exitDoorOpen", "playerHit", "hukaSig", "stand", "bedNer", "bedUpp",
        "manakin", "crossbowShoot", "crossbowLoad", "inCoffin", "OutCoffin", "landSound", "landBRSound",
        "fallFloor", "placeTavelbit", "gunShot", "inCar", "outCar", "shotgunLoad", "shotgunEmpty",
        "pickUpLoaded", "remoteSound")}))
    add("soundHolder", {"type": "SoundEffectsPlayerInBed", "startText": "day_sting"})
    for holder in ("soundHolder2", "Sound1", "Sound2", "Sound3", "SoundIn", "SoundOut"):
        add(holder, {"type": "backgroundSound", "knappLjud": "sfx_remoteSound"})
    add("teddyMusicHolder", {"type": "fadeUpDownTeddyMusic"})
    add("VorlaHuntMusicHolder", {"type": "fadeUpDownVorlaHunt"})

    # Volumes around the player.
    for t in ("fallTimerTrigger1", "fallTimerTrigger2"):
        add(P(t), {"type": "stratFallTimer", "player": "Player", "Sound1": "Sound1", "Sound2": "Sound2"})
    add(P("CanJumpOut"), {"type": "CanJumpOut", "player": "Player"})
    add(P("CanJumpIn"), {"type": "CanJumpIn", "player": "Player"})
    add(P("jumpWindow"),
        {"type": "PlayerWindowController", "player": "Player", "vorla": "VorlaParent", "camIndoor": P("camIndoor"),
         "camOutdoor": P("camOutdoor"), "holeCollider": P("holeCollider"), "window": P("jumpWindow"),
         "SoundOut": "SoundOut", "SoundIn": "SoundIn", "PlayerOutPos": P("PlayerOutPos"),
         "PlayerInPos": P("PlayerInPos"), "crouchButton": "Canvas/crouchButton"})

    # The enemy: switched on by the morning when control is handed back.
    add("VorlaParent", {"type": "EnemyAIVorla", "enabled": False})
    add("VorlaParent/VorlaEye", {"type": "EnemyEye"})
    return extras

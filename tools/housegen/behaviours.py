"""The game's behaviours on the house: which component goes on which object, with its fields.

Kept apart from the geometry so the wiring reads as a list. `wire(path_of, names)` returns
{object path: [component dicts]}; `path_of(name)` gives the one path of a uniquely named object
(or takes a path as it is); `names` are all object names of the scene.
"""

import re

import car
import items
import weapons
import traps
import maniac
import spider
import mechanisms


def wire(path_of, names=()):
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
              "animationHolder": "playerInBedView/animationHolder", "playerInBed": "playerInBed", "Player": "Player",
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
              "Teddy": "Teddy", "TeddyPos": P("TeddyPos")},
             **day_images, **day_texts, **layouts))

    # The player: movement, capture, doors, pushing, reset floor.
    add("Player",
        {"type": "FPSControllerNEW", "moveTouchPad": "Canvas/joystick", "footstepScriptHolder": cam,
         "headBobAnimHolder": cam, "soundHolder": "ljudHolder", "FallsoundHolder": "Player/fallSoundHolder",
         "vorla": "VorlaParent", "Player": "Player", "checkGround": "Player/checkGround"},
        {"type": "playerCaught", "player": "Player", "footstepScriptHolder": cam},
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
    add("playerInBedView/animationHolder",
        {"type": "ClipPlayer", "clips": ["PlayerInBed", "PlayerInBed2", "PlayerInBed3"], "playAutomatically": False})
    add("playerInBedView/animationHolder/playerInBedCam", {"type": "CameraGivesWay", "over": "Player"})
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
    # The day-2 hint hides itself three seconds after the morning shows it.
    # The in-game options: the options button pauses, the panel's buttons resume or leave.
    ig = "Canvas/optionMenu"
    add("Canvas/optionButton",
        {"type": "clickOptionButtonIG", "optionMenu": ig, "optionButton": "Canvas/optionButton",
         "joystick": "Canvas/joystick", "crouchButton": "Canvas/crouchButton", "bedButtons": "Canvas/allBedButtons",
         "soundHolder": "soundHolder2", "btn1": "Canvas/optionButton"})
    add(ig + "/closeButton",
        {"type": "closeOptionMenuIG", "optionMenu": ig, "optionButton": "Canvas/optionButton",
         "joystick": "Canvas/joystick", "crouchButton": "Canvas/crouchButton", "bedButtons": "Canvas/allBedButtons",
         "soundHolder": "soundHolder2", "savedValue": "savedValue", "opener": "Canvas/optionButton",
         "btn1": ig + "/closeButton"})
    add(ig + "/homeButton", {"type": "Button", "onClick": [ig + "/closeButton:BackHome"]})
    add(ig + "/menuButton",
        {"type": "BackToMenu", "soundHolder": "soundHolder2", "gameController": "GameController",
         "btn1": ig + "/menuButton"})
    add(ig + "/sensitivitySlider",
        {"type": "SensitivitySlider", "slider": ig + "/sensitivitySlider", "savedValue": "savedValue",
         "scriptC": "savedValue"})
    add("GameController", {"type": "FetchAds", "blackScreen": "Canvas/blackScreenTexture", "optionMenu": ig,
                           "vorla": "VorlaParent"})
    add("Canvas/allTexts/haveToLeaveText", {"type": "TextInactivate"})
    add(P("needToGetOutTrigger"), {"type": "NeedToGetOuttrigger", "needToGetOutText": "Canvas/allTexts/haveToLeaveText"})
    # The book counter and its sign (the books that count themselves come with the items).
    add("Canvas/allTexts/allaBooksSkylt", {"type": "TextInactivate"})
    add("GameController", {"type": "CountBooks", "allaBooksSkylt": "Canvas/allTexts/allaBooksSkylt"})

    # Sound: the shared holder, the day sound, the ambiences and the music faders.
    add("ljudHolder", dict({"type": "soundEffects"}, **{e: "sfx_" + e for e in (
        "PCaught", "PCaughtNightmare", "exitDoorOpen", "playerHit", "hukaSig", "stand", "bedNer", "bedUpp",
        "manakin", "crossbowShoot", "crossbowLoad", "inCoffin", "OutCoffin", "landSound", "landBRSound",
        "fallFloor", "placeTavelbit", "gunShot", "inCar", "outCar", "shotgunLoad", "shotgunEmpty",
        "pickUpLoaded", "remoteSound")}),
        # The holder goes where the player's ears are, so the sounds of his own doings (crouching,
        # landing, being caught) are played at him and not in the hall.
        {"type": "FollowTransform", "targetTransform": cam})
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

    # The player's hand on doors and fixtures: the ray from the camera, the open button.
    add("Player", {"type": "openDoors", "vorla": "VorlaParent", "openDoorButton": "Canvas/openDoorButton",
                   "doorRay": cam + "/doorOpener", "footstepScriptHolder": cam, "doorLocked": "ping",
                   "doorLockedLjud": "ping", "switchOnOff": "ping", "bastuBomNer": "door_creak",
                   "bastuSpak": P("bastuSpak"), "bastuBom": P("bastuBom"), "bastuDoor": P("bastuDoor"),
                   "bastuDoorCarv": P("bastuDoorCarv"), "checkPcrouch": "Canvas/crouchButton",
                   "winController": P("jumpWindow"), "bloodScreenHolder": "Canvas/bloodscreen",
                   "objectsHolder": "Player", "bakluckaLocked": "ping", "garagePortSound": "door_creak",
                   "brokenCarDoor": "ping", "needCarkeyText": "Canvas/allTexts/needCarkeyText",
                   "garageportLockedText": "Canvas/allTexts/garageportLockedText",
                   "garageportAnimHolder": P("garagePort"), "carSensorFront": P("carSensorFront")})
    add("Canvas/openDoorButton",
        {"type": "pressOpenDoor", "doorScriptHolder": "Player", "btn1": "Canvas/openDoorButton"})

    # Doors, cabinet fronts and drawers: each moves by its own clips, its controller follows them.
    doors(add, P)
    old_doors(add, P)
    prison(add, P)
    garage(add, P)

    # A capture ends the day: the caught sequence on the player, the end of day, the house reset.
    bed_buttons = {"bedButton%d" % i: "Canvas/allBedButtons/bedButton%d" % i for i in (1, 2, 3)}
    add("Player", dict(items.pickup(cam), **car.pickup_refs(P)))
    add("Canvas/pickupButton", {"type": "SeeObjects", "handHolder": "Player", "btn1": "Canvas/pickupButton"})
    add("Canvas/dropButtonHolder/dropButton",
        {"type": "dropObjects", "handHolder": "Player", "btn1": "Canvas/dropButtonHolder/dropButton"})
    add("Canvas/placeObjectButton",
        {"type": "placePlankaHole", "handHolder": "Player", "btn1": "Canvas/placeObjectButton"})

    extras["Player"] = [dict(c, **({"vorla": "VorlaParent", "vorlaEye": "VorlaParent/VorlaEye",
                                    "spiderPos": P("spiderPos"), "playerEye": cam, "speed": 4,
                                    "joystick": "Canvas/joystick", "swipe": "Canvas/swipe",
                                    "duckaKnapp": "Canvas/crouchButton", "playerHukaKnapp": "Canvas/crouchButton",
                                    "optionButton": "Canvas/optionButton", "dooropener": "Player", "seeHolder": "Player",
                                    "removeBar": "Canvas/removeBar", "trapButton": "Canvas/trapButton",
                                    "trapBar": "Canvas/trapBar", "playerStop": cam, "MainCam": cam,
                                    "playerStopscript": cam, "soundHolder": "ljudHolder",
                                    "gameController": "GameController",
                                    "CoffinButton1": "Canvas/allBedButtons/CoffinButton1",
                                    "CoffinButton2": "Canvas/allBedButtons/CoffinButton2",
                                    "CarButton": "Canvas/allBedButtons/CarButton", **bed_buttons}
                                   if c["type"] == "playerCaught" else {}))
                         for c in extras["Player"]]
    add("GameController",
        dict({"type": "endDay", "blackScreenTexture": "Canvas/blackScreenTexture", "daysCountHolder": "GameController",
              "playerBedAnim": "playerInBedView/animationHolder",
              "playerInBedCam": "playerInBedView/animationHolder/playerInBedCam", "Vorla": "VorlaParent",
              "Player": "Player", "PlayerStartPos": P("PlayerStartPos"), "VorlaStartPos": P("VorlaStartPos"),
              "playerCam": cam, "playerHead": "Player/playerHead", "joystick": "Canvas/joystick",
              "joystickTexture": "Canvas/joystick/joystickTexture",
              "joystickRingTexture": "Canvas/joystick/joystickRingTexture", "crouchButton": "Canvas/crouchButton",
              "optionButton": "Canvas/optionButton", "mittPrick": "Canvas/mittPrick", "playerStopscript": cam,
              "playerStop": cam, "swipe": "Canvas/swipe", "furnitureHolder": "GameController",
              "DoorHolder": "Player", "PickUpHolder": "Player",
              "coffinButton1": "Canvas/allBedButtons/CoffinButton1",
              "coffinButton2": "Canvas/allBedButtons/CoffinButton2", "carButton": "Canvas/allBedButtons/CarButton",
              "dropButtonHolder": "Canvas/dropButtonHolder", "shootButtonHolder": "Canvas/shootButtonHolder",
              "trapButtonGUI": "Canvas/trapButton", "trapButton": "Canvas/trapButton", "trapBar": "Canvas/trapBar",
              "soundHolder2": "soundHolder2", "Sound1": "Sound1", "Sound2": "Sound2", "Sound3": "Sound3",
              "teddyMusicHolder": "teddyMusicHolder", "vorlaHuntMusicHolder": "VorlaHuntMusicHolder",
              "Spider": P("Spider"), "cameraSee": P("cameraSee"), "prisonDoorTrigger": P("prisonDoorTrigger"),
              "bastuSteamHolder": P("bastuSteamHolder"), "spraySoundHolder": "spraySoundHolder",
              "prisonDoor": P("prisonDoor"), "prisonGaller": P("prisonGaller"),
              "prisonGallerColliders": P("prisonGallerColliders")}, **bed_buttons),
        dict({"type": "resetDay"}, **{d: P(d) for d in
             ["door%d" % i for i in range(1, 11)] + ["loda%d" % i for i in range(1, 13)] +
             ["kylDoor"] + ["kitchenDoor%d" % i for i in range(1, 7)] + ["vitrinDoor%d" % i for i in range(1, 5)]}),
        furniture_controls(P))

    drops(add, P)
    ambience(add, P)

    # The enemy: switched on by the morning when control is handed back.
    vorla(add, P, cam)
    noise(add, P, names)
    sight(add, P)
    hiding(add, P, cam)
    duct(add, P)
    weapons.wire(add, P, cam, extras)
    car.wire(add, P, cam)
    traps.wire(extras, P)
    maniac.wire(extras, P)
    spider.wire(extras, P)
    mechanisms.wire(extras, P)
    return extras


# The hide buttons: (component, button under Canvas/allBedButtons, hidden view, its camera, stand-up
# point, the volume that shows the button).
HIDE_BUTTONS = [
    ("bedButton", "bedButton1", "bedCam1Holder", "BedCam1", "bedStandPos1", "bedTrigger1"),
    ("bedButton2", "bedButton2", "bedCam2Holder", "BedCam2", "bedStandPos2", "bedTrigger2"),
    ("bedButton3", "bedButton3", "bedCam3Holder", "BedCam3", "bedStandPos3", "bedTrigger3"),
    ("coffinButton", "CoffinButton1", "coffinHead1", "coffinHead1/cam", "PlayerCoffinPos", "coffinTrigger4"),
    ("coffinButtonBackyard", "CoffinButton2", "coffinHead2", "coffinHead2/cam", "PlayerCoffinBYPos",
     "coffinTriggerBY"),
    ("insideCarButton", "CarButton", "carHead", "carHead/cam", "PlayerCarPos", "carTrigger"),
]


def hiding(add, P, cam):
    """The hide buttons with the volumes that show them, the crawl hole and the duct, and the
    capture under a bed with the overlays on the game controller."""
    V = "VorlaParent"
    for comp, button, view, view_cam, stand, trig in HIDE_BUTTONS:
        path = "Canvas/allBedButtons/" + button
        head, _, rest = view_cam.partition("/")
        c = {"type": comp, "player": "Player", "vorla": V,
             ("underBed" if comp.startswith("bed") else "inCoffin"): P(view),
             "underBedCam": P(head) + ("/" + rest if rest else ""), "playerPosition": P(stand),
             "joystick": "Canvas/joystick", "crouchButton": "Canvas/crouchButton",
             "dropButtonHolder": "Canvas/dropButtonHolder", "shootButtonHolder": "Canvas/shootButtonHolder",
             "pickupButton": "Canvas/pickupButton", "openDoorButton": "Canvas/openDoorButton",
             "mittenRing": "Canvas/mittenRing", "spraySoundholder": "spraySoundHolder", "soundHolder": "ljudHolder",
             "hideTexture": "hide", "UnhideTexture": "unhide", "button": path, "btn1": path}
        if comp.startswith("coffin"):
            c.update({"coffinLock": P("coffinLock" if comp == "coffinButton" else "coffinLockBY"),
                      "lockRotXNer": 0, "lockRotXUpp": -70})
        if comp == "insideCarButton":
            c.update({"gameController": "GameController", "objectsHolder": cam + "/handHolder"})
            c.update(car.car_button_refs(P))
        add(path, c)
        add(P(trig), {"type": "bedTrigger", "button": path})
    add(P("crawlHoleTrigger"), {"type": "crawlHoleTrigger", "vorla": V, "crouchButton": "Canvas/crouchButton"},
        {"type": "hideCrouchButton", "crouchButton": "Canvas/crouchButton"})
    add("GameController",
        {"type": "playerInBeartrap", "bloodScreen": "Canvas/bloodScreenStuck",
         "bloodScreenTexture": "Canvas/bloodScreenStuck", "bloodScreenHit": "Canvas/bloodScreenHit",
         "bloodScreenHitTexture": "Canvas/bloodScreenHit"},
        dict({"type": "playerCaughtUnderBed", "blackScreenTexture": "Canvas/blackScreenTexture",
              "daysCountHolder": "GameController", "playerBedAnim": "playerInBedView/animationHolder",
              "playerInBedCam": "playerInBedView/animationHolder/playerInBedCam", "Vorla": V, "Player": "Player",
              "PlayerStartPos": P("PlayerStartPos"), "VorlaStartPos": P("VorlaStartPos"), "playerCam": cam,
              "playerHead": "Player/playerHead", "joystick": "Canvas/joystick",
              "joystickTexture": "Canvas/joystick/joystickTexture",
              "joystickRingTexture": "Canvas/joystick/joystickRingTexture", "crouchButton": "Canvas/crouchButton",
              "optionButton": "Canvas/optionButton", "mittPrick": "Canvas/mittPrick",
              "furnitureHolder": "GameController", "allBedButtons": "Canvas/allBedButtons", "DoorHolder": "Player",
              "PickUpHolder": "Player", "dropButtonHolder": "Canvas/dropButtonHolder",
              "shootButtonHolder": "Canvas/shootButtonHolder", "dropButton": "Canvas/dropButtonHolder/dropButton",
              "soundHolder2": "soundHolder2", "teddyMusicHolder": "teddyMusicHolder",
              "vorlaHuntMusicHolder": "VorlaHuntMusicHolder", "bastuSteamHolder": P("bastuSteamHolder"),
              "spraySoundholder": "spraySoundHolder", "playerStop": cam, "playerStopscript": cam},
             **{"bedCam%dHolder" % i: P("bedCam%dHolder" % i) for i in (1, 2, 3)},
             **{"bedCam%d" % i: P("BedCam%d" % i) for i in (1, 2, 3)},
             **{"bedButton%d" % i: "Canvas/allBedButtons/bedButton%d" % i for i in (1, 2, 3)}))


def duct(add, P):
    """The attic's ventilation duct: inside it he is hidden, her eyes are off and he stays down."""
    add(P("crawlVentilTrumma"), {"type": "crawlVentilTrumma", "vorla": "VorlaParent",
                                 "vorlaEyes": "VorlaParent/VorlaEye", "crouchButton": "Canvas/crouchButton"})


def drops(add, P):
    """The drops: the attic's weak floor over the chute and the well, and the reset floor's volume."""
    add(P("triggerFallFloor"),
        dict({"type": "triggerFallFloor", "soundHolder": "ljudHolder"}, **{"bit%d" % i: P("bit%d" % i) for i in range(1, 5)}))
    add(P("wellSoundTrigger"),
        {"type": "fadeBGsoundsBR", "Sound1": "Sound1", "Sound2": "Sound2", "landSoundTrigger": P("wellLandTrigger")})
    add(P("wellLandTrigger"), {"type": "playerLandBR", "soundHolder": "ljudHolder"})
    add("triggerHolder/resetFloorTrigger", {"type": "resetFloorTrigger", "bats": P("bats"), "triggerHolder": "triggerHolder"})


def ambience(add, P):
    """Ambience switches, the night outside, the crickets and the forest, the music pair, the small
    sound players."""
    # down the cellar stairs the house's ambience gives way to the cellar's, and back at the top
    add(P("cellarSoundIn"), {"type": "fadeBGsounds", "Sound1": "Sound2", "Sound2": "Sound3"})
    add(P("cellarSoundOut"), {"type": "fadeBGsounds", "Sound1": "Sound3", "Sound2": "Sound2"})
    add("nightSoundHolder", {"type": "FadeNightSound"})
    for i in (1, 2):
        add(P("nightSoundHigh%d" % i), {"type": "TriggerNightSoundHigh", "nightSoundHolder": "nightSoundHolder"})
        add(P("nightSoundLow%d" % i), {"type": "TriggerNightSoundLow", "nightSoundHolder": "nightSoundHolder"})
    add(P("cricketsHolder"), {"type": "fadecrickers"})
    add(P("forestSoundTrigger"), {"type": "triggerForestSound", "soundHolder": P("forestSound")})
    add(P("generator"), {"type": "generatorSound", "generatorStart": "generator_start"})
    add("GameController", {"type": "StopAllSound"})
    add("musicHolder", {"type": "PlayMusic"}, {"type": "fadeMusic"})
    add("musicHolderNightmare", {"type": "PlayMusic"})
    add("momHuntMusicHolder",
        {"type": "FadeHuntMusic", "huntingMusic": "hunt_music", "fightIlvaneMusic": "hunt_music",
         "headHuntMusic": "hunt_music", "bookMusic": "main_music", "musicHolder": "musicHolder"})
    # practice has no hunts: its music holder is switched off there
    add("VorlaHuntMusicHolder", {"type": "sas"})


# The tidy-up's pieces: (object name, template field, home field). Each template is the piece's own
# prefab (housegen writes them), its home the marker "<name>Pos".
FURNITURE = [
    ("LitetBordVR", "bordVR", "bordVRPos"), ("LampaVR", "lampaVR", "lampaVRPos"), ("TavlaVR", "TavlaVR", "TavlaVRPos"),
    ("RumBVTavla", "TavlaRumBV", "TavlaRumBVPos"), ("RumBVLampa", "LampaRumBV", "LampaRumBVPos"),
    ("LjusstakeHall", "LjusstakeHall", "LjusstakeHallPos"), ("LjusstakeHall2", "LjusstakeHall2", "LjusstakeHallPos2"),
    ("LjusstakeCellar", "LjusstakeCellar", "LjusstakeCellarPos"),
    ("LitenTavla1", "LitenTavla1", "LitenTavla1Pos"), ("LitenTavla2", "LitenTavla2", "LitenTavla2Pos"),
    ("LitenTavla3", "LitenTavla3", "LitenTavla3Pos"), ("TavlaSR1", "TavlaSR1", "TavlaSR1Pos"),
    ("ChairSR1", "ChairSR1", "ChairSR1Pos"), ("Galge", "Galge", "GalgePos"), ("LampaSR2", "LampaSR2", "LampaSR2Pos"),
    ("LitetBordSR3", "LitetBordSR3", "LitetBordSR3Pos"), ("TavlaSR3", "TavlaSR3", "TavlaSR3Pos"),
    ("TavlaKitchen", "TavlaKitchen", "TavlaKitchenPos"),
    ("Tallrik1", "Tallrik1", "Tallrik1Pos"), ("Tallrik2", "Tallrik2", "Tallrik2Pos"),
    ("Tallrik3", "Tallrik3", "Tallrik3Pos"), ("GallerDoor", "GallerDoor", "GallerDoorPos"),
    ("WoodenBox", "WoodenBox", "WoodenBoxPos"), ("Pedistal", "Pedistal", "PedistalPos"),
    ("ManikinDoll", "Manikin", "ManikinPos"), ("MetalCanOuthouse", "BurkOH", "BurkOHPos"),
]


def furniture_controls(P):
    comp = {"type": "furnitureControlls"}
    for name, tmpl, home in FURNITURE:
        comp[tmpl] = name
        comp[home] = P(name + "Pos")
    return comp


CREAK_SOUND = "floor_creak"


def noise(add, P, names):
    """Creaking floors and the clock: volumes the player walks into, and she hears him there."""
    for name in names:
        if re.fullmatch(r"knarrX?\d+", name):
            add(P(name),
                {"type": "AudioSource", "clip": CREAK_SOUND, "volume": 1.0, "loop": False, "playOnAwake": False,
                 "spatialBlend": 1.0},
                {"type": "VorlaHear", "Vorla": "VorlaParent", "spawnObject": "TempNavObjects",
                 "PlayerLjud": CREAK_SOUND})
    add(P("klocka"),
        {"type": "ClipPlayer", "clips": ["Klocka"], "playAutomatically": False},
        {"type": "AudioSource", "clip": "clock_strike", "volume": 1.0, "loop": False, "playOnAwake": False,
         "spatialBlend": 1.0},
        {"type": "klockaRinger", "klockljud": "clock_strike"})
    add(P("klockaTrigger"),
        {"type": "klockaTrigger", "Vorla": "VorlaParent", "spawnObject": "TempNavObjects", "ljudHolder": P("klocka")})


def sight(add, P):
    """Volumes and views around her sight: close by, the wardrobes, beside the car, under the beds,
    the cell door."""
    V = "VorlaParent"
    add(V + "/vorlaTrigger", {"type": "vorlaSeePlayerTrigger", "vorla": V})
    for i in (1, 2, 3):
        add(P("gardeTrigger%d" % i), {"type": "gardeTrigger", "vorla": V})
    add(P("carTrigger"), {"type": "vorlaStandCarTrigger", "vorla": V})
    for i, cls in ((1, "bedEyes"), (2, "bedEyes2"), (3, "bedEyes3")):
        add(P("BedCam%d" % i), {"type": cls, "vorla": V, "speed": 3})
    add(P("prisonDoorTrigger"),
        {"type": "vorlaClosePrisondoor", "prisonDoor": P("prisonDoor"), "vorla": V, "vorlaEyes": V + "/VorlaEye",
         "camSound": P("Kameralampa")})


DOOR_SOUNDS = {"doorOpen": "door_creak", "doorClose": "door_creak", "doorLockedLjud": "ping",
               "doorUnLockedLjud": "ping"}
FRONT_SOUNDS = {"doorLjud": "door_creak", "doorLjud2": "door_creak"}
DRAWER_SOUNDS = {"LodaUt": "bed_creak", "LodaIn": "bed_creak"}

INNER = ["InnerdoorOpen", "InnerdoorClose", "InnerdoorLocked"]
SMALL = ["SmallDoorOpen", "SmallDoorClose", "SmallDoorLocked"]

# name: (controller, clips, sounds, swing door with an obstacle)
DOORS = dict(
    [(d, ("OpenCloseDoors", INNER, DOOR_SOUNDS, True)) for d in ("door1", "door2", "door3", "door4", "bastuDoor")]
    + [(d, ("OpenCloseSmallDoors", SMALL, DOOR_SOUNDS, True)) for d in ("door5", "door6", "door10")]
    + [("vindDoor", ("OpenCloseDoorVind", INNER, DOOR_SOUNDS, True)),
       # The back door's own controller follows "BackDoor…" clips while the ray and the enemy play the
       # inner doors' names on it (and its automatic close plays "InnerdoorClose"): each clip answers
       # to both names.
       ("backDoor", ("OpenCloseBackdoor", ["BackDoorOpen_InnerdoorOpen", "BackDoorClose_InnerdoorClose",
                                           "BackDoorLocked_InnerdoorLocked"], DOOR_SOUNDS, True))]
    + [("baklucka", ("openCloseBaklucka", ["bakluckaOpen", "bakluckaClose"], DOOR_SOUNDS, False)),
       ("motorhuv", ("openCloseMotorhuv", ["motorhuvOpen", "motorhuvClose"], DOOR_SOUNDS, False))]
    + [(d, ("OpenCloseGarde1", ["Garde1Open", "Garde1Close"], FRONT_SOUNDS, False))
       for d in ("door7", "door8", "door9")]
    + [("kitchenDoor%d" % i, ("OpenCloseKitchenDoor1", ["KitchenDoor1Open", "KitchenDoor1Close"], FRONT_SOUNDS, False))
       for i in range(1, 5)]
    + [("kitchenDoor%d" % i, ("OpenCloseKitchenDoor2", ["KitchenDoor2Open", "KitchenDoor2Close"], FRONT_SOUNDS, False))
       for i in (5, 6)]
    + [("kylDoor", ("OpenCloseKyl", ["KylOpen", "KylClose"], FRONT_SOUNDS, False)),
       ("vitrinDoor1", ("openCloseVitrindoorVRL", ["VitrindoorVRLOpen", "VitrindoorVRLClose"], FRONT_SOUNDS, False)),
       ("vitrinDoor2", ("openCloseVitrindoorVRR", ["VitrindoorVRROpen", "VitrindoorVRRClose"], FRONT_SOUNDS, False)),
       ("vitrinDoor3", ("openCloseVitrindoorL", ["VitrindoorHallLOpen", "VitrindoorHallLClose"], FRONT_SOUNDS, False)),
       ("vitrinDoor4", ("openCloseVitrindoorR", ["VitrindoorHallOpen", "VitrindoorHallClose"], FRONT_SOUNDS, False))]
    + [("loda%d" % i, ("OpenCloseLoda1", ["Loda1Open", "Loda1Close"], DRAWER_SOUNDS, False)) for i in (1, 2, 11, 12)]
    + [("loda%d" % i, ("OpenCloseLoda2", ["Loda2Open", "Loda2Close"], DRAWER_SOUNDS, False)) for i in range(3, 11)])

# The fields each controller shows (the rest would be refused by the scene check).
FAMILY_FIELDS = {
    "OpenCloseDoors": ("Innerdoor", "obs", "doorOpen", "doorClose", "doorLockedLjud", "doorUnLockedLjud"),
    "OpenCloseSmallDoors": ("Innerdoor", "obs", "doorOpen", "doorClose", "doorLockedLjud"),
    "OpenCloseDoorVind": ("Innerdoor", "obs", "doorOpen", "doorClose", "doorLockedLjud", "doorUnLockedLjud"),
    "OpenCloseBackdoor": ("Innerdoor", "doorOpen", "doorClose", "doorLockedLjud", "doorUnLockedLjud"),
    "openCloseBaklucka": ("doorOpen", "doorClose"),
    "openCloseMotorhuv": ("doorOpen", "doorClose"),
    "OpenCloseGarde1": ("doorLjud", "doorLjud2"),
    "OpenCloseKitchenDoor1": ("doorLjud",),
    "OpenCloseKitchenDoor2": ("doorLjud",),
    "OpenCloseKyl": ("doorLjud",),
    "openCloseVitrindoorVRL": ("doorLjud",),
    "openCloseVitrindoorVRR": ("doorLjud",),
    "openCloseVitrindoorL": ("doorLjud",),
    "openCloseVitrindoorR": ("doorLjud",),
    "OpenCloseLoda1": ("LodaUt", "LodaIn"),
    "OpenCloseLoda2": ("LodaUt", "LodaIn"),
}


def doors(add, P):
    for name, (controller, clips, sounds, swing) in DOORS.items():
        path = P(name)
        fields = {"Innerdoor": path, "obs": path} if swing else {}
        fields.update(sounds)
        comp = {"type": controller}
        comp.update({k: v for k, v in fields.items() if k in FAMILY_FIELDS[controller]})
        add(path,
            {"type": "ClipPlayer", "clips": clips, "playAutomatically": False},
            {"type": "AudioSource", "clip": "door_creak", "volume": 1.0, "loop": False, "playOnAwake": False,
             "spatialBlend": 1.0},
            comp)


def old_doors(add, P):
    """The old swing doors: their own clips and controllers, silent; the stop object between them
    carves the doorway while they stand open."""
    for name, controller, clips in (("oldDoor", "OpenCloseOldDoor", ["InnerdoorOpen", "InnerdoorClose"]),
                                    ("oldDoorLeft", "OpenCloseLeftOldDoor", ["InnerdoorLeftOpen", "InnerdoorLeftClose"])):
        add(P(name), {"type": "ClipPlayer", "clips": clips, "playAutomatically": False},
            {"type": controller, "doorStop": P("oldDoorStop")})
    add(P("oldDoorStop"), {"type": "enableDisableCarve"})


def prison(add, P):
    """The cell door, its two hinge pins, the cell volume and the camera's beep."""
    V = "VorlaParent"
    add(P("prisonDoor"),
        {"type": "ClipPlayer", "clips": ["prisondoorOpen", "prisondoorClose", "prisondoorLocked"],
         "playAutomatically": False},
        {"type": "AudioSource", "clip": "door_creak", "volume": 1.0, "loop": False, "playOnAwake": False,
         "spatialBlend": 1.0},
        {"type": "prisonDoorOpenClose", "doorOpen": "door_creak", "doorClose": "door_creak", "doorLockedLjud": "ping",
         "sprint1": P("Sprint1"), "sprint2": P("Sprint2"), "sparcle1": P("Sparkle1"), "sparcle2": P("Sparkle2"),
         "galler": P("prisonGaller"), "gallerColliders": P("prisonGallerColliders"),
         "doorTrigger": P("prisonDoorTrigger"), "camSeeTrigger": P("cameraSee"), "camSound": P("Kameralampa"),
         "vorla": V})
    for i in (1, 2):
        add(P("Sprint%d" % i), {"type": "ClipPlayer", "clips": ["sprintAnim"], "playAutomatically": False},
            {"type": "sprintScript", "sparcle1": P("Sparkle%d" % i)})
    add(P("closePrisonDoorSimple"), {"type": "closePrisonDoorSimple", "vorla": V})
    add(P("Kameralampa"), {"type": "camLampBlink"})


def garage(add, P):
    """The garage port rolls up on its own clip (the open button plays it); the car's front sensor
    learns that the port is open."""
    add(P("garagePort"), {"type": "ClipPlayer", "clips": ["garageportOpen"], "playAutomatically": False})


def vorla(add, P, cam):
    V = "VorlaParent"
    ai = {"type": "EnemyAIVorla", "enabled": False, "speed": 4, "attackDistance": 4,
          "vorlaEye": V + "/VorlaEye", "vorlaLock": V + "/vorlaLock", "player": "Player", "Player": "Player",
          "playerPos": cam, "navComponent": V, "animationHolder": V + "/animationHolder",
          "animH": V + "/animationHolder", "doorRay": V + "/doorRay", "checkGround": V + "/checkGround",
          "gameController": "GameController", "optionButton": "Canvas/optionButton",
          "allBedButtons": "Canvas/allBedButtons", "playerHukaKnapp": "Canvas/crouchButton",
          "bearTrapSP": V + "/bearTrapSP", "vorlaSounds": V + "/vorlaSounds",
          "vorlaEyeColor": V + "/animationHolder/VorlaEyeColor", "teddyMusicHolder": "teddyMusicHolder",
          "VorlaHuntMusicHolder": "VorlaHuntMusicHolder", "vorlaCloseTrigger": V + "/vorlaCloseTrigger",
          "bastuDoor": P("bastuDoor"), "bastuDoorCarv": P("bastuDoorCarv"), "bastuBom": P("bastuBom")}
    for k in range(1, 17):
        ai["nav%d" % k] = P("Nav%d" % k)
    # The hiding places she looks into, the views from inside them, where she puts the player and
    # the lids she throws open; the sounds of a capture; the spider. (The car's controls and engine
    # sounds arrive with the car.)
    for i in (1, 2, 3):
        ai["bedtargetTemp%d" % i] = P("bedtargetTemp%d" % i)
        ai["bedCam%d" % i] = P("BedCam%d" % i)
        ai["soundHolder%d" % i] = P("bedSound%d" % i)
    for f in ("coffintargetTemp4", "coffintargetTempBY", "cartargetTemp", "coffinHead1", "coffinHead2", "carHead",
              "PlayerCoffinPos", "PlayerCoffinBYPos", "PlayerCarPos", "coffinLock", "coffinLockBY", "Spider"):
        ai[f] = P(f)
    ai["playerSounds"] = "ljudHolder"
    ai.update(car.car_button_refs(P), startCarButton=car.BUTTONS + "startCarButton", ObjectHolder=cam + "/handHolder")
    del ai["startButton"]
    ai["playerHukaKnappParent"] = "Canvas/crouchButton"
    add(V, ai)
    for i in (1, 2, 3):
        add(P("bedSound%d" % i), {"type": "soundEffectsBeds", "PCaught": "sfx_PCaught"})
    add(P("Spider"), {"type": "spiderControll", "spiderParent": P("Spider"),
                      "spiderStartPosition": P("SpiderStartPos")})
    # Her return after a knock-out: a deadly fall while she lies knocked out ends it at once.
    add("GameController", {"type": "vorlaRestart"})
    add(V + "/animationHolder",
        {"type": "ClipPlayer", "clips": ["idle", "Walk", "Look", "lookBed", "Hit", "arrowHit", "pepperHit"],
         "playAutomatically": False},
        {"type": "AudioSource", "clip": "footstep_concrete_1", "volume": 1.0, "loop": False, "playOnAwake": False,
         "spatialBlend": 1.0},
        {"type": "VorlaFootstep", "footstepVorla": ["footstep_concrete_1", "footstep_concrete_2"],
         "footstepGrusVorla": ["footstep_gravel_1", "footstep_gravel_2"]})
    add(V + "/vorlaSounds", {"type": "VorlaSounds", "Glaugh": ["heartbeat"], "skratt": "heartbeat"})
    add(V + "/VorlaEye", {"type": "EnemyEye", "myTransform": V + "/VorlaEye", "target": "Player", "vorla": V,
                          "playerCrouch": "Canvas/crouchButton"})

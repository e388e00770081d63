"""The ends of a run in the house: the three game-over films (she stands over the player in bed, the
guillotine in the storage room, the car in the garage), the game-over text, the cradle that takes
the teddy and shows the ghost, and the car ending's text.

    gameover.add_to(objects, housegen_module)

adds the films' cameras, props and sounds (all switched off until their film), the screen pieces,
the cradle's volume and the ghost, puts `playerDead` and the cradle's, the car ending's and the
films' components on their objects, fills in the plan document's tables and writes the films' clips
(content/clips). Each film's set is its own object tree, so nothing of it stands in the house while
it is played.
"""

import json
import os

# The films' cameras draw over the bed view the end of the day leaves on.
FILM_DEPTH = 10

# Clip name -> (length, [(path, property, [[t, v], ...])]). Once-clips keep their last pose.
CLIPS = {
    # she leans down over the player lying in bed, hands first
    "VorlaEnd": (1.5, [("upper", "localRotation.x", [[0, 0], [1.5, 78]]),
                       ("upper/armL", "localRotation.x", [[0, -20], [1.5, -95]]),
                       ("upper/armR", "localRotation.x", [[0, -20], [1.5, -95]])]),
    # she bends over the block and looks at the player under the blade
    "VorlaLooking": (1.0, [("upper", "localRotation.x", [[0, 0], [1.0, 28]])]),
    # she reaches up for the rope and pulls it down
    "VorlaPullGiljotin": (0.8, [("upper", "localRotation.x", [[0, 28], [0.8, 10]]),
                                ("upper/armR", "localRotation.x", [[0, -20], [0.3, -165], [0.8, -60]])]),
    # (the blade's drop is the guillotine trap's own clip "giljotinOn", played on the film's blade; the
    # car's "CarReverse" and "CarForward" are the car's own runs, car.py)
}

GHOST = ("Legacy Shaders/Transparent/VertexLit", (0.82, 0.88, 1.0, 0.5))


def write_clips(root):
    folder = os.path.join(root, "content", "clips")
    for name, (length, curves) in sorted(CLIPS.items()):
        clip = {"length": length, "wrap": "once", "curves": [
            {"path": path, "property": prop, "interpolation": "smooth", "keys": keys} for path, prop, keys in curves]}
        with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(clip, indent=1) + "\n")


def figure(H, name, pos, yaw, clips=None, active=None, material="vorla_dress", skin="vorla_skin", seated=False):
    """Her likeness for a film: skirt, and an upper body pivoting at the hips (`upper`, with `armL`,
    `armR` at the shoulders) that the film's clips bend."""
    skirt = [] if seated else [H.obj("skirt", (0, 0.5, 0), scale=(0.7, 0.5, 0.55), comps=[H.c_render("cylinder", material)])]
    upper = H.obj("upper", (0, 1.0, 0), children=[
        H.obj("torso", (0, 0.55, -0.04), scale=(0.5, 0.36, 0.38), comps=[H.c_render("capsule", material)]),
        H.obj("shawl", (0, 0.85, -0.02), scale=(0.66, 0.14, 0.46), comps=[H.c_render("sphere", "vorla_shawl")]),
        H.obj("head", (0, 1.1, 0.06), scale=(0.3, 0.36, 0.32), comps=[H.c_render("sphere", skin)]),
        H.obj("hair", (0, 1.2, -0.02), scale=(0.34, 0.3, 0.34), comps=[H.c_render("sphere", "vorla_hair")]),
        H.obj("face", (0, 1.06, 0.2), scale=(0.22, 0.24, 0.06), comps=[H.c_render("sphere", "vorla_face")]),
        H.obj("eyes", (0, 1.12, 0.23), scale=(0.16, 0.035, 0.03), comps=[H.c_render("sphere", "VorlaEyes")]),
        H.obj("armL", (-0.32, 0.8, 0.05), rot=(-20, 0, 0), children=[
            H.obj("arm", (0, -0.32, 0), scale=(0.12, 0.33, 0.12), comps=[H.c_render("capsule", material)]),
            H.obj("hand", (0, -0.68, 0), scale=(0.1, 0.12, 0.1), comps=[H.c_render("sphere", skin)])]),
        H.obj("armR", (0.32, 0.8, 0.05), rot=(-20, 0, 0), children=[
            H.obj("arm", (0, -0.32, 0), scale=(0.12, 0.33, 0.12), comps=[H.c_render("capsule", material)]),
            H.obj("hand", (0, -0.68, 0), scale=(0.1, 0.12, 0.1), comps=[H.c_render("sphere", skin)])]),
    ])
    comps = [{"type": "ClipPlayer", "clips": clips, "playAutomatically": False}] if clips else None
    return H.obj(name, pos, rot=(0, yaw, 0), comps=comps, children=skirt + [upper], active=active)


def film_camera(H, name, pos, rot, active=False):
    cam = H.c_camera(60, 0.05, 40)
    cam["depth"] = FILM_DEPTH
    return H.obj(name, pos, rot=rot, comps=[cam], active=active)


def sound(H, name, pos, clip, loop=False, volume=1.0):
    """A sound object: switching it on plays its clip once (or loops it)."""
    return H.obj(name, pos, active=False, comps=[H.c_audio(clip, loop=loop, play=True, volume=volume)])


def lookup(objs, name):
    """The first object named `name` (depth-first) and its path; (None, None) when there is none."""
    def walk(o, path):
        p = path + "/" + o["name"] if path else o["name"]
        if o["name"] == name:
            return o, p
        for c in o.get("children", []):
            hit = walk(c, p)
            if hit:
                return hit
        return None
    for o in objs:
        hit = walk(o, "")
        if hit:
            return hit
    return None, None


def find(objs, name):
    """The first object named `name` (depth-first) and its path; the generator stops without it."""
    o, path = lookup(objs, name)
    if o is None:
        raise SystemExit("gameover: no object named '%s'" % name)
    return o, path


def add_to(objs, H):
    U, B = H.LEVELS["U"], H.LEVELS["B"]
    H.MATERIALS["ghost"] = GHOST
    write_clips(H.ROOT)

    # --- film 1: she stands at the foot of the bed, then leans over the player ------------------
    over = H.obj("gameOverBedroom", (0, 0, 0), children=[
        film_camera(H, "gameOverCam1", (0.6, U + 1.0, 9.0), (8, 90, 0)),
        film_camera(H, "gameOverCam2", (0.6, U + 0.85, 9.0), (-72, 0, 0)),
        H.marker("VorlaEndPos", "U", 2.9, 9.0, rot=(0, 270, 0)),
        figure(H, "vorlaOverPlayer", (0.7, U, 10.25), 180, ["VorlaEnd"], active=False),
        sound(H, "gameOverSound1", (1.5, U + 1.2, 9.0), "heartbeat", loop=True),
    ])

    # --- film 2: the guillotine in the storage room ---------------------------------------------
    gx, gz = 12.0, 9.0
    guillotine = H.obj("giljotin", (0, 0, 0.55), children=[
        H.obj("postL", (-0.45, 1.3, 0), scale=(0.12, 2.6, 0.12), comps=[H.c_render("box", "wood_dark")]),
        H.obj("postR", (0.45, 1.3, 0), scale=(0.12, 2.6, 0.12), comps=[H.c_render("box", "wood_dark")]),
        H.obj("beam", (0, 2.6, 0), scale=(1.1, 0.14, 0.16), comps=[H.c_render("box", "wood_dark")]),
        H.obj("blade", (0, 2.2, 0), rot=(0, 0, 8), scale=(0.8, 0.35, 0.04), comps=[
            H.c_render("box", "metal"), {"type": "ClipPlayer", "clips": ["giljotinOn"], "playAutomatically": False}]),
        H.obj("block", (0, 0.3, 0), scale=(1.0, 0.6, 0.3), comps=[H.c_render("box", "wood_plank")]),
        H.obj("rope", (0.45, 2.0, 0.12), scale=(0.02, 0.6, 0.02), comps=[H.c_render("cylinder", "rope")]),
    ])
    set2 = H.obj("endScene2", (gx, B, gz), active=False, children=[
        film_camera(H, "gameOverCam3", (0, 0.45, 0), (-55, 0, 0), active=True),
        guillotine,
        figure(H, "vorlaGiljotin", (0.95, 0, 1.0), 235, ["VorlaLooking", "VorlaPullGiljotin"]),
        H.light("gameOverLamp", (0.2, 2.8, 0.4), 0.9, 6),
        sound(H, "giljoSoundHolder", (0, 2.0, 0.55), "fall_metal"),
    ])

    # --- film 3: the car in the garage -----------------------------------------------------------
    car, car_path = find(objs, "car")
    car.setdefault("children", []).append(figure(H, "vorlaInCar", (-0.4, 0.35, -0.1), 0, active=False, seated=True))
    car_sounds = H.obj("gameOverGarage", (0, 0, 0), children=[
        film_camera(H, "PlayerendScene3", (22.5, 1.6, -3.3), (6, 0, 0)),
        H.marker("CarStartPos", "G", 22.5, 0.5),
        sound(H, "carEngineStart", (22.5, 1, 1), "generator_start"),
        sound(H, "carEngineSound", (22.5, 1, 1), "generator_run", loop=True),
        sound(H, "carReverseSound", (22.5, 1, 1), "noise_burst"),
        sound(H, "carForwardSound", (22.5, 1, 1), "noise_burst"),
        sound(H, "carCrashSound", (22.5, 1, -3), "fall_metal"),
        sound(H, "vorlaLaughSound", (22.5, 1, -3), "heartbeat"),
    ])

    # --- the cradle and the ghost; the keeper of the films ----------------------------------------
    cradle = H.volume("vagga", "U", 3.5, 5.2, (1.1, 1.0, 0.8), dy=1.05)
    ghost = H.obj("ilvane", (2.7, U, 5.9), rot=(0, 120, 0), active=False, children=[
        H.obj("ilvaneBody", (0, 0.55, 0), scale=(0.4, 0.55, 0.35), comps=[H.c_render("capsule", "ghost")]),
        H.obj("ilvaneHead", (0, 1.25, 0), scale=(0.24, 0.26, 0.24), comps=[H.c_render("sphere", "ghost")])])
    keeper = H.obj("gameOverScenes", (0, 0, 0), comps=[{"type": "gameOverScenes"}])
    car_end = H.obj("theEndCarEscape", (0, 0, 0), active=False)
    objs += [over, set2, car_sounds, cradle, ghost, keeper, car_end]

    # --- screen: the film's red, the game-over text, the car ending's text ------------------------
    canvas, _ = find(objs, "Canvas")
    kids = canvas["children"]
    black = next(i for i, k in enumerate(kids) if k["name"] == "blackScreenTexture")
    kids.insert(black, H.ui_image("bloodscreenEnd", (0, 0), (1, 1), color=(0.5, 0, 0, 0.2), active=False,
                                  raycast=False))
    label = H.ui_text("Label", "GAME OVER", (0, 0), (1, 1), size=(0, 0), font=96)
    label["components"][1]["color"] = [0.75, 0.05, 0.05, 1]
    label["components"].append({"type": "GraphicAlphaLink", "source": "Canvas/gameOverText"})
    kids.append(H.ui_image("gameOverText", (0.5, 0.5), (0.5, 0.5), (0, 0), (900, 220), (0, 0, 0, 1), active=False,
                           raycast=False, children=[label]))
    kids.append(H.ui_text("theEndText", "You got away.", pos=(0, 120), size=(900, 140), font=72, active=False))

    # --- components ------------------------------------------------------------------------------
    gc, _ = find(objs, "GameController")
    _, door6 = find(objs, "door6")
    _, motorhuv = find(objs, "motorhuv")
    _, car_sensors = find(objs, "carSensors")
    gc.setdefault("components", []).append({
        "type": "playerDead", "blackScreenTexture": "Canvas/blackScreenTexture",
        "cam1": "gameOverBedroom/gameOverCam1", "cam2": "gameOverBedroom/gameOverCam2", "endScene2": "endScene2",
        "PlayerendScene3": "gameOverGarage/PlayerendScene3", "player": "Player", "vorla": "VorlaParent",
        "vorlaOverPlayer": "gameOverBedroom/vorlaOverPlayer", "vorlaOverPlayerAnim": "gameOverBedroom/vorlaOverPlayer",
        "VorlaEndPos": "gameOverBedroom/VorlaEndPos", "cellarDoor": door6, "gameController": "GameController",
        "bloodscreenEnd": "Canvas/bloodscreenEnd", "gameOverText": "Canvas/gameOverText",
        "gameOverTexture": "Canvas/gameOverText", "soundHolder": "gameOverBedroom/gameOverSound1",
        "musicHolder": "musicHolder", "BGnoiceHolder": "soundHolder2",
        "carEngineSound": "gameOverGarage/carEngineSound", "carEngineStart": "gameOverGarage/carEngineStart",
        "carCrashSound": "gameOverGarage/carCrashSound", "vorlaLaughSound": "gameOverGarage/vorlaLaughSound",
        "vorlaInCar": car_path + "/vorlaInCar", "Motorhuv": motorhuv, "Car": car_path,
        "carReverseSound": "gameOverGarage/carReverseSound", "carForwardSound": "gameOverGarage/carForwardSound",
        "carSensors": car_sensors, "carBumper": car_path + "/CarBumper", "CarStartPos": "gameOverGarage/CarStartPos",
        "playerInBed": "playerInBed", "giljoAnimHolder": "endScene2/giljotin/blade",
        "giljoSoundHolder": "endScene2/giljoSoundHolder", "vorlaAnimHolder": "endScene2/vorlaGiljotin"})
    cradle["components"].append({"type": "teddyInVagga", "ilvane": "ilvane", "gameController": "GameController",
                                 "vorla": "VorlaParent", "VorlaStartPos": "VorlaStartPos"})
    car_end["components"] = [
        {"type": "SlowMotion"},
        {"type": "theEndCarEscape", "GameController": "GameController", "theEndText": "Canvas/theEndText",
         "time": 2, "time2": 5}]

    # --- the plan document -----------------------------------------------------------------------
    H.NEEDS += [
        ("Game over 1 (`playerDead.startEndScene`): the views from the bed, her mark, the figure over him, "
         "its sound", ["gameOverCam1", "gameOverCam2", "VorlaEndPos", "vorlaOverPlayer", "gameOverSound1"]),
        ("Game over 2 (`startEndScene2`): the set in the storage room with its view, the guillotine "
         "(clip giljotinOn), her figure (VorlaLooking, VorlaPullGiljotin), lamp, blade sound",
         ["endScene2", "gameOverCam3", "giljotin", "vorlaGiljotin", "gameOverLamp", "giljoSoundHolder"]),
        ("Game over 3 (`startEndScene3`): the view in front of the car, the car's start, her in the car "
         "(the car plays CarReverse, CarForward), the sounds",
         ["PlayerendScene3", "CarStartPos", "vorlaInCar", "carEngineStart", "carEngineSound", "carReverseSound",
          "carForwardSound", "carCrashSound", "vorlaLaughSound"]),
        ("The cradle's volume (`teddyInVagga`, takes the teddy) and the ghost it shows", ["vagga", "ilvane"]),
        ("The car ending (`theEndCarEscape`, `SlowMotion`; the car's escape switches it on) and the keeper "
         "of the films (`gameOverScenes`)", ["theEndCarEscape", "gameOverScenes"]),
    ]
    H.SCREEN_NEEDS += [
        ("Game over: the films' red, the text (its image fades it)", "bloodscreenEnd, gameOverText"),
        ("The car ending's text", "theEndText"),
    ]

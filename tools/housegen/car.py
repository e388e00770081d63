"""The car in the garage and its escape: the car itself (facing the port it drives out of), its lids,
the places under the bonnet the repairs go into, the tank opening, the loose bumper and the broken
door, the hit volumes that knock her down while it moves, the in-car view; in the garage the two
crash sensors, the bonnet's volume, the port's padlock, the volume that keeps the car's buttons off
while the player stands beside it and a dark corner to hide in; outside the port the brick wall
with its cracks, the dust, the escape cameras with the car ending; on the screen the car's buttons,
the fill button and meter and the hints.

    objs += car.garage(h)        # the car and the garage's car pieces (called by build_yard)
    car.add_to(objs, h)          # the wall, cameras, sounds and screen (after the game-over films)
    car.wire(add, P, cam)        # the behaviours (called by behaviours.wire)
    car.write(root)              # the car's and the view's clips

Positions are world coordinates: the garage stands on x 19..26, z -4..4 with its port in the wall
z = -4; the car parks at z = 0.5 and its front (local +z) faces the port.
"""

import json
import os

X, PARK = 22.5, 0.5
REAR, FRONT = 1.6, -1.4     # where a reverse run and a forward run end (the car's middle)
THROUGH = -9.5              # where the escape run ends, out on the drive
WALL_Z = -6.0               # the brick wall across the drive outside the port
HALF = 2.1                  # half the car's length
CAM = "Player/playerHead/Main Camera"
BUTTONS = "Canvas/carButtons/"
TEXTS = "Canvas/allTexts/"
FILM_DEPTH = 10

# Clip name -> (length, [(path, property, keys)]); the car's clips move it along the garage.
CLIPS = {
    "CarReverse": (2.5, [("", "localPosition.z", [[0, PARK], [2.5, REAR]])]),
    "CarReverse2": (3.0, [("", "localPosition.z", [[0, FRONT], [3.0, REAR]])]),
    "CarForward": (2.5, [("", "localPosition.z", [[0, REAR], [2.5, FRONT]])]),
    "CarEscape": (3.0, [("", "localPosition.z", [[0, REAR], [3.0, THROUGH]])]),
    # the view jolts at a crash
    "HeadForward": (0.5, [("", "localRotation.x", [[0, 0], [0.12, 14], [0.5, 0]])]),
    "HeadBackward": (0.5, [("", "localRotation.x", [[0, 0], [0.12, -12], [0.5, 0]])]),
    "tanklockOpen": (0.4, [("", "localRotation.y", [[0, 0], [0.4, 100]])]),
    "tanklockClose": (0.4, [("", "localRotation.y", [[0, 100], [0.4, 0]])]),
}
CAR_CLIPS = ["CarReverse", "CarReverse2", "CarForward", "CarEscape"]

SOUNDS = [  # name, clip, loop
    ("engineStartSound", "car_start", False), ("engineOnSound", "car_run", True),
    ("engineOffSound", "car_start_fail", False), ("carForwardSound", "car_run", True),
    ("carReverseSound1", "car_run", True), ("crashSoundBack", "fall_heavy", False),
    ("crashSoundWall", "fall_stone", False), ("crashSoundPort", "fall_metal", False),
    ("fillingGasSound", "noise_burst", True),
]

HINTS = {"canNotStartCarText": "The car won't start. Something is still missing.",
         "shouldOpenDoorFirstText": "I should open the garage door first."}


def _body(gravity=True):
    return {"type": "Body", "isKinematic": True, "useGravity": gravity}


def _place(h, name, tag, pos, size, model_material="metal"):
    """A place the ray finds on the car: its own kinematic body (so the ray names the place and not
    the car), a trigger box, and a small model."""
    return h.obj(name, pos, tag=tag, comps=[_body(False), h.c_box(size, trigger=True)],
                 children=[h.obj("model", (0, 0, 0), scale=size, comps=[h.c_render("box", model_material)])])


def _shown(h, name, pos, size, material):
    """A part shown once it is in place (off until then)."""
    return h.obj(name, pos, scale=size, active=False, comps=[h.c_render("box", material)])


def _lid(h, name, hinge, length, tag, toward, panel_name="panel"):
    """The bonnet or the boot lid: hinged at its edge by the cabin, lying flat along the car away
    from it; a kinematic body that falls once it is let go. A layer-8 volume round it lets the
    moving lid sweep through the player, as a door's does."""
    z = length / 2
    kids = [h.obj(panel_name, (0, 0, z), scale=(1.7, 0.05, length), comps=[h.c_render("box", "car_paint")]),
            h.obj("trigger", (0, 0, z), layer=8, comps=[h.c_box((1.9, 1.0, length + 0.6), trigger=True)])]
    return h.hinged(name, hinge, (0, 0 if toward > 0 else 180, 0), tag=tag,
                    comps=[_body(), h.c_box((1.7, 0.05, length), (0, 0, z))], children=kids)


def _hit_volume(h, name, z):
    return h.obj(name, (0, 0.8, z), comps=[h.c_box((2.0, 1.4, 0.6), trigger=True),
                                          {"type": "carHitVorla", "Vorla": "VorlaParent"}])


def garage(h):
    """The car (tag "car", facing the port) and the pieces of the garage the car's runs meet."""
    G = "G"
    screws = [h.obj("topplocksskruv%d" % (i + 1), (sx * 0.28, 0.8, 1.45 + 0.2 * k), tag="topplocksskruv",
                    comps=[_body(False), h.c_box((0.1, 0.1, 0.1), trigger=True)],
                    children=[h.obj("model", (0, 0, 0), scale=(0.06, 0.06, 0.06), comps=[h.c_render("box", "brass")])])
              for i, (sx, k) in enumerate([(-1, 0), (-1, 1), (-1, 2), (1, 0), (1, 1), (1, 2)])]
    bay = h.obj("engineBay", (0, 0, 0), children=[
        _place(h, "topplockPlace", "topplockPlace", (0, 0.78, 1.65), (0.4, 0.08, 0.5)),
        _shown(h, "topplockInPlace", (0, 0.8, 1.65), (0.4, 0.12, 0.5), "metal"),
        _place(h, "carbatteryPlace", "carbatteryPlace", (0.62, 0.78, 1.85), (0.3, 0.08, 0.25), "rubber"),
        _shown(h, "carbatteryInPlace", (0.62, 0.85, 1.85), (0.3, 0.2, 0.18), "rubber"),
        _place(h, "sparkplugPlace", "sparkplugPlace", (-0.62, 0.78, 1.7), (0.14, 0.08, 0.14), "enamel"),
        _shown(h, "sparkPlugInPlace", (-0.62, 0.84, 1.7), (0.03, 0.09, 0.03), "enamel"),
        h.obj("sparkPlugCable", (-0.55, 0.8, 1.5), scale=(0.02, 0.02, 0.3), comps=[h.c_render("box", "rubber")]),
    ] + screws)
    tank = h.obj("fueltank", (0.93, 0.62, -1.45), children=[
        h.obj("fueltankPlace", (0, 0, 0), tag="fueltankPlace", comps=[_body(False), h.c_box((0.08, 0.2, 0.2), trigger=True)]),
        h.obj("tanklock", (0.02, 0, -0.08), comps=[{"type": "ClipPlayer", "clips": ["tanklockOpen", "tanklockClose"],
                                                    "playAutomatically": False}],
              children=[h.obj("cap", (0, 0, 0.08), scale=(0.03, 0.16, 0.16), comps=[h.c_render("box", "metal")])])])
    head = h.obj("carHead", (-0.4, 1.55, 0), active=False, children=[
        h.obj("cam", (0, 0, 0), comps=[h.c_camera(), {"type": "ClipPlayer", "clips": ["HeadForward", "HeadBackward"],
                                                       "playAutomatically": False}])])
    sounds = h.obj("carSounds", (0, 1.0, 0), children=[
        h.obj(n, (0, 0, 0), active=False, comps=[h.c_audio(clip, loop=loop, play=True, spatial=1)])
        for n, clip, loop in SOUNDS])
    car = h.obj("car", (X, 0, PARK), rot=(0, 180, 0), tag="car", comps=[
        h.c_kinematic(), h.c_box((1.8, 0.7, 4.2), (0, 0.4, 0)),
        {"type": "NavObstacle", "shape": "box", "center": [0, 0.75, 0], "size": [1.9, 1.5, 4.3], "carve": True},
        {"type": "ClipPlayer", "clips": CAR_CLIPS, "playAutomatically": False}],
        children=[
            h.obj("carBody", (0, 0.475, 0), scale=(1.8, 0.55, 4.2), comps=[h.c_render("box", "car_paint")]),
            h.obj("carCabin", (0, 1.2, -0.2), scale=(1.6, 0.6, 2.2), comps=[h.c_render("box", "glass"), h.c_box()]),
            _lid(h, "motorhuv", (0, 0.86, 0.85), 1.2, "motorhuvClosed", 1, panel_name="MotorhuvCar"),
            _lid(h, "baklucka", (0, 0.86, -1.4), 0.7, "bakluckaLocked", -1),
            bay, tank, head, sounds,
            h.obj("CarHitTriggers", (0, 0, 0), active=False,
                  children=[_hit_volume(h, "carHitFront", HALF + 0.3), _hit_volume(h, "carHitBack", -HALF - 0.3)]),
            # the loose bumper at the back, and the broken rear door on the far side
            h.obj("CarBumper", (0, 0.35, -HALF - 0.06), comps=[
                _body(), h.c_box((1.7, 0.2, 0.12)), h.c_box((1.9, 1.0, 0.9), (0, 0.3, -0.3), trigger=True),
                {"type": "carbumberTrigger"}],
                children=[h.obj("model", (0, 0, 0), scale=(1.7, 0.2, 0.12), comps=[h.c_render("box", "metal")])]),
            h.obj("brokenCarDoor", (-0.93, 0.95, -0.7), tag="brokencardoor", comps=[
                _body(), h.c_box((0.06, 0.7, 1.0)), {"type": "destroyCarDoor"}],
                children=[h.obj("model", (0, 0, 0), scale=(0.06, 0.7, 1.0), comps=[h.c_render("box", "car_paint")])]),
        ] + [h.obj("wheel%d" % i, (sx * 0.85, 0.35, sz * 1.35), rot=(0, 0, 90), scale=(0.7, 0.12, 0.7),
                   comps=[h.c_render("cylinder", "rubber")]) for i, (sx, sz) in enumerate(((-1, 1), (1, 1), (-1, -1), (1, -1)))])
    h.plan(G, "hide", "car", X, PARK, 1.8, 4.2)
    sensors = h.group("carSensors", [
        h.volume("carSensorBack", G, X, REAR + HALF - 0.05, (2.0, 1.2, 0.3), dy=0.6),
        h.volume("carSensorFront", G, X, FRONT - HALF + 0.05, (2.0, 1.2, 0.3), dy=0.6)])
    padlock = h.obj("garagePadlock", (X, 1.2, -3.84), tag="hanglockgarage", comps=[_body(), h.c_box((0.14, 0.16, 0.06))],
                    children=[h.obj("model", (0, 0, 0), scale=(0.14, 0.16, 0.06), comps=[h.c_render("box", "brass")])])
    h.plan(G, "fixture", "garagePadlock", X, -3.84)
    return [car, sensors, padlock,
            h.volume("carTrigger", G, 20.8, PARK, (1.2, 2.6, 3.0)),
            h.marker("cartargetTemp", G, 20.6, PARK), h.marker("PlayerCarPos", G, 20.4, 1.6, dy=1.4, plan_it=False),
            h.volume("motorhuvLossTrigger", G, X, -2.5, (2.0, 1.2, 0.2), dy=0.6),
            # beside the car the drive and start buttons stay off; the corner by the port is dark
            h.volume("carButtonsOff", G, 22.5, 0.0, (6.6, 2.6, 7.6)),
            h.volume("hideCorner", G, 25.4, -3.3, (1.0, 2.6, 1.2))]


def _find(objs, name, path=""):
    for o in objs:
        p = path + "/" + o["name"] if path else o["name"]
        if o["name"] == name or p == name:
            return o, objs
        hit = _find(o.get("children", []), name, p)
        if hit:
            return hit
    return None


def _camera(h, name, with_her, ending):
    cam = h.c_camera(60, 0.05, 40)
    cam["depth"] = FILM_DEPTH
    kids = [h.obj("view", (24.8, 1.7, -12.5), rot=(4, -14, 0), comps=[cam]), ending]
    if with_her:
        import gameover
        kids.append(gameover.figure(h, "vorlaWatchesEscape", (20.6, 0, -2.6), 160))
    return h.obj(name, (0, 0, 0), active=False, children=kids)


def add_to(objs, h):
    """The brick wall and its dust, the escape cameras with the car ending, the music and the screen."""
    G = "G"
    bricks = h.box("brickWallStart", (X, 1.5, WALL_Z), (4.4, 3.0, 0.3), "stone")
    rubble = [h.box("rubble%d" % i, (X - 1.6 + 0.8 * i, 0.15 + 0.05 * (i % 2), WALL_Z + 0.4 * ((i % 3) - 1)),
                    (0.6, 0.3, 0.5), "stone", collider=False) for i in range(5)]
    broken = h.obj("brickWallBroken", (0, 0, 0), active=False, children=rubble + [
        h.box("wallStumpL", (X - 1.9, 0.9, WALL_Z), (0.6, 1.8, 0.3), "stone"),
        h.box("wallStumpR", (X + 1.9, 0.6, WALL_Z), (0.6, 1.2, 0.3), "stone")])
    h.plan(G, "fixture", "brickWallStart", X, WALL_Z)

    def dust(name):
        return h.obj(name, (X, 0.8, WALL_Z + 0.3), active=False, comps=[
            {"type": "ParticleEmitter", "playOnAwake": True, "loop": False, "duration": 0.6, "emissionRate": 80,
             "lifetime": 1.5, "startSpeed": 1.5, "startSize": 0.4, "startColor": [0.6, 0.55, 0.5, 0.6],
             "maxParticles": 80, "spreadAngle": 60}])
    # The car ending runs on an object under each escape camera, so it starts with the camera.
    ending, siblings = _find(objs, "theEndCarEscape")
    siblings.remove(ending)
    ending.pop("active", None)
    twin = json.loads(json.dumps(ending))
    twin["name"] = "theEndCarEscapeNoVorla"
    wall = h.group("carEscape", [bricks, broken, dust("dust1"), dust("dust2"),
                                 _camera(h, "escapeCam", True, ending), _camera(h, "escapeCamNoVorla", False, twin),
                                 h.obj("escapeMusic", (0, 0, 0), active=False,
                                       comps=[h.c_audio("music_fight", loop=True, play=True)])])
    objs.append(wall)

    canvas, _ = _find(objs, "Canvas")
    kids = canvas["children"]
    at = next(i for i, k in enumerate(kids) if k["name"] == "blackScreenTexture")
    kids.insert(at, h.obj("carButtons", (0, 0, 0), children=[
        h.ui_image("startCarButton", (1, 0), (1, 0), (-420, 140), (120, 120), (0.4, 1, 0.4, 0.6), "open", False,
                   button=True, key="Action"),
        h.ui_image("reverseCarButton", (1, 0), (1, 0), (-420, 300), (120, 120), (1, 1, 1, 0.6), "drop", False,
                   button=True, key="Place"),
        h.ui_image("forwardCarButton", (1, 0), (1, 0), (-420, 460), (120, 120), (1, 1, 1, 0.6), "pickup", False,
                   button=True, key="Fire"),
        # the fill button is held, so it is a plain image with its own pointer handler
        h.ui_image("fillFuelButton", (1, 0), (1, 0), (-120, 460), (120, 120), (1, 0.8, 0.3, 0.6), "pickup", False),
        h.ui_image("fillFuelMeter", (0.5, 0), (0.5, 0), (0, 120), (400, 26), (0.1, 0.1, 0.1, 0.7), "bar", False,
                   raycast=False, children=[h.ui_image("fillFuealBar", (0, 0), (1, 1), color=(0.9, 0.6, 0.1, 0.9),
                                                       sprite="bar", raycast=False)]),
    ]))
    bar = _find(objs, "fillFuealBar")[0]
    image = next(c for c in bar["components"] if c["type"] == "Image")
    image.update({"imageType": 1, "fillMethod": 0, "fillAmount": 0})
    texts, _ = _find(objs, "Canvas/allTexts")
    for name, words in HINTS.items():
        texts["children"].append(h.ui_text(name, words, pos=(0, -200), font=36, active=False))

    h.NEEDS += [
        ("Car escape: the crash sensors, the bonnet's volume, the padlock on the port (tag hanglockgarage)",
         ["carSensorBack", "carSensorFront", "motorhuvLossTrigger", "garagePadlock"]),
        ("Car places (tags topplocksskruv, topplockPlace, carbatteryPlace, sparkplugPlace, fueltankPlace), the "
         "in-car view's clip player, the hit volumes (`carHitVorla`), the loose bumper and door",
         ["topplockPlace", "carbatteryPlace", "sparkplugPlace", "fueltankPlace", "tanklock", "CarHitTriggers",
          "carHitFront", "carHitBack", "CarBumper", "brokenCarDoor", "MotorhuvCar"]),
        ("The car's sounds", [n for n, _, _ in SOUNDS]),
        ("Beside the car its buttons stay off (`inactivateButtons`); a dark corner to hide in (`hideTrigger`)",
         ["carButtonsOff", "hideCorner"]),
        ("The brick wall outside the port, broken, its dust; the escape cameras (with and without her) and the "
         "car ending under each; the escape music",
         ["brickWallStart", "brickWallBroken", "dust1", "dust2", "escapeCam", "escapeCamNoVorla",
          "theEndCarEscapeNoVorla", "escapeMusic"]),
    ]
    h.SCREEN_NEEDS += [
        ("The car's buttons, the fill button and meter", "carButtons/startCarButton, reverseCarButton, "
         "forwardCarButton, fillFuelButton, fillFuelMeter/fillFuealBar"),
        ("The car's hints", "canNotStartCarText, shouldOpenDoorFirstText (and needCarkeyText)"),
    ]


def wire(add, P, cam):
    """The car's behaviours: the repair check on the game controller, the buttons, the sensors,
    the filling, the loose parts, the volumes beside the car; her references to the car."""
    car = P("car")
    snd = car + "/carSounds/"
    common = {"carAnimation": car, "outOffCarButton": "Canvas/allBedButtons/CarButton",
              "engineOnSound": snd + "engineOnSound", "CarHitTriggers": car + "/CarHitTriggers",
              "optionButton": "Canvas/optionButton", "gameController": "GameController"}
    add("GameController", {"type": "checkTheCar", "vorla": "VorlaParent", "startButton": BUTTONS + "startCarButton",
                           "forwardButton": BUTTONS + "forwardCarButton", "reverseButton": BUTTONS + "reverseCarButton",
                           "engineStartSound": snd + "engineStartSound", "engineOnSound": snd + "engineOnSound",
                           "canNotStartCarText": TEXTS + "canNotStartCarText",
                           "needCarKeyText": TEXTS + "needCarkeyText"})
    add(BUTTONS + "startCarButton", {"type": "startTheCar", "gameController": "GameController",
                                     "btn1": BUTTONS + "startCarButton"})
    add(BUTTONS + "forwardCarButton", dict(common, **{
        "type": "forwardCar", "forwardButton": BUTTONS + "forwardCarButton", "carSensorFront": P("carSensorFront"),
        "carForwardSound": snd + "carForwardSound", "backCrashSound": snd + "crashSoundBack",
        "escapeMusic": P("escapeMusic"), "mainMusic": "musicHolder", "btn1": BUTTONS + "forwardCarButton"}))
    add(BUTTONS + "reverseCarButton", dict(common, **{
        "type": "reverseCar", "reverseButton": BUTTONS + "reverseCarButton",
        "carReverseSound1": snd + "carReverseSound1", "frontCrashSound": snd + "crashSoundWall",
        "frontCrashSound2": snd + "crashSoundPort", "btn1": BUTTONS + "reverseCarButton"}))
    sensor = {"gameController": "GameController", "forwardButton": BUTTONS + "forwardCarButton",
              "ReverseButton": BUTTONS + "reverseCarButton", "outOffCarButton": "Canvas/allBedButtons/CarButton",
              "headAnim": P("carHead") + "/cam", "engineOnSound": snd + "engineOnSound",
              "CarHitTriggers": car + "/CarHitTriggers", "optionButton": "Canvas/optionButton"}
    add(P("carSensorBack"), dict(sensor, **{"type": "carBackSensor", "baklucka": P("baklucka"),
                                            "carReverseSound1": snd + "carReverseSound1",
                                            "crashSound": snd + "crashSoundBack"}))
    add(P("carSensorFront"), dict(sensor, **{
        "type": "carFrontSensor", "brickWallStart": P("brickWallStart"), "brickWallBroken": P("brickWallBroken"),
        "brokenTextureMin": "stone_cracked1", "brokenTextureMax": "stone_cracked2", "camInCar": P("carHead"),
        "escapeCam": P("escapeCam"), "escapeCamNoVorla": P("escapeCamNoVorla"), "vorla": "VorlaParent",
        "dust1": P("dust1"), "dust2": P("dust2"), "carForwardSound": snd + "carForwardSound",
        "crashSound": snd + "crashSoundWall", "crashSoundPort": snd + "crashSoundPort",
        "shouldOpenDoorFirstText": TEXTS + "shouldOpenDoorFirstText"}))
    add("Player", {"type": "fillingFuel", "gameController": "GameController", "fillFuelButton": BUTTONS + "fillFuelButton",
                   "fillFuelMeter": BUTTONS + "fillFuelMeter", "fillFuealBar": BUTTONS + "fillFuelMeter/fillFuealBar",
                   "doorRay": cam + "/doorOpener", "pickUpHolder": "Player", "pickUpButton": "Canvas/pickupButton",
                   "tanklockAnim": P("tanklock"), "fillingGasSoundHolder": snd + "fillingGasSound"})
    add(BUTTONS + "fillFuelButton", {"type": "pressFueltankButton", "brunnsVevScriptHolder": "Player"})
    add(P("motorhuvLossTrigger"), {"type": "motorhuvLoss", "motorhuv": P("motorhuv")})
    add(P("carButtonsOff"), {"type": "inactivateButtons", "forwardButton": BUTTONS + "forwardCarButton",
                             "backButton": BUTTONS + "reverseCarButton", "startButton": BUTTONS + "startCarButton"})
    add(P("hideCorner"), {"type": "hideTrigger", "vorla": "VorlaParent"})


def pickup_refs(P):
    """The car's parts that PickUp shows once they are in place (merged into its component)."""
    return {"topplockInPlace": P("topplockInPlace"), "carbatteryInPlace": P("carbatteryInPlace"),
            "sparkPlugInPlace": P("sparkPlugInPlace"), "sparkPlugCable": P("sparkPlugCable"), "skruva": "ping",
            "doorRayHolder": "Player"}


def car_button_refs(P):
    """The car's references of the hide button and of the enemy (merged into their components)."""
    snd = P("car") + "/carSounds/"
    return {"startButton": BUTTONS + "startCarButton", "reverseButton": BUTTONS + "reverseCarButton",
            "forwardButton": BUTTONS + "forwardCarButton", "engineOffSound": snd + "engineOffSound",
            "engineOnSound": snd + "engineOnSound", "engineStartSound": snd + "engineStartSound"}


def cracked(level):
    """The wall's stone blocks with cracks running down from where the car hit (level 1 or 2)."""
    import math
    import surfaces

    def pixel(u, v):
        k = surfaces.stone(u, v)[0]
        for i in range(level * 3):
            x0 = 0.5 + 0.3 * math.sin(i * 2.1)
            wob = x0 + 0.06 * math.sin(v * 9 + i) + (v - 0.5) * 0.2 * (i % 2 * 2 - 1)
            if abs(u - wob) < 0.008 * level:
                k *= 0.3
        return (k, k, k)
    return pixel


def write(root, write_png=None):
    folder = os.path.join(root, "content", "clips")
    for name, (length, curves) in sorted(CLIPS.items()):
        clip = {"length": length, "wrap": "once", "curves": [
            {"path": path, "property": prop, "interpolation": "linear", "keys": keys} for path, prop, keys in curves]}
        with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(clip, indent=1) + "\n")
    if write_png:
        for level in (1, 2):
            write_png(os.path.join(root, "content", "textures", "stone_cracked%d.png" % level), 128, cracked(level))

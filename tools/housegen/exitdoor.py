"""The main door's locks and what frees them: the lamps' two cables (hall, cellar) and the attic fan's
cable with their cut models, the two planks on their nails, the hanging lock with its bar, the code
padlock, the battery holder with its lever, the extreme lock with its lever in the cellar, the code and
battery at their five places each, and `CheckExitDoor` on the game controller with PickUp's
target-side fields.

    exitdoor.apply(housegen_module, objects, path_of)

is called once from housegen.build_scene, after the behaviours are wired and before they are applied.
It also writes the locks' clips into content/clips/.
"""

import json
import os

import items

CAM = "Player/playerHead/Main Camera"

# The sounds of the locks (placeholders from the generated set until their own are made).
CLIPS = {"klippKabel": "noise_burst", "taBortPlanka": "fall_wood", "doorLocked": "door_creak",
         "placeBattery": "fall_metal", "drarIspak": "floor_creak"}


def _clip(name, curves, length=1.0, wrap="once"):
    return name, {"length": length, "wrap": wrap, "curves": [
        {"path": path, "property": prop, "interpolation": "linear", "keys": keys} for path, prop, keys in curves]}


# The locks' animations, on the objects that carry them.
ANIMS = dict([
    _clip("FanSpinn", [("blades", "localRotation.z", [[0, 0], [0.5, 360]])], length=0.5, wrap="loop"),
    _clip("DlockAnim", [("shackle", "localPosition.y", [[0, 0], [0.5, 0.08]])], length=0.5),
    _clip("BatteryLockOpen", [("lid", "localRotation.x", [[0, 0], [0.6, -100]])], length=0.6),
    _clip("BattSpakOK", [("", "localRotation.z", [[0, 0], [0.5, -60]])], length=0.5),
    _clip("BattSpakNotOK", [("", "localRotation.z", [[0, 0], [0.15, -15], [0.3, 0]])], length=0.3),
    _clip("Spak", [("", "localRotation.x", [[0, 0], [0.5, 70]])], length=0.5),
])


# Where the code (a note) and the battery lie at each of their five places: level, x, z, height.
CODE_SPOTS = [("U", 4.0, 4.5, 0.02), ("G", 6.8, 9.8, 0.02), ("B", 8.8, 10.8, 0.02), ("A", 9.5, 2.0, 0.02),
              ("G", 18.5, -2.0, 0.02)]
BATTERY_SPOTS = [("B", 13.0, 9.0, 0.05), ("U", 12.0, 11.0, 0.05), ("G", 25.5, -3.5, 0.05), ("A", 1.0, 1.0, 0.05),
                 ("G", 4.5, 11.0, 0.05)]


def _player(anims):
    return {"type": "ClipPlayer", "clips": anims, "playAutomatically": False}


def _find(objs, name):
    for o in objs:
        if o["name"] == name:
            return o
        hit = _find(o.get("children", []), name)
        if hit:
            return hit
    return None


def _item_row(tag):
    return next(row for row in items.ITEMS if row[0] == tag)


def apply(hg, objs, path_of):
    G, B, A = hg.LEVELS["G"], hg.LEVELS["B"], hg.LEVELS["A"]
    obj, box, c_render, c_box, c_kin = hg.obj, hg.box, hg.c_render, hg.c_box, hg.c_kinematic

    # --- on the door: planks on their nails, the hanging lock and its bar, the extra locks --------
    for name in ("planka1", "planka2"):
        plank = _find(objs, name)
        body = next(c for c in plank["components"] if c["type"] == "Body")
        body["useGravity"] = True
        # the first blow leaves it hanging on the nail at its west end; the second takes it down
        plank["components"].append({"type": "Hinge", "anchor": [-0.5, 0, 0], "axis": [0, 0, 1], "useLimits": True,
                                    "minAngle": -25, "maxAngle": 25})
    hang = _find(objs, "hangLock")
    hang["tag"] = "hanglock"
    next(c for c in hang["components"] if c["type"] == "Body")["useGravity"] = True
    hall = _find(objs, "HallFurniture")["children"]
    hall.append(obj("Bom", (8.0, G + 1.5, 0.32), scale=(1.8, 0.1, 0.08),
                    comps=[c_render("box", "metal"), c_box(), dict(c_kin(), useGravity=True)]))
    hg.plan("G", "fixture", "Bom", 8.0, 0.6)
    code = _find(objs, "extraLock")
    code["tag"] = "dpadlock"
    next(c for c in code["components"] if c["type"] == "Body")["useGravity"] = True
    hall.append(obj("DdoorLock", (7.5, G + 1.0, 0.12), comps=[_player(["DlockAnim"])], children=[
        obj("plate", (0, 0, 0), scale=(0.12, 0.2, 0.02), comps=[c_render("box", "brass")]),
        obj("shackle", (0, 0.14, 0.02), scale=(0.08, 0.08, 0.02), comps=[c_render("box", "metal")])]))
    batt = _find(objs, "extraLockHard")
    batt["tag"] = "batteryholder"
    batt["components"].append(_player(["BatteryLockOpen"]))
    # its parts sit beside it (children would take its scale): the lid, the battery in place, the lever
    hall.append(obj("batteryHolderParts", (7.5, G + 1.5, 0.2), children=[
        obj("lid", (0, 0.11, 0.05), scale=(0.18, 0.02, 0.04), comps=[c_render("box", "brass")]),
        obj("batteryOnPlace", (0, 0, 0.06), active=False, scale=(0.05, 0.1, 0.05),
            comps=[c_render("cylinder", "metal_bars")]),
        obj("batterySpak", (0.16, 0, 0.05), comps=[_player(["BattSpakOK", "BattSpakNotOK"])], children=[
            obj("handle", (0, 0.08, 0), scale=(0.03, 0.16, 0.03), comps=[c_render("cylinder", "metal")])])]))
    hall.append(obj("extremeLockLooks", (7.5, G + 1.8, 0.26), children=[
        obj("extremeLockOn", (0, 0, 0), scale=(0.2, 0.05, 0.04), comps=[c_render("box", "fabric_red")]),
        obj("extremeLockOff", (0, 0, 0), active=False, scale=(0.2, 0.05, 0.04), comps=[c_render("box", "grass")])]))

    # --- the cables: the first lamp's in the hall, the second's in the cellar, the fan's in the attic -
    cables = []

    def cable(name, tag, pos, size, level, cut_name):
        cables.append(obj(name, pos, tag=tag, scale=size,
                          comps=[c_render("cylinder", "rubber"), c_box(), c_kin()]))
        cables.append(obj(cut_name, (pos[0], pos[1] - size[1] * 0.3, pos[2]), active=False,
                          scale=(size[0], size[1] * 0.4, size[2]), comps=[c_render("cylinder", "rubber")]))
        hg.plan(level, "fixture", name, pos[0], pos[2])
    cable("kabelHall", "bluekabel", (6.2, G + 2.0, 1.8), (0.1, 1.2, 0.1), "G", "avklipptKabel")
    cable("kabelCellar", "bluekabelcellar", (9.8, B + 2.0, 5.0), (0.1, 1.2, 0.1), "B", "avklipptKabelCellar")
    cable("KabelVind", "bluekabelvind", (15.8, A + 1.5, 7.2), (0.1, 1.2, 0.1), "A", "avklipptKabelVind")
    # the fan in the attic's east window: it spins until its cable is cut, and its volume keeps
    # the player off its blades
    cables.append(obj("fan", (15.75, A + 1.7, 6.0), comps=[dict(_player(["FanSpinn"]), playAutomatically=True)],
                      children=[obj("blades", (0, 0, 0), rot=(0, 90, 0), children=[
                          obj("blade1", (0, 0, 0), scale=(0.8, 0.08, 0.02), comps=[c_render("box", "metal")]),
                          obj("blade2", (0, 0, 0), scale=(0.08, 0.8, 0.02), comps=[c_render("box", "metal")])])]))
    cables.append(obj("fanCollider", (15.5, A + 1.7, 6.0), comps=[c_box((0.6, 1.2, 1.2))]))
    hg.plan("A", "fixture", "fan", 15.6, 6.0)
    # the extreme lock's lever, on the cellar hall's west wall
    cables.append(obj("extremeSpak", (6.2, B + 1.6, 6.5), tag="spak", scale=(0.1, 0.4, 0.1),
                      comps=[c_render("cylinder", "metal"), c_box(), c_kin(), _player(["Spak"])]))
    hg.plan("B", "fixture", "extremeSpak", 6.3, 6.5)
    objs.append(hg.group("ExitDoorCables", cables))

    # --- the code and the battery lie at their places (the layouts do not carry them), on the floor
    # or a shelf in the room each place names, clear of its walls and furniture ---------------------
    for prefix, tag, spots in (("padlockCodePL", "dpadlockCode", CODE_SPOTS), ("battery", "battery", BATTERY_SPOTS)):
        for i, (lv, x, z, dy) in enumerate(spots, start=1):
            marker = _find(objs, "%s%d" % (prefix, i))
            marker["position"] = hg.vec((x, hg.LEVELS[lv] + dy, z))
            for entry in hg.PLAN:
                if entry["name"] == marker["name"]:
                    entry.update(level=lv, x=x, z=z)
            marker["children"] = [items.loose(_item_row(tag), (0, 0, 0))]

    # --- wiring ------------------------------------------------------------------------------------
    V = "VorlaParent"
    door = {"type": "CheckExitDoor", "extraLock": path_of("extraLock"), "extraLockHard": path_of("extraLockHard"),
            "extraLockExtreme": path_of("extraLockExtreme"), "blackScreenTexture": "Canvas/blackScreenTexture",
            "Vorla": V, "VorlaSkin": V + "/animationHolder/VorlaSkin", "VorlaBone": V + "/animationHolder/VorlaBone",
            "player": "Player", "swipe": "Canvas/swipe", "footstepScriptHolder": CAM, "joystick": "Canvas/joystick",
            "crouchButton": "Canvas/crouchButton", "removeBar": "Canvas/removeBar", "trapButton": "Canvas/trapButton",
            "trapBar": "Canvas/trapBar", "dooropener": "Player", "seeHolder": "Player", "soundHolder": "ljudHolder",
            "CantopenDoorYetText": "Canvas/allTexts/CantopenDoorYetText", "gameController": "GameController"}
    for i in range(1, 6):
        door["padlockCodePL%d" % i] = path_of("padlockCodePL%d" % i)
        door["battery%d" % i] = path_of("battery%d" % i)
    hg.EXTRA_COMPONENTS.setdefault("GameController", []).append(door)
    pickup = next(c for c in hg.EXTRA_COMPONENTS["Player"] if c["type"] == "PickUp")
    cab = "ExitDoorCables/"
    pickup.update({
        "LampaDoor1": path_of("lampa1"), "LampaDoor2": path_of("lampa2"),
        "avklipptKabel": cab + "avklipptKabel", "avklipptKabelCellar": cab + "avklipptKabelCellar",
        "avklipptKabelVind": cab + "avklipptKabelVind", "KabelVind": cab + "KabelVind", "fan": cab + "fan",
        "fanCollider": cab + "fanCollider", "Bom": "HallFurniture/Bom", "DdoorLock": "HallFurniture/DdoorLock",
        "batterySpak": "HallFurniture/batteryHolderParts/batterySpak",
        "batteryOnPlace": "HallFurniture/batteryHolderParts/batteryOnPlace",
        "extremeLockOn": "HallFurniture/extremeLockLooks/extremeLockOn",
        "extremeLockOff": "HallFurniture/extremeLockLooks/extremeLockOff"})
    pickup.update(CLIPS)

    # --- the plan document and the clips -----------------------------------------------------------
    for k, (need, names) in enumerate(hg.NEEDS):
        if need.startswith("Main exit door"):
            hg.NEEDS[k] = (need, names + ["Bom", "DdoorLock", "batterySpak", "batteryOnPlace", "extremeLockOn",
                                          "extremeLockOff"])
    hg.NEEDS.append(("Cables of the door's lamps (tags bluekabel, bluekabelcellar) and the attic fan "
                     "(bluekabelvind), their cut models; the fan and its volume; the extreme lock's lever (spak)",
                     ["kabelHall", "avklipptKabel", "kabelCellar", "avklipptKabelCellar", "KabelVind",
                      "avklipptKabelVind", "fan", "fanCollider", "extremeSpak"]))
    clips = os.path.join(hg.ROOT, "content", "clips")
    for name, clip in ANIMS.items():
        with open(os.path.join(clips, name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(clip, indent=2) + "\n")

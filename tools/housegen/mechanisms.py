"""The house's mechanisms: the plate on two screws in the storage room and the one on four screws on
the house's east wall, the plank bridge over the attic's hole, the well's winch (the handle put on
at the well, the crank button, the rope that comes up with its bucket), the camera over the cell
with its view volume, lamp and four noises, the garden shed whose door the remote control unlocks,
with the pressure plate inside that slides its back door, and the tunnel lock at the cellar's crawl
hole.

    mechanisms.build(objs, h)      # the objects (h: the housegen module, for its helpers)
    mechanisms.wire(extras, P)     # the behaviours on them (called by behaviours.wire)

build also writes their clips into content/clips/ and their textures into the generator's set.

Standard library only.
"""

import json
import os

CAM = "Player/playerHead/Main Camera"
EYE = CAM + "/seeHolder"

# The well's rope: its end (the bucket) hangs this far under the drum and comes up at 0.5 m/s
# until it meets the volume at the top.
ROPE_DROP = 5.0
# The rope hangs by the shaft's west wall, clear of a player falling down the middle.
ROPE_X = -0.55
# The garden shed in the backyard's east: walls x 26.5..30.5, z 14..18; its door in the south wall
# (locked by the remote lock), its back room behind a sliding door at z 16.5.
SHED = (26.5, 30.5, 14.0, 18.0)
SHED_H = 3.2
# The sliding door's two positions (world x): shut across the back room's opening, open behind
# the partition's east part.
SLIDE_SHUT_X = 28.2
SLIDE_OPEN_X = 29.6

CLIPS = {"hitCam": "noise_burst", "placebrunnsvev": "fall_metal"}


def _curve(path, prop, keys):
    return {"path": path, "property": prop, "interpolation": "linear", "keys": [list(k) for k in keys]}


def clips():
    """The screws turn out; the tunnel lock slides aside into the hall."""
    return {
        "Screw1Open": {"length": 0.7, "wrap": "once", "curves": [_curve("", "localRotation.z", [(0, 0), (0.7, 720)])]},
        "Screw2Open": {"length": 0.7, "wrap": "once", "curves": [_curve("", "localRotation.z", [(0, 0), (0.7, 720)])]},
        "ELscrew": {"length": 0.7, "wrap": "once", "curves": [_curve("", "localRotation.z", [(0, 0), (0.7, 720)])]},
        "TunnelLock": {"length": 1.0, "wrap": "once", "curves": [_curve("", "localPosition.z", [(0, 0), (1.0, -1.05)])]},
    }


def write(root):
    for name, clip in sorted(clips().items()):
        with open(os.path.join(root, "content", "clips", name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(clip, indent=2) + "\n")


def _find(objs, name):
    for o in objs:
        if o["name"] == name:
            return o
        hit = _find(o.get("children", []), name)
        if hit:
            return hit
    return None


def _player(clips_):
    return {"type": "ClipPlayer", "clips": clips_, "playAutomatically": False}


def _screw_plate(h, name, tag_fmt, clip, centre, size, facing, screws, n):
    """A plate on the wall held by n screws (each a frame with the screw under it, so its clip turns
    it in place), and the dark niche behind it. `facing` is the plate's outward yaw."""
    x, y, z = centre
    w, ht = size
    kids = [h.obj(name, (x, y, z), rot=(0, facing, 0), comps=[
        dict(h.c_kinematic(), useGravity=True), h.c_box((w, ht, 0.04)),
        {"type": "AudioSource", "clip": "fall_metal", "volume": 1.0, "loop": False, "playOnAwake": False,
         "spatialBlend": 1.0}],
        children=[h.obj("model", (0, 0, 0), scale=(w, ht, 0.04), comps=[h.c_render("box", "metal")])])]
    for i, (dx, dy) in enumerate(screws[:n], start=1):
        kids.append(h.obj("%sScrew%dFrame" % (name, i), (0, 0, 0), rot=(0, facing, 0), children=[
            h.obj("%sScrew%d" % (name, i), (0, 0, 0), tag=tag_fmt % i, comps=[h.c_kinematic(), h.c_box((0.09, 0.09, 0.06)),
                                                                         _player([clip % i if "%" in clip else clip])],
                  children=[h.obj("head", (0, 0, 0), rot=(90, 0, 0), scale=(0.05, 0.02, 0.05),
                                  comps=[h.c_render("cylinder", "brass")])])]))
        kids[-1]["position"] = h.vec(_offset((x, y, z), facing, dx, dy, 0.04))
    return kids


def _offset(centre, facing, dx, dy, out):
    """A point on a plate turned to `facing` (0: faces +z, 90: +x, -90: -x, 180: -z)."""
    x, y, z = centre
    if facing == 0:
        return (x + dx, y + dy, z + out)
    if facing == 180:
        return (x - dx, y + dy, z - out)
    if facing == 90:
        return (x + out, y + dy, z - dx)
    return (x - out, y + dy, z + dx)


def build(objs, h):
    G, B, A, U = h.LEVELS["G"], h.LEVELS["B"], h.LEVELS["A"], h.LEVELS["U"]
    out = []

    # --- the two screw plates ---------------------------------------------------------------------
    # two screws: an old fuse box cover on the storage room's south wall, facing north
    out += _screw_plate(h, "skruvPlatta", "screw%d", "Screw%dOpen", (13.0, B + 1.6, 4.14), (0.7, 0.5), 0,
                        [(-0.28, 0.18), (0.28, -0.18)], 2)
    out.append(h.box("skruvPlattaNiche", (13.0, B + 1.6, 4.11), (0.6, 0.4, 0.01), "rubber", collider=False))
    h.plan("B", "fixture", "skruvPlatta", 13.0, 4.3)
    # four screws: a cover on the house's east wall in the backyard, facing east
    out += _screw_plate(h, "skruvPlattaOutside", "screwout%d", "ELscrew", (16.14, G + 1.5, 9.0), (0.8, 0.6), 90,
                        [(-0.33, 0.23), (0.33, 0.23), (-0.33, -0.23), (0.33, -0.23)], 4)
    out.append(h.box("skruvPlattaOutsideNiche", (16.11, G + 1.5, 9.0), (0.01, 0.5, 0.7), "rubber", collider=False))
    h.plan("G", "fixture", "skruvPlattaOutside", 16.3, 9.0)

    # --- the plank bridge over the attic's hole ---------------------------------------------------
    x0, x1, z0, z1 = h.CHUTE
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    out.append(h.volume("placePlankaTrigger", "A", cx, cz, (x1 - x0 + 1.4, 2.6, z1 - z0 + 1.4)))
    # the plank's outline over the hole, and the plank lying across it once placed (walkable)
    out.append(h.obj("highlightedPlanka", (cx + 0.3, A + 0.03, cz), active=False, scale=(0.6, 0.04, z1 - z0 + 0.6),
                     comps=[h.c_render("box", "grass")]))
    out.append(h.obj("plankaHole", (cx + 0.3, A + 0.03, cz), active=False, tag="golv",
                     comps=[h.c_box((0.6, 0.06, z1 - z0 + 0.6))],
                     children=[h.obj("model", (0, 0, 0), scale=(0.6, 0.06, z1 - z0 + 0.6),
                                     comps=[h.c_render("box", "wood_plank")])]))
    # a lid just over the chute's floor: the boards and anything dropped down it land on it, the
    # player falls past it
    out.append(h.obj("plankaHitSpot", (cx, h.LEVELS["B"] + 0.15, cz), tag="golv", comps=[
        h.c_box((x1 - x0, 0.06, z1 - z0)), h.c_box((x1 - x0, 1.2, z1 - z0), (0, 0.6, 0), trigger=True)]))

    # --- the well ----------------------------------------------------------------------------------
    well = _find(objs, "brunn")
    kids = well["children"]
    kids[:] = [k for k in kids if k["name"] not in ("axle", "rope", "brunnsvev")]
    kids += [
        # the drum turns about the axle (its own z along the well's x)
        h.obj("brunnWinch", (0, 1.9, 0), rot=(0, 90, 0), children=[
            h.obj("drum", (0, 0, 0), rot=(90, 0, 0), scale=(0.14, 0.85, 0.14),
                  comps=[h.c_render("cylinder", "wood_dark")])]),
        # where the handle goes (the well's target) and the handle once it is there
        h.obj("brunnsvevPlace", (0.95, 1.9, 0), tag="brunn", comps=[h.c_box((0.3, 0.5, 0.5))]),
        h.obj("brunnsvev", (0.95, 1.9, 0), rot=(0, 90, 0), tag="brunnsvev", active=False,
              comps=[h.c_box((0.3, 0.5, 0.3)), h.c_kinematic()],
              children=[h.obj("arm", (0, 0.15, 0), scale=(0.06, 0.35, 0.06), comps=[h.c_render("box", "metal")])]),
        # the rope hangs from the drum (its own forward points down), the bucket at its end
        h.obj("brunnRope", (ROPE_X, 1.8, 0), rot=(90, 0, 0), children=[
            h.obj("line", (0, 0, ROPE_DROP / 2), rot=(90, 0, 0), scale=(0.02, ROPE_DROP / 2, 0.02),
                  comps=[h.c_render("cylinder", "rope")]),
            h.obj("ropeEnd", (0, 0, ROPE_DROP), tag="stoprope", layer=8,
                  comps=[h.c_kinematic(), h.c_box((0.15, 0.15, 0.15))],
                  children=[h.obj("bucket", (0, 0, 0), rot=(90, 0, 0), scale=(0.15, 0.12, 0.15),
                                  comps=[h.c_render("cylinder", "wood_plank")])])]),
        # the rope's end arrives at the curb's height
        h.obj("stopRopeTrigger", (ROPE_X, 0.2, 0), layer=8, comps=[h.c_box((0.25, 0.6, 0.6), trigger=True)]),
        h.obj("brunnsLjud", (0, 1.9, 0), comps=[h.c_audio("well_crank", loop=True, spatial=1)]),
    ]

    # --- the camera over the cell ------------------------------------------------------------------
    cell = next(o for o in objs if o["name"] == "BasementFurniture")["children"]
    cell[:] = [o for o in cell if o["name"] not in ("cameraSee", "Kameralampa")]
    cell += [
        # its view: the cell's inner part, clear of the doorway and the door's swing
        h.volume("cameraSee", "B", 2.1, 2.1, (3.2, 2.6, 3.2)),
        h.obj("kamera", (5.6, B + 3.0, 5.6), rot=(30, 225, 0), tag="camera", comps=[h.c_box((0.25, 0.2, 0.35))],
              children=[h.obj("body", (0, 0, 0), scale=(0.2, 0.15, 0.3), comps=[h.c_render("box", "metal")]),
                        h.obj("lens", (0, 0, 0.16), rot=(90, 0, 0), scale=(0.08, 0.03, 0.08),
                              comps=[h.c_render("cylinder", "rubber")])]),
        h.obj("kameraBroken", (5.6, B + 2.95, 5.6), rot=(60, 225, 20), active=False,
              scale=(0.2, 0.1, 0.3), comps=[h.c_render("box", "metal")]),
        h.obj("Kameralampa", (5.6, B + 3.15, 5.6), scale=(0.06, 0.06, 0.06),
              comps=[h.c_render("sphere", "enamel"), h.c_audio("camera_beep", spatial=1)]),
    ]
    # four noises round the cell that call her down, one every 15 s
    for i, (x, z) in enumerate(((8.0, 3.0), (8.0, 1.0), (8.0, 6.0), (7.0, 4.5)), start=1):
        cell.append(h.obj("noiceObject%d" % i, (x, B + 0.1, z), active=False, layer=8,
                          comps=[h.c_kinematic(), h.c_box((0.3, 0.3, 0.3), trigger=True)]))
    h.plan("B", "fixture", "kamera", 5.5, 5.5)

    # --- the tunnel lock: a grate across the cellar's crawl hole, pushed aside by the player ------
    cell.append(h.obj("tunnelLockFrame", (7.15, B, 11.4), children=[
        h.obj("tunnelLock", (0, 0, 0), comps=[
            h.c_kinematic(), h.c_box((0.06, 2.2, 1.0), (0, 1.1, 0)),
            h.c_box((1.2, 2.0, 1.0), (0.6, 1.0, 0), trigger=True), _player(["TunnelLock"]),
            h.c_audio("garage_door", spatial=1)],
            children=[h.obj("grate", (0, 1.1, 0), scale=(0.05, 2.2, 1.0), comps=[h.c_render("box", "metal_bars")])])]))
    h.plan("B", "fixture", "tunnelLock", 7.15, 11.4)

    # --- the garden shed: the remote lock on its door, the pressure plate and the sliding door -----
    objs.append(shed(h))
    h.NEEDS.append(("Screw plates (tags screw1, screw2; screwout1..4) and their screws",
                    ["skruvPlatta", "skruvPlattaOutside"]))
    h.NEEDS.append(("The plank bridge over the attic's hole: the volume, the outline, the plank, the lid at the chute's foot",
                    ["placePlankaTrigger", "highlightedPlanka", "plankaHole", "plankaHitSpot"]))
    h.NEEDS.append(("The well's winch: the handle's place (tag brunn), the handle (tag brunnsvev, off), the drum, "
                    "the rope and its end (tag stoprope), the volume at the top, the crank's sound",
                    ["brunnsvevPlace", "brunnsvev", "brunnWinch", "brunnRope", "ropeEnd", "stopRopeTrigger", "brunnsLjud"]))
    h.NEEDS.append(("The cell's camera (tag camera; its view volume and lamp are with the cell), the broken "
                    "camera, four noises", ["kamera", "kameraBroken", "noiceObject1", "noiceObject2", "noiceObject3",
                                            "noiceObject4"]))
    h.NEEDS.append(("The tunnel lock at the crawl hole (clip TunnelLock)", ["tunnelLock"]))
    h.NEEDS.append(("The garden shed: its door (remote lock, tag remoteLock), the lock's volume and looks, the "
                    "pressure plate and the sliding door",
                    ["remoteDoor", "remoteLock", "remoteLockVolume", "remoteLockBolt", "tryckplatta", "slideDoor"]))
    h.SCREEN_NEEDS.append(("The crank's hold button, the remote's and the hole's hints",
                           "brunnsVevButton, needToGetCloserText, plankaHoleText"))
    canvas = _find(objs, "Canvas")["children"]
    canvas.append(h.ui_image("brunnsVevButton", (1, 0), (1, 0), (-120, 300), (110, 110), (1, 1, 1, 0.5), "open",
                             False))
    texts = _find(objs, "allTexts")["children"]
    texts.append(h.ui_text("needToGetCloserText", "I have to get closer.", pos=(0, -200), font=36, active=False))
    texts.append(h.ui_text("plankaHoleText", "A plank would bridge this hole.", pos=(0, -200), font=36,
                           active=False))
    objs.append(h.group("Mechanisms", out))
    h.TEXTURES.update(textures())
    write(h.ROOT)


def shed(h):
    G = h.LEVELS["G"]
    x0, x1, z0, z1 = SHED
    t = 0.2
    door_x, door_w = 28.0, h.DOOR_W
    kids = [
        # walls: the south one round the doorway, the others whole; a roof
        h.box("shedWall", ((x0 + door_x - door_w / 2) / 2, G + SHED_H / 2, z0), (door_x - door_w / 2 - x0, SHED_H, t),
              "wood_plank"),
        h.box("shedWall", ((x1 + door_x + door_w / 2) / 2, G + SHED_H / 2, z0), (x1 - door_x - door_w / 2, SHED_H, t),
              "wood_plank"),
        h.box("shedWall", (door_x, G + (h.DOOR_H + SHED_H) / 2, z0), (door_w, SHED_H - h.DOOR_H, t), "wood_plank"),
        h.box("shedWall", ((x0 + x1) / 2, G + SHED_H / 2, z1), (x1 - x0 + t, SHED_H, t), "wood_plank"),
        h.box("shedWall", (x0, G + SHED_H / 2, (z0 + z1) / 2), (t, SHED_H, z1 - z0), "wood_plank"),
        h.box("shedWall", (x1, G + SHED_H / 2, (z0 + z1) / 2), (t, SHED_H, z1 - z0), "wood_plank"),
        h.box("shedRoof", ((x0 + x1) / 2, G + SHED_H + 0.1, (z0 + z1) / 2), (x1 - x0 + 0.4, 0.2, z1 - z0 + 0.4),
              "wood_dark"),
        # the partition in front of the back room, open between x 27.4 and 29.0
        h.box("shedPartition", ((x0 + 27.4) / 2, G + SHED_H / 2, 16.5), (27.4 - x0, SHED_H, t), "wood_plank"),
        h.box("shedPartition", ((29.0 + x1) / 2, G + SHED_H / 2, 16.5), (x1 - 29.0, SHED_H, t), "wood_plank"),
        h.box("shedPartition", (28.2, G + (h.DOOR_H + SHED_H) / 2, 16.5), (1.6, SHED_H - h.DOOR_H, t), "wood_plank"),
        # the sliding door just behind the partition
        h.obj("slideDoor", (SLIDE_SHUT_X, G, 16.68), comps=[
            h.c_kinematic(), h.c_box((1.7, h.DOOR_H, 0.1), (0, h.DOOR_H / 2, 0)),
            h.c_audio("garage_door", loop=True, spatial=1)],
            children=[h.obj("panel", (0, h.DOOR_H / 2, 0), scale=(1.7, h.DOOR_H, 0.1),
                            comps=[h.c_render("box", "metal")])]),
        # the pressure plate in the front room, and its volume
        h.box("tryckplattaModel", (28.2, G + 0.02, 15.2), (1.0, 0.04, 1.0), "metal", collider=False),
        h.obj("tryckplatta", (28.2, G + 0.6, 15.2), layer=8, comps=[h.c_box((1.0, 1.2, 1.0), trigger=True)]),
        # the two pictures by the plate (what has been found) and the crowbar's
        h.obj("tryckplattaBilder", (26.62, G + 1.8, 15.2), rot=(0, 90, 0), children=[
            h.obj("handleBild", (0.5, 0, 0), scale=(0.2, 0.2, 0.02), comps=[h.c_render("box", "painting")]),
            h.obj("ironKlumpBild", (0.5, 0, 0), scale=(0.2, 0.2, 0.02), comps=[h.c_render("box", "metal")]),
            h.obj("crowbarBild", (0.5, -0.3, 0), scale=(0.3, 0.1, 0.02), comps=[h.c_render("box", "metal")])]),
        # the door's lock: its box by the door (the remote's target), its lamp, the bolt across the door,
        # the volume in front within which the remote works it, the click when it opens
        h.obj("remoteLock", (door_x + door_w / 2 + 0.25, G + 1.4, z0 - 0.14), tag="remoteLock",
              comps=[h.c_box((0.2, 0.3, 0.1))],
              children=[h.obj("box", (0, 0, 0), scale=(0.2, 0.3, 0.08), comps=[h.c_render("box", "metal")]),
                        h.obj("remoteLockLamp", (0, 0.1, -0.05), scale=(0.05, 0.05, 0.05),
                              comps=[h.c_render("sphere", "fabric_red")]),
                        h.obj("doorLockClosed", (0, -0.05, -0.05), scale=(0.1, 0.04, 0.02),
                              comps=[h.c_render("box", "fabric_red")]),
                        h.obj("doorLockOpen", (0, -0.05, -0.05), active=False, scale=(0.1, 0.04, 0.02),
                              comps=[h.c_render("box", "grass")]),
                        h.obj("lockSound", (0, 0, 0), active=False, comps=[h.c_audio("switch_click", play=True,
                                                                                      spatial=1)])]),
        h.obj("remoteLockBolt", (door_x, G + 1.4, z0 - 0.16), scale=(door_w + 0.3, 0.08, 0.06),
              comps=[h.c_render("box", "metal")]),
        h.volume("remoteLockVolume", "G", door_x, z0 - 2.0, (4.0, 2.6, 3.6)),
        h.door_slot("remoteDoor", "G", "x", z0, door_x, "small", tag="smalldoorLocked"),
    ]
    h.plan("G", "fixture", "shed", (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0)
    h.plan("G", "fixture", "tryckplatta", 28.2, 15.2)
    return h.group("GardenShed", kids)


def wire(extras, P):
    """The behaviours and PickUp's target-side fields."""
    def comp(path, kind):
        return next(c for c in extras[path] if c["type"] == kind)
    add = extras.setdefault
    V = "VorlaParent"
    m = "Mechanisms/"
    # the screw plates
    add(m + "skruvPlatta", []).append(
        {"type": "skruvplatta", "Screw1": m + "skruvPlattaScrew1Frame/skruvPlattaScrew1",
         "Screw2": m + "skruvPlattaScrew2Frame/skruvPlattaScrew2"})
    add(m + "skruvPlattaOutside", []).append(dict(
        {"type": "skruvplattaOutside"},
        **{"Screw%d" % i: m + "skruvPlattaOutsideScrew%dFrame/skruvPlattaOutsideScrew%d" % (i, i) for i in range(1, 5)}))
    # the hole and the plank
    add(P("placePlankaTrigger"), []).append(
        {"type": "placePlanka", "holdingPlanka": "Player", "highlightPlanka": P("highlightedPlanka"),
         "PlaceButton": "Canvas/placeObjectButton", "text": "Canvas/allTexts/plankaHoleText"})
    add(P("plankaHitSpot"), []).append({"type": "plankaHitSpot"})
    comp(P("triggerFallFloor"), "triggerFallFloor")["placePlankTrigger"] = P("placePlankaTrigger")
    # the well
    add(P("brunn"), []).append(
        {"type": "playerVevar", "brunnsVevButton": "Canvas/brunnsVevButton", "doorRay": EYE,
         "rope": P("brunnRope"), "winch": P("brunnWinch"), "brunnsLjud": P("brunnsLjud")})
    add(P("brunnsLjud"), []).append({"type": "vevarBrunnLjud", "audioSource": P("brunnsLjud"), "vevLjud": "well_crank"})
    add("Canvas/brunnsVevButton", []).append(
        {"type": "vevaBrunnsVev", "brunnsVevScriptHolder": P("brunn"), "brunnsLjud": P("brunnsLjud")})
    add(P("stopRopeTrigger"), []).append(
        {"type": "stopRopeTrigger", "vevaHolder": P("brunn"), "vev": P("brunnsvev"),
         "vevButton": "Canvas/brunnsVevButton", "brunnsLjud": P("brunnsLjud")})
    comp("GameController", "endDay")["brunnsvevButton"] = "Canvas/brunnsVevButton"
    # the camera and the cell
    add(P("cameraSee"), []).append(dict(
        {"type": "cameraSeeTrigger", "Vorla": V, "player": "Player", "doorTrigger": P("prisonDoorTrigger"),
         "cameraAlarm": P("Kameralampa"), "galler": P("prisonGaller"), "gallerColliders": P("prisonGallerColliders"),
         "prisonDoor": P("prisonDoor")},
        **{"noiceObject%d" % i: P("noiceObject%d" % i) for i in range(1, 5)}))
    lamp = comp(P("Kameralampa"), "camLampBlink")
    lamp.update({"red": "cam_red", "grey": "cam_grey", "pipljud": "camera_beep"})
    for i in range(1, 5):
        add(P("noiceObject%d" % i), []).append(
            {"type": "noiceObjectFalls", "ParentObject": P("noiceObject%d" % i), "spawnObject": "TempNavObjects"})
    # the tunnel lock
    add(P("tunnelLock"), []).append({"type": "moveTunnellock", "ObjectLjud": "garage_door"})
    # the shed: the remote's button, its lock's volume, the door, the plate and the sliding door
    add("Canvas/useRemoteButton", []).append(
        {"type": "UseRemote", "doorLock": P("remoteLockVolume"), "lamp": P("remoteLockLamp"),
         "doorLockCollider": P("remoteLockBolt"), "lockSound": P("lockSound"), "door": P("remoteDoor"),
         "doorLockOpen": P("doorLockOpen"), "doorLockClosed": P("doorLockClosed"), "soundHolder": "ljudHolder",
         "needToGetCloserText": "Canvas/allTexts/needToGetCloserText", "remoteTextHolder": P("remoteLockVolume"),
         "btn1": "Canvas/useRemoteButton"})
    add(P("remoteLockVolume"), []).extend([
        {"type": "remoteLocktrigger"},
        {"type": "remoteTextScript", "needToGetCloserText": "Canvas/allTexts/needToGetCloserText"}])
    add(P("remoteDoor"), []).extend([
        {"type": "ClipPlayer", "clips": ["SmallDoorOpen", "SmallDoorClose", "SmallDoorLocked"],
         "playAutomatically": False},
        {"type": "AudioSource", "clip": "door_creak", "volume": 1.0, "loop": False, "playOnAwake": False,
         "spatialBlend": 1.0},
        {"type": "OpenCloseSmallDoors", "Innerdoor": P("remoteDoor"), "obs": P("remoteDoor"),
         "doorOpen": "door_creak", "doorClose": "door_creak", "doorLockedLjud": "ping"}])
    add(P("slideDoor"), []).append(
        {"type": "doorSlide", "slidingDoor": "garage_door", "closedX": SLIDE_SHUT_X, "openX": SLIDE_OPEN_X})
    add(P("tryckplatta"), []).append(
        {"type": "tryckplatta", "slideDoor": P("slideDoor"), "standOnPlatta": P("tryckplattaBilder"),
         "tryckplattaLjud": "switch_click", "soundHolder": P("slideDoor"), "bildVit": "cam_grey",
         "bildGreen": "cam_red"})
    add(P("tryckplattaBilder"), []).append(
        {"type": "haveObjects", "handleBild": P("handleBild"), "ironKlumpBild": P("ironKlumpBild"),
         "crowbarBild": P("crowbarBild"), "plankaDoorHolder": P("slideDoor")})
    # PickUp's side of the targets
    pickup = comp("Player", "PickUp")
    pickup.update({
        "kamera": P("kamera"), "kameraBroken": P("kameraBroken"), "kameraSeeTrigger": P("cameraSee"),
        "galler": P("prisonGaller"), "gallerColliders": P("prisonGallerColliders"), "prisonDoor": P("prisonDoor"),
        "brunnsvevInPlace": P("brunnsvev"), "brunnsvevsHolder": P("brunn"), "skruvPlatta": m + "skruvPlatta",
        "skruvPlattaOutside": m + "skruvPlattaOutside", "highlightedPlanka": P("highlightedPlanka"),
        "highlightedPlankaTrigger": P("placePlankaTrigger"), "plankaHole": P("plankaHole")})
    pickup.update(CLIPS)


def textures():
    """The camera lamp's two looks."""
    return {"cam_red": lambda u, v: (0.9, 0.1, 0.05), "cam_grey": lambda u, v: (0.35, 0.35, 0.35)}

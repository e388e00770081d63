"""The traps: the bear-trap templates she drops (plain and nightmare), their clips, the remove ray
and button, the bite overlay, the guillotine with the melon in the backyard and the explosion
template.

    traps.build(objs, h)       # adds the house's objects (h: the housegen module, for its helpers)
    traps.wire(extras, P)      # the behaviours on them (called by behaviours.wire)
    traps.write(root)          # the prefabs and clips they use

Standard library only.
"""

import json
import os

CAM = "Player/playerHead/Main Camera"
RAY = CAM + "/seeTrapRay"
TRAP_LIFETIME = 240   # seconds an armed trap lies before it goes
GUILLOTINE = (24.0, 0.0, 24.0)   # in the backyard's north-east corner, clear of the well and the paths

SOUNDS = {"snap": "trap_snap", "snapOrganic": "trap_snap_organic", "floor": "trap_floor",
          "remove": "trap_remove", "removeOrganic": "trap_remove_organic", "chop": "giljotin_chop", "lever": "giljotin_lever",
          "blast": "explosion_blast"}


def _box(name, pos, size, material, rot=None):
    o = {"name": name, "position": list(pos), "scale": list(size),
         "components": [{"type": "MeshRenderer", "mesh": "box", "materials": [material]}]}
    if rot:
        o["rotation"] = list(rot)
    return o


def _trap(name, material, snap_clip, organic):
    """A trap lying open: a dynamic body (she drops it and it falls to the floor), a low solid plate the
    remove ray finds, and round it the volume that springs it."""
    comps = [
        {"type": "Body", "mass": 3},
        {"type": "BoxCollider", "center": [0, 0.03, 0], "size": [0.5, 0.06, 0.5], "friction": 1},
        {"type": "BoxCollider", "center": [0, 0.3, 0], "size": [0.9, 0.6, 0.9], "isTrigger": True},
        {"type": "AudioSource", "clip": snap_clip, "loop": False, "playOnAwake": False, "volume": 1.0,
         "spatialBlend": 1.0},
        {"type": "ClipPlayer", "clips": ["Beartrap", "BeartrapLive"], "playAutomatically": False},
        {"type": "BearTrap", "spawnObject": "TempNavObjects", "ObjectLjud": snap_clip,
         "BeartrapOnFloor": SOUNDS["floor"], "timer": TRAP_LIFETIME}]
    if organic:
        comps.append({"type": "organicBeartrap"})
    jaws = []
    for side, x in (("jawL", -0.2), ("jawR", 0.2)):
        jaws.append({"name": side, "position": [x, 0.05, 0], "children": [
            _box("teeth", (0, 0, 0), (0.06, 0.03, 0.45), material)]})
    return {"name": name, "components": comps,
            "children": [_box("plate", (0, 0.02, 0), (0.3, 0.04, 0.3), material)] + jaws}


def _curve(path, prop, keys):
    return {"path": path, "property": prop, "interpolation": "linear", "keys": [list(k) for k in keys]}


def clips():
    """The snap shuts the jaws upright toward the middle; the nightmare trap's breath twitches them."""
    return {
        "Beartrap": {"length": 0.12, "wrap": "once", "curves": [
            _curve("jawL", "localRotation.z", [(0, 0), (0.12, -80)]),
            _curve("jawL", "localPosition.x", [(0, -0.2), (0.12, -0.04)]),
            _curve("jawR", "localRotation.z", [(0, 0), (0.12, 80)]),
            _curve("jawR", "localPosition.x", [(0, 0.2), (0.12, 0.04)])]},
        "BeartrapLive": {"length": 1.6, "wrap": "loop", "curves": [
            _curve("jawL", "localRotation.z", [(0, 0), (0.8, -12), (1.6, 0)]),
            _curve("jawR", "localRotation.z", [(0, 0), (0.8, 12), (1.6, 0)])]},
        "giljotinOn": {"length": 1.6, "wrap": "once", "curves": [
            _curve("", "localPosition.y", [(0, 2.6), (0.25, 0.45), (0.6, 0.45), (1.6, 2.6)])]},
    }


def prefabs():
    return {
        "BearTrap": _trap("BearTrap", "metal", SOUNDS["snap"], False),
        "BearTrapOrganic": _trap("BearTrapOrganic", "fabric_red", SOUNDS["snapOrganic"], True),
        # The blast of an explosive (an explosive's `explode.explodeNow` switches it on): a volume that
        # knocks her out or kills the player during its first second, and its bang.
        "explosion": {"name": "explosion", "layer": 8, "components": [
            {"type": "SphereCollider", "center": [0, 0, 0], "radius": 3.5, "isTrigger": True},
            {"type": "AudioSource", "clip": SOUNDS["blast"], "loop": False, "playOnAwake": True, "volume": 1.0,
             "spatialBlend": 1.0},
            {"type": "explodeTrigger"}]},
    }


def write(root):
    for name, prefab in sorted(prefabs().items()):
        with open(os.path.join(root, "content", "prefabs", name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(prefab, indent=1, ensure_ascii=False) + "\n")
    for name, clip in sorted(clips().items()):
        with open(os.path.join(root, "content", "clips", name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(clip, indent=2) + "\n")


def _find(objs, path):
    parts = path.split("/")
    level = objs
    found = None
    for p in parts:
        found = next((o for o in level if o["name"] == p), None)
        if found is None:
            raise SystemExit("traps: no object '%s'" % path)
        level = found.setdefault("children", [])
    return found


def _component(o, kind):
    return next(c for c in o.get("components", []) if c["type"] == kind)


def build(objs, h):
    """The remove ray under the camera, the bite overlay, the remove button's state at start and the
    guillotine in the backyard."""
    _find(objs, CAM)["children"].append(h.obj("seeTrapRay", (0, 0, 0.1), comps=[h.c_audio(SOUNDS["remove"])]))
    canvas = _find(objs, "Canvas")["children"]
    at = next(i for i, o in enumerate(canvas) if o["name"] == "bloodScreenHit") + 1
    canvas.insert(at, h.ui_image("bloodScreenBiten", (0, 0), (1, 1), color=(0.45, 0.05, 0, 0), active=False,
                                 raycast=False))
    # The remove button is there from the first day but shows only while the ray sees the trap that
    # holds him; its bar fills from the left while it is held (empty, nothing shows).
    button = _find(objs, "Canvas/trapButton")
    button.pop("active", None)
    _component(button, "Image")["enabled"] = False
    bar = _find(objs, "Canvas/removeBar")
    bar.pop("active", None)
    _component(bar, "Image").update({"imageType": 1, "fillMethod": 0, "fillAmount": 0})
    objs.append(guillotine(h))
    h.NEEDS.append(("Guillotine: blade (tag giljotinklinga, clip giljotinFall), lever (tag giljotinspak), the volume "
                    "at its foot, the melon, the split melon and the key inside",
                    ["giljotinKlinga", "giljotinSpak", "giljotinTrigger", "giljotinMelon", "deladMelon", "keyShow"]))
    h.NEEDS.append(("The traps' remove ray (`seeBearTrap`; the templates BearTrap, BearTrapOrganic and explosion "
                    "are prefabs)", ["seeTrapRay"]))
    h.SCREEN_NEEDS.append(("Overlays of being stuck, hit and bitten", "bloodScreenStuck, bloodScreenHit, bloodScreenBiten"))


def guillotine(h):
    x, y, z = GUILLOTINE
    h.plan("G", "fixture", "giljotin", x, z, 1.4, 0.6)
    kids = [
        h.box("giljotinPost", (x - 0.6, y + 1.6, z), (0.15, 3.2, 0.15), "wood_dark"),
        h.box("giljotinPost", (x + 0.6, y + 1.6, z), (0.15, 3.2, 0.15), "wood_dark"),
        h.box("giljotinBeam", (x, y + 3.25, z), (1.4, 0.15, 0.2), "wood_dark"),
        h.box("giljotinBlock", (x, y + 0.2, z), (1.0, 0.4, 0.5), "wood_dark"),
        # The blade hangs between the posts; its clip drops it to the block and hauls it up again.
        h.obj("giljotinKlinga", (x, y + 2.6, z), tag="giljotinklinga", comps=[
            h.c_kinematic(), h.c_box((1.0, 0.3, 0.05)),
            {"type": "ClipPlayer", "clips": ["giljotinOn"], "playAutomatically": False}],
            children=[h.obj("model", (0, 0, 0), scale=(1.0, 0.3, 0.05), comps=[h.c_render("box", "metal")])]),
        h.obj("giljotinSpak", (x + 0.85, y + 1.2, z), tag="giljotinspak", comps=[h.c_box((0.1, 0.6, 0.1))],
              children=[h.obj("model", (0, 0, 0), scale=(0.06, 0.6, 0.06), comps=[h.c_render("box", "metal")])]),
        # The volume at the foot of the blade, on the layer the interaction rays pass through.
        h.obj("giljotinTrigger", (x, y + 0.55, z), layer=8, comps=[
            h.c_box((0.9, 0.3, 0.4), trigger=True), h.c_audio(SOUNDS["chop"], spatial=1)]),
        h.obj("giljotinMelon", (x, y + 0.52, z), active=False, scale=(0.25, 0.22, 0.25),
              comps=[h.c_render("sphere", "grass")]),
        h.obj("deladMelon", (x, y + 0.45, z), active=False, children=[
            h.obj("half", (-0.1, 0, 0), scale=(0.12, 0.2, 0.25), comps=[h.c_render("sphere", "grass")]),
            h.obj("half", (0.1, 0, 0), scale=(0.12, 0.2, 0.25), comps=[h.c_render("sphere", "grass")])]),
        h.obj("keyShow", (x, y + 0.42, z + 0.05), active=False, scale=(0.1, 0.02, 0.04),
              comps=[h.c_render("box", "brass")]),
    ]
    return h.group("giljotin", kids)


def wire(extras, P):
    """The behaviours: her two templates, the remove ray and button, the bite overlay's fields and the
    guillotine's trigger."""
    def comp(path, kind):
        return next(c for c in extras[path] if c["type"] == kind)
    # The interaction ray pulls the lever: it plays the blade's clip.
    comp("Player", "openDoors").update({"giljotin": P("giljotinKlinga"), "giljotinLjud": SOUNDS["lever"]})
    comp("VorlaParent", "EnemyAIVorla").update({"bearTrap": "BearTrap", "bearTrapOrganic": "BearTrapOrganic"})
    comp("GameController", "playerInBeartrap").update(
        {"bloodScreenBiten": "Canvas/bloodScreenBiten", "bloodScreenBitenTexture": "Canvas/bloodScreenBiten"})
    extras.setdefault(RAY, []).append(
        {"type": "seeBearTrap", "button": "Canvas/trapButton", "removeBar": "Canvas/removeBar", "SeeRay": RAY,
         "player": "Player", "joystick": "Canvas/joystick", "crawlButton": "Canvas/crouchButton",
         "allBedButtons": "Canvas/allBedButtons", "removeBeartrapSound": SOUNDS["remove"],
         "removeBeartrapOrganicSound": SOUNDS["removeOrganic"], "vorla": "VorlaParent"})
    extras.setdefault("Canvas/trapButton", []).append(
        {"type": "removeBeartrap", "removeBar": "Canvas/removeBar", "rayHolder": RAY})
    extras.setdefault(P("giljotinTrigger"), []).append(
        {"type": "giljotinTrigger", "spak": P("giljotinSpak"), "melon": P("giljotinMelon"),
         "deladMelon": P("deladMelon"), "keyShow": P("keyShow"), "ObjectLjud": SOUNDS["chop"],
         "Vorla": "VorlaParent", "spawnObject": "TempNavObjects"})

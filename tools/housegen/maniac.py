"""The maniac and its woodshed: the second chaser (`AIfollow`) with its rig, sounds and clips, its
nineteen waypoints "ManiacNav1".."ManiacNav19" round the yard, the teleport volumes, and the woodshed
in the west yard with the bats' volume and the two-door wardrobe it searches. The maniac is part of
the nightmare dressing: the morning switches it on when the nightmare option is on.

    maniac.build(objs, h)      # adds the yard's objects (h: the housegen module, for its helpers)
    maniac.wire(extras, P)     # the behaviours on them (called by behaviours.wire)
    maniac.write(root)         # the clips they use

Standard library only.
"""

import json
import os

# The woodshed: x -11.8..-4.9, z 14..21 (its west wall against the fence), its doorway in the south wall near the west end. Behind it
# (north) the yard runs on to the fence; the way round from there to the doorway is some 22 m.
SHED = (-11.8, -4.9, 14.0, 21.0)
SHED_DOOR_X = -9.6
SHED_H = 3.4
# The wardrobe against the west wall (the fence is right behind it), its open front to the east; the
# bats' volume just in front. From inside it the nearest floor the maniac can stand on is in front
# of its doors, not behind a wall.
WARDROBE = (-11.1, 18.5)   # centre of the inside
START = (-10.0, 4.0)      # the maniac's start, in the west yard

# The waypoints: 1..7 round the woodshed (drawn after every wait), 8..19 round the whole plot.
WAYPOINTS = [
    (-8.5, 24.5), (-2.5, 17.5), (-9.5, 11.0), (-7.0, 19.0), (-4.0, 6.0), (-10.0, 4.0), (-4.0, 26.0),
    (-10.0, -6.0), (-2.0, -8.5), (8.0, -8.5), (16.5, -6.0), (28.0, 0.0), (28.0, 10.0), (22.0, 14.0),
    (18.0, 26.0), (9.0, 25.0), (1.0, 21.0), (-6.0, 29.5), (-10.5, 30.0),
]

SOUNDS = {"walk": "maniac_steps_walk", "follow": "maniac_steps_run", "breathSlow": "maniac_breath_slow",
          "breathFast": "maniac_breath_fast", "hurt": "maniac_hurt", "freezed": "maniac_freezed",
          "seePlayer": "maniac_see_player", "hitSword": "maniac_sword_hit", "scream": "maniac_scream",
          "bats": "bat_flutter", "gardeClose": "door_wardrobe_close", "gardeOpen": "door_wardrobe_open"}

BUTTON = "Canvas/garderobDoorButton"


def _curve(path, prop, keys, interpolation="linear"):
    return {"path": path, "property": prop, "interpolation": interpolation, "keys": [list(k) for k in keys]}


def clips():
    """The maniac's body: a slow sway standing, a bob walking, a lunge striking, a stagger hurt; its
    head turns from side to side; the bats swirl under the shed's roof."""
    return {
        "Maniac_idle": {"length": 2.4, "wrap": "loop", "curves": [
            _curve("body", "localPosition.y", [(0, 1.2), (1.2, 1.22), (2.4, 1.2)], "smooth")]},
        "Maniac_Walk": {"length": 0.9, "wrap": "loop", "curves": [
            _curve("body", "localPosition.y", [(0, 1.2), (0.225, 1.26), (0.45, 1.2), (0.675, 1.26), (0.9, 1.2)],
                   "smooth")]},
        "Maniac_attack": {"length": 0.8, "wrap": "once", "curves": [
            _curve("body", "localRotation.x", [(0, 0), (0.3, 25), (0.8, 0)], "smooth")]},
        "Maniac_hurt": {"length": 1.0, "wrap": "once", "curves": [
            _curve("body", "localRotation.x", [(0, 0), (0.2, -20), (1.0, 0)], "smooth")]},
        "ManiacHeadAnim": {"length": 4.0, "wrap": "loop", "curves": [
            _curve("", "localRotation.y", [(0, 0), (1, 25), (3, -25), (4, 0)], "smooth")]},
        "batsFly": {"length": 2.0, "wrap": "loop", "curves": [
            _curve("", "localRotation.y", [(0, 0), (1, 180), (2, 360)])]},
    }


def write(root):
    for name, clip in sorted(clips().items()):
        with open(os.path.join(root, "content", "clips", name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(clip, indent=2) + "\n")


def _rig(h):
    """The maniac: agent, footstep source, a solid kinematic body tagged "Maniac" (the volumes it
    walks into see it), the body and head, the two ray origins inside its box (a cast ignores the box
    it starts in), the hand and the voices."""
    x, z = START
    body = h.obj("body", (0, 1.2, 0), children=[
        h.obj("coat", (0, 0, 0), scale=(0.8, 2.1, 0.5), comps=[h.c_render("capsule", "rubber")]),
        h.obj("apron", (0, -0.2, 0.26), scale=(0.6, 1.2, 0.02), comps=[h.c_render("box", "fabric_red")]),
    ])
    head = h.obj("monsterHead", (0, 2.45, 0), comps=[
        {"type": "ClipPlayer", "clips": ["ManiacHeadAnim"], "playAutomatically": False}],
        children=[h.obj("face", (0, 0, 0), scale=(0.45, 0.5, 0.45), comps=[h.c_render("sphere", "vorla_skin")]),
                  h.obj("mask", (0, 0, 0.2), scale=(0.35, 0.3, 0.06), comps=[h.c_render("box", "porcelain")])])
    holder = h.obj("animationHolder", (0, 0, 0), comps=[
        {"type": "ClipPlayer", "clips": ["Maniac_idle", "Maniac_Walk", "Maniac_attack", "Maniac_hurt"],
         "playAutomatically": False}], children=[body])
    kids = [
        holder, head,
        h.obj("yellowRay1", (0, 2.2, 0.3)),   # the eyes: the sight ray
        h.obj("yellowRay2", (0, 1.2, 0.3)),   # the door ray, at the height of a door's middle
        h.obj("maniacHandSmash", (0.45, 2.0, 0.3), active=False, children=[
            h.obj("blade", (0, 0.5, 0), scale=(0.06, 1.0, 0.2), comps=[h.c_render("box", "metal")])]),
        h.obj("monsterHand", (0.45, 1.3, 0.35), layer=8, comps=[h.c_box((0.3, 0.3, 0.3), trigger=True)]),
        h.obj("breathSoundHolder", (0, 2.3, 0), comps=[h.c_audio(SOUNDS["breathSlow"], loop=True, spatial=1)]),
        h.obj("screamSoundHolder", (0, 2.3, 0), comps=[h.c_audio(SOUNDS["seePlayer"], spatial=1)]),
    ]
    h.plan("G", "marker", "Maniac", x, z)
    return h.obj("Maniac", (x, 0, z), tag="Maniac", active=False, comps=[
        {"type": "NavAgent", "speed": 3.8, "angularSpeed": 360, "acceleration": 8, "radius": 0.4, "height": 2.2},
        h.c_audio(SOUNDS["walk"], loop=True, spatial=1),
        h.c_kinematic(), h.c_box((0.8, 2.4, 0.8), (0, 1.2, 0))], children=kids)


def _door(h, name, hinge_x, clips_, open_yaw, panel_dir):
    """A wardrobe leaf at its hinge under the wardrobe's frame, standing open (its clips write its own
    local turn); the panel runs from the hinge toward the middle."""
    w = 0.68
    return h.obj(name, (hinge_x, 0.02, 0.55), rot=(0, open_yaw, 0), comps=[
        h.c_kinematic(), h.c_box((w, 3.05, 0.06), (panel_dir * w / 2, 1.525, 0)),
        {"type": "ClipPlayer", "clips": clips_, "playAutomatically": False}],
        children=[h.obj("panel", (panel_dir * w / 2, 1.525, 0), scale=(w, 3.05, 0.06),
                        comps=[h.c_render("box", "door_wood")]),
                  h.obj("knob", (panel_dir * (w - 0.08), 1.5, 0.05), scale=(0.05, 0.05, 0.05),
                        comps=[h.c_render("sphere", "brass")])])


def _shed(h):
    """The woodshed: floor, four walls with a doorway, a roof; the wardrobe with its two doors and the
    volume inside it that shuts them; the bats under the roof and their volume; a lamp."""
    x0, x1, z0, z1 = SHED
    G = "G"
    out = h.slab(0.02, x0, x1, z0, z1, "wood_plank", name="Golv")
    out += h.wall(G, "x", z0, x0, x1, [h.D(SHED_DOOR_X, "vedbodDoorway", kind="arch", w=1.8)], "fence", height=SHED_H,
                  name="VedbodWall")
    out += h.wall(G, "x", z1, x0, x1, [], "fence", height=SHED_H, name="VedbodWall")
    out += h.wall(G, "z", x0, z0, z1, [], "fence", height=SHED_H, name="VedbodWall")
    out += h.wall(G, "z", x1, z0, z1, [], "fence", height=SHED_H, name="VedbodWall")
    # The roof has no collider: nobody can get up there, and a walkable roof over the floor would lay
    # the floor on a layer of its own in the navigation mesh, cut off from the yard.
    out.append(h.box("VedbodRoof", ((x0 + x1) / 2, SHED_H + 0.05, (z0 + z1) / 2), (x1 - x0 + 0.4, 0.1, z1 - z0 + 0.4),
                     "roof", collider=False))
    out.append(h.light("vedbodLamp", ((x0 + x1) / 2, 3.0, (z0 + z1) / 2), 0.35, 7))
    # a woodpile along the east wall
    out.append(h.box("vedstapel", (x1 - 0.6, 0.6, 16.5), (0.9, 1.2, 2.6), "wood_dark"))
    h.plan(G, "fixture", "vedstapel", x1 - 0.6, 16.5, 0.9, 2.6)

    wx, wz = WARDROBE
    frame = h.obj("garderobFrame", (wx, 0, wz), rot=(0, 90, 0), children=[
        h.obj("back", (0, 1.6, -0.55), scale=(1.6, 3.2, 0.1), comps=[h.c_render("box", "wood_dark"), h.c_box()]),
        h.obj("sideL", (-0.75, 1.6, 0), scale=(0.1, 3.2, 1.1), comps=[h.c_render("box", "wood_dark"), h.c_box()]),
        h.obj("sideR", (0.75, 1.6, 0), scale=(0.1, 3.2, 1.1), comps=[h.c_render("box", "wood_dark"), h.c_box()]),
        h.obj("top", (0, 3.15, 0), scale=(1.6, 0.1, 1.1), comps=[h.c_render("box", "wood_dark"), h.c_box()]),
        _door(h, "garderobDoorV", -0.7, ["VgarderobDoorOpen", "VgarderobDoorClose"], -100, 1),
        _door(h, "garderobDoorH", 0.7, ["HgarderobDoorOpen", "HgarderobDoorClose"], 100, -1),
        # deep inside, so that the doors shut in front of the player and never on him
        h.obj("garderobCloseTrigger", (0, 1.3, -0.42), layer=8, comps=[h.c_box((1.2, 2.6, 0.15), trigger=True)]),
    ])
    h.plan(G, "hide", "garderob", wx, wz, 1.1, 1.6)
    out.append(frame)

    # The bats' volume in front of the wardrobe (the walk in crosses it), the bats under the roof.
    out.append(h.group("vedbodBatTriggers", [
        h.volume("batsTrigger", G, wx + 1.7, wz, (1.2, 2.6, 2.4)),
        h.volume("batsNextTrigger", G, SHED_DOOR_X, z0 + 0.3, (1.6, 2.6, 0.8), active=False),
    ]))
    bats = [h.obj("bat", (0.9 * dx, 0, 0.9 * dz), scale=(0.25, 0.05, 0.12), comps=[h.c_render("box", "rubber")])
            for dx, dz in ((1, 0), (-1, 0.3), (0.2, 1), (-0.4, -1), (0.7, -0.6))]
    out.append(h.obj("vedbodBatsHolder", (wx + 2.6, 2.8, wz), children=[
        h.obj("vedbodBats", (0, 0, 0), active=False, comps=[
            h.c_audio(SOUNDS["bats"], play=True, spatial=1),
            {"type": "ClipPlayer", "clips": ["batsFly"], "clip": "batsFly", "playAutomatically": True}],
            children=bats)]))
    return h.group("Vedbod", out)


def build(objs, h):
    """The woodshed, the maniac, its waypoints and teleport volumes and start point; the wardrobe's
    door button on the screen."""
    G = "G"
    objs.append(_shed(h))
    objs.append(_rig(h))
    navs = [h.marker("ManiacNav%d" % (k + 1), G, x, z) for k, (x, z) in enumerate(WAYPOINTS)]
    objs.append(h.group("ManiacNavs", navs))
    # In front of the main door the maniac is sent back to the west yard; as the player comes up to
    # the woodshed's door, a maniac that does not know where he is is put behind the shed.
    objs.append(h.group("ManiacTeleports", [
        h.volume("teleportAwayTrigger", G, 8.0, -1.6, (3.0, 2.6, 1.6)),
        h.marker("teleportPointNOS", G, -10.0, 4.0, plan_it=False),
        h.volume("teleportMonsterTrigger", G, SHED_DOOR_X, 12.6, (3.0, 2.6, 1.4)),
        h.marker("teleportPointMonster", G, -8.5, 24.5, plan_it=False),
    ]))
    canvas = next(o for o in objs if o["name"] == "Canvas")["children"]
    canvas.append(h.ui_image("garderobDoorButton", (1, 0), (1, 0), (-250, 300), (110, 110), (1, 1, 1, 0.5), "open",
                             False))
    h.NEEDS.append(("The maniac (tag Maniac, `AIfollow`; the nightmare morning switches it on), its rig, "
                    "waypoints and teleport volumes", ["Maniac", "ManiacNav1", "ManiacNav19", "teleportAwayTrigger",
                                                       "teleportMonsterTrigger"]))
    h.NEEDS.append(("The woodshed: the two-door wardrobe (`triggerCloseGarderobdoor`), the bats and their volume "
                    "(`batsTrigger`)", ["garderobDoorV", "garderobDoorH", "garderobCloseTrigger", "batsTrigger",
                                        "vedbodBats"]))
    h.SCREEN_NEEDS.append(("The wardrobe's door button (shown while shut in it)", "garderobDoorButton"))


def wire(extras, P):
    """The behaviours: the maniac and its voices, the wardrobe pair, the bats, the teleports, the
    nightmare morning that switches the maniac on."""
    def add(path, comp):
        extras.setdefault(path, []).append(comp)
    m = "Maniac"
    add(m, {"type": "AIfollow", "player": "Player", "animationHolder": m + "/animationHolder", "monsterHeadAnim": m + "/monsterHead",
            "yellowRay1": m + "/yellowRay1", "yellowRayLenght": 12, "yellowRay2": m + "/yellowRay2",
            "maniacHandSmash": m + "/maniacHandSmash", "monsterHand": m + "/monsterHand",
            "breathSoundHolder": m + "/breathSoundHolder", "screamSoundHolder": m + "/screamSoundHolder",
            "maniacFootstepsWalk": SOUNDS["walk"], "maniacFootstepsFollow": SOUNDS["follow"]})
    add(m + "/breathSoundHolder", {"type": "maniacBreath", "breathSlow": SOUNDS["breathSlow"],
                                   "breathFast": SOUNDS["breathFast"], "hurt": SOUNDS["hurt"],
                                   "freezed": SOUNDS["freezed"]})
    add(m + "/screamSoundHolder", {"type": "maniacScream", "seePlayerSound": SOUNDS["seePlayer"],
                                   "hitSword": SOUNDS["hitSword"], "scream": SOUNDS["scream"]})
    doorV, doorH = P("garderobDoorV"), P("garderobDoorH")
    add(P("garderobCloseTrigger"), {"type": "triggerCloseGarderobdoor", "doorButton": BUTTON, "doorV": doorV,
                                    "doorH": doorH, "player": "Player", "nos": m,
                                    "gardeDoorsClose": SOUNDS["gardeClose"]})
    shared = {"doorButton": BUTTON, "player": "Player", "nos": m}
    add(doorV, dict({"type": "IfgarderobDoorOpens", "gardeDoorH": doorH, "gardeDoorsOpen": SOUNDS["gardeOpen"]},
                    **shared))
    add(doorH, dict({"type": "IfHgarderobDoorOpens", "gardeDoorV": doorV}, **shared))
    # The player inside pushes the left door; the pair opens the other.
    add(BUTTON, {"type": "Button", "onClick": [doorV + ":pushOpen"]})
    add(P("batsTrigger"), {"type": "batsTrigger", "NOS": m, "nextTrigger": P("batsNextTrigger"),
                           "bats": P("vedbodBats")})
    add(P("batsNextTrigger"), {"type": "TriggerBats", "bats": P("vedbodBats"), "triggerHolder": P("vedbodBatTriggers")})
    add(P("vedbodBatsHolder"), {"type": "destroyBats", "bats": P("vedbodBats")})
    add(P("teleportAwayTrigger"), {"type": "teleportAwayTrigger", "teleportPointNOS": P("teleportPointNOS"), "NOS": m})
    add(P("teleportMonsterTrigger"), {"type": "TeleportMonster", "monster": m,
                                      "teleportPoint": P("teleportPointMonster")})
    next(c for c in extras["GameController"] if c["type"] == "startNewDay")["maniac"] = m

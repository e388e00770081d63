"""The attic spider: the spider itself (its model, its animator and clips, its solid food box, its
bite volume, its sounds), its six volumes (the starting zone, the larger zone, the way out, the
back-off point, the nest, the food plate), the meat plate, the nest's hatch and the button that
shuts it, and the markers it is put back to.

    spider.build(objs, h)      # adds the attic's spider objects (h: the housegen module, for its helpers)
    spider.wire(extras, P)     # the behaviours on them (called by behaviours.wire)
    spider.write(root)         # its animator controller and clips

The attic's east part (x 10..16 east of the stairwell box) is the spider's. It lives in a cubby in
the north-east corner behind a hatch. The player comes round the south side of the box; the
starting zone covers the north of the east part (the attic cable and the fan are in it), the larger
zone that replaces it once he is in reaches further south, and the way out is the strip south of
the box. The plate stands at the south edge of the larger zone, off the spider's way home.

The spider moves by itself (a kinematic body it drives); its solid food box sits on layer 9
("Spider body"), which the project lets collide with layer 8 only, so the nest, back-off and plate
volumes (layer 8) hear it while the player walks through it. Standard library only.
"""

import json
import os

A = "A"
ATTIC_Y = 7.2
SPIDER_LAYER = 9
SOUNDS = {"see": "spider_skitter", "attack": "spider_attack", "die": "spider_die", "hatch": "spider_hatch",
          "meat": "fall_meat"}

NEST = (15.05, 11.05)             # the nest volume, inside the cubby
START = (14.9, 10.8)              # where it sits (and is put back to), facing the cubby's mouth
BACKOFF = (13.6, 8.2)             # where it waits after the player left
PLATE = (11.2, 3.3)               # the meat plate
NEST_CLOSED = (15.0, 9.3)         # with the hatch shut while it is out: its nest and start, in front
START_CLOSED = (14.8, 9.0)
CUBBY_X, CUBBY_Z = 14.2, 10.2     # the cubby's west board (along z) and its mouth (along x)
ZONE_START = (10.2, 16.0, 6.0, 12.0)    # x0, x1, z0, z1
ZONE_LARGE = (10.2, 16.0, 2.5, 12.0)
WAY_OUT = (6.0, 10.2, 0.2, 4.0)
SPEED, DAMPING, DEAD_SECONDS = 4.5, 4.0, 6.0


def _zone(h, name, rect, active=None):
    x0, x1, z0, z1 = rect
    return h.volume(name, A, (x0 + x1) / 2, (z0 + z1) / 2, (x1 - x0, 2.6, z1 - z0), active=active)


def _curve(path, prop, keys, interpolation="linear"):
    return {"path": path, "property": prop, "interpolation": interpolation, "keys": [list(k) for k in keys]}


def clips():
    """idle: the body breathes; Walk: the legs scurry; attack: a lunge; die: it rolls over and sinks;
    SpiderLuckaClose: the hatch drops shut."""
    return {
        "spiderIdle": {"length": 2.0, "wrap": "loop", "curves": [
            _curve("spiderBody", "localPosition.y", [(0, 0.2), (1.0, 0.23), (2.0, 0.2)], "smooth")]},
        "spiderWalk": {"length": 0.3, "wrap": "loop", "curves": [
            _curve("spiderLegs", "localScale.z", [(0, 1.2), (0.15, 0.9), (0.3, 1.2)]),
            _curve("spiderLegs", "localScale.x", [(0, 1.6), (0.15, 1.8), (0.3, 1.6)]),
            _curve("spiderBody", "localPosition.y", [(0, 0.2), (0.15, 0.25), (0.3, 0.2)])]},
        "spiderAttack": {"length": 0.6, "wrap": "once", "curves": [
            _curve("spiderHead", "localPosition.z", [(0, 0.55), (0.2, 0.95), (0.6, 0.55)]),
            _curve("spiderBody", "localRotation.x", [(0, 0), (0.2, -20), (0.6, 0)])]},
        "spiderDie": {"length": 1.2, "wrap": "once", "curves": [
            _curve("spiderBody", "localRotation.z", [(0, 0), (0.8, 170)]),
            _curve("spiderLegs", "localPosition.y", [(0, 0.1), (1.2, 0.02)]),
            _curve("spiderHead", "localPosition.y", [(0, 0.2), (1.2, 0.08)])]},
        "SpiderLuckaClose": {"length": 0.4, "wrap": "once", "curves": [
            _curve("", "localPosition.y", [(0, 2.3), (0.4, 0.75)])]},
    }


def controller():
    """The spider's animator: the four states its behaviour plays by name."""
    return {"states": [{"name": "idle", "clip": "spiderIdle", "loop": True},
                       {"name": "Walk", "clip": "spiderWalk", "loop": True},
                       {"name": "attack", "clip": "spiderAttack"},
                       {"name": "die", "clip": "spiderDie"}],
            "default": "idle"}


def write(root):
    for name, clip in sorted(clips().items()):
        with open(os.path.join(root, "content", "clips", name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(clip, indent=2) + "\n")
    folder = os.path.join(root, "content", "animators")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "spider.json"), "w", encoding="utf-8") as f:
        f.write(json.dumps(controller(), indent=2) + "\n")


def _find(objs, path):
    level, found = objs, None
    for p in path.split("/"):
        found = next((o for o in level if o["name"] == p), None)
        if found is None:
            raise SystemExit("spider: no object '%s'" % path)
        level = found.setdefault("children", [])
    return found


def spider(h):
    """The spider: its own box a volume (what the weapons hit), the solid food box on its own layer
    (what its nest, back-off and plate volumes hear), the bite volume in front of it."""
    y = ATTIC_Y
    return h.obj("Spider", (START[0], y, START[1]), rot=(0, 200, 0), tag="Spider", children=[
        h.obj("spiderBody", (0, 0.2, 0), scale=(0.7, 0.35, 0.9), comps=[h.c_render("sphere", "spider")]),
        h.obj("spiderHead", (0, 0.2, 0.55), scale=(0.35, 0.3, 0.35), comps=[h.c_render("sphere", "spider")]),
        h.obj("spiderLegs", (0, 0.1, 0), scale=(1.6, 0.05, 1.2), comps=[h.c_render("box", "spider")]),
        h.obj("spiderFoodBox", (0, 0, 0), tag="Spider", layer=SPIDER_LAYER,
              comps=[h.c_box((0.8, 0.4, 0.8), (0, 0.3, 0))]),
        h.obj("spiderBite", (0, 0, 0), tag="Spider", layer=8, active=False,
              comps=[h.c_box((1.2, 1.4, 1.0), (0, 0.7, 0.6), trigger=True)]),
        h.obj("spiderSounds", (0, 0.3, 0)),
    ], comps=[h.c_box((1.2, 0.6, 1.4), (0, 0.3, 0), trigger=True), h.c_kinematic(),
              {"type": "Animator", "controller": "spider"}])


def build(objs, h):
    """Puts the spider, its volumes, plate, cubby and hatch into the attic, in place of the plain spider
    the rooms put there; a marker under the player where a bite puts the spider."""
    y = ATTIC_Y
    attic = _find(objs, "AtticFurniture")["children"]
    for name, new in (("Spider", spider(h)),
                      ("spiderNest", h.obj("spiderNest", (NEST[0], y + 2.1, NEST[1]), tag="spidernest",
                                           scale=(1.4, 0.8, 1.4), layer=8,
                                           comps=[h.c_render("sphere", "cobweb"), h.c_box(trigger=True)]))):
        at = next(i for i, o in enumerate(attic) if o["name"] == name)
        attic[at] = new
    for name, (x, z) in (("SpiderStartPos", START), ("spiderPos", START)):
        o = next(o for o in attic if o["name"] == name)
        o["position"] = [x, y + 0.3, z]
    start = next(o for o in attic if o["name"] == "SpiderStartPos")
    start["position"] = [START[0], y, START[1]]
    start["rotation"] = [0, 200, 0]
    attic += [
        _zone(h, "spiderTrigger1", ZONE_START),
        _zone(h, "spiderTrigger2", ZONE_LARGE, active=False),
        _zone(h, "playerLeaveSpider", WAY_OUT),
        h.volume("spiderBackOfPoint", A, BACKOFF[0], BACKOFF[1], (1.2, 1.0, 1.2), active=False),
        h.volume("spiderNestTrigger", A, NEST[0], NEST[1], (1.0, 1.0, 1.0)),
        h.volume("spiderFoodTrigger", A, PLATE[0], PLATE[1], (1.0, 1.0, 1.0)),
        # The plate the ray finds (tag platevind; the meat goes on it and it is gone) and the plate
        # with the meat on it that shows instead until the spider has eaten.
        h.obj("spiderPlate", (PLATE[0], y + 0.03, PLATE[1]), tag="platevind",
              comps=[h.c_render("cylinder", "enamel"), h.c_box((1.2, 2.0, 1.2), trigger=True)],
              scale=(0.5, 0.03, 0.5)),
        h.obj("meatOnPlate", (PLATE[0], y + 0.03, PLATE[1]), active=False, children=[
            h.obj("plate", (0, 0, 0), scale=(0.5, 0.03, 0.5), comps=[h.c_render("cylinder", "enamel")]),
            h.obj("meat", (0, 0.08, 0), scale=(0.3, 0.12, 0.2), comps=[h.c_render("sphere", "fabric_red")])]),
        # The cubby: a board on its west side and over it; its mouth faces south, where the hatch drops.
        h.box("spiderCubbyWest", (CUBBY_X, y + 1.3, (CUBBY_Z + 12) / 2), (0.1, 2.6, 12 - CUBBY_Z), "wood_dark"),
        h.box("spiderCubbyTop", ((CUBBY_X + 16) / 2, y + 2.45, (CUBBY_Z + 12) / 2), (16 - CUBBY_X, 0.1, 12 - CUBBY_Z),
              "wood_dark"),
        h.obj("spiderLucka", ((CUBBY_X + 16) / 2, y + 2.3, CUBBY_Z), scale=(16 - CUBBY_X, 1.5, 0.08),
              comps=[h.c_render("box", "wood_plank"), {"type": "ClipPlayer", "clips": ["SpiderLuckaClose"],
                                                       "playAutomatically": False}]),
        h.obj("spiderLuckaFaller", ((CUBBY_X + 16) / 2, y + 1.0, CUBBY_Z), comps=[h.c_audio(SOUNDS["hatch"], spatial=1)]),
        # The button that shuts the hatch: a red plate on the cubby's west board, for a shot or an arrow.
        h.obj("spiderLuckaButton", (CUBBY_X - 0.07, y + 1.8, 11.1), tag="shootbutton", layer=8,
              comps=[h.c_box((0.3, 0.5, 0.5), trigger=True)],
              children=[h.obj("model", (0, 0, 0), rot=(0, 0, 90), scale=(0.3, 0.02, 0.3),
                              comps=[h.c_render("cylinder", "fabric_red")])]),
        h.marker("spiderNestClosedPos", A, NEST_CLOSED[0], NEST_CLOSED[1], plan_it=False),
        h.marker("spiderStartClosedPos", A, START_CLOSED[0], START_CLOSED[1], plan_it=False),
    ]
    h.plan(A, "fixture", "spiderPlate", PLATE[0], PLATE[1])
    h.plan(A, "fixture", "spiderLuckaButton", CUBBY_X, 11.1)
    # Where a bite puts the spider: in front of the player, turned to face him.
    _find(objs, "Player")["children"].append(h.obj("spiderBitePos", (0, -1.38, 1.3), rot=(0, 180, 0)))
    h.NEEDS.append(("The spider's zones (starting, larger, the way out), its back-off point, nest and plate volumes",
                    ["spiderTrigger1", "spiderTrigger2", "playerLeaveSpider", "spiderBackOfPoint",
                     "spiderNestTrigger", "spiderFoodTrigger"]))
    h.NEEDS.append(("The meat plate (tag platevind) and the meat on it; the hatch (clip SpiderLuckaClose), its sound "
                    "and its button (tag shootbutton); the nest and start with the hatch shut",
                    ["spiderPlate", "meatOnPlate", "spiderLucka", "spiderLuckaFaller", "spiderLuckaButton",
                     "spiderNestClosedPos", "spiderStartClosedPos"]))


def wire(extras, P):
    """spiderControll and its companions; the plate's fields on PickUp; the bite's look target."""
    S = P("Spider")

    def comp(path, kind):
        return next(c for c in extras[path] if c["type"] == kind)
    comp(S, "spiderControll").update({
        "gameController": "GameController", "spiderParent": S, "spiderStartPosition": P("SpiderStartPos"),
        "spiderPlayerPosition": "Player/spiderBitePos", "PlayerPos": "Player", "Player": "Player",
        "Vorla": "VorlaParent", "FoodPlate": P("spiderFoodTrigger"), "spiderSpeed": SPEED, "damping": DAMPING,
        "spiderDeadTimer": DEAD_SECONDS, "foodCollider": S + "/spiderFoodBox", "playerCollider": S + "/spiderBite",
        "soundEffectHolder": S + "/spiderSounds", "playerHukaKnapp": "Canvas/crouchButton",
        "playerHukaKnappParent": "Canvas/crouchButton", "inactivateSpider": S,
        "inactivateSpiderTrigger": P("spiderTrigger1"), "spiderTrigger2": P("spiderTrigger2"),
        "meatOnPlate": P("meatOnPlate"), "leavetrigger": P("playerLeaveSpider"),
        "spiderNestPosition": P("spiderNestTrigger"), "spiderNotHuntPosition": P("spiderBackOfPoint")})
    zones = {"SpiderTrigger1": P("spiderTrigger1"), "SpiderTrigger2": P("spiderTrigger2"),
             "spiderbackOfPoint": P("spiderBackOfPoint")}
    extras.setdefault(P("spiderTrigger1"), []).extend([
        {"type": "spiderTrigger", "Spider": S, "spiderbackOfPoint": P("spiderBackOfPoint")},
        {"type": "spiderHuntPlayer", "Spider": S, "largeTrigger": P("spiderTrigger2"),
         "startTrigger": P("spiderTrigger1")}])
    extras.setdefault(P("spiderTrigger2"), []).append(
        {"type": "spiderTrigger", "Spider": S, "spiderbackOfPoint": P("spiderBackOfPoint")})
    extras.setdefault(P("playerLeaveSpider"), []).append(dict({"type": "playerLeaveSpider", "Spider": S}, **zones))
    extras.setdefault(P("spiderBackOfPoint"), []).append({"type": "SpiderBackoff", "Spider": S})
    extras.setdefault(P("spiderNestTrigger"), []).append(dict({"type": "resetSpider", "Spider": S}, **zones))
    extras.setdefault(P("spiderFoodTrigger"), []).append({"type": "spiderFoodTrigger", "Spider": S})
    extras.setdefault(S + "/spiderBite", []).append({"type": "spiderHitPlayer", "Spider": S, "Player": "Player"})
    extras.setdefault(S + "/spiderSounds", []).append(
        {"type": "spiderSoundEffects", "spiderSee": SOUNDS["see"], "SpiderAttack": SOUNDS["attack"],
         "SpiderDie": SOUNDS["die"]})
    extras.setdefault(P("spiderLuckaButton"), []).append(
        {"type": "shootSpiderButton", "Spider": S, "spider": S, "luckaAnim": P("spiderLucka"),
         "spiderTrigger1": P("spiderTrigger1"), "spiderTrigger2": P("spiderTrigger2"),
         "leaveTrigger": P("playerLeaveSpider"), "shootbutton": P("spiderLuckaButton"),
         "foodPos": P("spiderFoodTrigger"), "spiderNestpos": P("spiderNestTrigger"),
         "spiderStartpos": P("SpiderStartPos"), "luckaFaller": P("spiderLuckaFaller"),
         "nestClosedPos": P("spiderNestClosedPos"), "startClosedPos": P("spiderStartClosedPos")})
    comp("Player", "PickUp").update({"spider": S, "meatOnPlate": P("meatOnPlate"),
                                     "spiderTrigger": P("spiderTrigger1"), "meatPlate": SOUNDS["meat"]})
    comp("Player", "playerCaught")["spiderPos"] = S

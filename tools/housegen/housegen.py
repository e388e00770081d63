#!/usr/bin/env python3
"""Builds the house scene "Scene" and its floor plans from one description.

    python3 tools/housegen/housegen.py

writes content/scenes/Scene.json and docs/house-*.svg. Standard library only.

Reading order:
  1. Building blocks: obj(), box(), wall(), slab(), stairs(), door_slot(), window(), light(),
     marker(), volume(), hiding_bed(), ... Each returns plain scene-file dicts and records what it
     built on the floor plan (PLAN) so the pictures and the scene never disagree.
  2. The description of the house: LEVELS, ROOMS, WALLS, DOORS, ... near the bottom.
  3. EXTRA_COMPONENTS: behaviours and extra components by object name (or "Parent/Child" path).
     Later work adds the game's components here, e.g.
         EXTRA_COMPONENTS["GameController"] = [{"type": "startNewDay", "daysCounter": 0}]
     and they are appended to that object's component list. OBJECT_OVERRIDES does the same for
     object keys (tag, layer, active).

Coordinates: metres, +X east, +Y up, +Z north. The house stands on x 0..16, z 0..12 with its
front (and the main door) to the south. Levels are the top of each floor slab.
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import behaviours  # noqa: E402
import car  # noqa: E402
import gameover  # noqa: E402
import exitdoor  # noqa: E402
import items  # noqa: E402
import keys  # noqa: E402
import sounds  # noqa: E402
import weapons  # noqa: E402
import traps  # noqa: E402
import maniac  # noqa: E402
import spider  # noqa: E402
import mechanisms  # noqa: E402
import surfaces  # noqa: E402
import visibility  # noqa: E402
import models  # noqa: E402
import creatures  # noqa: E402
import figure  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# --- levels ---------------------------------------------------------------------------------------

LEVELS = {"B": -3.6, "G": 0.0, "U": 3.6, "A": 7.2}
LEVEL_NAMES = {"B": "Basement", "G": "Ground floor and yard", "U": "Upper floor", "A": "Attic"}
STOREY = 3.6        # floor to floor
SLAB = 0.2          # floor slab thickness (its underside is the ceiling of the level below)
WALL_T = 0.2        # wall thickness
DOOR_W = 1.4        # doorway width (an agent of radius 0.4 fits)
DOOR_H = 3.0        # doorway height (the standing player is 2.76 m tall)
ROOF_Y = 10.4       # underside of the attic roof slab


def wall_height(level):
    return (ROOF_Y - LEVELS["A"]) if level == "A" else STOREY - SLAB


# --- output helpers -------------------------------------------------------------------------------

def r(v):
    """Rounded number for stable, diffable output."""
    v = round(float(v), 3)
    if v == 0:
        v = 0.0
    if v == int(v):
        return int(v)
    return v


def vec(v):
    return [r(x) for x in v]


PLAN = []          # (level, kind, name, x, z, w, d, extra) for the floor plans
ALL_NAMES = []     # every object name in creation order (for the checks below)


def plan(level, kind, name, x, z, w=0.0, d=0.0, **extra):
    PLAN.append({"level": level, "kind": kind, "name": name, "x": x, "z": z, "w": w, "d": d, **extra})


def obj(name, pos=(0, 0, 0), rot=None, scale=None, comps=None, children=None, tag=None, layer=None,
        active=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is False:
        o["active"] = False
    o["position"] = vec(pos)
    if rot and any(abs(a) > 1e-9 for a in rot):
        o["rotation"] = vec(rot)
    if scale:
        o["scale"] = vec(scale)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    ALL_NAMES.append(name)
    return o


def group(name, children, pos=(0, 0, 0), active=None, tag=None):
    return obj(name, pos, children=children, active=active, tag=tag)


# --- components -----------------------------------------------------------------------------------

def c_render(mesh, material):
    return {"type": "MeshRenderer", "mesh": mesh, "materials": [material]}


def c_box(size=None, center=None, trigger=False):
    c = {"type": "BoxCollider"}
    if center:
        c["center"] = vec(center)
    if size:
        c["size"] = vec(size)
    if trigger:
        c["isTrigger"] = True
    return c


def c_kinematic():
    return {"type": "Body", "isKinematic": True, "useGravity": False}


def c_audio(clip="ping", loop=False, play=False, volume=1.0, spatial=0.0):
    return {"type": "AudioSource", "clip": clip, "volume": r(volume), "loop": loop, "playOnAwake": play,
            "spatialBlend": r(spatial)}


# The night beyond the far clip and the windows, and the fog that fades into it.
NIGHT = (0.02, 0.025, 0.045)


def c_camera(fov=60, near=0.05, far=35, enabled=True):
    c = {"type": "Camera", "fieldOfView": fov, "nearClip": near, "farClip": far,
         "backgroundColor": list(NIGHT) + [1]}
    if not enabled:
        c["enabled"] = False
    return c


# --- geometry blocks ------------------------------------------------------------------------------

def box(name, center, size, material, collider=True, tag=None, rot=None, layer=None):
    """A solid box primitive: rendered, and static unless a body sits above it."""
    comps = [c_render("box", material)]
    if collider:
        comps.append(c_box())
    return obj(name, center, rot=rot, scale=size, comps=comps, tag=tag, layer=layer)


def slab(level, x0, x1, z0, z1, material, tag="golv", name="Golv", ceiling=None):
    """A floor slab whose top is at the level (a level key or a height); optionally a ceiling plane
    under it."""
    y = LEVELS[level] if level in LEVELS else level
    out = [box(name, ((x0 + x1) / 2, y - SLAB / 2, (z0 + z1) / 2), (x1 - x0, SLAB, z1 - z0), material, tag=tag)]
    if ceiling:
        out.append(obj("Ceiling", ((x0 + x1) / 2, y - SLAB - 0.005, (z0 + z1) / 2), rot=(180, 0, 0),
                       scale=(x1 - x0, 1, z1 - z0), comps=[c_render("plane", ceiling)]))
    return out


def wall(level, axis, at, a0, a1, openings=(), material="wallpaper", height=None, name="Wall"):
    """A straight wall on the line x = at (axis "z": it runs along z from a0 to a1) or z = at
    (axis "x"). Openings are dicts {at, w, kind: door|arch|window, sill, top}; the wall is cut into
    full-height pieces between them, lintels above and sills below."""
    y0 = LEVELS[level]
    h = height if height is not None else wall_height(level)
    pieces = []

    def piece(b0, b1, bottom, top, suffix=""):
        if b1 - b0 < 0.01 or top - bottom < 0.01:
            return
        mid, length = (b0 + b1) / 2, b1 - b0
        cy, sy = y0 + (bottom + top) / 2, top - bottom
        if axis == "x":
            pieces.append(box(name + suffix, (mid, cy, at), (length, sy, WALL_T), material))
        else:
            pieces.append(box(name + suffix, (at, cy, mid), (WALL_T, sy, length), material))

    cursor = a0
    for op in sorted(openings, key=lambda o: o["at"]):
        o0, o1 = op["at"] - op["w"] / 2, op["at"] + op["w"] / 2
        piece(cursor, o0, 0, h)
        if op["kind"] == "window":
            piece(o0, o1, 0, op.get("sill", 1.0))
            piece(o0, o1, op.get("top", 2.6), h)
        else:
            piece(o0, o1, op.get("top", DOOR_H), h)
        cursor = o1
        kind = "window" if op["kind"] == "window" else ("arch" if op["kind"] == "arch" else "doorway")
        span = {"bottom": op.get("sill", 1.0), "top": op.get("top", 2.6)} if kind == "window" else \
            {"bottom": 0, "top": min(h, op.get("top", DOOR_H))}
        if axis == "x":
            plan(level, kind, op.get("name", ""), op["at"], at, op["w"], WALL_T, **span)
        else:
            plan(level, kind, op.get("name", ""), at, op["at"], WALL_T, op["w"], **span)
    piece(cursor, a1, 0, h)
    if axis == "x":
        plan(level, "wall", name, (a0 + a1) / 2, at, a1 - a0, WALL_T, height=h)
    else:
        plan(level, "wall", name, at, (a0 + a1) / 2, WALL_T, a1 - a0, height=h)
    return pieces


def stairs(name, level_from, x0, x1, z0, run, rise=STOREY, pieces=5, material="wood_stairs"):
    """A flight rising toward +Z from (z0, level_from) to (z0 + run, level_from + rise). Drawn with
    the "stairs" primitive (8 steps each, `pieces` of them: step height rise / (8 × pieces));
    walked on a sloped box named "StairColliderC" (the enemy's floor probe knows the stairs by it),
    which the capsule and the navigation mesh climb."""
    y0 = LEVELS[level_from]
    w, xc = x1 - x0, (x0 + x1) / 2
    kids = []
    for k in range(pieces):
        kids.append(obj("Steps%d" % (k + 1), (xc, y0 + rise / pieces * (k + 0.5), z0 + run / pieces * (k + 0.5)),
                        scale=(w, rise / pieces, run / pieces), comps=[c_render("stairs", material)]))
    theta = math.atan2(rise, run)
    t = 0.1
    length = math.hypot(run, rise) + 0.2   # reaches 0.1 m into each floor
    mz, my = z0 + run / 2, y0 + rise / 2
    cz, cy = mz + math.sin(theta) * t / 2, my - math.cos(theta) * t / 2
    kids.append(obj("StairColliderC", (xc, cy, cz), rot=(-math.degrees(theta), 0, 0), scale=(w, t, length),
                    comps=[c_box()], tag="golv"))
    plan(level_from, "stairs", name, xc, z0 + run / 2, w, run, up=True)
    top = [k for k, v in LEVELS.items() if abs(v - (y0 + rise)) < 0.01]
    if top:
        plan(top[0], "stairs", name, xc, z0 + run / 2, w, run, up=False)
    return group(name, kids)


def light(name, pos, intensity=0.6, rng=6.0, color=(1.0, 0.72, 0.42)):
    """A dim warm point light (an oil lamp or a weak bulb)."""
    return obj(name, pos, comps=[{"type": "Light", "color": vec(color), "intensity": r(intensity), "range": r(rng)}])


def marker(name, level, x, z, dy=0.0, rot=None, active=None, kind="marker", tag=None, layer=None, plan_it=True):
    """A plain named point: spawn and home positions, waypoints, item places."""
    if plan_it:
        plan(level, kind, name, x, z)
    return obj(name, (x, LEVELS[level] + dy, z), rot=rot, active=active, tag=tag, layer=layer)


def volume(name, level, x, z, size, dy=None, tag=None, active=None, kind="volume", layer=8):
    """A trigger volume on layer 8 (the interaction rays ignore it)."""
    plan(level, kind, name, x, z, size[0], size[2])
    y = LEVELS[level] + (dy if dy is not None else size[1] / 2)
    return obj(name, (x, y, z), comps=[c_box(size, trigger=True)], tag=tag, layer=layer, active=active)


# Door panels. The object sits at the hinge; the panel extends along its local +X.
# hinge side: the door in a wall on z = at spans x from at-w/2 (hinge) rightwards;
# in a wall on x = at it spans z from its lower end (yaw -90 turns local +X to +Z).

DOOR_FAMILIES = {
    # family: closed tag
    "inner": "innerdoorClosed",
    "small": "smalldoorClosed",
    "exit": "exitdoor",
    "back": "innerdoorLocked",
    "attic": "innerdoorLocked",
    "prison": "Untagged",        # the cell door starts open
    "old": "doorClosed",
    "oldLeft": "doorLeftClosed",
    "port": "Untagged",
}


JAMB = 0.04         # a shut leaf reaches this far into the wall at each jamb it closes against


def door_slot(name, level, axis, at, along, family="inner", width=DOOR_W, height=DOOR_H,
              material="door_wood", tag=None, hinge_at_low=True, active=None, obstacle=True, carve=False,
              open_yaw=0, falls=False, latch_jamb=True, astragal=False):
    """A door leaf in a doorway `width` wide: kinematic body and box collider on the hinge object
    (its clips swing it), a navigation obstacle that the door controller carves while the door is
    open, and a layer-8 trigger that lets a moving door sweep through the player. Shut, the leaf
    closes the whole doorway up to its `height`: it reaches JAMB into the wall at the hinge and
    (with `latch_jamb`; a pair of leaves meets in the middle instead) at the latch, so no sight
    line slips past its edges; of a pair, the leaf with the `astragal` carries the strip that covers
    the seam where the two meet. `carve` makes the obstacle cut the doorway while shut (doors nobody
    opens for the enemy); `open_yaw` is the leaf's turn in the scene (a door that starts open); a
    door that `falls` hangs on its pins clear of the threshold and keeps gravity for when its body
    stops being kinematic."""
    y = LEVELS[level] + (0.08 if falls else 0)
    lo = along - width / 2 - JAMB          # the hinge, inside the jamb
    span = width                           # the doorway the leaf closes
    width = width + JAMB * (2 if latch_jamb else 1)
    if axis == "x":
        pos, rot = (lo, y, at), (0, 0, 0)
    else:
        pos, rot = (at, y, lo), (0, -90, 0)
    if not hinge_at_low:
        # hinge on the far end, the leaf extends back along -X
        hi = along + span / 2 + JAMB
        if axis == "x":
            pos, rot = (hi, y, at), (0, 180, 0)
        else:
            pos, rot = (at, y, hi), (0, 90, 0)
    t = 0.08
    center = (width / 2, height / 2, 0)
    body = c_kinematic()
    if falls:
        body["useGravity"] = True
    comps = [body, c_box((width, height, t), center)]
    if obstacle:
        comps.append({"type": "NavObstacle", "shape": "box", "center": vec(center),
                      "size": vec((width, height, 0.3 if carve else t)), "carve": carve})
    kids = [obj("panel", center, scale=(width, height, t), comps=[c_render("box", material)]),
            obj("handle", (width - 0.12, 1.3, 0.07), scale=(0.05, 0.05, 0.12), comps=[c_render("sphere", "metal")]),
            # The sweep volume reaches below the knee only: the player's capsule stands in it, while
            # the enemy's door probe (at her chest, lower while she climbs the last steps of a
            # flight up to a door) passes over it to the leaf itself.
            obj("trigger", (width / 2, 0.3, 0), comps=[c_box((width, 0.6, 1.2), trigger=True)], layer=8)]
    if astragal:
        kids.append(obj("astragal", (width, height / 2, 0), scale=(0.06, height, t + 0.02),
                        comps=[c_render("box", material), c_box()]))
    plan(level, "door", name, along if axis == "x" else at, at if axis == "x" else along,
         span if axis == "x" else 0.12, 0.12 if axis == "x" else span)
    return hinged(name, pos, rot, comps=comps, children=kids, tag=tag or DOOR_FAMILIES[family], active=active,
                  leaf_rot=(0, open_yaw, 0))


def hinged(name, pos, rot, leaf_rot=None, **door):
    """A moving front under a fixed frame: the frame carries the place and the turn in the wall,
    the front sits at the frame's origin unturned, so its clips (which write its own local
    rotation or position from zero) swing it about its hinge or slide it out of its carcass."""
    moving = obj(name, (0, 0, 0), rot=leaf_rot, **door)
    return obj(name + "Frame", pos, rot=rot, children=[moving])


def cabinet_door(name, pos, size, tag, material="door_wood", yaw=0, plan_level=None, plan_xz=None):
    """A small hinged front (kitchen cabinet, fridge, glass cabinet, wardrobe): kinematic body and
    a box collider on the hinge object so the interaction ray finds it."""
    w, h, t = size
    center = (w / 2, h / 2, 0)
    if plan_level:
        plan(plan_level, "fixture", name, plan_xz[0], plan_xz[1])
    return hinged(name, pos, (0, yaw, 0), tag=tag,
                  comps=[c_kinematic(), c_box((w, h, t), center)],
                  children=[obj("panel", center, scale=(w, h, t), comps=[c_render("box", material)])])


def drawer(name, pos, tag, yaw=0, level="G"):
    plan(level, "fixture", name, pos[0], pos[2])
    return hinged(name, pos, (0, yaw, 0), tag=tag,
                  comps=[c_kinematic(), c_box((0.7, 0.22, 0.5), (0, 0, -0.22))],
               children=[obj("front", (0, 0, 0.02), scale=(0.72, 0.24, 0.04), comps=[c_render("box", "door_wood")])])


def window(level, axis, at, along, w=1.4, sill=1.0, top=2.6, name="window"):
    """A glazed window in an outer wall: frame and glass; the glass has a collider so nothing
    walks through it."""
    y = LEVELS[level]
    if axis == "x":
        gpos, gsize = (along, y + (sill + top) / 2, at), (w, top - sill, 0.04)
        fsize = (w + 0.12, 0.08, 0.26)
    else:
        gpos, gsize = (at, y + (sill + top) / 2, along), (0.04, top - sill, w)
        fsize = (0.26, 0.08, w + 0.12)
    return obj(name, gpos, comps=[c_render("box", "glass"), c_box()], scale=gsize, children=None), \
        box(name + "Sill", (gpos[0], y + sill - 0.04, gpos[2]), fsize, "window_frame")


# Loose furniture. Every piece the morning tidies up is a prefab of its own (content/prefabs/NAME.json,
# written with the scene): the scene places an instance at the piece's home and the tidy-up spawns a
# fresh one there, so a restored piece is the same working piece as the first. Every piece stands loose
# on a dynamic body that the player's capsule pushes and tips: a picture on its rail by the wall, from
# which a shove knocks it down; every other piece on the floor or a table, and she walks round it. A thin trigger just past the top of a standing piece (round a plate or a picture:
# just past its faces) carries the falling-noise member: it reaches the floor only once the piece lies
# on it.
PIECE_PREFABS = {}    # name -> prefab object
PIECE_KINDS = {}      # name -> noise member

FALL_SOUNDS = {"wood_dark": "fall_wood", "wood_plank": "fall_wood", "fabric_red": "fall_wood", "brass": "fall_metal",
               "metal": "fall_metal", "metal_bars": "fall_metal", "stone": "fall_stone", "porcelain": "fall_plate"}
PICTURE_SOUNDS = ["fall_picture_1", "fall_picture_2"]


def piece_prefab(name, size, material):
    w, h, d = size
    sensor_comp = {"type": "objectFallFloor", "ParentObject": name, "spawnObject": "TempNavObjects",
                   "ObjectLjud": FALL_SOUNDS.get(material, "fall_wood")}
    if material == "painting":
        # stands on its rail by the wall (furniture() puts the rail there) until a shove tips it
        # off; the sensor wraps the frame, so it meets the floor whichever way it lands
        kind = "objectsFallFloorTavla"
        body = {"type": "Body", "mass": 1}
        # slippery, so that it slides down the wall rather than sticking between wall and player
        solids = [dict(c_box((w, h, d)), friction=0.2)]
        mesh = "box"
        sensor_at, sensor = (0, 0, 0), (w + 0.1, h + 0.1, d + 0.1)
        sensor_comp = {"type": kind, "ParentObject": name, "spawnObject": "TempNavObjects",
                       "ObjectLjudList": PICTURE_SOUNDS}
    elif name.startswith("Ljusstake"):
        # a candlestick: a flat foot (so it stands) and the stem as a capsule
        kind = "ljusstakeFallFloar"
        body = {"type": "Body", "mass": 1}
        solids = [dict(c_box((w + 0.05, 0.04, d + 0.05), (0, -h / 2 + 0.02, 0)), friction=1),
                  {"type": "CapsuleCollider", "center": [0, 0.02, 0], "radius": r(w / 2), "height": r(h - 0.04),
                   "friction": 1}]
        mesh = "cylinder"
        sensor_at, sensor = (0, h / 2 - 0.05, 0), (w + 0.1, 0.1, d + 0.1)
        sensor_comp.update(type=kind, ObjectLjud="fall_candlestick")
    elif h < 0.1:
        # a plate: the sensor wraps it and reaches just below it (the table is not floor)
        kind = "objectFallFloor"
        body = {"type": "Body", "mass": 0.5}
        solids = [dict(c_box((w, h, d)), friction=1)]
        mesh = "cylinder"
        sensor_at, sensor = (0, 0, 0), (w + 0.1, h + 0.06, d + 0.1)
    else:
        kind = "objectFallFloor"
        body = {"type": "Body", "mass": 3}
        solids = [dict(c_box((w, h, d)), friction=1)]
        mesh = "box"
        sensor_at, sensor = (0, h / 2 - 0.05, 0), (w + 0.1, 0.1, d + 0.1)
    PIECE_KINDS[name] = kind
    if not body.get("isKinematic") and h >= 0.1 and material != "painting":
        # she steers round a piece standing on the floor rather than bowling it over
        solids.append({"type": "NavObstacle", "shape": "box", "size": vec(size), "carve": False})
    model = [c_render(mesh, material)]
    if material == "painting":
        # the nightmare shows another picture in every frame
        model.append({"type": "changeTextureNightmare", "nightmareTexture": "painting_nightmare",
                      "normalTexture": "painting_landscape"})
    return {"name": name, "components": [body] + solids, "children": [
        {"name": "model", "position": [0, 0, 0], "scale": vec(size), "components": model},
        {"name": "fallSensor", "layer": 8, "position": vec(sensor_at), "components": [
            c_box(sensor, trigger=True), c_audio(sensor_comp.get("ObjectLjud", PICTURE_SOUNDS[0]), spatial=1),
            sensor_comp]}]}


def furniture(name, level, x, z, size, material="wood_dark", yaw=0, dy=0.0):
    """A loose piece of furniture the tidy-up can restore: an instance of its own prefab at its home,
    and the home marker "<name>Pos" (the tidy-up spawns a fresh piece there)."""
    y = LEVELS[level] + dy + size[1] / 2
    PIECE_PREFABS[name] = piece_prefab(name, size, material)
    inst = {"prefab": name, "name": name, "position": vec((x, y, z))}
    if yaw:
        inst["rotation"] = vec((0, yaw, 0))
    ALL_NAMES.append(name)
    plan(level, "furniture", name, x, z, size[0], size[2])
    out = [inst, obj(name + "Pos", (x, y, z), rot=(0, yaw, 0))]
    if material == "painting":
        # The picture rail: a strip of the picture's own footprint under it, fixed to the wall.
        # A shove sideways or toward the wall takes the picture off it, and it falls.
        out.append(box(name + "Rail", (x, y - size[1] / 2 - 0.015, z), (size[0], 0.03, size[2]), "wood_dark"))
    return out


# --- hiding places --------------------------------------------------------------------------------

def hiding_bed(n, level, x, z, yaw=0, side=1):
    """A bed the player can hide under: the bed (static), the button volume beside it, the hidden
    view (a camera rig under the mattress, inactive until used), the point beside the bed where
    the enemy stands to look, and where the player stands up again. `side` (+1 or -1 along the
    bed's local z) is the open side of the room: the volume, her point and the stand-up point are
    all there, the stand-up point inside the volume so that the button shows again when he is up."""
    y = LEVELS[level]
    cy = math.cos(math.radians(yaw))
    sy = math.sin(math.radians(yaw))

    def local(dx, dz):   # bed-local offset (x along the bed's length) to world
        return (x + dx * cy + dz * sy, z - dx * sy + dz * cy)

    bed = obj("bed%d" % n, (x, y, z), rot=(0, yaw, 0), children=[
        obj("frame", (0, 0.45, 0), scale=(2.2, 0.2, 1.6), comps=[c_render("box", "wood_dark"), c_box()]),
        obj("mattress", (0, 0.62, 0), scale=(2.1, 0.16, 1.5), comps=[
            {"type": "MeshRenderer", "mesh": "box", "materials": ["bed_linen", "bed_linen"]},
            {"type": "changeTextureNightmareSecond", "nightmareTexture": "linen_bloody", "normalTexture": "linen"}]),
        obj("pillow", (-0.8, 0.76, 0), scale=(0.4, 0.12, 1.1), comps=[c_render("box", "bed_linen")]),
        obj("headboard", (-1.1, 0.75, 0), scale=(0.08, 1.5, 1.6), comps=[c_render("box", "wood_dark"), c_box()]),
        obj("legs", (0, 0.18, 0), scale=(2.1, 0.35, 1.5), comps=[c_box()]),
    ])
    tx, tz = local(0.2, 1.3 * side)
    sx, sz = local(0.3, 1.3 * side)
    out = [bed,
           volume("bedTrigger%d" % n, level, tx, tz, (2.4, 2.0, 1.4), kind="volume"),
           obj("bedCam%dHolder" % n, (x, y + 0.25, z), rot=(0, yaw, 0), active=False, children=[
               obj("BedCam%d" % n, (0, 0, 0), rot=(0, -90, 0), comps=[c_camera(60, 0.05, 35)])]),
           marker("bedtargetTemp%d" % n, level, tx, tz, kind="marker"),
           marker("bedStandPos%d" % n, level, sx, sz, dy=1.4, plan_it=False),
           obj("bedSound%d" % n, (x, y + 0.5, z), comps=[c_audio(spatial=1)])]
    plan(level, "hide", "bed%d" % n, x, z, 2.2 if abs(sy) < 0.5 else 1.6, 1.6 if abs(sy) < 0.5 else 2.2)
    return out


def coffin(view, level, x, z, yaw=0, material="coffin_wood", lock_name="coffinLock",
           target="coffintargetTemp4", stand="PlayerCoffinPos", name="coffin4", trig="coffinTrigger4", side=1):
    """A coffin to hide in: the box (static), the lid on its latch object, the button volume in
    front (on the `side` of the room along z, +1 or -1), the hidden view (inactive), the enemy's
    point beside it and the stand-up point inside the volume, clear of the walls."""
    y = LEVELS[level]
    c = obj(name, (x, y, z), rot=(0, yaw, 0), children=[
        obj("box", (0, 0.35, 0), scale=(2.1, 0.7, 0.8), comps=[c_render("box", material), c_box()]),
        obj(lock_name, (0, 0.72, 0.4), children=[
            obj("lid", (0, 0.02, -0.4), scale=(2.15, 0.06, 0.85), comps=[c_render("box", material)])]),
    ])
    plan(level, "hide", name, x, z, 2.1 if yaw % 180 == 0 else 0.8, 0.8 if yaw % 180 == 0 else 2.1)
    return [c,
            volume(trig, level, x, z + (1.0 * side if yaw % 180 == 0 else 0), (2.4, 2.0, 1.4)),
            obj(view, (x, y + 0.45, z), rot=(0, yaw, 0), active=False, children=[
                obj("cam", (0, 0, 0), rot=(-80, 0, 0), comps=[c_camera(60, 0.05, 35)])]),
            marker(target, level, x, z + 1.2 * side),
            marker(stand, level, x, z + 1.3 * side, dy=1.4, plan_it=False)]


def crawl_hole(level):
    """The crawl space in the cellar hall's north-west corner: a nook under a low board (2.25 m
    up: a crouching player, 1.8 m, gets in with room for the step he takes, a standing one, 2.76 m,
    does not), open to the east, walled to the south; the volume inside hides the player and keeps
    the crouch button off."""
    y = LEVELS[level]
    low = 2.25
    return [volume("crawlHoleTrigger", level, 6.6, 11.4, (0.9, 1.6, 0.9)),
            box("crawlHoleCeiling", (6.6, y + low + 0.1, 11.4), (1.0, 0.2, 1.0), "wood_plank"),
            box("crawlHoleSide", (6.6, y + low / 2, 10.85), (1.0, low, 0.1), "wood_plank"),
            box("crawlHoleFrame", (7.1, y + low - 0.05, 11.4), (0.05, 0.1, 1.0), "wood_plank", collider=False)]


def vent_duct(level):
    """The old ventilation duct boxed along the attic's south wall (x 3..6.5): a low passage (a
    board 2.25 m up: a crouching player, 1.8 m, crawls in with room for the step he takes, a
    standing one, 2.76 m, does not fit) open to the west, closed to the east, walled to the north.
    The volume inside hides the player and shuts her eyes while he is in it; the enemy's mesh does
    not reach in under the board."""
    y = LEVELS[level]
    x0, x1, z0, z1 = 3.0, 6.5, 0.1, 1.45
    low = 2.25
    plan(level, "hide", "ventDuct", (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0)
    return [group("ventDuct", [
        box("ventDuctTop", ((x0 + x1) / 2, y + low + 0.1, (z0 + z1) / 2), (x1 - x0, 0.2, z1 - z0), "metal"),
        box("ventDuctSide", ((x0 + x1) / 2, y + low / 2, z1 - 0.05), (x1 - x0, low, 0.1), "metal"),
        box("ventDuctEnd", (x1 - 0.05, y + low / 2, (z0 + z1) / 2), (0.1, low, z1 - z0), "metal"),
        volume("crawlVentilTrumma", level, (x0 + 0.3 + x1 - 0.1) / 2, (z0 + z1 - 0.1) / 2,
               (x1 - x0 - 0.4, 1.6, z1 - z0 - 0.2))])]


def wardrobe(n, door_name, level, x, z, facing="east"):
    """A tall wardrobe the player can step into (inner 1.3 × 3.0 × 1.0): back, sides and top are
    static; the front is a wardrobe door; a layer-8 volume inside tells the enemy the player hides."""
    y = LEVELS[level]
    yaw = {"east": 90, "west": -90, "north": 0, "south": 180}[facing]
    rad = math.radians(yaw)

    def world(dx, dz):   # wardrobe-local (x across the front, z out of the front) to world
        return (x + dx * math.cos(rad) + dz * math.sin(rad), z - dx * math.sin(rad) + dz * math.cos(rad))

    parts = obj("wardrobe%d" % n, (x, y, z), rot=(0, yaw, 0), children=[
        obj("back", (0, 1.6, -0.55), scale=(1.6, 3.2, 0.1), comps=[c_render("box", "wood_dark"), c_box()]),
        obj("sideL", (-0.75, 1.6, 0), scale=(0.1, 3.2, 1.1), comps=[c_render("box", "wood_dark"), c_box()]),
        obj("sideR", (0.75, 1.6, 0), scale=(0.1, 3.2, 1.1), comps=[c_render("box", "wood_dark"), c_box()]),
        obj("top", (0, 3.15, 0), scale=(1.6, 0.1, 1.1), comps=[c_render("box", "wood_dark"), c_box()]),
    ])
    hx, hz = world(-0.7, 0.55)
    d = cabinet_door(door_name, (hx, y + 0.02, hz), (1.4, 3.05, 0.06), "garde1Closed", yaw=yaw)
    tx, tz = world(0, 0)
    plan(level, "hide", "wardrobe%d" % n, x, z, 1.6 if facing in ("north", "south") else 1.1,
         1.1 if facing in ("north", "south") else 1.6)
    plan(level, "fixture", door_name, hx, hz)
    return [parts, d, volume("gardeTrigger%d" % n, level, tx, tz, (1.2, 2.6, 0.8))]


# --- the house ------------------------------------------------------------------------------------

# Rooms: (level, name, x0, x1, z0, z1, floor material, wall material, ceiling)
ROOMS = [
    ("B", "Prison cell", 0, 6, 0, 6, "stone", "stone", "stone"),
    ("B", "Crypt", 0, 6, 6, 12, "stone", "stone", "stone"),
    ("B", "Cellar hall", 6, 10, 0, 12, "stone", "stone", "stone"),
    ("B", "Sauna", 10, 16, 0, 4, "sauna_wood", "sauna_wood", "sauna_wood"),
    ("B", "Storage", 10, 16, 4, 12, "stone", "stone", "stone"),
    ("G", "Living room", 0, 6, 0, 6, "wood_floor", "wallpaper", "plaster"),
    ("G", "Kitchen", 0, 6, 6, 12, "kitchen_tiles", "wallpaper_kitchen", "plaster"),
    ("G", "Hall", 6, 10, 0, 12, "wood_floor", "wallpaper", "plaster"),
    ("G", "Dining room", 10, 16, 0, 6, "wood_floor", "wallpaper", "plaster"),
    ("G", "Back hall", 10, 16, 6, 12, "wood_floor", "wallpaper", "plaster"),
    ("U", "Children's room", 0, 6, 0, 6, "wood_floor", "wallpaper_child", "plaster"),
    ("U", "Bedroom", 0, 6, 6, 12, "wood_floor", "wallpaper", "plaster"),
    ("U", "Landing", 6, 10, 0, 12, "wood_floor", "wallpaper", "plaster"),
    ("U", "Guest room", 10, 16, 0, 6, "wood_floor", "wallpaper", "plaster"),
    ("U", "Bathroom", 10, 16, 6, 12, "bath_tiles", "bath_tiles", "plaster"),
    ("A", "Attic", 0, 16, 0, 12, "attic_boards", "attic_boards", "attic_boards"),
]

# Holes in the floor slabs over the stairs: level -> list of (x0, x1, z0, z1)
MAIN_STAIR = (8.4, 9.9, 4.0, 10.0)           # ground → upper → attic, stacked
CELLAR_STAIR = (14.3, 15.9, 6.0, 10.5)        # basement → ground, rising north
# The old chute in the south-west corner: a boxed shaft from the attic's weak floor down to the
# cellar floor, open through the upper and ground floors (the attic's opening is covered by the weak
# boards that give way). A fall down it lasts long enough to kill.
CHUTE = (0.1, 1.5, 4.4, 5.8)
HOLES = {"G": [CELLAR_STAIR, CHUTE], "U": [MAIN_STAIR, CHUTE], "A": [MAIN_STAIR, CHUTE]}
# The well: a square shaft 10 m deep in the backyard's ground, behind a curb low enough to step over.
WELL = (11.3, 12.7, 17.3, 18.7)
WELL_DEPTH = 10.0


def rect_minus(rect, holes):
    """Cuts holes out of a rectangle: the rest as a few rectangles (strips)."""
    x0, x1, z0, z1 = rect
    parts = [rect]
    for hx0, hx1, hz0, hz1 in holes:
        nxt = []
        for (a0, a1, b0, b1) in parts:
            if hx1 <= a0 or hx0 >= a1 or hz1 <= b0 or hz0 >= b1:
                nxt.append((a0, a1, b0, b1))
                continue
            cx0, cx1, cz0, cz1 = max(a0, hx0), min(a1, hx1), max(b0, hz0), min(b1, hz1)
            if a0 < cx0:
                nxt.append((a0, cx0, b0, b1))
            if cx1 < a1:
                nxt.append((cx1, a1, b0, b1))
            if b0 < cz0:
                nxt.append((cx0, cx1, b0, cz0))
            if cz1 < b1:
                nxt.append((cx0, cx1, cz1, b1))
        parts = nxt
    return parts


def D(at, name="", kind="door", w=DOOR_W):
    return {"at": at, "w": w, "kind": kind, "name": name}


def W(at, name="", w=1.4, sill=1.0, top=2.6):
    return {"at": at, "w": w, "kind": "window", "sill": sill, "top": top, "name": name}


# Walls: (level, axis, at, from, to, openings, material)
WALLS = [
    # basement
    ("B", "x", 0, 0, 16, [], "stone"), ("B", "x", 12, 0, 16, [], "stone"),
    ("B", "z", 0, 0, 12, [], "stone"), ("B", "z", 16, 0, 12, [], "stone"),
    ("B", "z", 6, 0, 12, [D(3, "prisonDoor"), D(9, "door5")], "stone"),
    ("B", "x", 6, 0, 6, [], "stone"),
    ("B", "z", 10, 0, 12, [D(2, "bastuDoor"), D(8, "door6")], "stone"),
    ("B", "x", 4, 10, 16, [], "sauna_wood"),
    ("B", "z", 14.2, 6.0, 12, [], "stone"),                       # closes the void under the cellar stair
    # ground floor
    ("G", "x", 0, 0, 16, [W(3, "windowLiving"), D(8, "exitDoor", w=1.6), W(13, "windowDining")], "siding"),
    ("G", "x", 12, 0, 16, [D(3, "backDoor"), W(13, "windowBackHall")], "siding"),
    ("G", "z", 0, 0, 12, [W(3, "jumpWindow", w=1.4, sill=0.6, top=3.0), W(9, "windowKitchen")], "siding"),
    ("G", "z", 16, 0, 12, [W(3, "windowDiningEast"), W(9, "windowBackHallEast")], "siding"),
    ("G", "z", 6, 0, 12, [D(3, "", "arch"), D(9, "door4")], "wallpaper"),
    ("G", "x", 6, 0, 6, [D(3, "", "arch")], "wallpaper"),
    ("G", "z", 8.3, 4, 10, [], "wallpaper"),                      # stair wall, hall side
    ("G", "x", 10, 8.4, 9.9, [], "wallpaper"),                    # closes the space under the stairs
    ("G", "z", 10, 0, 12, [D(2, "", "arch"), D(11, "", "arch")], "wallpaper"),
    ("G", "x", 6, 10, 16, [D(12, "oldDoor", w=2.2)], "wallpaper"),  # swing doors dining ↔ back hall
    ("G", "z", 14.2, 6.0, 10.5, [], "wallpaper"),                 # cellar stair rail
    # upper floor
    ("U", "x", 0, 0, 16, [W(3), W(8), W(13)], "siding"),
    ("U", "x", 12, 0, 16, [W(3), W(13)], "siding"),
    ("U", "z", 0, 0, 12, [W(3), W(9)], "siding"),
    ("U", "z", 16, 0, 12, [W(3), W(9)], "siding"),
    ("U", "z", 6, 0, 12, [D(3, "door2"), D(9, "door1")], "wallpaper"),
    ("U", "x", 6, 0, 6, [], "wallpaper"),
    ("U", "z", 8.3, 4, 10, [], "wallpaper"),
    ("U", "z", 10, 0, 12, [D(2, "door3"), D(11, "", "arch")], "wallpaper"),
    ("U", "x", 6, 10, 16, [], "bath_tiles"),
    # attic
    ("A", "x", 0, 0, 16, [], "attic_boards"), ("A", "x", 12, 0, 16, [], "attic_boards"),
    ("A", "z", 0, 0, 12, [W(6, "atticWindowWest", w=0.9, sill=1.2, top=2.2)], "attic_boards"),
    ("A", "z", 16, 0, 12, [W(6, "atticWindowEast", w=0.9, sill=1.2, top=2.2)], "attic_boards"),
    ("A", "z", 8.3, 4, 12, [D(11, "vindDoor")], "attic_boards"),
    ("A", "z", 10, 4, 12, [], "attic_boards"),
]

# Door leaves: name -> (level, axis, wall line, along, family, extra)
DOORS = {
    "door1": ("U", "z", 6, 9, "inner"),        # bedroom (doorRoom1, locked again on day 2)
    "door2": ("U", "z", 6, 3, "inner"),        # children's room (doorRoom2, locked again on day 3)
    "door3": ("U", "z", 10, 2, "inner"),       # guest room
    "door4": ("G", "z", 6, 9, "inner"),        # kitchen
    "door5": ("B", "z", 6, 9, "small"),        # crypt
    "door6": ("B", "z", 10, 8, "small"),       # storage
    "exitDoor": ("G", "x", 0, 8, "exit"),
    "backDoor": ("G", "x", 12, 3, "back"),
    "vindDoor": ("A", "z", 8.3, 11, "attic"),
    "bastuDoor": ("B", "z", 10, 2, "inner"),
    "prisonDoor": ("B", "z", 6, 3, "prison"),
}
# Doors swing into the room they close, never out into a hall or landing: an open door carves its
# swept area out of the enemy's mesh, and a leaf lying across a corridor would cut it in two. A
# leaf hinged at the low end of its doorway swings toward +x (walls along z) or -z (walls along x);
# these are hinged at the other end and swing the other way. The sauna door's own clips swing it
# out instead (weapons.py).
HINGED_HIGH = {"door1", "door2", "door4", "door5", "vindDoor"}
# Doors the enemy never opens cut their doorway out of her mesh while shut, so that she plans round
# them instead of walking into them: the main door stays shut until the player escapes by it.
CARVED_SHUT = {"exitDoor"}


def build_house():
    objs = []
    # floors, ceilings, room lights
    rooms_by_level = {}
    for level, name, x0, x1, z0, z1, floor, wallm, ceil in ROOMS:
        kids = []
        for (a0, a1, b0, b1) in rect_minus((x0, x1, z0, z1), HOLES.get(level, [])):
            kids += slab(level, a0, a1, b0, b1, floor, ceiling=None)
        y = LEVELS[level]
        top = y + wall_height(level)
        kids.append(obj("Ceiling", ((x0 + x1) / 2, top - 0.005, (z0 + z1) / 2), rot=(180, 0, 0),
                        scale=(x1 - x0, 1, z1 - z0), comps=[c_render("plane", ceil)]))
        # dim warm lamps: one per 24 m², at least one
        area = (x1 - x0) * (z1 - z0)
        n = max(1, int(round(area / 24)))
        cols = 2 if n >= 2 else 1
        rows = (n + cols - 1) // cols
        k = 0
        for i in range(cols):
            for j in range(rows):
                if k >= n:
                    break
                lx = x0 + (x1 - x0) * (i + 0.5) / cols
                lz = z0 + (z1 - z0) * (j + 0.5) / rows
                kids.append(light("lamp%d" % (k + 1), (lx, top - 0.6, lz), 0.5 if level == "B" else 0.6,
                                  6.5 if area < 40 else 8))
                k += 1
        rooms_by_level.setdefault(level, []).append(group(name.replace(" ", "").replace("'", ""), kids))
        plan(level, "room", name, (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0)
    for level in ("B", "G", "U", "A"):
        objs.append(group("Floors_" + level, rooms_by_level[level]))
    # roof: a flat slab under a pitched roof
    roof = slab(ROOF_Y + SLAB, 0, 16, 0, 12, "attic_boards", tag=None, name="RoofSlab")
    half = 6.6 / math.cos(math.radians(32))
    for side, zc, ang in (("RoofSouth", 3.0, 32), ("RoofNorth", 9.0, -32)):
        roof.append(box(side, (8, ROOF_Y + SLAB + 1.9, zc), (17, 0.15, half), "roof", collider=False,
                        rot=(ang, 0, 0)))
    objs.append(group("Roof", roof))
    # walls
    wall_groups = {}
    for level, axis, at, a0, a1, ops, mat in WALLS:
        wall_groups.setdefault(level, []).extend(wall(level, axis, at, a0, a1, ops, mat))
    # the low rail at the attic stair opening
    wall_groups["A"].extend(wall("A", "x", 4.0, 8.4, 9.9, [], "attic_boards", height=1.1, name="Rail"))
    # the chute's walls, storey by storey, against the west wall
    cx0, cx1, cz0, cz1 = CHUTE
    t = 0.1
    for level in ("B", "G", "U"):
        h = wall_height(level)
        cy = LEVELS[level] + h / 2
        wall_groups[level] += [
            box("ChuteWall", ((cx0 + cx1) / 2, cy, cz0 - t / 2), (cx1 - cx0 + t, h, t), "plaster"),
            box("ChuteWall", ((cx0 + cx1) / 2, cy, cz1 + t / 2), (cx1 - cx0 + t, h, t), "plaster"),
            box("ChuteWall", (cx1 + t / 2, cy, (cz0 + cz1) / 2), (t, h, cz1 - cz0 + 2 * t), "plaster")]
        plan(level, "fixture", "chute", (cx0 + cx1) / 2, (cz0 + cz1) / 2, cx1 - cx0, cz1 - cz0)
    for level in ("B", "G", "U", "A"):
        objs.append(group("Walls_" + level, wall_groups[level]))
    # windows (glass in every window opening of the outer walls)
    glass = []
    for level, axis, at, a0, a1, ops, mat in WALLS:
        for op in ops:
            if op["kind"] == "window" and op["name"] != "jumpWindow":
                g, s = window(level, axis, at, op["at"], op["w"], op["sill"], op["top"],
                              name=op["name"] or "window")
                glass += [g, s]
    objs.append(group("Windows", glass))
    # stairs
    objs.append(group("Stairs", [
        stairs("StairsGroundToUpper", "G", MAIN_STAIR[0], MAIN_STAIR[1], 4.0, 6.0),
        stairs("StairsUpperToAttic", "U", MAIN_STAIR[0], MAIN_STAIR[1], 4.0, 6.0),
        stairs("StairsCellar", "B", CELLAR_STAIR[0], CELLAR_STAIR[1], CELLAR_STAIR[2], 4.5, pieces=2),
    ]))
    # doors
    doors = []
    for name in sorted(DOORS):
        level, axis, at, along, fam = DOORS[name]
        width = 1.6 if name == "exitDoor" else DOOR_W
        prison = name == "prisonDoor"
        # The cell door starts open, swung out into the cellar hall; once its hinge pins are out it falls.
        doors.append(door_slot(name, level, axis, at, along, fam, width=width,
                               material="door_exit" if name == "exitDoor" else
                               ("metal_bars" if prison else "door_wood"),
                               open_yaw=90 if prison else 0, falls=prison, hinge_at_low=name not in HINGED_HIGH,
                               carve=name in CARVED_SHUT,
                               height=DOOR_H - 0.15 if prison else DOOR_H))
    # The pair of old swing doors between the dining room and the back hall. The enemy never opens
    # them, so while shut their obstacles cut the doorway and she walks round through the hall;
    # open, the stop object between them carves the doorway instead.
    doors.append(door_slot("oldDoorLeft", "G", "x", 6, 11.45, "oldLeft", width=1.1, carve=True, latch_jamb=False))
    doors.append(door_slot("oldDoor", "G", "x", 6, 12.55, "old", width=1.1, hinge_at_low=False, carve=True,
                           latch_jamb=False, astragal=True))
    doors.append(obj("oldDoorStop", (12, 1.5, 6), comps=[
        {"type": "NavObstacle", "shape": "box", "size": [2.2, 3, 0.2], "carve": False}]))
    objs.append(group("Doors", doors))
    return objs


# --- furnishings, fixtures and markers, room by room ----------------------------------------------

def weak_floor(level):
    """Four loose boards over the chute's top: kinematic until the floor gives way, then they fall."""
    x0, x1, z0, z1 = CHUTE
    w, d = (x1 - x0) / 2, (z1 - z0) / 2
    y = LEVELS[level] - SLAB / 2
    bits = []
    for i, (dx, dz) in enumerate(((0, 0), (1, 0), (0, 1), (1, 1))):
        # The first board sounds when it hits the floor at the bottom (a crash, no noise for her): a
        # volume a little inside its edges and just past its faces.
        kids = [obj("fallSensor", (0, 0, 0), layer=8, comps=[
            c_box((w - 0.12, SLAB + 0.1, d - 0.12), trigger=True), c_audio("fall_wood", spatial=1),
            {"type": "onlySound", "ObjectLjud": "fall_wood"}])] if i == 0 else None
        bits.append(obj("bit%d" % (i + 1), (x0 + w * (dx + 0.5), y, z0 + d * (dz + 0.5)),
                        comps=[c_box((w - 0.02, SLAB, d - 0.02)), dict(c_kinematic(), useGravity=True)],
                        children=[obj("board", (0, 0, 0), scale=(w - 0.02, SLAB, d - 0.02),
                                      comps=[c_render("box", "attic_boards")])] + (kids or [])))
    plan(level, "fixture", "weakFloor", (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0)
    return group("weakFloor", bits)


def build_rooms():
    out = []
    G, U, B, A = "G", "U", "B", "A"
    y = LEVELS

    # Upper floor: bedroom where the player wakes (bed 1), wardrobe 1 (door7), dresser drawers
    bedroom = []
    bedroom += hiding_bed(1, U, 1.3, 9.0, yaw=0, side=1)
    bedroom += wardrobe(1, "door7", U, 0.65, 6.9, facing="east")
    bedroom.append(group("dresserBedroom", [box("dresser", (4.4, y[U] + 0.55, 11.6), (1.4, 1.1, 0.6), "wood_dark")]
                         + [drawer("loda%d" % i, (4.4 + dx, y[U] + dy, 11.28), "loda2Closed", yaw=180, level=U)
                            for i, (dx, dy) in zip(range(3, 7), ((-0.36, 0.35), (0.36, 0.35), (-0.36, 0.8), (0.36, 0.8)))]))
    bedroom += furniture("ChairSR1", U, 4.6, 8.0, (0.5, 1.0, 0.5))
    bedroom += furniture("TavlaSR1", U, 3.0, 11.8, (1.0, 0.7, 0.05), material="painting", dy=1.6)
    bedroom.append(obj("doorklocka1", (5.5, y[U] + 2.0, 9.9), comps=[c_render("cylinder", "brass")],
                       scale=(0.25, 0.03, 0.25), rot=(90, 0, 0)))
    bedroom.append(group("bloodOnBed", [box("bloodStain", (1.5, y[U] + 0.71, 9.0), (1.2, 0.01, 0.9), "blood",
                                            collider=False)], active=False))
    bedroom.append(marker("PlayerStartPos", U, 3.1, 9.0, dy=1.4, rot=(0, 270, 0)))
    bedroom.append(marker("PlayerSpawn", U, 3.1, 9.0, dy=1.4, rot=(0, 270, 0)))
    out.append(group("BedroomFurniture", bedroom))

    child = []
    child += hiding_bed(2, U, 1.3, 1.2, yaw=0, side=1)
    child += wardrobe(3, "door9", U, 5.3, 0.65, facing="north")
    child += furniture("LampaSR2", U, 2.2, 5.4, (0.4, 1.5, 0.4), material="brass")
    child.append(box("cradle", (3.5, y[U] + 0.35, 5.2), (1.0, 0.7, 0.6), "wood_light"))
    child.append(marker("TeddyPos", U, 2.6, 1.4, dy=0.8))
    # The teddy is an instance of the prefab the morning returns and a release drops ("Teddy"); where
    # it sits at the start it lies still until picked up.
    child.append({"prefab": "Teddy", "name": "Teddy", "position": vec((2.6, y[U] + 0.8 + 0.2, 1.4)),
                  "overrides": [{"component": "Body", "isKinematic": True}]})
    out.append(group("ChildrensRoomFurniture", child))

    guest = []
    guest += hiding_bed(3, U, 14.7, 1.3, yaw=180, side=-1)
    guest += wardrobe(2, "door8", U, 15.35, 4.6, facing="west")
    guest.append(group("dresserGuest", [box("dresser", (11.2, y[U] + 0.55, 0.5), (1.4, 1.1, 0.6), "wood_dark")]
                       + [drawer("loda%d" % i, (11.2 + dx, y[U] + dy, 0.82), "loda2Closed", level=U)
                          for i, (dx, dy) in zip(range(7, 11), ((-0.36, 0.35), (0.36, 0.35), (-0.36, 0.8), (0.36, 0.8)))]))
    guest += furniture("LitetBordSR3", U, 12.8, 4.6, (0.7, 0.7, 0.7))
    guest += furniture("TavlaSR3", U, 13.0, 0.15, (1.0, 0.7, 0.05), material="painting", dy=1.6)
    guest += furniture("Galge", U, 14.2, 5.2, (0.5, 1.7, 0.5), material="metal")
    out.append(group("GuestRoomFurniture", guest))

    bath = [box("bathtub", (14.8, y[U] + 0.35, 10.5), (1.6, 0.7, 2.4), "porcelain"),
            box("washbasin", (15.55, y[U] + 0.45, 7.0), (0.5, 0.9, 0.8), "porcelain")]
    out.append(group("BathroomFurniture", bath))

    # Ground floor: living room with the glass cabinet (vitrinDoor1/2) and the jump window
    living = []
    living.append(box("sofa", (3.0, y[G] + 0.4, 0.7), (2.4, 0.8, 0.9), "fabric_red"))
    living += furniture("LitetBordVR", G, 3.0, 2.4, (1.0, 0.5, 0.6))
    living += furniture("LampaVR", G, 5.2, 0.6, (0.4, 1.6, 0.4), material="brass")
    # (beside the arch to the kitchen, not in it: a picture on its rail would bar the way; east of it,
    # since west of it the chute's wall stands in front of this wall)
    living += furniture("TavlaVR", G, 4.4, 5.8, (1.2, 0.8, 0.05), material="painting", dy=1.6)
    living.append(box("glassCabinetVR", (5.5, y[G] + 1.0, 5.0), (0.8, 2.0, 1.4), "wood_dark"))
    living.append(cabinet_door("vitrinDoor1", (5.08, y[G] + 0.3, 4.3), (0.7, 1.5, 0.04), "vitrindoorVRLclosed",
                               material="glass", yaw=-90, plan_level=G, plan_xz=(5.08, 4.65)))
    living.append(cabinet_door("vitrinDoor2", (5.08, y[G] + 0.3, 5.7), (0.7, 1.5, 0.04), "vitrindoorVRRclosed",
                               material="glass", yaw=90, plan_level=G, plan_xz=(5.08, 5.35)))
    # the window the player can jump through (west wall of the living room)
    # tagged "window": the open button offers the jump while the player stands in a can-jump volume
    living.append(obj("jumpWindow", (0, y[G] + 1.8, 3), scale=(0.05, 2.4, 1.4), tag="window", comps=[
        c_render("box", "glass"), c_box(), c_kinematic()]))
    living.append(box("jumpWindowSill", (0, y[G] + 0.56, 3), (0.3, 0.08, 1.5), "window_frame"))
    living.append(marker("PlayerInPos", G, 1.1, 3.0, dy=1.4))
    living.append(marker("PlayerOutPos", G, -1.3, 3.0, dy=1.4, rot=(0, 180, 0)))
    living.append(volume("CanJumpOut", G, 0.8, 3.0, (1.2, 2.6, 1.8)))
    living.append(volume("CanJumpIn", G, -0.8, 3.0, (1.2, 2.6, 1.8)))
    living.append(obj("camIndoor", (1.0, y[G] + 2.1, 3.0), rot=(0, 270, 0), active=False,
                      comps=[c_camera()]))
    living.append(obj("camOutdoor", (-1.2, y[G] + 2.1, 3.0), rot=(0, 90, 0), active=False,
                      comps=[c_camera()]))
    living.append(obj("holeCollider", (0, y[G] + 1.5, 3.0), active=False, comps=[c_box((0.3, 3, 1.4))]))
    out.append(group("LivingRoomFurniture", living))

    # kitchen: counter along the west wall with cabinet doors, drawers, wall cupboards, fridge
    kit = [box("counter", (0.45, y[G] + 0.45, 9.5), (0.7, 0.9, 4.6), "wood_light"),
           box("worktop", (0.45, y[G] + 0.92, 9.5), (0.75, 0.05, 4.7), "stone"),
           box("wallCupboard", (0.3, y[G] + 2.2, 10.3), (0.4, 0.8, 2.0), "wood_light"),
           box("fridgeBody", (0.45, y[G] + 1.0, 6.7), (0.7, 2.0, 0.8), "enamel"),
           # the table stands well south of the back door: the open leaf (swung in along x = 2.3 down
           # to z = 10.5) and the table, both grown by the enemy's radius, leave a lane between them
           # from the doorway to the rest of the kitchen
           box("kitchenTable", (3.4, y[G] + 0.4, 8.2), (1.6, 0.8, 1.0), "wood_dark")]
    for i in range(4):
        zc = 7.6 + i * 1.05
        kit.append(cabinet_door("kitchenDoor%d" % (i + 1), (0.83, y[G] + 0.1, zc), (0.5, 0.6, 0.03),
                                "kitchenDoor1Closed", yaw=-90, plan_level=G, plan_xz=(0.83, zc + 0.25)))
    for i, zc in enumerate((9.4, 10.3)):
        kit.append(cabinet_door("kitchenDoor%d" % (i + 5), (0.52, y[G] + 1.85, zc), (0.85, 0.7, 0.03),
                                "kitchenDoor2Closed", yaw=-90, plan_level=G, plan_xz=(0.52, zc + 0.4)))
    kit.append(cabinet_door("kylDoor", (0.82, y[G] + 0.05, 6.3), (0.78, 1.9, 0.05), "kylClosed", material="enamel",
                            yaw=-90, plan_level=G, plan_xz=(0.82, 6.7)))
    kit += [drawer("loda1", (0.8, y[G] + 0.78, 11.1), "loda1Closed", yaw=90),
            drawer("loda2", (0.8, y[G] + 0.78, 11.75), "loda1Closed", yaw=90)]
    kit += furniture("TavlaKitchen", G, 5.8, 10.5, (0.05, 0.6, 0.8), material="painting", dy=1.7)
    for i in range(3):
        kit += furniture("Tallrik%d" % (i + 1), G, 3.0 + i * 0.4, 8.2, (0.25, 0.03, 0.25), material="porcelain",
                         dy=0.8)
    out.append(group("KitchenFurniture", kit))

    # hall: the main door with its locks, the hall cabinet (vitrinDoor3/4), candlesticks
    hall = [box("hallCabinet", (6.5, y[G] + 1.0, 6.5), (0.6, 2.0, 1.4), "wood_dark"),
            cabinet_door("vitrinDoor3", (6.82, y[G] + 0.3, 5.85), (0.68, 1.5, 0.04), "vitrindoorLclosed",
                         material="glass", yaw=-90, plan_level=G, plan_xz=(6.82, 6.2)),
            cabinet_door("vitrinDoor4", (6.82, y[G] + 0.3, 7.15), (0.68, 1.5, 0.04), "vitrindoorRclosed",
                         material="glass", yaw=90, plan_level=G, plan_xz=(6.82, 6.8))]
    hall += furniture("LjusstakeHall", G, 6.4, 1.0, (0.15, 0.5, 0.15), material="brass", dy=0)
    hall += furniture("LjusstakeHall2", G, 6.4, 11.2, (0.15, 0.5, 0.15), material="brass", dy=0)
    # three small pictures on the west wall between the arch to the living room and the cabinet
    for i in range(3):
        hall += furniture("LitenTavla%d" % (i + 1), G, 6.12, 4.1 + i * 0.65, (0.04, 0.4, 0.35), material="painting",
                          dy=1.7)
    locks = [("lampa1", (7.0, 2.2, 0.3)), ("lampa2", (9.0, 2.2, 0.3)), ("planka1", (8.0, 1.0, 0.25)),
             ("planka2", (8.0, 2.0, 0.25)), ("hangLock", (8.6, 1.3, 0.2))]
    for nm, (lx, ly, lz) in locks:
        size = (1.9, 0.18, 0.05) if nm.startswith("planka") else (0.2, 0.25, 0.12)
        hall.append(obj(nm, (lx, y[G] + ly, lz), scale=size, tag="planka" if nm.startswith("planka") else None,
                        comps=[c_render("box", "wood_plank" if nm.startswith("planka") else "metal"), c_box(),
                               c_kinematic()]))
        plan(G, "fixture", nm, lx, lz + 0.3)
    for nm, ly in (("extraLock", 1.0), ("extraLockHard", 1.5), ("extraLockExtreme", 1.8)):
        hall.append(obj(nm, (7.5, y[G] + ly, 0.2), active=False, scale=(0.18, 0.22, 0.1),
                        comps=[c_render("box", "metal"), c_box(), c_kinematic()]))
    hall.append(obj("doorklocka2", (9.5, y[G] + 2.6, 0.15), comps=[c_render("cylinder", "brass")],
                    scale=(0.2, 0.03, 0.2), rot=(90, 0, 0)))
    hall.append(marker("exitDoorInside", G, 8.0, 1.0))
    hall.append(marker("playerResetPos", G, 7.2, 2.5, dy=1.4))
    # across the hall in front of the main door: the first time he comes by, the get-out hint
    hall.append(volume("needToGetOutTrigger", G, 8.0, 2.4, (3.6, 2.6, 1.2)))
    out.append(group("HallFurniture", hall))

    # dining room: the picture frame, the dining table with drawers loda11/12
    dining = [box("diningTable", (13.0, y[G] + 0.4, 3.0), (2.4, 0.8, 1.2), "wood_dark"),
              drawer("loda11", (12.3, y[G] + 0.65, 2.38), "loda1Closed", yaw=180),
              drawer("loda12", (13.7, y[G] + 0.65, 2.38), "loda1Closed", yaw=180)]
    dining.append(obj("tavla", (15.85, y[G] + 1.9, 3.0), active=False, scale=(0.06, 1.2, 1.6),
                      comps=[c_render("box", "picture_frame"), c_box(), c_kinematic()]))
    plan(G, "marker", "tavla", 15.6, 3.0)
    dining.append(volume("tavelbitTrigger", G, 15.2, 3.0, (1.0, 2.4, 2.0)))
    dining += furniture("RumBVTavla", G, 10.15, 4.0, (0.05, 0.7, 1.0), material="painting", dy=1.7)
    dining += furniture("RumBVLampa", G, 15.3, 5.3, (0.4, 1.6, 0.4), material="brass")
    dining += furniture("Pedistal", G, 10.8, 0.8, (0.5, 1.1, 0.5), material="stone")
    out.append(group("DiningRoomFurniture", dining))

    back = [box("bench", (10.4, y[G] + 0.25, 8.5), (0.5, 0.5, 2.0), "wood_dark")]
    back += furniture("ManikinDoll", G, 13.5, 7.2, (0.5, 1.8, 0.4), material="fabric_red")
    # the tall clock against the north wall; walking through the volume in front of it sets it striking,
    # and she hears it
    back.append(obj("klocka", (12.5, y[G], 11.65), children=[
        obj("clockCase", (0, 1.2, 0), scale=(0.6, 2.4, 0.4), comps=[c_render("box", "wood_dark"), c_box()]),
        obj("clockFace", (0, 2.05, -0.21), rot=(90, 0, 0), scale=(0.4, 0.02, 0.4), comps=[c_render("cylinder", "enamel")]),
        obj("pendulum", (0, 1.7, -0.22), children=[
            obj("bob", (0, -0.6, 0), scale=(0.14, 0.14, 0.03), comps=[c_render("sphere", "brass")])])]))
    plan(G, "fixture", "klocka", 12.5, 11.65)
    back.append(volume("klockaTrigger", G, 12.5, 10.8, (1.6, 2.6, 1.0)))
    out.append(group("BackHallFurniture", back))

    # basement: prison cell, crypt with the coffin, cellar hall, storage, sauna
    cellar = []
    cellar.append(obj("prisonGaller", (5.5, y[B] + 1.5, 1.5), scale=(0.1, 3.0, 0.1),
                      comps=[c_render("cylinder", "metal_bars"), c_box()], ))
    cellar.append(group("prisonGallerColliders", [obj("bars", (5.5, y[B] + 1.5, 1.5), comps=[c_box((0.2, 3, 2.6))])],
                        active=False))
    cellar.append(volume("closePrisonDoorSimple", B, 3.0, 3.0, (4.5, 2.6, 4.5)))
    cellar.append(volume("prisonDoorTrigger", B, 6.6, 3.0, (1.0, 2.6, 1.6), active=False))
    cellar.append(obj("cameraSee", (5.6, y[B] + 3.0, 5.6), rot=(30, 225, 0), active=False,
                      comps=[c_render("box", "metal")], scale=(0.2, 0.15, 0.3)))
    cellar.append(obj("Kameralampa", (5.6, y[B] + 3.1, 5.6), comps=[c_audio("ping", spatial=1)]))
    # The cell door's two hinge pins, on the inside of the hinge where the prisoner reaches them.
    # Each sits still under its frame; its clip pulls it up, then it drops out (gravity on).
    for i in (1, 2):
        pin_at = (5.93, y[B] + 1.5 + (i - 1) * 1.0, 2.35)
        pin = obj("Sprint%d" % i, (0, 0, 0), tag="sprint%d" % i, scale=(0.05, 0.12, 0.05),
                  comps=[c_render("cylinder", "metal"), c_box(), dict(c_kinematic(), useGravity=True)])
        cellar.append(obj("Sprint%dFrame" % i, pin_at, children=[pin]))
        cellar.append(obj("Sparkle%d" % i, pin_at, active=False,
                          comps=[{"type": "ParticleEmitter", "playOnAwake": True, "loop": True, "emissionRate": 6,
                                  "lifetime": 0.5, "startSpeed": 0.4, "startSize": 0.03,
                                  "startColor": [1, 0.9, 0.5, 1], "maxParticles": 20}]))
    cellar += coffin("coffinHead1", B, 3.0, 10.5, yaw=0, side=-1)
    cellar += furniture("LjusstakeCellar", B, 5.5, 11.5, (0.15, 0.5, 0.15), material="brass")
    cellar += furniture("WoodenBox", B, 12.0, 11.3, (0.8, 0.6, 0.6), material="wood_plank")
    # stood across the room, not against the wall, so a push tips it onto the floor
    cellar += furniture("GallerDoor", B, 11.2, 5.0, (1.2, 2.0, 0.1), material="metal_bars", yaw=90)
    cellar += crawl_hole(B)
    # the ambience changes at either end of the cellar stairs
    cellar.append(volume("cellarSoundIn", B, 15.1, 5.3, (1.6, 2.6, 1.0)))
    cellar.append(volume("cellarSoundOut", G, 15.1, 11.2, (1.6, 2.6, 1.0)))
    # sauna
    cellar += [box("saunaBench", (13.0, y[B] + 0.45, 0.6), (5.6, 0.9, 0.8), "sauna_wood"),
               box("saunaStove", (15.3, y[B] + 0.5, 3.3), (0.7, 1.0, 0.7), "metal"),
               obj("bastuBom", (9.82, y[B] + 1.0, 2.0), active=False, scale=(0.1, 0.1, 1.6),
                   comps=[c_render("box", "wood_plank")]),
               obj("bastuDoorCarv", (10.0, y[B] + 1.5, 2.0), comps=[
                   {"type": "NavObstacle", "shape": "box", "size": [0.3, 3, 1.4], "carve": False,
                    "enabled": False}]),
               # above the height of her door probe (1.2 m), which would take it for what is in her way
               obj("bastuSpak", (9.75, y[B] + 1.8, 3.1), tag="bastuspakOff", scale=(0.08, 0.4, 0.08),
                   comps=[c_render("cylinder", "metal"), c_box(), c_kinematic()]),
               volume("BastuTrigger", B, 13.0, 2.0, (5.6, 2.6, 3.6)),
               obj("bastuSteamHolder", (13.0, y[B] + 1.0, 2.0), active=False, comps=[c_audio("noise_burst", loop=True)])]
    plan(B, "fixture", "bastuSpak", 9.75, 3.1)
    out.append(group("BasementFurniture", cellar))

    # attic: the spider's corner, the weak floor
    attic = [box("atticChest", (2.0, y[A] + 0.4, 10.8), (1.4, 0.8, 0.8), "wood_dark"),
             box("atticBeam", (8.0, y[A] + 2.9, 6.0), (16, 0.3, 0.3), "wood_dark", collider=False),
             obj("spiderNest", (14.8, y[A] + 2.6, 10.8), tag="spidernest", scale=(1.6, 1.0, 1.6),
                 comps=[c_render("sphere", "cobweb"), c_box(trigger=True)], layer=8),
             obj("Spider", (13.5, y[A] + 0.3, 9.5), tag="Spider", children=[
                 obj("spiderBody", (0, 0.2, 0), scale=(0.7, 0.35, 0.9), comps=[c_render("sphere", "spider")]),
                 obj("spiderHead", (0, 0.2, 0.55), scale=(0.35, 0.3, 0.35), comps=[c_render("sphere", "spider")]),
                 obj("spiderLegs", (0, 0.1, 0), scale=(1.6, 0.05, 1.2), comps=[c_render("box", "spider")]),
             ], comps=[c_box((1.2, 0.6, 1.4), (0, 0.3, 0), trigger=True), c_kinematic()], layer=8),
             weak_floor(A),
             # The boards give way as soon as the player sets foot on them (they fall ahead of him
             # rather than carry him down); just under them inside the chute, the fall timer: only a
             # player falling down it is timed.
             volume("triggerFallFloor", A, (CHUTE[0] + CHUTE[1]) / 2, (CHUTE[2] + CHUTE[3]) / 2,
                    (CHUTE[1] - CHUTE[0], 1.0, CHUTE[3] - CHUTE[2])),
             volume("fallTimerTrigger1", A, (CHUTE[0] + CHUTE[1]) / 2, (CHUTE[2] + CHUTE[3]) / 2,
                    (CHUTE[1] - CHUTE[0] - 0.1, 1.0, CHUTE[3] - CHUTE[2] - 0.1), dy=-1.0),
             marker("spiderPos", A, 13.5, 9.5, dy=0.4)] + vent_duct(A)
    attic.append(marker("SpiderStartPos", A, 13.5, 9.5, dy=0.3, plan_it=False))   # where a morning puts it back
    plan(A, "marker", "Spider", 13.5, 9.5)
    plan(A, "marker", "spiderNest", 14.8, 10.8)
    out.append(group("AtticFurniture", attic))
    return out


def build_yard():
    out = []
    G = "G"
    # ground around the house (the house floor covers x 0..16, z 0..12)
    grass = [(-12, 0, -14, 30), (16, 32, -14, 30), (0, 16, 12, 30), (0, 16, -14, -6)]
    ground = []
    for i, rect in enumerate(grass):
        for (x0, x1, z0, z1) in rect_minus(rect, [WELL]):
            ground += slab(0, x0, x1, z0, z1, "grass", tag="grus", name="Ground")
    # gravel: the forecourt in front of the house, the drive to the garage
    ground += [box("Gravel", (8, -0.09, -3), (16, 0.2, 6), "gravel", tag="grus"),
               box("Gravel", (22.5, -0.09, -9), (9, 0.2, 10), "gravel", tag="grus")]
    plan(G, "gravel", "forecourt", 8, -3, 16, 6)
    plan(G, "gravel", "drive", 22.5, -9, 9, 10)
    # a tall board fence round the plot
    fence = []
    for axis, at, a0, a1 in (("x", -14, -12, 32), ("x", 30, -12, 32), ("z", -12, -14, 30), ("z", 32, -14, 30)):
        fence += wall(G, axis, at, a0, a1, [], "fence", height=2.6, name="Fence")
    out.append(group("Yard", ground + fence))

    # garage with the car
    gar = slab(0.02, 19, 26, -4, 4, "concrete", name="Golv")
    gw = []
    gw += wall(G, "x", -4, 19, 26, [D(22.5, "garagePort", w=3.2)], "siding", name="GarageWall")
    gw += wall(G, "x", 4, 19, 26, [], "siding", name="GarageWall")
    gw += wall(G, "z", 19, -4, 4, [D(2, "door10")], "siding", name="GarageWall")
    gw += wall(G, "z", 26, -4, 4, [], "siding", name="GarageWall")
    gar += gw
    gar += slab(3.6, 19, 26, -4, 4, "roof", tag=None, name="GarageRoof")
    gar.append(light("garageLamp", (22.5, 2.8, 0), 0.7, 8.5))
    gar.append(door_slot("door10", G, "z", 19, 2, "small"))
    # The garage port rolls up under the roof. Its inner face is the latch the open button works
    # ("garageport"): it goes when the port opens, and with it the obstacle that keeps the enemy
    # from planning through the shut port.
    latch = obj("garagePortLatch", (1.6, 1.5, 0.08), tag="garageport", comps=[
        c_kinematic(), c_box((3.2, 3.0, 0.04)),
        {"type": "NavObstacle", "shape": "box", "size": [3.2, 3.0, 0.3], "carve": True}],
        children=[obj("bar", (0, -0.2, -0.01), scale=(3.0, 0.12, 0.04), comps=[c_render("box", "metal")])])
    port = hinged("garagePort", (20.9, 0, -4), None, comps=[c_kinematic(), c_box((3.2, 3.0, 0.1), (1.6, 1.5, 0))],
                  children=[obj("panel", (1.6, 1.5, 0), scale=(3.2, 3.0, 0.1), comps=[c_render("box", "door_wood")]),
                            latch])
    plan(G, "door", "garagePort", 22.5, -4, 3.2, 0.12)
    gar.append(port)
    gar += car.garage(sys.modules[__name__])  # the car and its pieces in the garage (car.py)
    gar += furniture("MetalCanOuthouse", G, 25.3, 3.3, (0.4, 0.6, 0.4), material="metal", dy=0.02)  # on the garage floor
    gar.append(box("generator", (25.3, 0.42, 1.6), (0.6, 0.8, 0.9), "metal"))
    gar[-1]["components"].append(c_audio("generator_run", loop=True, spatial=1))
    plan(G, "fixture", "generator", 25.3, 1.6)
    out.append(group("Garage", gar))

    # backyard: the well with its winch, the coffin in the grass
    y0 = 0
    # The well: an open shaft behind a low curb. Falling in arms the fall timer a little way down
    # (nobody walking by is timed), switches the ambience half way and lands at the bottom.
    wx0, wx1, wz0, wz1 = WELL
    ww, wd = wx1 - wx0, wz1 - wz0
    curb, t = 0.25, 0.2
    shaft = []
    for name, (cx, cz, sx, sz) in (("north", (0, wd / 2 + t / 2, ww + 2 * t, t)),
                                   ("south", (0, -wd / 2 - t / 2, ww + 2 * t, t)),
                                   ("east", (ww / 2 + t / 2, 0, t, wd)),
                                   ("west", (-ww / 2 - t / 2, 0, t, wd))):
        shaft.append(obj("curb_" + name, (cx, curb / 2, cz), scale=(sx, curb, sz),
                         comps=[c_render("box", "stone"), c_box()]))
        shaft.append(obj("shaft_" + name, (cx, -WELL_DEPTH / 2, cz), scale=(sx, WELL_DEPTH, sz),
                         comps=[c_render("box", "stone"), c_box()]))
    shaft.append(obj("Golv", (0, -WELL_DEPTH - SLAB / 2, 0), tag="golv", scale=(ww + 2 * t, SLAB, wd + 2 * t),
                     comps=[c_render("box", "stone"), c_box()]))
    well = [obj("brunn", (12, y0, 18), children=shaft + [
        obj("water", (0, -WELL_DEPTH + 0.01, 0), scale=(ww, 0.01, wd), comps=[c_render("box", "water")]),
        obj("postL", (-0.8, 1.4, 0), scale=(0.12, 0.7, 0.12), comps=[c_render("cylinder", "wood_dark")]),
        obj("postR", (0.8, 1.4, 0), scale=(0.12, 0.7, 0.12), comps=[c_render("cylinder", "wood_dark")]),
        obj("axle", (0, 1.9, 0), rot=(0, 0, 90), scale=(0.1, 0.85, 0.1), comps=[c_render("cylinder", "wood_dark")]),
        obj("brunnsvev", (0.95, 1.9, 0), tag="brunnsvev", scale=(0.1, 0.35, 0.1),
            comps=[c_render("box", "metal"), c_box((2, 1.4, 2)), c_kinematic()]),
        obj("rope", (0, 1.5, 0), scale=(0.02, 0.4, 0.02), tag="stoprope", comps=[c_render("cylinder", "rope")]),
    ]), volume("fallTimerTrigger2", G, 12, 18, (ww - 0.1, 1.0, wd - 0.1), dy=-1.0),
        volume("wellSoundTrigger", G, 12, 18, (ww - 0.1, 1.0, wd - 0.1), dy=-4.0),
        volume("wellLandTrigger", G, 12, 18, (ww - 0.1, 1.0, wd - 0.1), dy=-WELL_DEPTH + 0.5, active=False)]
    plan(G, "fixture", "brunn", 12, 18, 1.8, 1.8)
    well += coffin("coffinHead2", G, 4.0, 25.0, yaw=0, material="coffin_wood_old", lock_name="coffinLockBY",
                   target="coffintargetTempBY", stand="PlayerCoffinBYPos", name="coffinBY", trig="coffinTriggerBY")
    well.append(light("yardLamp", (8, 3.5, 13), 0.45, 9))
    # Night sounds: louder out of doors (just outside the jump window and the back door), low again
    # just inside them; the crickets in the backyard; the wind in the trees past the north fence.
    for i, (x, z, size) in enumerate(((-1.3, 3.0, (1.2, 2.6, 1.8)), (3.0, 13.2, (1.6, 2.6, 1.2))), start=1):
        well.append(volume("nightSoundHigh%d" % i, G, x, z, size))
    for i, (x, z, size) in enumerate(((1.6, 3.0, (0.8, 2.6, 1.8)), (3.0, 10.8, (1.6, 2.6, 1.0))), start=1):
        well.append(volume("nightSoundLow%d" % i, G, x, z, size))
    well.append(obj("cricketsHolder", (12, 1.0, 23), comps=[c_audio("crickets", loop=True, play=True, volume=0,
                                                                    spatial=1)]))
    well.append(volume("forestSoundTrigger", G, 8, 28, (24, 2.6, 2.0)))
    well.append(obj("forestSound", (8, 2.0, 31), active=False,
                    comps=[c_audio("forest_wind", loop=True, play=True, spatial=1)]))
    well.append(light("porchLamp", (8, 3.2, -1), 0.5, 7))
    out.append(group("Backyard", well))
    return out


# --- creaking floors, waypoints, item layouts ------------------------------------------------------

WAYPOINTS = [  # Nav1..Nav16, in patrol order: ground floor, upper floor, attic, basement, yard
    ("G", 7.2, 2.0), ("G", 3.0, 3.5), ("G", 3.5, 8.5), ("G", 12.0, 9.0), ("G", 13.0, 4.5),
    ("U", 7.2, 11.0), ("U", 3.8, 8.0), ("U", 3.0, 3.5), ("U", 13.0, 3.0), ("U", 13.0, 8.5),
    ("A", 3.0, 6.0), ("A", 13.0, 5.0),
    ("B", 12.5, 6.0), ("B", 8.0, 6.0),
    ("G", 12.0, 15.5), ("G", 8.0, -4.5),
]

CREAKING = [  # the normal set: hall, landing, attic
    ("G", 7.2, 4.5), ("G", 7.2, 8.0), ("U", 7.2, 3.0), ("U", 7.2, 7.5), ("U", 9.2, 11.0), ("A", 5.0, 2.5),
]
CREAKING_EXTREME = CREAKING + [
    ("G", 3.0, 4.2), ("G", 3.0, 8.0), ("U", 3.5, 5.0), ("U", 13.0, 6.8), ("B", 8.0, 3.0), ("A", 11.0, 2.5),
]

# Places an item can lie; the five layouts pick different places.
ITEM_SPOTS = [
    ("U", 4.4, 11.3, 1.15), ("U", 3.2, 7.0, 0.02), ("U", 1.0, 4.0, 0.02), ("U", 12.8, 4.6, 0.72),
    ("U", 11.2, 0.5, 1.15), ("U", 11.5, 10.0, 0.02), ("G", 3.0, 2.4, 0.52), ("G", 3.4, 9.0, 0.82),
    ("G", 13.0, 3.0, 0.82), ("G", 12.0, 11.6, 0.52), ("G", 7.0, 11.0, 0.02), ("G", 1.0, 0.6, 0.02),
    ("B", 12.0, 11.3, 0.62), ("B", 2.0, 1.0, 0.02), ("B", 8.5, 10.5, 0.02), ("B", 13.0, 0.6, 0.92),
    ("A", 2.0, 10.8, 0.82), ("A", 12.0, 2.0, 0.02), ("A", 5.0, 9.0, 0.02), ("G", 24.5, -2.5, 0.02),
    ("G", 20.0, 20.0, 0.02), ("G", 3.0, 16.0, 0.02), ("G", 15.0, 1.0, 0.02), ("U", 14.8, 10.5, 0.72),
]
LAYOUT_SIZES = [7, 5, 6, 7, 7]


def layout_name(k, i):
    return "OP%d" % k if i == 1 else "OP%d_%d" % (k, i)


def build_markers():
    out = []
    nav = []
    for i, (lv, x, z) in enumerate(WAYPOINTS):
        nav.append(marker("Nav%d" % (i + 1), lv, x, z, kind="waypoint"))
    out.append(group("Waypoints", nav))

    def creak_set(name, spots, prefix):
        kids = []
        for i, (lv, x, z) in enumerate(spots):
            kids.append(volume("%s%d" % (prefix, i + 1), lv, x, z, (1.4, 0.4, 1.4), dy=0.2, kind="creak"))
        return group(name, kids, active=False)

    out.append(creak_set("KnarrandeGolv", CREAKING, "knarr"))
    out.append(creak_set("KnarrandeGolvExtreme", CREAKING_EXTREME, "knarrX"))

    layouts = []
    for k, n in enumerate(LAYOUT_SIZES, start=1):
        kids = []
        for i in range(1, n + 1):
            lv, x, z, dy = ITEM_SPOTS[(k * 5 + i * 3) % len(ITEM_SPOTS)]
            kids.append(marker(layout_name(k, i), lv, x + 0.15 * (k - 3), z, dy=dy, active=False, kind="item"))
        # the layout's items lie round its markers
        for m, loose in zip(kids, items.layout_items(k, n)):
            m["children"] = loose
        layouts.append(group("ItemLayout%d" % k, kids))
    out.append(group("ItemLayouts", layouts))

    # three alternative places of the four picture pieces
    places = [("A", [(1.5, 1.0), (8.0, 1.5), (14.5, 2.0), (6.0, 11.0)]),
              ("B", [(1.0, 11.0), (12.5, 10.5), (8.0, 0.8), (15.0, 8.0)]),
              ("G", [(25.0, 3.0), (20.0, -3.0), (28.0, 22.0), (-8.0, 8.0)])]
    tav = []
    for p, (lv, spots) in enumerate(places, start=1):
        kids = [marker("tavelBit%d_%d" % (p, i + 1), lv, x, z, dy=0.05, kind="piece")
                for i, (x, z) in enumerate(spots)]
        tav.append(group("tavelBitPlace%d" % p, kids, active=False))
    out.append(group("PicturePieces", tav))

    # the code padlock's code and the battery: five alternative places each
    code = [("U", 5.9, 5.0), ("G", 6.1, 10.0), ("B", 9.9, 11.0), ("A", 9.9, 2.0), ("G", 18.9, -2.0)]
    batt = [("B", 15.5, 11.0), ("U", 15.0, 11.5), ("G", 25.5, -3.5), ("A", 1.0, 1.0), ("G", 5.5, 11.5)]
    out.append(group("LockClues",
                     [marker("padlockCodePL%d" % (i + 1), lv, x, z, dy=1.6, active=False, kind="item")
                      for i, (lv, x, z) in enumerate(code)] +
                     [marker("battery%d" % (i + 1), lv, x, z, dy=0.05, active=False, kind="item")
                      for i, (lv, x, z) in enumerate(batt)]))

    # the reset floor under the whole plot
    out.append(obj("resetFloor", (10, -12, 8), tag="resetfloor", layer=8,
                   comps=[c_box((80, 1, 80), trigger=True)]))
    # A solid floor just below it for lost items (volumes do not meet volumes), and where they come back.
    # (on a kinematic body, so it is no walkable floor for her)
    out.append(obj("resetFloorItems", (10, -13, 8), tag="resetfloor", comps=[c_kinematic(), c_box((80, 1, 80))]))
    out.append(marker("ObjectResetPoint", "G", 7.2, 3.5, dy=1.0))
    out.append(obj("triggerHolder", (10, -11, 8), children=[
        obj("resetFloorTrigger", (0, 0, 0), layer=8, comps=[c_box((80, 1, 80), trigger=True)])]))
    out.append(obj("bats", (8, 6.5, 6), active=False))
    out.append(group("bloodHanging", [box("bloodRope", (7.2, 2.6, 6.0), (0.05, 1.4, 0.05), "blood", collider=False)],
                     active=False))
    out.append(group("rats", [obj("rat1", (2.0, -3.5, 2.0), scale=(0.15, 0.12, 0.35),
                                  comps=[c_render("sphere", "rat")]),
                              obj("rat2", (12.5, -3.5, 10.0), scale=(0.15, 0.12, 0.35),
                                  comps=[c_render("sphere", "rat")])], active=False))
    return out


# --- the player, the enemy, the controller, the screen ---------------------------------------------

def build_actors():
    out = [obj("GameController", (0, 0, 0), tag="GameController")]
    U = LEVELS["U"]
    # the player: inactive while lying in bed; the morning switches it on
    player = obj("Player", (3.1, U + 1.4, 9.0), rot=(0, 270, 0), tag="Player", layer=0, active=False, comps=[
        {"type": "CharacterCapsule", "radius": 0.4, "height": 2.76, "center": [0, 0, 0], "stepOffset": 0.3,
         "slopeLimit": 50}, c_audio("ping")],
        children=[
            obj("playerHead", (0, 0.786, 0), children=[
                obj("Main Camera", (0, 0, 0), tag="MainCamera", comps=[
                    c_camera(60, 0.05, 35), {"type": "AudioListener"}, c_audio("ping")],
                    children=[obj("seeHolder", (0, 0, 0.1)), obj("doorOpener", (0, 0, 0.1)),
                              obj("handHolder", (0.3, -0.3, 0.5), children=items.hand_models())])]),
            obj("checkGround", (0, -1.2, 0)),
            # where a released item appears, in front of him at chest height; the plank further out
            obj("dropPoint", (0, 0.2, 0.75)),
            obj("dropPointPlanka", (0, 0.2, 1.1)),
            obj("playerSounds", (0, 0, 0), comps=[c_audio("ping")]),
            obj("fallSoundHolder", (0, 0, 0), comps=[c_audio("noise_burst", loop=True)]),
        ])
    # The lying-in-bed rig goes off when the player gets up; the bed view stays, so that the end of
    # a day can show it again while the player is switched off (it gives way while the player is on).
    in_bed = obj("playerInBed", (1.45, U + 0.95, 9.0), rot=(0, 90, 0))
    bed_view = obj("playerInBedView", (1.45, U + 0.95, 9.0), rot=(0, 90, 0), children=[
        obj("animationHolder", (0, 0, 0), children=[
            obj("playerInBedCam", (0, 0.25, -0.55), rot=(-70, 0, 0), comps=[
                c_camera(60, 0.05, 35), {"type": "AudioListener"}])])])
    out += [player, in_bed, bed_view]

    # the enemy
    vs = LEVELS["G"]
    vorla = obj("VorlaParent", (2.5, vs, 10.5), rot=(0, 90, 0), tag="vorla", comps=[
        {"type": "NavAgent", "speed": 1.2, "angularSpeed": 240, "acceleration": 8, "stoppingDistance": 0.5,
         "radius": 0.4, "height": 1.8},
        c_kinematic(),
        {"type": "CapsuleCollider", "center": [0, 1.1, 0], "radius": 0.35, "height": 2.2}],
        children=[
            obj("animationHolder", (0, 0, 0), children=[
                *figure.enemy_body(obj, c_render),
                figure.enemy_eyes(obj, c_render, "VorlaEyes"),
            ]),
            obj("VorlaEye", (0, 2.12, 0.2), comps=[c_camera(70, 0.1, 30, enabled=False)]),
            obj("doorRay", (0, 1.2, 0.35)),
            obj("checkGround", (0, 0.6, 0)),
            obj("bearTrapSP", (0, 0.1, 0.9)),
            obj("vorlaSounds", (0, 2.0, 0), comps=[c_audio("heartbeat", spatial=1)]),
            obj("vorlaTrigger", (0, 0, 0), layer=8, comps=[c_box((1.8, 2.4, 1.8), (0, 1.2, 0.4), trigger=True)]),
            # only while the pepper has blinded her (a touch wakes her); off, it does not widen the
            # volume in which she notices the player close by
            obj("vorlaCloseTrigger", (0, 0, 0), layer=8, active=False,
                comps=[c_box((3.5, 2.4, 3.5), (0, 1.2, 0), trigger=True)]),
            obj("vorlaLock", (0, 2.12, 0.3), active=False),
            obj("VorlaEyeLock", (0, 2.12, 0.3), active=False),
            obj("VorlaBlindSensor", (0, 1.2, 0), active=False, layer=8,
                comps=[c_box((1, 2, 1), trigger=True)]),
        ])
    out.append(vorla)
    out.append(marker("VorlaStartPos", "G", 2.5, 10.5, rot=(0, 90, 0)))
    return out


def ui_rect(amin, amax, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "UiRect", "anchorMin": [amin[0], amin[1], 0], "anchorMax": [amax[0], amax[1], 0],
            "pivot": [pivot[0], pivot[1], 0], "sizeDelta": [size[0], size[1], 0],
            "anchoredPosition": [pos[0], pos[1], 0]}


def ui_image(name, amin, amax, pos=(0, 0), size=(0, 0), color=(1, 1, 1, 1), sprite="", active=None,
             children=None, button=False, raycast=True, key=None, focus_key=False):
    comps = [ui_rect(amin, amax, pos, size),
             {"type": "Image", "color": vec(color), "sprite": sprite, "raycastTarget": raycast}]
    if button:
        comps.append({"type": "Button"})
    if key:  # the desktop key / controller button that presses it (engine KeyBindings)
        comps.append({"type": "KeyButton", "control": key})
    if focus_key:  # the window losing the focus presses it too
        comps.append({"type": "KeyButton", "control": "FocusLost"})
    return obj(name, (0, 0, 0), comps=comps, active=active, children=children)


def ui_text(name, text, amin=(0.5, 0.5), amax=(0.5, 0.5), pos=(0, 0), size=(800, 120), font=48, active=None):
    return obj(name, (0, 0, 0), active=active, comps=[ui_rect(amin, amax, pos, size),
                                                      {"type": "Text", "text": text, "fontSize": font,
                                                       "color": [0.85, 0.8, 0.7, 1]}])


# The on-screen controls that have a key (engine KeyBindings), in the controls page's order.
CONTROL_NAMES = ["Action", "Crouch", "Hide", "Place", "Fire", "Spray", "Struggle", "Pause"]


def build_ui():
    full = ((0, 0), (1, 1))
    kids = [
        # touch controls (off while the player lies in bed)
        obj("swipe", (0, 0, 0), comps=[{"type": "TouchLookPad", "areaX": 0.4, "areaY": 0, "areaWidth": 0.6,
                                        "areaHeight": 1, "sensitivity": 36}]),
        obj("joystick", (0, 0, 0), active=False, comps=[
            {"type": "TouchStick", "areaX": 0, "areaY": 0, "areaWidth": 0.4, "areaHeight": 0.7, "radius": 100}],
            children=[ui_image("joystickRingTexture", (0, 0), (0, 0), (200, 200), (220, 220), (1, 1, 1, 0),
                               "joystickRing", raycast=False),
                      ui_image("joystickTexture", (0, 0), (0, 0), (200, 200), (110, 110), (1, 1, 1, 0),
                               "joystickKnob", raycast=False)]),
        ui_image("crouchButton", (1, 0), (1, 0), (-120, 140), (130, 130), (1, 1, 1, 0.5), "stand", False,
                 button=True, key="Crouch"),
        ui_image("optionButton", (1, 1), (1, 1), (-70, -70), (90, 90), (1, 1, 1, 0.5), "options", False,
                 button=True, key="Pause", focus_key=True),
        ui_image("mittPrick", (0.5, 0.5), (0.5, 0.5), (0, 0), (8, 8), (1, 1, 1, 0.6), "dot", False, raycast=False),
        ui_image("mittenRing", (0.5, 0.5), (0.5, 0.5), (0, 0), (40, 40), (1, 1, 1, 0.4), "ring", False,
                 raycast=False),
        obj("allBedButtons", (0, 0, 0), children=[
            ui_image("bedButton%d" % i, (1, 0), (1, 0), (-280, 140), (130, 130), (1, 1, 1, 0.6), "hide", False,
                     button=True, key="Hide") for i in (1, 2, 3)] + [
            ui_image(n, (1, 0), (1, 0), (-280, 140), (130, 130), (1, 1, 1, 0.6), "hide", False, button=True,
                     key="Hide") for n in ("CoffinButton1", "CoffinButton2", "CarButton")]),
        obj("dropButtonHolder", (0, 0, 0), children=[
            ui_image("dropButton", (1, 0), (1, 0), (-420, 140), (110, 110), (1, 1, 1, 0.5), "drop", False,
                     button=True, key="Place")]),
        obj("shootButtonHolder", (0, 0, 0), children=[
            ui_image("arrowButton", (1, 0), (1, 0), (-280, 300), (110, 110), (1, 1, 1, 0.5), "trap", False,
                     button=True, key="Fire"),
            ui_image("shootButton", (1, 0), (1, 0), (-280, 300), (110, 110), (1, 1, 1, 0.5), "trap", False,
                     button=True, key="Fire"),
            ui_image("sprayButton", (1, 0), (1, 0), (-280, 300), (110, 110), (1, 1, 1, 0.5), "trap", False,
                     button=True, key="Spray")]),
        ui_image("placeObjectButton", (1, 0), (1, 0), (-420, 300), (110, 110), (1, 1, 1, 0.5), "drop", False,
                 button=True, key="Place"),
        ui_image("useRemoteButton", (1, 0), (1, 0), (-420, 300), (110, 110), (1, 1, 1, 0.5), "open", False,
                 button=True, key="Action"),
        ui_image("pickupButton", (1, 0), (1, 0), (-120, 300), (110, 110), (1, 1, 1, 0.5), "pickup", False,
                 button=True, key="Action"),
        # above the fire buttons, clear of the action button: both show when the hand's ray meets
        # something on a door (the cell door's pins) while the door's own ray meets the door
        ui_image("openDoorButton", (1, 0), (1, 0), (-280, 460), (110, 110), (1, 1, 1, 0.5), "open", False,
                 button=True, key="Action"),
        ui_image("trapButton", (0.5, 0), (0.5, 0), (0, 160), (140, 140), (1, 1, 1, 0.6), "trap", False, button=True,
                 key="Struggle"),
        ui_image("trapBar", (0.5, 0), (0.5, 0), (0, 60), (400, 24), (0.8, 0.1, 0.1, 0.8), "bar", False),
        ui_image("removeBar", (0.5, 0), (0.5, 0), (0, 90), (400, 24), (1, 1, 1, 0.8), "bar", False),
        # the overlays of being stuck in a trap and of her blow
        ui_image("bloodScreenStuck", full[0], full[1], color=(0.55, 0, 0, 0), active=False, raycast=False),
        ui_image("bloodScreenHit", full[0], full[1], color=(0.7, 0, 0, 0), active=False, raycast=False),
        ui_image("bloodscreen", full[0], full[1], color=(0.5, 0, 0, 0.5), active=False, raycast=False,
                 children=[ui_image("bloodscreenImage", full[0], full[1], color=(0.6, 0, 0, 0.4), raycast=False)]),
        obj("allTexts", (0, 0, 0), children=[
            ui_text("haveToLeaveText", "I have to get out of this house.", pos=(0, -200), font=36, active=False),
            ui_text("CantopenDoorYetText", "The door is still locked.", pos=(0, -200), font=36, active=False),
            ui_text("VorlaMessage", "Practice: she does not hunt you, but keep out of her sight.", pos=(0, 250),
                    font=30, active=False),
            ui_text("playerGetExtraDay", "You earned one more day.", pos=(0, 200), font=40, active=False),
            ui_text("needCarkeyText", "I need the car key.", pos=(0, -200), font=36, active=False),
            ui_text("garageportLockedText", "The garage door is locked.", pos=(0, -200), font=36, active=False),
            ui_text("allaBooksSkylt", "You found all eight books.", pos=(0, 200), font=40, active=False),
        ] + items.hint_texts(ui_text)),
        # black screen on top of the controls; the day images on top of the black screen
        ui_image("blackScreenTexture", full[0], full[1], color=(0, 0, 0, 1), raycast=False),
    ]
    for i in range(1, 7):
        kids.append(ui_image("day%d" % i, (0.5, 0.5), (0.5, 0.5), (0, 0), (900, 300), (0.02, 0.02, 0.02, 0), "",
                             raycast=False))
        kids.append(ui_text("day%dText" % i, "Day %d" % i, font=96))
    kids.append(ui_image("day5LastDay", (0.5, 0.5), (0.5, 0.5), (0, 0), (900, 300), (0.02, 0.02, 0.02, 0), "",
                         raycast=False))
    kids.append(ui_text("day5LastDayText", "Day 5 - the last day", font=80))
    # the in-game options: over everything, a full-screen catcher so no touch reaches the controls
    # below while the game is paused
    def ig_label(t, font=32):
        return ui_text("Label", t, (0, 0), (1, 1), size=(0, 0), font=font)
    kids.append(ui_image("optionMenu", full[0], full[1], color=(0, 0, 0, 0.85), active=False, children=[
        ui_text("pausedText", "Paused", pos=(0, 250), font=64),
        ui_text("sensitivityCaption", "Look sensitivity", pos=(-300, 120), size=(300, 60), font=30),
        obj("sensitivitySlider", (0, 0, 0), comps=[
            ui_rect((0.5, 0.5), (0.5, 0.5), (60, 120), (420, 30)),
            {"type": "Image", "color": [0.15, 0.12, 0.1, 1], "sprite": "", "raycastTarget": True},
            {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0,
             "fill": "Canvas/optionMenu/sensitivitySlider/fill"}],
            children=[obj("fill", (0, 0, 0), comps=[ui_rect((0, 0), (1, 1)),
                                                    {"type": "Image", "color": [0.6, 0.1, 0.1, 1], "imageType": 1,
                                                     "fillMethod": 0, "raycastTarget": False}])]),
        ui_image("closeButton", (0.5, 0.5), (0.5, 0.5), (0, -20), (320, 90), (0.35, 0.03, 0.03, 1), button=True,
                 key="Pause", children=[ig_label("Resume")]),
        ui_image("homeButton", (0.5, 0.5), (0.5, 0.5), (-180, -150), (300, 80), (0.35, 0.03, 0.03, 1),
                 children=[ig_label("Home", 28)]),
        ui_image("menuButton", (0.5, 0.5), (0.5, 0.5), (180, -150), (300, 80), (0.35, 0.03, 0.03, 1), button=True,
                 children=[ig_label("Main menu", 28)]),
        obj("controlsButton", (0, 0, 0), comps=[
            ui_rect((0.5, 0.5), (0.5, 0.5), (0, -260), (300, 70)),
            {"type": "Image", "color": [0.35, 0.03, 0.03, 1], "sprite": "", "raycastTarget": True},
            {"type": "Button", "onClick": ["Canvas/optionMenu/controlsButton:Toggle"]},
            {"type": "controlsPage", "page": "Canvas/optionMenu/controlsPage",
             "list": "Canvas/optionMenu/controlsPage/keyList"}], children=[ig_label("Controls", 28)]),
        # the keys and controller buttons of every control, over the rest of the panel
        ui_image("controlsPage", full[0], full[1], color=(0.02, 0.02, 0.02, 0.97), active=False, children=[
            ui_text("controlsTitle", "Controls", pos=(0, 300), font=44),
            ui_text("keyList", "", pos=(0, -200), size=(900, 80), font=24),
        ] + [
            # one row per control: a click, then the next key pressed, remaps it
            obj("row" + c, (0, 0, 0), comps=[
                ui_rect((0.5, 0.5), (0.5, 0.5), (0, 230 - 48 * i), (820, 42)),
                {"type": "Image", "color": [0.12, 0.1, 0.09, 1], "sprite": "", "raycastTarget": True},
                {"type": "Button", "onClick": ["Canvas/optionMenu/controlsPage/row%s:Pick" % c]},
                {"type": "controlKeyRow", "control": c, "label": "Canvas/optionMenu/controlsPage/row%s/Label" % c,
                 "pageHolder": "Canvas/optionMenu/controlsButton"}],
                children=[ig_label("", 24)])
            for i, c in enumerate(CONTROL_NAMES)
        ] + [
            obj("backButton", (0, 0, 0), comps=[
                ui_rect((0.5, 0.5), (0.5, 0.5), (0, -290), (300, 70)),
                {"type": "Image", "color": [0.35, 0.03, 0.03, 1], "sprite": "", "raycastTarget": True},
                {"type": "Button", "onClick": ["Canvas/optionMenu/controlsButton:Toggle"]},
                {"type": "KeyButton", "control": "Pause"}], children=[ig_label("Back", 28)]),
        ]),
    ]))
    canvas = obj("Canvas", (0, 0, 0), comps=[{"type": "Canvas", "sortOrder": 0, "referenceResolution": [1280, 720, 0],
                                               "matchWidthOrHeight": 0.5}], children=kids)
    return [canvas]


def build_sound():
    """Sound holders; the clips are placeholders until the game's sounds are made."""
    holders = [
        ("ljudHolder", "ping", False, False, None),          # the shared sound-effects holder
        ("soundHolder", "ping", False, False, None),         # the day image sound
        ("soundHolder2", "bird_chirp", True, True, None),    # house ambience
        ("musicHolder", "heartbeat", True, True, False),
        ("musicHolderNightmare", "heartbeat", True, True, False),
        ("kliverUrBedLjud", "door_creak", False, True, False),
        ("Sound1", "noise_burst", True, True, None),
        ("Sound2", "bird_chirp", True, True, None),
        ("Sound3", "noise_burst", True, True, None),
        ("SoundIn", "noise_burst", True, True, None),
        ("SoundOut", "bird_chirp", True, True, None),
        ("teddyMusicHolder", "heartbeat", True, True, None),
        ("VorlaHuntMusicHolder", "heartbeat", True, True, None),
        ("spraySoundHolder", "noise_burst", False, False, False),
        ("nightSoundHolder", "night_ambience", True, True, None),   # the night outside
        ("momHuntMusicHolder", "hunt_music", True, False, None),    # a second music over the main one
    ]
    kids = []
    for name, clip, loop, play, active in holders:
        vol = 0.0 if name in ("soundHolder2", "Sound1", "Sound2", "Sound3", "SoundIn", "SoundOut",
                              "teddyMusicHolder", "VorlaHuntMusicHolder", "nightSoundHolder",
                              "momHuntMusicHolder") else 1.0
        kids.append(obj(name, (8, 2, 6), active=active, comps=[c_audio(clip, loop, play, vol)]))
    kids.append(obj("savedValue", (0, 0, 0)))
    kids.append(obj("scriptC", (0, 0, 0)))
    kids.append(obj("adsPauseContinueButton", (0, 0, 0), active=False))
    # moonlight: a weak, cold directional light
    kids.append(obj("moonlight", (8, 20, 6), rot=(50, -30, 0), comps=[
        {"type": "Light", "lightType": 0, "color": [0.45, 0.52, 0.7], "intensity": 0.15}]))
    return kids


# Behaviours and extra components by object name or path; later work fills this in. Each entry is
# a list of component dicts appended to that object's components.
EXTRA_COMPONENTS = {
    # "GameController": [{"type": "startNewDay", ...}, {"type": "endDay", ...}, ...],
    # "Player": [{"type": "FPSControllerNEW", ...}],
    # "VorlaParent": [{"type": "EnemyAIVorla", ...}],
    # "door1": [{"type": "OpenCloseDoors", ...}],
}
# Object keys to override by name or path, e.g. {"VorlaParent": {"active": False}}.
OBJECT_OVERRIDES = {}

# Which object each scene reference of the day cycle points at (for those wiring the behaviours).
REFERENCES = {
    "doorRoom1": "door1", "doorRoom2": "door2", "clipPlaneHolder": "Player/playerHead/Main Camera",
    "playerCam": "Player/playerHead/Main Camera", "Vorla": "VorlaParent", "VorlaEye": "VorlaParent/VorlaEye",
    "VorlaEyeColor": "VorlaParent/animationHolder/VorlaEyeColor", "gameController": "GameController",
    "animationHolder (bed)": "playerInBedView/animationHolder", "playerInBedCam": "playerInBedView/animationHolder/playerInBedCam",
    "animationHolder (enemy)": "VorlaParent/animationHolder", "VorlaSkin": "VorlaParent/animationHolder/VorlaSkin",
    "VorlaBone": "VorlaParent/animationHolder/VorlaBone", "spiderPos": "spiderPos", "Spider": "Spider",
}


def apply_extras(objs):
    def walk(o, path):
        p = path + "/" + o["name"] if path else o["name"]
        for key in dict.fromkeys((o["name"], p)):  # a root's name is its path: apply once
            if key in EXTRA_COMPONENTS:
                o.setdefault("components", []).extend(EXTRA_COMPONENTS[key])
            if key in OBJECT_OVERRIDES:
                o.update(OBJECT_OVERRIDES[key])
        for c in o.get("children", []):
            walk(c, p)
    for o in objs:
        walk(o, "")


def build_scene():
    objs = []
    objs += build_actors()
    objs += build_house()
    objs += build_rooms()
    objs += build_yard()
    objs += build_markers()
    objs += build_sound()
    objs += build_ui()
    weapons.build(objs, sys.modules[__name__])
    traps.build(objs, sys.modules[__name__])  # the traps' objects (traps.py)
    maniac.build(objs, sys.modules[__name__])  # the maniac, its woodshed and the bats (maniac.py)
    spider.build(objs, sys.modules[__name__])  # the attic spider, its volumes, plate and hatch (spider.py)
    mechanisms.build(objs, sys.modules[__name__])  # the mechanisms' objects (mechanisms.py)
    gameover.add_to(objs, sys.modules[__name__])  # the game-over films, the cradle, the car ending
    creatures.build(objs, sys.modules[__name__])  # rats, mannequin, ghost's fading, flying head (creatures.py)
    car.add_to(objs, sys.modules[__name__])  # the car's escape: the wall, the cameras, its buttons (car.py)
    objs += visibility.build(obj, group, ROOMS, PLAN, LEVELS, HOLES, SLAB, wall_height)
    # The game's behaviours, wired by object path (behaviours.py).
    paths = {}

    def index(o, path):
        p = path + "/" + o["name"] if path else o["name"]
        paths.setdefault(o["name"], []).append(p)
        for c in o.get("children", []):
            index(c, p)
    for o in objs:
        index(o, "")

    def path_of(name):
        if "/" in name:
            return name
        found = paths.get(name, [])
        if len(found) != 1:
            sys.exit("housegen: '%s' names %d objects; wire it by path" % (name, len(found)))
        return found[0]
    for path, comps in behaviours.wire(path_of, list(paths)).items():
        EXTRA_COMPONENTS.setdefault(path, []).extend(comps)
    exitdoor.apply(sys.modules[__name__], objs, path_of)
    keys.apply(sys.modules[__name__], objs, path_of)  # the other locks and sockets (keys.py)
    creatures.place_starter(objs)  # the flying head's starter under the book keys.py placed
    apply_extras(objs)
    settings = {
        "navigation": {"agentRadius": 0.4, "agentHeight": 1.8, "agentMaxClimb": 0.35, "agentMaxSlope": 45,
                       "cellSize": 0.15, "cellHeight": 0.1},
        # With the fog option the view ends at 18 m: thick enough to fade out well before that,
        # and to read across a room.
        "fog": {"enabled": False, "color": list(NIGHT), "mode": "exponentialSquared", "density": 0.1},
    }
    return {"settings": settings, "objects": objs}


# --- floor plans ----------------------------------------------------------------------------------

SVG_COLORS = {"room": "#f4efe6", "wall": "#333", "doorway": "#f4efe6", "arch": "#f4efe6", "window": "#7fb2d9",
              "door": "#a0522d", "stairs": "#c9b58f", "waypoint": "#c0392b", "hide": "#e67e22",
              "marker": "#2c3e50", "volume": "#8e44ad", "creak": "#16a085", "item": "#2980b9",
              "piece": "#d35400", "fixture": "#7f8c8d", "furniture": "#b8a98a", "gravel": "#d8d2c4"}


def svg_plan(level):
    items = [p for p in PLAN if p["level"] == level]
    if level == "G":
        xmin, xmax, zmin, zmax = -14, 34, -16, 32
    else:
        xmin, xmax, zmin, zmax = -2, 18, -2, 14
    s = 40 if level != "G" else 16
    W = (xmax - xmin) * s
    H = (zmax - zmin) * s + 30

    def X(x):
        return (x - xmin) * s

    def Z(z):
        return (zmax - z) * s + 30

    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
           'font-family="sans-serif">' % (W, H, W, H),
           '<rect width="100%%" height="100%%" fill="%s"/>' % ("#cfd8c0" if level == "G" else "#fff"),
           '<text x="8" y="20" font-size="16">%s (floor at y = %s m) — north is up</text>' % (
               LEVEL_NAMES[level], r(LEVELS[level]))]

    def rect(p, color, stroke="none", op=1.0):
        x0, z1 = p["x"] - p["w"] / 2, p["z"] + p["d"] / 2
        return '<rect x="%s" y="%s" width="%s" height="%s" fill="%s" stroke="%s" opacity="%s"/>' % (
            r(X(x0)), r(Z(z1)), r(max(p["w"] * s, 1)), r(max(p["d"] * s, 1)), color, stroke, op)

    order = ["gravel", "room", "furniture", "stairs", "wall", "doorway", "arch", "window", "door", "fixture",
             "hide", "volume", "creak", "item", "piece", "marker", "waypoint"]
    fs = 11 if level != "G" else 9
    for kind in order:
        for p in items:
            if p["kind"] != kind:
                continue
            if kind in ("room",):
                out.append(rect(p, SVG_COLORS[kind], "#999"))
                out.append('<text x="%s" y="%s" font-size="%d" fill="#777" text-anchor="middle">%s</text>' % (
                    r(X(p["x"])), r(Z(p["z"] - p["d"] / 2) - 6), fs + 2, p["name"]))
            elif kind == "stairs":
                out.append(rect(p, SVG_COLORS[kind], "#806a40"))
                y0 = Z(p["z"] - p["d"] / 2)
                steps = 12
                for k in range(1, steps):
                    yy = y0 - p["d"] * s * k / steps
                    out.append('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="#806a40" stroke-width="1"/>' % (
                        r(X(p["x"] - p["w"] / 2)), r(yy), r(X(p["x"] + p["w"] / 2)), r(yy)))
                label = "up" if p.get("up") else "down"
                out.append('<text x="%s" y="%s" font-size="%d" text-anchor="middle">%s ↑N</text>' % (
                    r(X(p["x"])), r(Z(p["z"])), fs, label))
            elif kind in ("wall", "doorway", "arch", "window", "gravel", "furniture"):
                out.append(rect(p, SVG_COLORS[kind], op=0.9 if kind != "furniture" else 0.7))
            elif kind == "door":
                out.append(rect(p, SVG_COLORS[kind]))
                out.append('<text x="%s" y="%s" font-size="%d" fill="%s">%s</text>' % (
                    r(X(p["x"]) + 3), r(Z(p["z"]) - 3), fs, SVG_COLORS[kind], p["name"]))
            elif kind == "hide":
                out.append(rect(p, SVG_COLORS[kind], "#000", 0.85))
                out.append('<text x="%s" y="%s" font-size="%d" text-anchor="middle">%s</text>' % (
                    r(X(p["x"])), r(Z(p["z"]) + 4), fs, p["name"]))
            elif kind in ("volume", "creak"):
                out.append(rect(p, SVG_COLORS[kind], SVG_COLORS[kind], 0.25))
                if kind == "volume":
                    out.append('<text x="%s" y="%s" font-size="%d" fill="%s">%s</text>' % (
                        r(X(p["x"] - p["w"] / 2)), r(Z(p["z"] - p["d"] / 2) + fs), fs - 1, SVG_COLORS[kind],
                        p["name"]))
            elif kind == "waypoint":
                out.append('<circle cx="%s" cy="%s" r="%d" fill="%s"/>' % (r(X(p["x"])), r(Z(p["z"])),
                                                                       9 if level != "G" else 7, SVG_COLORS[kind]))
                out.append('<text x="%s" y="%s" font-size="%d" fill="#fff" text-anchor="middle">%s</text>' % (
                    r(X(p["x"])), r(Z(p["z"]) + 4), fs, p["name"][3:]))
            else:
                out.append('<circle cx="%s" cy="%s" r="3" fill="%s"/>' % (r(X(p["x"])), r(Z(p["z"])),
                                                                      SVG_COLORS[kind]))
                out.append('<text x="%s" y="%s" font-size="%d" fill="%s">%s</text>' % (
                    r(X(p["x"]) + 4), r(Z(p["z"]) - 2), fs - 1, SVG_COLORS[kind], p["name"]))
    # legend
    lx = 8
    for kind in ("door", "window", "stairs", "hide", "waypoint", "volume", "creak", "item", "piece", "marker"):
        out.append('<rect x="%d" y="%d" width="10" height="10" fill="%s"/>' % (lx, H - 14, SVG_COLORS[kind]))
        out.append('<text x="%d" y="%d" font-size="10">%s</text>' % (lx + 13, H - 5, kind))
        lx += 80
    out.append("</svg>")
    return "\n".join(out) + "\n"


# Materials of the house: name -> (shader, colour). Written to content/materials/NAME.json.
MATERIALS = {
    "attic_boards": ("Mobile/Diffuse", (0.42, 0.33, 0.24)), "bath_tiles": ("Mobile/Diffuse", (0.72, 0.76, 0.74)),
    "bed_linen": ("Mobile/Diffuse", (0.78, 0.75, 0.68)), "blood": ("Mobile/Diffuse", (0.35, 0.02, 0.02)),
    "brass": ("Mobile/Diffuse", (0.62, 0.5, 0.25)), "car_paint": ("Mobile/Diffuse", (0.25, 0.32, 0.28)),
    "cobweb": ("Legacy Shaders/Transparent/VertexLit", (0.85, 0.85, 0.85, 0.35)),
    "coffin_wood": ("Mobile/Diffuse", (0.2, 0.12, 0.08)), "coffin_wood_old": ("Mobile/Diffuse", (0.27, 0.22, 0.16)),
    "concrete": ("Mobile/Diffuse", (0.45, 0.45, 0.43)), "door_exit": ("Mobile/Diffuse", (0.3, 0.16, 0.1)),
    "door_wood": ("Mobile/Diffuse", (0.45, 0.3, 0.18)), "enamel": ("Mobile/Diffuse", (0.85, 0.84, 0.78)),
    "fabric_red": ("Mobile/Diffuse", (0.45, 0.1, 0.1)), "fence": ("Mobile/Diffuse", (0.35, 0.28, 0.2)),
    "glass": ("Legacy Shaders/Transparent/VertexLit", (0.3, 0.36, 0.48, 0.35)),  # old panes, night behind
    "grass": ("Mobile/Diffuse", (0.2, 0.3, 0.15)), "gravel": ("Mobile/Diffuse", (0.55, 0.52, 0.47)),
    "kitchen_tiles": ("Mobile/Diffuse", (0.6, 0.58, 0.5)), "metal": ("Mobile/Diffuse", (0.4, 0.4, 0.42)),
    "metal_bars": ("Mobile/Diffuse", (0.25, 0.25, 0.27)), "painting": ("Mobile/Diffuse", (0.4, 0.32, 0.2)),
    "picture_frame": ("Mobile/Diffuse", (0.55, 0.42, 0.18)), "plaster": ("Mobile/Diffuse", (0.7, 0.68, 0.62)),
    "porcelain": ("Mobile/Diffuse", (0.9, 0.9, 0.88)), "rat": ("Mobile/Diffuse", (0.25, 0.22, 0.2)),
    "roof": ("Mobile/Diffuse", (0.22, 0.2, 0.2)), "rope": ("Mobile/Diffuse", (0.55, 0.47, 0.33)),
    "rubber": ("Mobile/Diffuse", (0.08, 0.08, 0.08)), "sauna_wood": ("Mobile/Diffuse", (0.6, 0.45, 0.28)),
    "siding": ("Mobile/Diffuse", (0.48, 0.12, 0.08)), "spider": ("Mobile/Diffuse", (0.08, 0.06, 0.05)),
    "stone": ("Mobile/Diffuse", (0.38, 0.37, 0.35)), "teddy": ("Mobile/Diffuse", (0.55, 0.38, 0.2)),
    "vorla_dress": ("Mobile/Diffuse", (0.12, 0.1, 0.12)), "vorla_face": ("Mobile/Diffuse", (0.62, 0.55, 0.5)),
    "vorla_hair": ("Mobile/Diffuse", (0.72, 0.72, 0.7)), "vorla_shawl": ("Mobile/Diffuse", (0.25, 0.22, 0.3)),
    "vorla_skin": ("Mobile/Diffuse", (0.66, 0.58, 0.52)), "vorla_figure": ("Mobile/Diffuse", (1, 1, 1)),
    "VorlaEyes": ("Unlit/Color", (0.5882353, 0.5882353, 0.5882353)),
    "wallpaper": ("Mobile/Diffuse", (0.52, 0.46, 0.36)), "water": ("Mobile/Diffuse", (0.05, 0.08, 0.1)),
    "window_frame": ("Mobile/Diffuse", (0.8, 0.78, 0.72)), "wood_dark": ("Mobile/Diffuse", (0.28, 0.18, 0.11)),
    "wood_floor": ("Mobile/Diffuse", (0.4, 0.28, 0.17)), "wood_light": ("Mobile/Diffuse", (0.6, 0.5, 0.36)),
    "wood_plank": ("Mobile/Diffuse", (0.5, 0.4, 0.28)), "wood_stairs": ("Mobile/Diffuse", (0.36, 0.25, 0.15)),
}


def used_materials(objs):
    found = set()

    def walk(o):
        for c in o.get("components", []):
            if c["type"] == "MeshRenderer":
                found.update(c["materials"])
        for ch in o.get("children", []):
            walk(ch)
    for o in objs:
        walk(o)
    return found


# --- the plan document ----------------------------------------------------------------------------

# What the game's behaviours need of the scene -> the object names that provide it.
NEEDS = [
    ("Game controller (day cycle, capture, exit door, car)", ["GameController"]),
    ("Player (tag Player, capsule r 0.4 h 2.76)", ["Player"]),
    ("Player head, camera (tag MainCamera), floor-ray origin", ["playerHead", "Main Camera", "checkGround"]),
    ("Lying-in-bed rig with its camera and clip holder", ["playerInBed", "animationHolder", "playerInBedCam"]),
    ("Where the player wakes / is put back each morning", ["PlayerStartPos", "PlayerSpawn"]),
    ("Enemy root (tag vorla), eyes, door and floor probes", ["VorlaParent", "VorlaEye", "VorlaEyeColor", "doorRay",
                                                             "VorlaSkin", "VorlaBone", "bearTrapSP"]),
    ("Enemy start position", ["VorlaStartPos"]),
    ("Patrol waypoints", ["Nav%d" % i for i in range(1, 17)]),
    ("Room doors locked again on day 2 / day 3 (doorRoom1, doorRoom2)", ["door1", "door2"]),
    ("Inner doors (reset clip InnerdoorClose)", ["door1", "door2", "door3", "door4"]),
    ("Small doors (SmallDoorClose)", ["door5", "door6", "door10"]),
    ("Wardrobe doors (Garde1Close) and their hiding volumes", ["door7", "door8", "door9", "gardeTrigger1",
                                                               "gardeTrigger2", "gardeTrigger3"]),
    ("Drawers type 1 (Loda1Close)", ["loda1", "loda2", "loda11", "loda12"]),
    ("Drawers type 2 (Loda2Close)", ["loda%d" % i for i in range(3, 11)]),
    ("Fridge, kitchen cabinet doors", ["kylDoor"] + ["kitchenDoor%d" % i for i in range(1, 7)]),
    ("Glass cabinets (living room VRL/VRR, hall L/R)", ["vitrinDoor1", "vitrinDoor2", "vitrinDoor3", "vitrinDoor4"]),
    ("Main exit door (tag exitdoor) and its locks", ["exitDoor", "exitDoorInside", "lampa1", "lampa2", "planka1",
                                                     "planka2", "hangLock", "extraLock", "extraLockHard",
                                                     "extraLockExtreme"]),
    ("Code places / battery places of the extra locks", ["padlockCodePL%d" % i for i in range(1, 6)] +
     ["battery%d" % i for i in range(1, 6)]),
    ("Back door, attic door, sauna door, cell door", ["backDoor", "vindDoor", "bastuDoor", "prisonDoor"]),
    ("Old swing doors and their carving obstacle", ["oldDoor", "oldDoorLeft", "oldDoorStop"]),
    ("Sauna: bar, door obstacle, lever, volume, steam", ["bastuBom", "bastuDoorCarv", "bastuSpak", "BastuTrigger",
                                                         "bastuSteamHolder"]),
    ("Prison cell: pins, sparkles, bars, camera", ["Sprint1", "Sprint2", "Sparkle1", "Sparkle2", "prisonGaller",
                                                   "prisonGallerColliders", "closePrisonDoorSimple",
                                                   "prisonDoorTrigger", "cameraSee", "Kameralampa"]),
    ("Hiding beds: bed, button volume, hidden view, enemy point, stand-up point",
     ["bed1", "bedTrigger1", "bedCam1Holder", "BedCam1", "bedtargetTemp1", "bedStandPos1", "bed2", "bedTrigger2",
      "bedCam2Holder", "bedtargetTemp2", "bedStandPos2", "bed3", "bedTrigger3", "bedCam3Holder", "bedtargetTemp3",
      "bedStandPos3"]),
    ("Coffin in the house", ["coffin4", "coffinTrigger4", "coffinHead1", "coffinLock", "coffintargetTemp4",
                             "PlayerCoffinPos"]),
    ("Coffin in the backyard", ["coffinBY", "coffinTriggerBY", "coffinHead2", "coffinLockBY", "coffintargetTempBY",
                                "PlayerCoffinBYPos"]),
    ("Car (tag car), trunk, bonnet, front sensor, hidden view", ["car", "baklucka", "motorhuv", "carSensorFront",
                                                                "carHead", "carTrigger", "cartargetTemp",
                                                                "PlayerCarPos"]),
    ("Garage port (clip garageportOpen) and its latch (tag garageport)", ["garagePort", "garagePortLatch"]),
    ("Crawl hole", ["crawlHoleTrigger"]),
    ("Ventilation duct and the volume inside it", ["ventDuct", "crawlVentilTrumma"]),
    ("Well and winch (tag brunnsvev)", ["brunn", "brunnsvev"]),
    ("Spider, its nest, point and start", ["Spider", "spiderNest", "spiderPos", "SpiderStartPos"]),
    ("Jump window: window, inside/outside points, can-jump volumes, cameras",
     ["jumpWindow", "PlayerInPos", "PlayerOutPos", "CanJumpOut", "CanJumpIn", "camIndoor", "camOutdoor",
      "holeCollider"]),
    ("Fall-timer volumes", ["fallTimerTrigger1", "fallTimerTrigger2"]),
    ("The attic's weak floor over the chute, the volume that drops it", ["weakFloor", "triggerFallFloor"]),
    ("The well's ambience volume and its landing volume", ["wellSoundTrigger", "wellLandTrigger"]),
    ("Ambience volumes: cellar stairs, night outside and inside, forest", ["cellarSoundIn", "cellarSoundOut",
                                                                          "nightSoundHigh1", "nightSoundHigh2",
                                                                          "nightSoundLow1", "nightSoundLow2",
                                                                          "forestSoundTrigger"]),
    ("Reset floor (tag resetfloor) and reset point", ["resetFloor", "playerResetPos", "resetFloorTrigger"]),
    ("Creaking floors (groups of trigger volumes, `VorlaHear` on each member)", ["KnarrandeGolv",
                                                                               "KnarrandeGolvExtreme"]),
    ("Clock (`klockaRinger`, clip Klocka) and the volume in front of it (`klockaTrigger`)", ["klocka",
                                                                                            "klockaTrigger"]),
    ("Her near volume (`vorlaSeePlayerTrigger`) and the pepper wake-up volume", ["vorlaTrigger",
                                                                                 "vorlaCloseTrigger"]),
    ("Picture frame, delivery volume, piece places", ["tavla", "tavelbitTrigger", "tavelBitPlace1", "tavelBitPlace2",
                                                      "tavelBitPlace3"]),
    ("Teddy and its home", ["Teddy", "TeddyPos"]),
    ("Nightmare dressing", ["bloodHanging", "rats", "bloodOnBed", "bats"]),
    ("Door bells", ["doorklocka1", "doorklocka2"]),
    ("Sound holders", ["ljudHolder", "soundHolder", "soundHolder2", "musicHolder", "musicHolderNightmare",
                       "kliverUrBedLjud", "Sound1", "Sound2", "Sound3", "SoundIn", "SoundOut", "teddyMusicHolder",
                       "VorlaHuntMusicHolder", "spraySoundHolder", "bedSound1", "bedSound2", "bedSound3",
                       "nightSoundHolder", "momHuntMusicHolder", "cricketsHolder", "forestSound", "generator"]),
]

SCREEN_NEEDS = [
    ("Touch stick and its two images", "joystick, joystickTexture, joystickRingTexture"),
    ("Look pad", "swipe"),
    ("Crouch, options, centre dot, centre ring", "crouchButton, optionButton, mittPrick, mittenRing"),
    ("Hide buttons", "allBedButtons/bedButton1..3, CoffinButton1, CoffinButton2, CarButton"),
    ("Other buttons and bars", "dropButtonHolder/dropButton, shootButtonHolder, pickupButton, openDoorButton, "
                               "trapButton, trapBar, removeBar"),
    ("Black screen (full screen, starts black)", "blackScreenTexture"),
    ("Day images and texts", "day1..day6, day5LastDay, day1Text..day6Text, day5LastDayText"),
    ("Hints and messages", "allTexts/haveToLeaveText, CantopenDoorYetText, VorlaMessage, playerGetExtraDay, "
                           "needCarkeyText, garageportLockedText"),
    ("Blood overlay", "bloodscreen, bloodscreenImage"),
]


def world_positions(objs):
    """Name -> first world position; children of rotated parents are reported at the parent."""
    found = {}

    def walk(o, base, rotated, parent_pos):
        p = o["position"]
        pos = parent_pos if rotated else (base[0] + p[0], base[1] + p[1], base[2] + p[2])
        found.setdefault(o["name"], pos)
        rot = rotated or any(abs(a) > 1e-9 for a in o.get("rotation", [0, 0, 0]))
        for c in o.get("children", []):
            walk(c, pos, rot, pos)
    for o in objs:
        walk(o, (0, 0, 0), False, (0, 0, 0))
    return found


def where(pos):
    x, y, z = pos
    if (x, y, z) == (0, 0, 0):
        return "group (see its members)"
    if y < LEVELS["B"] - 1:
        return "under the whole plot"
    level = max((lv for lv in LEVELS if LEVELS[lv] <= y + 0.3), key=lambda lv: LEVELS[lv], default="B")
    for lv, name, x0, x1, z0, z1, *_ in ROOMS:
        if lv == level and x0 <= x <= x1 and z0 <= z <= z1:
            return "%s, %s" % (LEVEL_NAMES[lv].split(" and")[0].lower(), name.lower())
    if 19 <= x <= 26 and -4 <= z <= 4:
        return "garage"
    if z > 12:
        return "backyard"
    if z < 0:
        return "front yard"
    return "yard"


def fmt_pos(p):
    return "(%s, %s, %s)" % tuple(r(v) for v in p)


def house_md(scene):
    pos = world_positions(scene["objects"])
    lines = [open(os.path.join(os.path.dirname(__file__), "house_intro.md"), encoding="utf-8").read().rstrip(), ""]
    lines += ["## What the scene needs → object name → where", "",
              "Positions are world coordinates in metres (x east, y up, z north) of the object's origin; a door's",
              "origin is its hinge. Objects marked *off* start inactive; the day cycle or a mechanism switches them on.",
              "", "| What the scene needs | Object | Where | Position |", "|---|---|---|---|"]
    inactive = set()

    def collect(o, off):
        off = off or o.get("active") is False
        if off:
            inactive.add(o["name"])
        for c in o.get("children", []):
            collect(c, off)
    for o in scene["objects"]:
        collect(o, False)
    for need, names in NEEDS:
        for i, n in enumerate(names):
            if n not in pos:
                sys.exit("house.md names a missing object: " + n)
            lines.append("| %s | `%s`%s | %s | %s |" % (need if i == 0 else "", n, " *off*" if n in inactive else "",
                                                       where(pos[n]), fmt_pos(pos[n])))
    lines += ["", "Screen (children of `Canvas`, laid out on a 1280 × 720 reference):", "",
              "| What the screen needs | Objects |", "|---|---|"]
    for need, names in SCREEN_NEEDS:
        lines.append("| %s | %s |" % (need, names))
    lines += ["", "## Item layouts", "",
              "Five layouts of plain markers, all *off*; the first morning switches one layout on. Item objects are",
              "placed at (or parented to) these markers.", "", "| Layout | Markers |", "|---|---|"]
    for k, n in enumerate(LAYOUT_SIZES, start=1):
        cells = ["`%s` %s %s" % (layout_name(k, i), where(pos[layout_name(k, i)]), fmt_pos(pos[layout_name(k, i)]))
                 for i in range(1, n + 1)]
        lines.append("| %d | %s |" % (k, "<br>".join(cells)))
    lines += ["", "## Picture pieces and creaking floors", "", "| Group | Members |", "|---|---|"]
    for g in ("tavelBitPlace1", "tavelBitPlace2", "tavelBitPlace3"):
        k = g[-1]
        lines.append("| `%s` *off* | %s |" % (g, "<br>".join("`tavelBit%s_%d` %s %s" % (
            k, i, where(pos["tavelBit%s_%d" % (k, i)]), fmt_pos(pos["tavelBit%s_%d" % (k, i)])) for i in range(1, 5))))
    for g, spots, prefix in (("KnarrandeGolv", CREAKING, "knarr"), ("KnarrandeGolvExtreme", CREAKING_EXTREME, "knarrX")):
        lines.append("| `%s` *off* | %s |" % (g, "<br>".join("`%s%d` %s %s" % (
            prefix, i + 1, where(pos["%s%d" % (prefix, i + 1)]), fmt_pos(pos["%s%d" % (prefix, i + 1)]))
            for i in range(len(spots)))))
    lines += ["", "## Furniture the morning tidies up", "",
              "Each piece is an instance of its own prefab `content/prefabs/<name>.json` (written by the generator)",
              "standing at its home marker `<name>Pos`; `furnitureControlls` on `GameController` holds the 26",
              "prefabs as templates and the homes. Every piece is a dynamic body the player's capsule pushes",
              "(`pushRigidbody`): a picture stands on its rail `<name>Rail` by the wall and falls once shoved off",
              "it; the enemy steers round every other piece (a steering navigation obstacle). The child `fallSensor` (layer 8) is",
              "a trigger just past the top of a standing piece, or round a plate or a picture, with the",
              "falling-noise member and its impact clip: it meets a floor tagged \"golv\" only once the piece",
              "lies on it. The marker template is \"TempNavObjects\".", "",
              "| Piece | Where | Position | Noise member | Impact clip |", "|---|---|---|---|---|"]
    for n in FURNITURE_NAMES:
        sensor = PIECE_PREFABS[n]["children"][1]["components"][2]
        clip = ", ".join(sensor.get("ObjectLjudList", [])) or sensor.get("ObjectLjud", "")
        lines.append("| `%s` | %s | %s | `%s` | %s |" % (n, where(pos[n]), fmt_pos(pos[n]), PIECE_KINDS[n], clip))
    lines += ["", "## Noise and sight volumes", "",
              "| Volume | Component | What it does |", "|---|---|---|",
              "| `knarr1`..`knarr%d`, `knarrX1`..`knarrX%d` | `VorlaHear` (clip %s) | the player steps on a creaking "
              "board: she hears him there (the morning switches one group on by difficulty) |" % (
                  len(CREAKING), len(CREAKING_EXTREME), behaviours.CREAK_SOUND),
              "| `klockaTrigger` | `klockaTrigger` | the clock `klocka` strikes (`klockaRinger`, clip clock_strike) "
              "and she hears it |",
              "| `VorlaParent/vorlaTrigger` | `vorlaSeePlayerTrigger` | a player close by in it is seen while she "
              "is turned to him |",
              "| `gardeTrigger1`..`gardeTrigger3` | `gardeTrigger` | a player in the wardrobe counts as hidden |",
              "| `carTrigger` | `vorlaStandCarTrigger` | she stands beside the car |",
              "| `BedCam1`..`BedCam3` | `bedEyes`, `bedEyes2`, `bedEyes3` | the view from under a bed turns to her "
              "when she peers under it |",
              "| `prisonDoorTrigger` *off* | `vorlaClosePrisondoor` | the cell door: her short search there, the "
              "player walking out |"]
    return "\n".join(lines) + "\n"


FURNITURE_NAMES = ["LitetBordVR", "LampaVR", "TavlaVR", "RumBVTavla", "RumBVLampa", "LjusstakeHall", "LjusstakeHall2",
                   "LjusstakeCellar", "LitenTavla1", "LitenTavla2", "LitenTavla3", "TavlaSR1", "ChairSR1", "Galge",
                   "LampaSR2", "LitetBordSR3", "TavlaSR3", "TavlaKitchen", "Tallrik1", "Tallrik2", "Tallrik3",
                   "GallerDoor", "WoodenBox", "Pedistal", "ManikinDoll", "MetalCanOuthouse"]


# Textures the nightmare swaps (content/textures/NAME.png, 64 x 64): a plain and a stained sheet,
# a landscape and a dark picture. Each is a pattern function (u, v in 0..1) -> (r, g, b).
def _linen(u, v):
    w = 0.92 + 0.06 * ((int(u * 16) + int(v * 16)) % 2)
    return (w, w, w * 0.96)


def _linen_bloody(u, v):
    d = math.hypot(u - 0.45, v - 0.55) + 0.05 * math.sin(u * 23) * math.cos(v * 17)
    return (0.45, 0.03, 0.03) if d < 0.28 else _linen(u, v)


def _landscape(u, v):
    if v > 0.55:
        return (0.55 + 0.3 * v, 0.65 + 0.2 * v, 0.9)
    hill = 0.35 + 0.08 * math.sin(u * 9)
    return (0.3, 0.55, 0.25) if v < hill else (0.45, 0.6, 0.35)


def _nightmare(u, v):
    eye = min(math.hypot(u - 0.35, v - 0.6), math.hypot(u - 0.65, v - 0.6))
    if eye < 0.06:
        return (0.9, 0.85, 0.6)
    mouth = abs(v - 0.3 - 0.05 * math.sin(u * 12)) < 0.03 and 0.25 < u < 0.75
    return (0.5, 0.02, 0.02) if mouth else (0.08 + 0.05 * v, 0.05, 0.06)


TEXTURES = {"linen": _linen, "linen_bloody": _linen_bloody, "painting_landscape": _landscape,
            "painting_nightmare": _nightmare}


def write_png(path, size, pixel):
    import struct
    import zlib
    raw = b""
    for j in range(size):
        row = [b"\x00"]
        for i in range(size):
            rgb = pixel((i + 0.5) / size, 1 - (j + 0.5) / size)
            row.append(bytes(max(0, min(255, int(c * 255))) for c in rgb) + b"\xff")
        raw += b"".join(row)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def check_pieces_clear(objects):
    """Every loose piece stands clear of the house's fixed and kinematic solids (walls, fixtures, shut
    leaves and lids): one that starts inside a wall is thrown out of it by the physics at the first
    step (into a shaft, onto her way) and falls with a noise before the player has done anything.
    Turned objects are left out (no axis-aligned bounds). Returns "piece inside solid" lines."""
    solids, pieces = [], []

    def walk(o, at, moving):
        if o.get("rotation"):
            return
        pos = [at[i] + o.get("position", [0, 0, 0])[i] for i in range(3)]
        comps = o.get("components", [])
        moving = moving or any(c["type"] == "Body" and not c.get("isKinematic") for c in comps)
        if "prefab" in o and o["prefab"] in PIECE_PREFABS:
            size = PIECE_PREFABS[o["prefab"]]["children"][0]["scale"]
            pieces.append((o["name"], [pos[i] - size[i] / 2 for i in range(3)], [pos[i] + size[i] / 2 for i in range(3)]))
        elif not moving:
            scale = o.get("scale", [1, 1, 1])
            for c in comps:
                if c["type"] == "BoxCollider" and not c.get("isTrigger"):
                    size = [c.get("size", [1, 1, 1])[i] * scale[i] for i in range(3)]
                    centre = [pos[i] + c.get("center", [0, 0, 0])[i] for i in range(3)]
                    solids.append((o["name"], [centre[i] - size[i] / 2 for i in range(3)],
                                   [centre[i] + size[i] / 2 for i in range(3)]))
        for ch in o.get("children", []):
            walk(ch, pos, moving)

    for o in objects:
        walk(o, [0, 0, 0], False)
    eps = 0.005  # resting on a floor, a table or its rail is touching, not overlapping
    return ["%s inside %s" % (pn, sn) for pn, plo, phi in pieces for sn, slo, shi in solids
            if all(plo[i] < shi[i] - eps and phi[i] > slo[i] + eps for i in range(3))]


def main():
    scene = build_scene()
    models.apply(scene["objects"], PIECE_PREFABS, MATERIALS)
    models.apply_own(scene["objects"], PIECE_PREFABS, PLAN, LEVELS, ROOMS, MATERIALS)
    sounds.assign(scene["objects"] + list(PIECE_PREFABS.values()))
    sounds.add_captions(scene["objects"])
    stuck = check_pieces_clear(scene["objects"])
    if stuck:
        sys.exit("housegen: loose pieces start inside the house's solids: " + "; ".join(stuck))
    os.makedirs(os.path.join(ROOT, "content", "textures"), exist_ok=True)
    for name, pattern in sorted(TEXTURES.items()):
        write_png(os.path.join(ROOT, "content", "textures", name + ".png"), 64, pattern)
    surfaces.write(ROOT, write_png)
    missing = used_materials(scene["objects"]) - set(MATERIALS)
    if missing:
        sys.exit("materials without a definition: " + ", ".join(sorted(missing)))
    os.makedirs(os.path.join(ROOT, "content", "materials"), exist_ok=True)
    for name in sorted(MATERIALS):
        shader, color = MATERIALS[name]
        with open(os.path.join(ROOT, "content", "materials", name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps({"shader": shader, "color": vec(color), **surfaces.material_fields(name)},
                               indent=1) + "\n")
    for name, prefab in sorted(sounds.assigned(items.prefabs()).items()):
        with open(os.path.join(ROOT, "content", "prefabs", name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(prefab, indent=1, ensure_ascii=False) + "\n")
    weapons.write(ROOT)
    car.write(ROOT, write_png)  # the car's clips and the cracked wall (car.py)
    traps.write(ROOT)  # the trap templates and clips
    creatures.write(ROOT, write_png)  # the rats' clips and animator, the head's sprites
    maniac.write(ROOT)  # the maniac's and the bats' clips
    spider.write(ROOT)  # the spider's animator and clips
    for name, prefab in sorted(PIECE_PREFABS.items()):
        with open(os.path.join(ROOT, "content", "prefabs", name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(prefab, indent=1, ensure_ascii=False) + "\n")
    text = json.dumps(scene, indent=1, ensure_ascii=False) + "\n"
    path = os.path.join(ROOT, "content", "scenes", "Scene.json")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    for level, suffix in (("B", "basement"), ("G", "ground"), ("U", "upper"), ("A", "attic")):
        with open(os.path.join(ROOT, "docs", "house-%s.svg" % suffix), "w", encoding="utf-8") as f:
            f.write(svg_plan(level))
    with open(os.path.join(ROOT, "docs", "house.md"), "w", encoding="utf-8") as f:
        f.write(house_md(scene))
    print("wrote %s (%d objects), %d furniture prefabs, docs/house.md and 4 floor plans" % (
        os.path.relpath(path, ROOT), len(ALL_NAMES), len(PIECE_PREFABS)))
    if "--names" in sys.argv:
        for n in sorted(set(ALL_NAMES)):
            print(n)


if __name__ == "__main__":
    main()

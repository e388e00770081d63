"""Furniture models: which baked model (content/meshes, made by tools/modelgen from the
sweethome3d-furniture catalogues) draws which piece of the house.

A model fills its piece's box exactly (the baker stretches it to the unit box), so the piece keeps
its collider, name and size; only its look changes. A model turned a quarter for a piece is baked
as its own mesh ("sofa_180"); tools/modelgen reads PLACES to know which to bake.

yaw: where the model's front faces. 0: -z, 90: -x, 180: +z, 270: +x (toward the room).
"""

# object name -> (model, yaw[, tint]). Static pieces by their own name; loose pieces (furniture prefabs)
# by the prefab's name, where the model goes on the prefab's "model" child.
PLACES = {
    "dresserBedroom/dresser": ("dresser", 0),
    "dresserGuest/dresser": ("dresser", 180),
    "cradle": ("cradle", 0),
    "bathtub": ("bath", 90),
    "washbasin": ("washbasin", 90),
    "sofa": ("sofa", 180),
    "glassCabinetVR": ("glass_cabinet", 90, "model_wood"),
    "fridgeBody": ("fridge", 270, "model_aged"),
    "kitchenTable": ("cloth_table", 0, "model_linen"),
    "hallCabinet": ("wardrobe2", 270, "model_wood"),
    "diningTable": ("table", 0),
    "bench": ("bench", 90),
    "atticChest": ("chest", 0),
}
PREFAB_PLACES = {
    "ChairSR1": ("chair", 0),
    "LitetBordSR3": ("bedside_table", 0),
    "LitetBordVR": ("drawers", 180, "model_wood"),
    "LampaSR2": ("lamp", 0),
    "LampaVR": ("lamp", 0),
    "RumBVLampa": ("lamp", 0),
}

# Library models put on an object as a child "model" of their own, where the object's parts are
# several boxes the game needs (colliders, the mattress with its nightmare texture, the lids that
# open): object -> (model, yaw, child position, child size, children whose boxes the model replaces
# and that keep only their colliders).
BED = ("iron_bed", 270, (0.0, 0.6, 0.0), (2.26, 1.2, 1.62), ("frame", "headboard"))
CHILD_MODELS = {
    "bed1": BED,
    "bed2": BED,
    "bed3": BED,
    "car": ("car", 180, (0.0, 0.8, 0.0), (1.84, 1.6, 4.3), ("carBody", "carCabin", "wheel0", "wheel1", "wheel2",
                                                            "wheel3")),
}

# The models' colours are in their vertices; the material lights them, and a tint ages the
# bright white of a modern piece into old wood, yellowed linen or enamel.
MATERIAL = "model"
MATERIALS = {
    MATERIAL: ("Mobile/Diffuse", (1.0, 1.0, 1.0)),
    "model_wood": ("Mobile/Diffuse", (0.55, 0.38, 0.24)),
    "model_linen": ("Mobile/Diffuse", (0.78, 0.72, 0.6)),
    "model_aged": ("Mobile/Diffuse", (0.8, 0.76, 0.66)),
}


# The house's own shapes (tools/modelgen/shapes.py), baked at a design size and stretched, like a
# library model, to the box of the piece they draw: mesh -> (shape, (w, h, d)).
OWN = {
    "door_leaf": ("door_leaf", (1.48, 3.0, 0.08)),
    "wardrobe_front": ("wardrobe_front", (1.4, 3.05, 0.06)),
    "wardrobe_side": ("wardrobe_side", (0.1, 3.2, 1.1)),
    "cornice": ("cornice", (1.72, 0.14, 1.16)),
    "coffin": ("coffin", (2.1, 0.7, 0.8)),
    "coffin_lid": ("coffin_lid", (2.15, 0.06, 0.85)),
    "candlestick": ("candlestick", (0.15, 0.5, 0.15)),
    "clock_case": ("clock_case", (0.6, 2.4, 0.4)),
    "door_casing_140": ("door_casing", (1.62, 3.11, 0.28)),
    "door_casing_180": ("door_casing", (2.02, 3.11, 0.28)),
    "window_sash": ("window_sash", (1.4, 1.6, 0.1)),
    "window_sash_small": ("window_sash", (0.9, 1.0, 0.1)),
}
OWN_CREDIT = {"title": "Doors, door casings, window sashes, coffins, candlesticks, the clock case",
              "creator": "the game's model generator", "licence": "the game's own",
              "source": "tools/modelgen/shapes.py"}

# Pieces still drawn as plain boxes, and why (the rest of the house's boxes are walls, floors,
# ceilings, steps and the small parts of mechanisms):
PLAIN = {
    "bed mattress and pillow": "the mattress carries the nightmare's bloody linen texture; boxes of linen read as bedding",
    "kitchen cabinet, fridge and glass cabinet fronts": "small flat fronts: a box is what they are",
    "the car's bonnet and boot lid": "they open, hinged: the car model has a hole where each closes",
    "pictures": "a flat frame; its texture is the picture and the nightmare swaps it",
    "the garage port and wide openings (2.2 m and more)": "no casing: a plain opening in rough wall",
    "items (keys, tools, the teddy, weapons)": "held and placed by the game's item code; issue of their own",
    "the mannequin (ManikinDoll)": "it turns to look at the player in the nightmare: it goes with her figure's work",
    "kitchen counters, the sauna's benches, the cell's bars, the attic's planks": "boards and slabs: a textured box is their shape",
}


def mesh_name(model, yaw):
    return model if yaw % 360 == 0 else "%s_%d" % (model, yaw % 360)


def bakes():
    """Every (mesh, model, yaw) from the libraries the house draws."""
    out = {}
    for model, yaw, *_ in list(PLACES.values()) + list(PREFAB_PLACES.values()) + list(CHILD_MODELS.values()):
        out[mesh_name(model, yaw)] = (model, yaw % 360)
    return out


def _set_model(o, model, yaw, where, tint=MATERIAL):
    if tint not in MATERIALS:
        raise SystemExit("housegen: %s: no model tint %s" % (where, tint))
    for c in o.get("components", []):
        if c.get("type") == "MeshRenderer":
            c["mesh"] = mesh_name(model, yaw)
            c["materials"] = [tint]
            return
    raise SystemExit("housegen: %s has no renderer for its model" % where)


def apply(objects, prefabs, materials):
    """Puts the models on their pieces; every listed piece must exist (a renamed piece is an error,
    not a silently plain box)."""
    found = {}

    def walk(o, parent):
        path = (parent + "/" if parent else "") + o["name"]
        for key in {o["name"], "/".join(path.split("/")[-2:])}:
            if key in PLACES:
                found.setdefault(key, []).append(o)
        for ch in o.get("children", []):
            walk(ch, path)

    for o in objects:
        walk(o, "")
    missing = set(PLACES) - set(found)
    if missing:
        raise SystemExit("housegen: models for pieces not in the house: " + ", ".join(sorted(missing)))
    for key, objs in sorted(found.items()):
        if len(objs) > 1:
            raise SystemExit("housegen: model key %s names %d objects; name it by parent/name" % (key, len(objs)))
        model, yaw, *tint = PLACES[key]
        _set_model(objs[0], model, yaw, key, *tint)
    for name, (model, yaw, *tint) in PREFAB_PLACES.items():
        if name not in prefabs:
            raise SystemExit("housegen: model for a furniture prefab not in the house: " + name)
        child = next(ch for ch in prefabs[name]["children"] if ch["name"] == "model")
        _set_model(child, model, yaw, name + "/model", *tint)
    materials.update(MATERIALS)


def _own(o, child, mesh, material=None):
    """Draws `child` of `o` (or `o` itself) with one of the house's own shapes."""
    target = o if child is None else next((c for c in o.get("children", []) if c["name"] == child), None)
    if target is None:
        raise SystemExit("housegen: %s has no part %s for its model" % (o["name"], child))
    for c in target.get("components", []):
        if c.get("type") == "MeshRenderer":
            c["mesh"] = mesh
            if material:
                c["materials"] = [material]
            return
    raise SystemExit("housegen: %s/%s has no renderer for its model" % (o["name"], child))


def _walk(objects):
    stack = list(objects)
    while stack:
        o = stack.pop()
        yield o
        stack.extend(o.get("children", []))


def apply_own(objects, prefabs, plan, levels, rooms=(), materials=()):
    """The house's own shapes on its doors, wardrobes, coffins, candlesticks, clock and windows,
    the library models that stand in for several boxes (beds, the car), a casing round every
    doorway and arch up to 1.8 m wide, and the rooms' own wall covering inside the outer walls."""
    counts = {"lining": _line_outer_walls(objects, rooms, levels, materials)}
    for o in _walk(objects):
        names = {c["name"] for c in o.get("children", [])}
        if {"panel", "handle"} <= names:
            _own(o, "panel", "door_leaf")
            counts["door"] = counts.get("door", 0) + 1
        elif o["name"] in ("door7", "door8", "door9"):
            _own(o, "panel", "wardrobe_front")
            counts["wardrobe front"] = counts.get("wardrobe front", 0) + 1
        if o["name"].startswith("wardrobe") and {"back", "sideL", "sideR", "top"} <= names:
            _own(o, "sideL", "wardrobe_side")
            _own(o, "sideR", "wardrobe_side")
            o["children"].append({"name": "cornice", "position": [0, 3.27, 0.03], "scale": list(OWN["cornice"][1]),
                                  "components": [{"type": "MeshRenderer", "mesh": "cornice", "materials": ["wood_dark"]}]})
            counts["wardrobe"] = counts.get("wardrobe", 0) + 1
        if o["name"].startswith("coffin") and "box" in names:
            _own(o, "box", "coffin")
            lock = next(c for c in o["children"] if c["name"] != "box")
            _own(lock, "lid", "coffin_lid")
            counts["coffin"] = counts.get("coffin", 0) + 1
        if o["name"] == "klocka":
            _own(o, "clockCase", "clock_case")
            counts["clock"] = 1
        if o["name"] in CHILD_MODELS:
            model, yaw, pos, size, hide = CHILD_MODELS[o["name"]]
            for ch in o["children"]:
                if ch["name"] in hide:
                    ch["components"] = [c for c in ch.get("components", []) if c.get("type") != "MeshRenderer"]
            o["children"].append({"name": "model", "position": list(pos), "scale": list(size), "components": [
                {"type": "MeshRenderer", "mesh": mesh_name(model, yaw), "materials": [MATERIAL]}]})
            counts[model] = counts.get(model, 0) + 1
    for name, prefab in prefabs.items():
        if name.startswith("Ljusstake"):
            _own(prefab, "model", "candlestick", MATERIAL)
            counts["candlestick"] = counts.get("candlestick", 0) + 1
    # a handrail along each side of every flight, parallel to its slope (no collider: the walls and
    # the flight's own collider keep the player in)
    for o in list(_walk(objects)):
        slope = next((c for c in o.get("children", []) if c["name"] == "StairColliderC"), None)
        if slope is None:
            continue
        (cx, cy, cz), (w, _, length) = slope["position"], slope["scale"]
        for side, sign in (("L", -1), ("R", 1)):
            o["children"].append({"name": "handrail" + side, "position": [round(cx + sign * (w / 2 - 0.07), 4),
                                                                         round(cy + 0.95, 4), cz],
                                  "rotation": list(slope["rotation"]), "scale": [0.06, 0.07, round(length - 0.5, 4)],
                                  "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["wood_dark"]}]})
        counts["stair rails"] = counts.get("stair rails", 0) + 2
    # window sashes over the panes (the pane keeps its collider and its glass)
    windows = next(o for o in objects if o["name"] == "Windows")
    sashes = []
    for o in list(_walk(objects)):
        mats = [c.get("materials") for c in o.get("components", []) if c.get("type") == "MeshRenderer"]
        if mats and mats[0] == ["glass"] and (o in windows["children"] or o["name"] == "jumpWindow"):
            sx, sy, sz = o["scale"]
            across_z = sx < sz
            w = sz if across_z else sx
            mesh = "window_sash_small" if w < 1.1 else "window_sash"
            sash = {"name": o["name"] + "Sash", "position": list(o["position"]),
                    "scale": [w, sy, 0.1], "components": [
                        {"type": "MeshRenderer", "mesh": mesh, "materials": ["window_frame"]}]}
            if across_z:
                sash["rotation"] = [0, 90, 0]
            if o["name"] == "jumpWindow":
                # it swings open with the pane: the sash rides on it (the pane is 5 cm thick)
                # (the pane's own axes: its thickness along x, 5 cm)
                sash.update(position=[0, 0, 0], scale=[1, 1, 2], rotation=[0, 90, 0])
                o.setdefault("children", []).append(sash)
            else:
                sashes.append(sash)
    windows["children"].extend(sashes)
    counts["window"] = len(sashes) + 1
    # casings round the doorways and arches
    casings = []
    for p in plan:
        if p["kind"] not in ("doorway", "arch"):
            continue
        along_x = p["w"] > p["d"]
        width = p["w"] if along_x else p["d"]
        if width > 1.85:
            continue
        mesh = "door_casing_140" if width < 1.5 else "door_casing_180"
        size = [width + 0.22, p["top"] + 0.11, 0.28]
        c = {"name": "casing%d" % len(casings),
             "position": [round(p["x"], 4), round(levels[p["level"]] + size[1] / 2, 4), round(p["z"], 4)],
             "scale": [round(v, 4) for v in size],
             "components": [{"type": "MeshRenderer", "mesh": mesh, "materials": ["door_wood"]}]}
        if not along_x:
            c["rotation"] = [0, 90, 0]
        casings.append(c)
    objects.append({"name": "DoorCasings", "position": [0, 0, 0], "children": casings})
    counts["casing"] = len(casings)
    return counts


def _line_outer_walls(objects, rooms, levels, materials, outer="siding"):
    """The outer walls are one box each, siding on both faces: inside, each room gets a sheet of
    its own wall covering (wallpaper, tiles) on the wall's inner face, cut at the room's ends.
    Drawn only (no collider); 1 cm thick, on the face."""
    linings = []
    for o in _walk(objects):
        if not o["name"].startswith("Walls_"):
            continue
        for piece in o.get("children", []):
            r = next((c for c in piece.get("components", []) if c.get("type") == "MeshRenderer"), None)
            if not r or r.get("materials") != [outer]:
                continue
            (px, py, pz), (sx, sy, sz) = piece["position"], piece["scale"]
            along_x = sx > sz   # the wall runs along x (its thickness is z)
            for level, name, x0, x1, z0, z1, _floor, wall_mat, _ceil in rooms:
                if wall_mat == outer:
                    continue
                if wall_mat not in materials:   # a room's own paper not drawn yet: the house's paper
                    wall_mat = "wallpaper"
                lo, hi = (x0, x1) if along_x else (z0, z1)
                at, inner_lo, inner_hi = (pz, z0, z1) if along_x else (px, x0, x1)
                a0 = max(lo, (px if along_x else pz) - (sx if along_x else sz) / 2)
                a1 = min(hi, (px if along_x else pz) + (sx if along_x else sz) / 2)
                bottom = levels[level]
                if a1 - a0 < 0.02 or not (bottom - 0.01 <= py - sy / 2 < bottom + 3.5):
                    continue
                # the room lies on one side of the wall line: which face is inside
                if abs(at - inner_lo) < 0.3:
                    face = at + (sz if along_x else sx) / 2
                    sign = 1
                elif abs(at - inner_hi) < 0.3:
                    face = at - (sz if along_x else sx) / 2
                    sign = -1
                else:
                    continue
                mid = (a0 + a1) / 2
                c = face + sign * 0.005
                pos = [mid, py, c] if along_x else [c, py, mid]
                size = [a1 - a0, sy, 0.01] if along_x else [0.01, sy, a1 - a0]
                linings.append({"name": "lining", "position": [round(v, 4) for v in pos],
                                "scale": [round(v, 4) for v in size], "components": [
                                    {"type": "MeshRenderer", "mesh": "box", "materials": [wall_mat]}]})
    objects.append({"name": "WallLinings", "position": [0, 0, 0], "children": linings})
    return len(linings)

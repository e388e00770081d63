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

# The models' colours are in their vertices; the material lights them, and a tint ages the
# bright white of a modern piece into old wood, yellowed linen or enamel.
MATERIAL = "model"
MATERIALS = {
    MATERIAL: ("Mobile/Diffuse", (1.0, 1.0, 1.0)),
    "model_wood": ("Mobile/Diffuse", (0.55, 0.38, 0.24)),
    "model_linen": ("Mobile/Diffuse", (0.78, 0.72, 0.6)),
    "model_aged": ("Mobile/Diffuse", (0.8, 0.76, 0.66)),
}


def mesh_name(model, yaw):
    return model if yaw % 360 == 0 else "%s_%d" % (model, yaw % 360)


def bakes():
    """Every (mesh, model, yaw) the house draws."""
    out = {}
    for model, yaw, *_ in list(PLACES.values()) + list(PREFAB_PLACES.values()):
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

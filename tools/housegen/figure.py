#!/usr/bin/env python3
"""Her figure: a woman from the Debian package sweethome3d-furniture (Reallusion's characters,
CC-BY 3.0), dressed as an old woman and skinned to a small skeleton her clips move.

Run as a program it bakes the figure (meshbake, then recolouring and bone weights here), writes
content/meshes/vorla_figure.mesh, her clips' bone curves and her credit:

    python3 tools/housegen/figure.py [--meshbake build/dev/tools/meshbake/meshbake]

The house generator only calls `enemy_body(obj, c_render)` for the objects under her
animationHolder: the skinned body "VorlaSkin" and the bone tree under "VorlaBone".
"""
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CATALOGUE = "/usr/share/sweethome3d/furniture/Reallusion.sh3f"
MODEL = "/reallusion/female02/female02.obj"
MESH = "vorla_figure"
MATERIAL = "vorla_figure"
TRIANGLES = 7000
# The model's size in metres after meshbake's turn (x, y, z), and how much bigger she is drawn:
# her eyes sit where her sight starts (VorlaEye, 2.12 m up).
MODEL_SIZE = (0.530413, 1.682158, 0.452493)
GROW = 1.36

# Bones in the model's metres (feet at y = 0, the model's box centred in x and z): name, parent,
# joint, end. The joint is where the bone turns; the segment joint..end is what its vertices
# hang on. Parents come before their children.
BONES = [
    ("VorlaBone", None, (-0.02, 0.90, 0.07), (-0.02, 1.00, 0.07)),
    ("spine", "VorlaBone", (-0.02, 1.00, 0.07), (-0.02, 1.38, 0.06)),
    ("head", "spine", (-0.02, 1.42, 0.06), (-0.02, 1.66, 0.07)),
    ("armUpperL", "spine", (-0.17, 1.35, 0.04), (-0.23, 1.12, -0.07)),
    ("armLowerL", "armUpperL", (-0.23, 1.12, -0.07), (-0.13, 0.94, 0.10)),
    ("armUpperR", "spine", (0.13, 1.35, 0.05), (0.17, 1.08, 0.00)),
    ("armLowerR", "armUpperR", (0.17, 1.08, 0.00), (0.25, 0.76, 0.07)),
    ("legUpperL", "VorlaBone", (-0.08, 0.86, 0.07), (-0.05, 0.48, 0.06)),
    ("legLowerL", "legUpperL", (-0.05, 0.48, 0.06), (-0.04, 0.02, -0.03)),
    ("legUpperR", "VorlaBone", (0.04, 0.86, 0.07), (0.03, 0.47, 0.02)),
    ("legLowerR", "legUpperR", (0.03, 0.47, 0.02), (0.01, 0.02, -0.02)),
]
SIDE = {"L": -1, "R": 1}
# Her eyes in the model's metres: centres and half sizes. They are a mesh of their own on the
# object "VorlaEyeColor" (whose material the teddy alarm turns red), skinned to the head bone.
EYES = [(-0.052, 1.585, 0.153), (0.012, 1.585, 0.153)]
EYE_HALF = (0.017, 0.009, 0.006)
EYES_MESH = "vorla_eyes"
BODY_X = -0.02  # the middle of her body in the model's x

# Her clothes and colours (linear RGB 0..1), put on by where a vertex is on the body.
DRESS = (0.13, 0.10, 0.12)
SHAWL = (0.17, 0.17, 0.16)
HAIR = (0.78, 0.78, 0.76)
SKIN = (0.52, 0.38, 0.32)
STOCKING = (0.24, 0.22, 0.21)
SHOE = (0.10, 0.07, 0.05)


def model_to_figure(p):
    """Model metres (feet at 0) to the figure's metres under animationHolder."""
    return (p[0] * GROW, p[1] * GROW, p[2] * GROW)


def eyes_box():
    lo = [min(e[k] - EYE_HALF[k] for e in EYES) for k in range(3)]
    hi = [max(e[k] + EYE_HALF[k] for e in EYES) for k in range(3)]
    return lo, hi


def enemy_eyes(obj, c_render, material, holder="VorlaParent/animationHolder"):
    """"VorlaEyeColor": her two eyes, following her head (the bones under `holder`)."""
    lo, hi = eyes_box()
    centre = model_to_figure([(lo[k] + hi[k]) / 2 for k in range(3)])
    size = [(hi[k] - lo[k]) * GROW for k in range(3)]
    return obj("VorlaEyeColor", tuple(round(v, 4) for v in centre), scale=tuple(round(v, 4) for v in size), comps=[
        c_render(EYES_MESH, material), {"type": "Skin", "rootBone": holder + "/VorlaBone"}])


def enemy_body(obj, c_render, holder="VorlaParent/animationHolder"):
    """The objects under her clip holder (the scene path `holder`): "VorlaSkin" (drawn, skinned to
    the bones) and the bone tree rooted at "VorlaBone", each bone at its joint, in the rest pose
    the mesh was weighted in."""
    w, h, d = (s * GROW for s in MODEL_SIZE)
    skin = obj("VorlaSkin", (0, h / 2, 0), scale=(w, h, d), comps=[
        c_render(MESH, MATERIAL),
        {"type": "Skin", "rootBone": holder + "/VorlaBone"}])
    made = {}
    root = None
    for name, parent, joint, _ in BONES:
        j = model_to_figure(joint)
        if parent is None:
            pos = j
        else:
            pj = model_to_figure(next(b[2] for b in BONES if b[0] == parent))
            pos = tuple(j[k] - pj[k] for k in range(3))
        o = obj(name, tuple(round(v, 4) for v in pos))
        made[name] = o
        if parent is None:
            root = o
        else:
            made[parent].setdefault("children", []).append(o)
    return [skin, root]


# --- her clips: bone curves added to the clips the enemy plays on animationHolder -------------

def bone_path(name):
    path = [name]
    parent = next(b[1] for b in BONES if b[0] == name)
    while parent:
        path.insert(0, parent)
        parent = next(b[1] for b in BONES if b[0] == parent)
    return "/".join(path)


STOOP = 8  # degrees her back is bent forward, always
# clip -> bone -> axis -> keys [time, degrees]; a bone or axis left out rests at 0 (the spine at STOOP)
POSES = {
    "Walk": {  # 1.2 s, a step at 0.3 and 0.9: short steps, arms swinging against the legs
        "legUpperL": {"x": [[0, -12], [0.6, 10], [1.2, -12]]},
        "legLowerL": {"x": [[0, 4], [0.3, 3], [0.6, 8], [0.9, 24], [1.2, 4]]},
        "legUpperR": {"x": [[0, 10], [0.6, -12], [1.2, 10]]},
        "legLowerR": {"x": [[0, 8], [0.3, 24], [0.6, 4], [0.9, 3], [1.2, 8]]},
        "armUpperL": {"x": [[0, 6], [0.6, -6], [1.2, 6]]},
        "armUpperR": {"x": [[0, -14], [0.6, 14], [1.2, -14]]},
        "armLowerR": {"x": [[0, -16], [0.6, -6], [1.2, -16]]},
        "VorlaBone": {"y": [[0, 4], [0.6, -4], [1.2, 4]]},
        "spine": {"x": [[0, STOOP + 4], [0.3, STOOP + 6], [0.6, STOOP + 4], [0.9, STOOP + 6], [1.2, STOOP + 4]],
                  "y": [[0, -6], [0.6, 6], [1.2, -6]]},
        "head": {"x": [[0, -6], [1.2, -6]]},
    },
    "idle": {  # 2 s: breathing, the head sinking a little
        "spine": {"x": [[0, STOOP], [1, STOOP + 2], [2, STOOP]]},
        "head": {"x": [[0, 0], [1, 3], [2, 0]]},
        "armLowerR": {"x": [[0, -4], [1, -6], [2, -4]]},
    },
    "Look": {  # 3 s, she turns left and right (the clip turns her whole): the head looks further
        "head": {"y": [[0, 0], [0.75, 20], [2.25, -20], [3, 0]], "x": [[0, 4], [1.5, 8], [3, 4]]},
        "spine": {"x": [[0, STOOP + 2], [3, STOOP + 2]], "y": [[0, 0], [0.75, 6], [2.25, -6], [3, 0]]},
    },
    "Hit": {  # 0.9 s: the grab, both hands reaching out
        "armUpperL": {"x": [[0, 0], [0.45, -75], [0.9, 0]]},
        "armLowerL": {"x": [[0, 0], [0.45, 30], [0.9, 0]]},
        "armUpperR": {"x": [[0, 0], [0.45, -80], [0.9, 0]]},
        "armLowerR": {"x": [[0, 0], [0.45, -10], [0.9, 0]]},
        "spine": {"x": [[0, STOOP], [0.45, STOOP + 10], [0.9, STOOP]]},
        "head": {"x": [[0, 0], [0.45, -12], [0.9, 0]]},
    },
    "lookBed": {  # 2 s, held: she bends down to look under a bed
        "spine": {"x": [[0, STOOP], [2, 55]]},
        "head": {"x": [[0, 0], [2, -35]]},
        "armUpperL": {"x": [[0, 0], [2, -35]]},
        "armUpperR": {"x": [[0, 0], [2, -35]]},
        "legUpperL": {"x": [[0, 0], [2, -25]]},
        "legLowerL": {"x": [[0, 0], [2, 45]]},
        "legUpperR": {"x": [[0, 0], [2, -25]]},
        "legLowerR": {"x": [[0, 0], [2, 45]]},
    },
    "arrowHit": {  # 1.5 s, held: she falls backwards, arms flung up
        "armUpperL": {"x": [[0, 0], [1.5, -110]]},
        "armUpperR": {"x": [[0, 0], [1.5, -120]]},
        "head": {"x": [[0, 0], [1.5, 25]]},
        "spine": {"x": [[0, STOOP], [1.5, -10]]},
        "legUpperR": {"x": [[0, 0], [1.5, -30]]},
    },
    "pepperHit": {  # 2 s: the hands go to her eyes, then down
        "armUpperL": {"x": [[0, 0], [0.5, -50], [1.5, -50], [2, 0]]},
        "armLowerL": {"x": [[0, 0], [0.5, 40], [1.5, 40], [2, 0]]},
        "armUpperR": {"x": [[0, 0], [0.5, -55], [1.5, -55], [2, 0]]},
        "armLowerR": {"x": [[0, 0], [0.5, -95], [1.5, -95], [2, 0]]},
        "spine": {"x": [[0, STOOP], [0.5, STOOP + 15], [1.5, STOOP + 15], [2, STOOP]]},
        "head": {"x": [[0, 0], [0.5, 15], [1.5, 15], [2, 0]]},
    },
}


def bone_curves(clip, length):
    """Every bone's x and y curve in this clip, so that whatever clip she fades to, each limb is
    posed by it (a bone one clip moved and the next did not would stay where the first left it)."""
    pose = POSES[clip]
    out = []
    for name, _, _, _ in BONES:
        for axis in ("x", "y"):
            rest = STOOP if (name, axis) == ("spine", "x") else 0
            keys = pose.get(name, {}).get(axis, [[0, rest], [length, rest]])
            out.append({"path": bone_path(name), "property": "localRotation." + axis, "interpolation": "smooth",
                        "keys": keys})
    return out


def write_clips(folder):
    """Her clips keep their own curves (the whole figure's bob, turn and fall) and events; the bone
    curves are replaced by the ones above."""
    for clip in POSES:
        path = os.path.join(folder, clip + ".json")
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        data["curves"] = [c for c in data["curves"] if not c["path"].startswith("VorlaBone")]
        data["curves"] += bone_curves(clip, data["length"])
        with open(path, "w", encoding="utf-8") as f:
            f.write(json.dumps(data, indent=1) + "\n")


# --- baking -------------------------------------------------------------------------------

def read_mesh(path):
    b = open(path, "rb").read()
    if b[:8] != b"FDMESH01":
        sys.exit("figure: %s is not a mesh file" % path)
    nv, ni = struct.unpack_from("<II", b, 8)
    verts = []
    for i in range(nv):
        f = struct.unpack_from("<8fI", b, 16 + i * 36)
        verts.append({"p": list(f[0:3]), "n": list(f[3:6]), "uv": list(f[6:8]), "c": f[8]})
    idx = list(struct.unpack_from("<%dI" % ni, b, 16 + nv * 36))
    return verts, idx


def write_skinned_mesh(path, verts, idx, bone_names):
    """FDMESH02: the FDMESH01 layout, then the bone names (uint32 count, each a uint8 length and
    its bytes) and per vertex four bone indices and four weights (bytes, weights summing to 255)."""
    out = bytearray(b"FDMESH02")
    out += struct.pack("<II", len(verts), len(idx))
    for v in verts:
        out += struct.pack("<8fI", *v["p"], *v["n"], *v["uv"], v["c"])
    out += struct.pack("<%dI" % len(idx), *idx)
    out += struct.pack("<I", len(bone_names))
    for n in bone_names:
        b = n.encode("utf-8")
        out += struct.pack("<B", len(b)) + b
    for v in verts:
        out += bytes(v["bones"]) + bytes(v["weights"])
    with open(path, "wb") as f:
        f.write(out)


def eye_mesh():
    """Two flat diamonds (eight faces each) in the unit box of the eyes, all on the head bone."""
    lo, hi = eyes_box()
    head = [b[0] for b in BONES].index("head")
    verts, idx = [], []
    for c in EYES:
        tips = [(1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)]
        base = len(verts)
        for t in tips:
            p = [c[k] + t[k] * EYE_HALF[k] for k in range(3)]
            u = [(p[k] - lo[k]) / (hi[k] - lo[k]) - 0.5 for k in range(3)]
            verts.append({"p": u, "n": list(t), "uv": [0, 0], "c": 0xFFFFFFFF, "bones": [head, 0, 0, 0],
                          "weights": [255, 0, 0, 0]})
        for a in (0, 1):
            for b in (2, 3):
                for d in (4, 5):
                    tri = [base + a, base + b, base + d]
                    pa, pb, pd = (verts[i]["p"] for i in tri)
                    e1 = [pb[k] - pa[k] for k in range(3)]
                    e2 = [pd[k] - pa[k] for k in range(3)]
                    n = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
                    out = [tips[a][k] + tips[b][k] + tips[d][k] for k in range(3)]
                    if sum(n[k] * out[k] for k in range(3)) < 0:
                        tri = [tri[0], tri[2], tri[1]]  # counter-clockwise seen from outside
                    idx += tri
    return verts, idx


def seg_distance(p, a, b):
    ab = [b[k] - a[k] for k in range(3)]
    ap = [p[k] - a[k] for k in range(3)]
    t = sum(ab[k] * ap[k] for k in range(3)) / max(sum(c * c for c in ab), 1e-9)
    t = min(max(t, 0.0), 1.0)
    q = [a[k] + ab[k] * t - p[k] for k in range(3)]
    return math.sqrt(sum(c * c for c in q))


def allowed(bone, p):
    """A limb only takes vertices on its own side of the body (the hands near the hips, the coat
    between the legs)."""
    side = SIDE.get(bone[-1]) if bone.startswith(("arm", "leg")) else None
    return side is None or (p[0] - BODY_X) * side > -0.01


def weights_for(p):
    """Nearest bones by distance to their segments, blended smoothly where two are about as near
    (the joints): up to four, as bytes summing to 255."""
    d = [(seg_distance(p, j, e), i) for i, (name, _, j, e) in enumerate(BONES) if allowed(name, p)]
    d.sort()
    near = d[0][0]
    soft = 0.025  # metres: how far past the nearest bone another still pulls
    ws = [(math.exp(-(dist - near) / soft), i) for dist, i in d[:4]]
    ws = [(w, i) for w, i in ws if w > 0.05]
    total = sum(w for w, _ in ws)
    q = [int(round(255 * w / total)) for w, _ in ws]
    q[0] += 255 - sum(q)
    bones = [i for _, i in ws] + [0] * (4 - len(ws))
    return bones, q + [0] * (4 - len(q))


def pack(c):
    # the renderer's colours are bytes of linear values, as meshbake writes them
    b = [int(round(min(max(v, 0.0), 1.0) * 255)) for v in c]
    return b[0] | (b[1] << 8) | (b[2] << 16) | (0xFF << 24)


def clothe(p, material):
    """Her colour at a point of the model: grey hair and pale skin on the head (the model's own
    hair and face materials tell which), hands, a shawl over the shoulders, a dark dress, dark
    stockings and shoes."""
    x, y, z = p
    if material == "hair":
        return HAIR
    if material == "face" or y > 1.38:
        return SKIN
    hand_l = seg_distance(p, (-0.16, 0.97, 0.09), (-0.11, 0.93, 0.11)) < 0.045
    hand_r = seg_distance(p, (0.23, 0.84, 0.06), (0.25, 0.75, 0.07)) < 0.045
    if hand_l or hand_r:
        return SKIN
    if 1.12 < y:
        return SHAWL
    if y < 0.07:
        return SHOE
    if y < 0.52:
        return STOCKING
    return DRESS


def bake(meshbake):
    with zipfile.ZipFile(CATALOGUE) as z:
        from modelgen import read_properties, catalogue_record  # noqa: E402
        # Java properties files are Latin-1 (the licence line holds a copyright sign).
        props = read_properties(z.read("PluginFurnitureCatalog.properties").decode("latin-1"))
        record = catalogue_record(props, MODEL)
        folder = MODEL.lstrip("/").rsplit("/", 1)[0] + "/"
        with tempfile.TemporaryDirectory() as tmp:
            for member in z.namelist():
                if member.startswith(folder) and not member.endswith("/"):
                    with open(os.path.join(tmp, os.path.basename(member)), "wb") as f:
                        f.write(z.read(member))
            obj_path = os.path.join(tmp, os.path.basename(MODEL))
            raw = os.path.join(tmp, "raw.mesh")
            res = subprocess.run([meshbake, obj_path, raw, "--yaw", "180", "--triangles", str(TRIANGLES)],
                                 capture_output=True, text=True)
            if res.returncode != 0:
                sys.exit("figure: meshbake: %s" % res.stderr.strip())
            baked = json.loads(res.stdout)
            size = tuple(s / 100 for s in baked["size"])  # the catalogue's models are in centimetres
            if any(abs(a - b) > 1e-3 for a, b in zip(size, MODEL_SIZE)):
                sys.exit("figure: the model's size is %s, MODEL_SIZE says %s" % (size, MODEL_SIZE))
            verts, idx = read_mesh(raw)
    # The model's materials by their baked colour: the body (clothes) is the most common, the
    # darkest of the others is the hair, the rest are the face.
    counts = {}
    for v in verts:
        counts[v["c"]] = counts.get(v["c"], 0) + 1
    body = max(counts, key=counts.get)
    others = sorted((c for c in counts if c != body), key=lambda c: sum((c >> s) & 255 for s in (0, 8, 16)))
    material = {c: "face" for c in others}
    material.update({body: "body", others[0]: "hair"})
    for v in verts:
        p = tuple((v["p"][k] + (0.5 if k == 1 else 0.0)) * MODEL_SIZE[k] for k in range(3))
        v["c"] = pack(clothe(p, material[v["c"]]))
        v["bones"], v["weights"] = weights_for(p)
    write_skinned_mesh(os.path.join(ROOT, "content", "meshes", MESH + ".mesh"), verts, idx, [b[0] for b in BONES])
    eyes, eye_idx = eye_mesh()
    write_skinned_mesh(os.path.join(ROOT, "content", "meshes", EYES_MESH + ".mesh"), eyes, eye_idx,
                       [b[0] for b in BONES])
    credit = {"model": "old_woman", "meshes": [MESH, EYES_MESH], "title": record["name"], "creator": record["creator"],
              "licence": props.get("license", ""), "source": "sweethome3d-furniture: Reallusion.sh3f " + MODEL,
              "triangles": baked["triangles"], "generator": "tools/housegen/figure.py"}
    path = os.path.join(ROOT, "content", "credits.json")
    with open(path, encoding="utf-8") as f:
        credits = json.load(f)
    credits["models"] = [m for m in credits["models"] if m.get("model") != credit["model"]] + [credit]
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(credits, indent=1, ensure_ascii=False) + "\n")
    print("%s: %d -> %d triangles, %d vertices, %d bones" % (MESH, baked["trianglesIn"], baked["triangles"],
                                                            len(verts), len(BONES)))


if __name__ == "__main__":
    sys.path.insert(0, os.path.join(ROOT, "tools", "modelgen"))
    tool = os.path.join(ROOT, "build", "dev", "tools", "meshbake", "meshbake")
    if "--meshbake" in sys.argv:
        tool = sys.argv[sys.argv.index("--meshbake") + 1]
    bake(tool)
    write_clips(os.path.join(ROOT, "content", "clips"))

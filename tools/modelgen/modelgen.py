#!/usr/bin/env python3
"""Bakes the house's furniture models into content/meshes and writes their credits.

The models come from the Debian package sweethome3d-furniture (catalogues of OBJ models under
CC0 and CC-BY 3.0 in /usr/share/sweethome3d/furniture/*.sh3f, which are zip files). Each model of
MODELS is taken out of its catalogue, baked by the meshbake tool (built with the project) into
content/meshes/NAME.mesh, and credited in content/credits.json from the catalogue's own record
(name, creator, licence). The meshes are committed; run this again only to change them:

    python3 tools/modelgen/modelgen.py [--meshbake build/dev/tools/meshbake/meshbake]
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CATALOGUES = "/usr/share/sweethome3d/furniture"

sys.path.insert(0, os.path.join(ROOT, "tools", "housegen"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import models as house_models  # noqa: E402  (which model, turned how, the house draws)
import shapes  # noqa: E402  (the house's own models)

# model name -> (catalogue file, model path in it, triangle budget[, meshbake's further options])
MODELS = {
    "sofa": ("BlendSwap-CC-0.sh3f", "/blendswap-cc-0/winchesterSofa/winchesterSofa.obj", 3000),
    "armchair": ("BlendSwap-CC-0.sh3f", "/blendswap-cc-0/winchesterArmchair/winchesterArmchair.obj", 2000),
    "chair": ("BlendSwap-CC-0.sh3f", "/blendswap-cc-0/antiqueChair/antiqueChair.obj", 1500),
    "kitchen_chair": ("BlendSwap-CC-0.sh3f", "/blendswap-cc-0/thonet/thonet.obj", 1500),
    "table": ("BlendSwap-CC-0.sh3f", "/blendswap-cc-0/oakTable/oakTable.obj", 1500),
    "cloth_table": ("BlendSwap-CC-0.sh3f", "/blendswap-cc-0/tableWithTablecloth/tableWithTablecloth.obj", 2000),
    "bedside_table": ("BlendSwap-CC-0.sh3f", "/blendswap-cc-0/bedsideTable2/bedsideTable2.obj", 1200),
    "wardrobe2": ("BlendSwap-CC-BY.sh3f", "/blendswap-cc-by/wardrobe2/wardrobe2.obj", 2000),
    "drawers": ("BlendSwap-CC-0.sh3f", "/blendswap-cc-0/drawersCabinet/drawersCabinet.obj", 1500),
    "glass_cabinet": ("BlendSwap-CC-0.sh3f", "/blendswap-cc-0/glassDoorCabinet/glassDoorCabinet.obj", 1500),
    "fridge": ("BlendSwap-CC-0.sh3f", "/blendswap-cc-0/largeFridge/largeFridge.obj", 1500),
    "washbasin": ("BlendSwap-CC-0.sh3f", "/blendswap-cc-0/washbasin/washbasin.obj", 1500),
    "bath": ("BlendSwap-CC-BY.sh3f", "/blendswap-cc-by/bath_jay_hardy/bath_jay_hardy.obj", 2000),
    "bench": ("BlendSwap-CC-0.sh3f", "/blendswap-cc-0/pianoBench/pianoBench.obj", 1000),
    "cradle": ("BlendSwap-CC-0.sh3f", "/blendswap-cc-0/babyRockingBed/babyRockingBed.obj", 2500),
    "dresser": ("BlendSwap-CC-BY.sh3f", "/blendswap-cc-by/dresserWithDrawers/dresserWithDrawers.obj", 2000),
    "chest": ("BlendSwap-CC-BY.sh3f", "/blendswap-cc-by/chest/chest.obj", 1500),
    "workbench": ("BlendSwap-CC-BY.sh3f", "/blendswap-cc-by/workbench/workbench.obj", 2500),
    "lamp": ("BlendSwap-CC-0.sh3f", "/blendswap-cc-0/lamp2/lamp2.obj", 1500),
    "wardrobe": ("BlendSwap-CC-BY.sh3f", "/blendswap-cc-by/wardrobe/wardrobe.obj", 2500),
    # the bed's iron frame only: the game draws the mattress (its linen turns bloody) and the pillow
    "iron_bed": ("Scopia.sh3f", "/scopia/iron_bed/iron_bed.obj", 1500,
                 ["--drop", "sobrecolchon_patron1.jpg.001,mattress.001"]),
    # the bonnet is the game's own (it opens over the engine bay); the boot lid closes inside the boot
    "car": ("Scopia.sh3f", "/scopia/chevrolet/chevrolet.obj", 1400,
            ["--cut", "-0.46,0.02,0.2,0.46,0.5,0.5"]),
}

# Materials of a model coloured anew, and made opaque, before it is baked: the car's paint is the
# colour of the bonnet, boot lid and loose door the game draws itself (car_paint), and its windows
# are dark glass (left out, they showed the black of its inside).
# The kitchen's tablecloth is plain old linen rather than a red check.
RECOLOUR = {"car": {"firstcolor": (0.25, 0.32, 0.28), "glass": (0.06, 0.08, 0.1), "glassfocus": (0.3, 0.3, 0.26)},
            "cloth_table": {"tablecloth": (0.92, 0.88, 0.8)}}


def recolour(folder, colours):
    """Rewrites the diffuse colour of the named materials in every MTL file of `folder` (without
    their texture, and opaque)."""
    for f in os.listdir(folder):
        if not f.endswith(".mtl"):
            continue
        path = os.path.join(folder, f)
        out, current = [], None
        with open(path, encoding="utf-8", errors="replace") as fh:
            for line in fh:
                words = line.split()
                if words and words[0] == "newmtl":
                    current = " ".join(words[1:])
                elif words and words[0] == "Kd" and current in colours:
                    line = "Kd %.4f %.4f %.4f\n" % colours[current]
                elif words and words[0] in ("d", "Tr") and current in colours:
                    line = "d 1\n"
                elif words and words[0] == "map_Kd" and current in colours:
                    continue
                out.append(line)
        with open(path, "w", encoding="utf-8") as fh:
            fh.writelines(out)


# The band above a piece's foot (metres) that the baked light darkens toward the floor.
AO_BAND = 0.3


def ao_share(props, model):
    """AO_BAND as a share of a catalogue model's height (its record's height, in centimetres)."""
    for k, v in props.items():
        if k.startswith("model#") and v == model:
            height = float(props.get("height#" + k.split("#", 1)[1], "100"))
            return min(1.0, AO_BAND * 100 / max(height, 1.0))
    return 0.3


def properties_text(data):
    """A catalogue's properties as text: UTF-8 where it is, else Latin-1 (Java's own encoding for
    properties files, in which the Scopia catalogue writes its licence's copyright sign)."""
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("latin-1")


def read_properties(text):
    """Java properties as the catalogues write them (key=value, # comments, \\uXXXX escapes)."""
    out = {}
    for line in text.splitlines():
        line = line.strip()
        if not line or line[0] in "#!" or "=" not in line:
            continue
        k, v = line.split("=", 1)
        out[k.strip()] = re.sub(r"\\u([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)), v.strip())
    return out


def catalogue_record(props, model):
    """The catalogue's record of one model: its name and creator, by the number of its model key."""
    for k, v in props.items():
        if k.startswith("model#") and v == model:
            n = k.split("#", 1)[1]
            return {"name": props.get("name#" + n, ""), "creator": props.get("creator#" + n, ""),
                    "id": props.get("id#" + n, "")}
    raise SystemExit("modelgen: %s is not in its catalogue" % model)


def bake_own(meshbake, out_dir):
    """Bakes the house's own shapes (shapes.py, as house_models.OWN lists them); their credit."""
    meshes = []
    triangles = 0
    with tempfile.TemporaryDirectory() as tmp:
        for mesh, (shape, size) in sorted(house_models.OWN.items()):
            s = shapes.SHAPES[shape](*size)
            obj = os.path.join(tmp, mesh + ".obj")
            s.write(obj)
            res = subprocess.run([meshbake, obj, os.path.join(out_dir, mesh + ".mesh"), "--triangles", "4000", "--ao", "%.3f" % min(1.0, AO_BAND / size[1])],
                                 capture_output=True, text=True)
            if res.returncode != 0:
                sys.exit("modelgen: %s: %s" % (mesh, res.stderr.strip()))
            baked = json.loads(res.stdout)
            got = [round(float(v), 2) for v in baked["size"]]
            if any(abs(g - w) > 0.011 for g, w in zip(got, size)):
                sys.exit("modelgen: %s is %s, not the %s it is drawn at" % (mesh, got, list(size)))
            meshes.append(mesh)
            triangles += baked["triangles"]
            print("%-18s %5d triangles  (own shape %s)" % (mesh, baked["triangles"], shape))
    return dict(house_models.OWN_CREDIT, model="own", meshes=meshes, triangles=triangles)


def main():
    meshbake = os.path.join(ROOT, "build", "dev", "tools", "meshbake", "meshbake")
    if "--meshbake" in sys.argv:
        meshbake = sys.argv[sys.argv.index("--meshbake") + 1]
    if not os.path.exists(meshbake):
        sys.exit("modelgen: no meshbake at %s (build the project with scripts/setup's packages)" % meshbake)
    out_dir = os.path.join(ROOT, "content", "meshes")
    os.makedirs(out_dir, exist_ok=True)
    credits = []
    baked_models = set()
    for mesh, (name, yaw) in sorted(house_models.bakes().items()):
        if name not in MODELS:
            sys.exit("modelgen: the house asks for model %s, which MODELS does not list" % name)
        cat, model, budget, *extra = MODELS[name]
        path = os.path.join(CATALOGUES, cat)
        if not os.path.exists(path):
            sys.exit("modelgen: %s missing (apt-get install sweethome3d-furniture)" % path)
        with zipfile.ZipFile(path) as z:
            props = read_properties(properties_text(z.read("PluginFurnitureCatalog.properties")))
            record = catalogue_record(props, model)
            folder = model.lstrip("/").rsplit("/", 1)[0] + "/"
            with tempfile.TemporaryDirectory() as tmp:
                for member in z.namelist():
                    if member.startswith(folder) and not member.endswith("/"):
                        target = os.path.join(tmp, os.path.basename(member))
                        with open(target, "wb") as f:
                            f.write(z.read(member))
                obj = os.path.join(tmp, os.path.basename(model))
                recolour(tmp, RECOLOUR.get(name, {}))
                res = subprocess.run([meshbake, obj, os.path.join(out_dir, mesh + ".mesh"), "--yaw", str(yaw),
                                      "--triangles", str(budget), "--ao", "%.3f" % ao_share(props, model)]
                                     + (extra[0] if extra else []),
                                     capture_output=True, text=True)
                if res.returncode != 0:
                    sys.exit("modelgen: %s: %s" % (mesh, res.stderr.strip()))
                baked = json.loads(res.stdout)
        if name in baked_models:
            continue
        baked_models.add(name)
        credits.append({"model": name, "meshes": sorted(m for m, (n, _) in house_models.bakes().items() if n == name), "title": record["name"], "creator": record["creator"] or props.get("provider", ""),
                        "licence": props.get("license", ""), "source": "sweethome3d-furniture: %s %s" % (cat, model),
                        "triangles": baked["triangles"]})
        print("%-16s %5d -> %4d triangles  %s (%s)" % (mesh, baked["trianglesIn"], baked["triangles"],
                                                       record["name"], record["creator"]))
    credits.append(bake_own(meshbake, out_dir))
    # Credits written by other generators (they name themselves in "generator") stay as they are.
    credits_path = os.path.join(ROOT, "content", "credits.json")
    if os.path.exists(credits_path):
        with open(credits_path, encoding="utf-8") as f:
            credits += [m for m in json.load(f).get("models", []) if m.get("generator")]
    with open(credits_path, "w", encoding="utf-8") as f:
        f.write(json.dumps({"models": credits}, indent=1, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()

"""Rooms and openings for the renderer's visibility (engine/visibility.h): one VisibilityRoom box per
room of the house, the garage and the yard round them, and one VisibilityOpening box per doorway,
arch and window the walls were cut with (read from the floor plan, so walls added later bring their
openings along) and per hole in a floor slab (stair wells, the chute). From inside a room the
renderer draws that room and the rooms it sees through the openings on screen; nothing else.
"""

# Rooms the house's room table does not hold: (name, level, x0, x1, z0, z1)
EXTRA_ROOMS = [
    ("Garage", "G", 19, 26, -4, 4),
]
# Everything round the house and the garage: the yard, the forecourt, the sky above the roofs.
YARD = ((-60.0, -30.0, -60.0), (80.0, 40.0, 80.0))
OPENING_KINDS = ("doorway", "arch", "window")


def _box_obj(obj, name, lo, hi, comp):
    centre = [(a + b) / 2 for a, b in zip(lo, hi)]
    size = [b - a for a, b in zip(lo, hi)]
    return obj(name, centre, comps=[{"type": comp, "size": [round(s, 3) for s in size]}])


def build(obj, group, rooms, extra_plan, levels, holes, slab, wall_height):
    """The "Visibility" group. `rooms` is the house's room table (level, name, x0, x1, z0, z1, ...);
    `extra_plan` the floor plan entries written so far."""
    out = []
    seen = set()

    def room(name, level, x0, x1, z0, z1):
        y = levels[level]
        # From the underside of its floor slab to the underside of the slab above.
        key = "Room_" + name.replace(" ", "").replace("'", "")
        assert key not in seen, key
        seen.add(key)
        out.append(_box_obj(obj, key, (x0, y - slab, z0), (x1, y + wall_height(level), z1), "VisibilityRoom"))

    for r in rooms:
        room(r[1], r[0], r[2], r[3], r[4], r[5])
    for name, level, x0, x1, z0, z1 in EXTRA_ROOMS:
        room(name, level, x0, x1, z0, z1)
    out.append(_box_obj(obj, "Room_Yard", YARD[0], YARD[1], "VisibilityRoom"))
    n = 0
    for p in extra_plan:
        if p["kind"] not in OPENING_KINDS or p["level"] not in levels:
            continue
        y = levels[p["level"]]
        bottom, top = p.get("bottom", 0), p.get("top", wall_height(p["level"]))
        lo = (p["x"] - p["w"] / 2, y + bottom, p["z"] - p["d"] / 2)
        hi = (p["x"] + p["w"] / 2, y + top, p["z"] + p["d"] / 2)
        n += 1
        out.append(_box_obj(obj, "Opening%d" % n, lo, hi, "VisibilityOpening"))
    for level, rects in sorted(holes.items()):
        y = levels[level]
        for (x0, x1, z0, z1) in rects:
            n += 1
            out.append(_box_obj(obj, "Opening%d" % n, (x0, y - slab, z0), (x1, y, z1), "VisibilityOpening"))
    return [group("Visibility", out)]

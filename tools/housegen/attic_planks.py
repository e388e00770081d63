"""The attic's boarded-up opening: three planks nailed across an old opening in the stairwell's wall,
just south of the attic door, and the volume inside the door (`stopVorla`) that knocks them loose
when she comes into the attic. Loose, each is tagged "plankawalk": the plank a player carries (to
bridge the hole of the weak floor); a player with the hammer knocks one loose himself ("plankavind").

`build(objs, h)` adds the objects (h: the housegen module); `wire(add, P)` puts the components on.
"""

A = "A"
# The planks across the opening in the west face of the stairwell's box (x 8.3, its face at 8.2),
# 1.4 m south of the attic door: names, height of each above the attic floor.
PLANKS = [("PlankaVind", 1.0), ("PlankaVind2", 1.6), ("PlankaVind3", 2.2)]
OPENING_Z = 8.9
WALL_FACE = 8.2
# Just inside the attic door, where she comes in from the stairs on every round of the attic.
VOLUME = (7.4, 11.0, (1.6, 2.6, 1.6))
TA_BORT_PLANKA = "fall_wood"


def build(objs, h):
    y = h.LEVELS[A]
    size = (0.04, 0.25, 1.3)
    planks = [h.obj(name, (WALL_FACE - size[0] / 2, y + dy, OPENING_Z), tag="plankavind",
                    comps=[{"type": "Body", "mass": 2, "isKinematic": True}, h.c_box(size)],
                    children=[h.obj("model", (0, 0, 0), scale=size, comps=[h.c_render("box", "wood_plank")])])
              for name, dy in PLANKS]
    # the dark opening they are nailed across
    hole = h.obj("atticOpening", (WALL_FACE + 0.005, y + 1.6, OPENING_Z), scale=(0.01, 1.6, 1.1),
                 comps=[h.c_render("box", "wood_dark")])
    x, z, vsize = VOLUME
    vol = h.volume("stopVorla", A, x, z, vsize)
    vol.setdefault("components", []).append(h.c_audio(TA_BORT_PLANKA, spatial=1))
    h.plan(A, "fixture", "PlankaVind", WALL_FACE, OPENING_Z)
    objs.append(h.group("AtticPlanks", planks + [hole, vol]))


def wire(add, P):
    add(P("stopVorla"), {"type": "stopVorla", "planka1": P("PlankaVind"), "planka2": P("PlankaVind2"),
                         "planka3": P("PlankaVind3"), "taBortPlanka": TA_BORT_PLANKA})

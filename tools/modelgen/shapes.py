"""The house's own models, for pieces no library model fits: panelled door leaves and wardrobe
fronts, door casings, window sashes, coffins and their lids, candlesticks, the tall clock's case and
a wardrobe's cornice.

Each shape is built at the size it is drawn (metres, OBJ's right-handed axes, front toward +z) from
boxes, prisms and lathes, written as OBJ + MTL (a colour per part) and baked by meshbake like any
library model, so the house draws it through the same path. The colours are light shades near
white that the piece's material tints, so a door keeps its door_wood colour and texture with its
panels standing out.
"""
import math
import os


class Shape:
    def __init__(self):
        self.verts, self.normals, self.faces = [], [], []   # faces: (material, [(v, n)] * 3)
        self.colours = {}

    def colour(self, name, rgb):
        self.colours[name] = rgb
        return name

    def _v(self, p):
        self.verts.append(p)
        return len(self.verts)

    def _n(self, n):
        self.normals.append(n)
        return len(self.normals)

    def tri(self, mat, a, b, c, out):
        """A triangle facing `out` (its winding is turned to counter-clockwise seen from there)."""
        e1 = [b[i] - a[i] for i in range(3)]
        e2 = [c[i] - a[i] for i in range(3)]
        n = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
        if sum(n[i] * out[i] for i in range(3)) < 0:
            b, c = c, b
        ni = self._n(_unit(out))
        self.faces.append((mat, [(self._v(a), ni), (self._v(b), ni), (self._v(c), ni)]))

    def quad(self, mat, a, b, c, d, out):
        self.tri(mat, a, b, c, out)
        self.tri(mat, a, c, d, out)

    def box(self, mat, lo, hi, skip=()):
        """An axis box; `skip` leaves out faces nobody sees ("-y": its bottom)."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        faces = {
            "+x": ([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (1, 0, 0)),
            "-x": ([(x0, y0, z0), (x0, y1, z0), (x0, y1, z1), (x0, y0, z1)], (-1, 0, 0)),
            "+y": ([(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], (0, 1, 0)),
            "-y": ([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, -1, 0)),
            "+z": ([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 0, 1)),
            "-z": ([(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0)], (0, 0, -1)),
        }
        for k, (q, out) in faces.items():
            if k not in skip:
                self.quad(mat, *q, out)

    def prism(self, mat, outline, y0, y1, inward=False, top=True, bottom=True):
        """An upright prism over a convex outline in (x, z); `inward` turns its sides to face its
        inside (the inner wall of a hollow box)."""
        cx = sum(p[0] for p in outline) / len(outline)
        cz = sum(p[1] for p in outline) / len(outline)
        for i, (ax, az) in enumerate(outline):
            bx, bz = outline[(i + 1) % len(outline)]
            mx, mz = (ax + bx) / 2 - cx, (az + bz) / 2 - cz
            nx, nz = bz - az, -(bx - ax)
            if nx * mx + nz * mz < 0:
                nx, nz = -nx, -nz
            if inward:
                nx, nz = -nx, -nz
            self.quad(mat, (ax, y0, az), (bx, y0, bz), (bx, y1, bz), (ax, y1, az), (nx, 0, nz))
        for y, want, up in ((y1, top, 1), (y0, bottom, -1)):
            if want:
                for i in range(1, len(outline) - 1):
                    a, b, c = outline[0], outline[i], outline[i + 1]
                    self.tri(mat, (a[0], y, a[1]), (b[0], y, b[1]), (c[0], y, c[1]), (0, up, 0))

    def lathe(self, mat_of, profile, segments=12):
        """A solid of revolution about y from (radius, y) points bottom to top; `mat_of(i)` names the
        material of the band from point i to i + 1. Smooth normals round, flat along the profile."""
        for i in range(len(profile) - 1):
            (r0, y0), (r1, y1) = profile[i], profile[i + 1]
            if r0 < 1e-6 and r1 < 1e-6:
                continue
            dr, dy = r1 - r0, y1 - y0
            ln = math.hypot(dr, dy) or 1.0
            ny, nr = -dr / ln, dy / ln    # the profile's outward normal
            mat = mat_of(i)
            for s in range(segments):
                a0, a1 = 2 * math.pi * s / segments, 2 * math.pi * (s + 1) / segments
                ring = [(r0, y0, a0), (r1, y1, a0), (r1, y1, a1), (r0, y0, a1)]
                pts = [(r * math.cos(a), y, r * math.sin(a)) for r, y, a in ring]
                nrm = [(nr * math.cos(a), ny, nr * math.sin(a)) for _, _, a in ring]
                mid = (nr * math.cos((a0 + a1) / 2), ny, nr * math.sin((a0 + a1) / 2))
                for tri in ((0, 1, 2), (0, 2, 3)):
                    p = [pts[k] for k in tri]
                    if _area(p) < 1e-12:
                        continue
                    self._smooth(mat, p, [nrm[k] for k in tri], mid)

    def _smooth(self, mat, p, n, out):
        e1 = [p[1][i] - p[0][i] for i in range(3)]
        e2 = [p[2][i] - p[0][i] for i in range(3)]
        c = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
        order = (0, 1, 2) if sum(c[i] * out[i] for i in range(3)) >= 0 else (0, 2, 1)
        self.faces.append((mat, [(self._v(p[k]), self._n(_unit(n[k]))) for k in order]))

    def write(self, obj_path):
        mtl_path = obj_path[:-4] + ".mtl"
        with open(mtl_path, "w") as f:
            for name, (r, g, b) in sorted(self.colours.items()):
                f.write("newmtl %s\nKd %.4f %.4f %.4f\nd 1\n" % (name, r, g, b))
        with open(obj_path, "w") as f:
            f.write("mtllib %s\n" % os.path.basename(mtl_path))
            for v in self.verts:
                f.write("v %.5f %.5f %.5f\n" % v)
            for n in self.normals:
                f.write("vn %.5f %.5f %.5f\n" % tuple(n))
            current = None
            for mat, corners in self.faces:
                if mat != current:
                    f.write("usemtl %s\n" % mat)
                    current = mat
                f.write("f %s\n" % " ".join("%d//%d" % c for c in corners))

    def triangles(self):
        return len(self.faces)


def _unit(v):
    ln = math.sqrt(sum(c * c for c in v)) or 1.0
    return tuple(c / ln for c in v)


def _area(p):
    e1 = [p[1][i] - p[0][i] for i in range(3)]
    e2 = [p[2][i] - p[0][i] for i in range(3)]
    c = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
    return math.sqrt(sum(x * x for x in c)) / 2


# --- the shapes -----------------------------------------------------------------------------------

def panelled(w, h, t, rows, cols=2, axis="z"):
    """A door leaf or a wardrobe front: a slab with raised, bevel-shaded panels on both faces,
    `rows` bands of panels from the bottom (their relative heights). axis "x": the leaf's
    thickness runs along x (a wardrobe's side)."""
    s = Shape()
    slab = s.colour("stile", (0.82, 0.8, 0.78))
    field = s.colour("panel", (1.0, 0.97, 0.93))
    edge = s.colour("bevel", (0.62, 0.6, 0.58))
    rise = t * 0.16
    core = t / 2 - rise
    length = w   # the leaf's width, whichever axis its thickness is on
    stile = min(0.14, length * 0.12)
    rail = min(0.16, h * 0.06)

    def put(mat, a0, a1, y0, y1, d0, d1, against=0):
        """A box in leaf coordinates: a across the leaf, y up, d through it; `against` (+1 or -1)
        leaves out its face lying on the slab on that side."""
        hidden = () if not against else (("-" if against > 0 else "+") + axis,)
        if axis == "z":
            s.box(mat, (a0, y0, d0), (a1, y1, d1), skip=hidden)
        else:
            s.box(mat, (d0, y0, a0), (d1, y1, a1), skip=hidden)

    put(slab, -length / 2, length / 2, -h / 2, h / 2, -core, core)
    total = sum(rows)
    inner_h = h - rail * (len(rows) + 1)
    inner_w = length - stile * (cols + 1)
    y = -h / 2 + rail
    for share in rows:
        ph = inner_h * share / total
        for c in range(cols):
            a0 = -length / 2 + stile + c * (inner_w / cols + stile)
            a1 = a0 + inner_w / cols
            bev = min(0.035, (a1 - a0) * 0.12, ph * 0.12)
            for sign in (1, -1):
                d0, d1 = sorted((sign * core, sign * (core + rise * 0.45)))
                put(edge, a0, a1, y, y + ph, d0, d1, sign)
                d0, d1 = sorted((sign * core, sign * (core + rise)))
                put(field, a0 + bev, a1 - bev, y + bev, y + ph - bev, d0, d1, sign)
        y += ph + rail
    # the stiles and rails stand as proud as the panels, so the leaf's faces are flat at the edges
    for sign in (1, -1):
        d0, d1 = sorted((sign * core, sign * (core + rise)))
        put(slab, -length / 2, -length / 2 + stile * 0.5, -h / 2, h / 2, d0, d1, sign)
        put(slab, length / 2 - stile * 0.5, length / 2, -h / 2, h / 2, d0, d1, sign)
    return s


def casing(w, top, depth=0.2):
    """The frame round a doorway on both faces of its wall: two jambs and a head, each a flat
    board with a bead along its inner edge, standing 2.5 cm proud of the wall."""
    s = Shape()
    board = s.colour("board", (0.9, 0.88, 0.85))
    bead = s.colour("bead", (1.0, 0.98, 0.95))
    bw, proud = 0.11, 0.025
    for sign in (1, -1):
        z0, z1 = sorted((sign * depth / 2, sign * (depth / 2 + proud)))
        zb0, zb1 = sorted((sign * depth / 2, sign * (depth / 2 + proud * 1.6)))
        back = "-z" if sign > 0 else "+z"
        s.box(board, (-w / 2 - bw, 0, z0), (-w / 2, top + bw, z1), skip=(back, "-y"))
        s.box(board, (w / 2, 0, z0), (w / 2 + bw, top + bw, z1), skip=(back, "-y"))
        s.box(board, (-w / 2, top, z0), (w / 2, top + bw, z1), skip=(back, "-x", "+x"))
        s.box(bead, (-w / 2 - 0.035, 0, zb0), (-w / 2, top + 0.035, zb1), skip=(back, "-y"))
        s.box(bead, (w / 2, 0, zb0), (w / 2 + 0.035, top + 0.035, zb1), skip=(back, "-y"))
        s.box(bead, (-w / 2, top, zb0), (w / 2, top + 0.035, zb1), skip=(back, "-x", "+x"))
    return s


def sash(w, h, depth=0.1):
    """A window's frame and glazing bars: an outer frame, a meeting rail across the middle and a
    bar up the middle of each half (four lights); the glass itself stays the house's own pane."""
    s = Shape()
    wood = s.colour("sash", (1.0, 0.98, 0.94))
    f, bar = 0.07, 0.035
    d0, d1 = -depth / 2, depth / 2
    s.box(wood, (-w / 2, -h / 2, d0), (w / 2, -h / 2 + f, d1))
    s.box(wood, (-w / 2, h / 2 - f, d0), (w / 2, h / 2, d1))
    s.box(wood, (-w / 2, -h / 2 + f, d0), (-w / 2 + f, h / 2 - f, d1), skip=("+y", "-y"))
    s.box(wood, (w / 2 - f, -h / 2 + f, d0), (w / 2, h / 2 - f, d1), skip=("+y", "-y"))
    s.box(wood, (-w / 2 + f, -0.03, d0 * 0.7), (w / 2 - f, 0.03, d1 * 0.7), skip=("+x", "-x"))
    for y0, y1 in ((-h / 2 + f, -0.03), (0.03, h / 2 - f)):
        s.box(wood, (-bar / 2, y0, d0 * 0.5), (bar / 2, y1, d1 * 0.5), skip=("+y", "-y"))
    return s


def _coffin_outline(length, width, taper=0.55):
    """The six-sided outline of a coffin: narrow at the head (-x) and the feet, widest at the
    shoulders a quarter of the way down."""
    hl, hw = length / 2, width / 2
    return [(-hl, -hw * 0.68), (-hl + length * 0.26, -hw), (hl, -hw * taper),
            (hl, hw * taper), (-hl + length * 0.26, hw), (-hl, hw * 0.68)]


def coffin_box(length=2.1, height=0.7, width=0.8):
    """An open coffin: its six sides outside and in, a plinth, the floor inside and the rim on
    top; the lid is a shape of its own (it lifts). Seen from inside (the hiding player's view) it
    is walls all round."""
    s = Shape()
    wood = s.colour("wood", (0.92, 0.88, 0.84))
    dark = s.colour("inside", (0.5, 0.46, 0.42))
    trim = s.colour("trim", (0.72, 0.68, 0.64))
    wall = 0.045
    outer = _coffin_outline(length, width)
    inner = _coffin_outline(length - 2 * wall, width - 2 * wall)
    plinth = _coffin_outline(length * 0.96, width * 0.94)
    s.prism(trim, plinth, 0, 0.06, top=False)
    s.prism(wood, outer, 0.06, height, top=False, bottom=False)
    s.prism(dark, inner, 0.08, height, inward=True, top=False, bottom=False)
    # floor inside, and the rim between the outer and inner walls
    s.prism(dark, inner, 0.06, 0.08, top=True, bottom=False)
    for i in range(len(outer)):
        a, b = outer[i], outer[(i + 1) % len(outer)]
        c, d = inner[(i + 1) % len(inner)], inner[i]
        s.quad(trim, (a[0], height, a[1]), (b[0], height, b[1]), (c[0], height, c[1]), (d[0], height, d[1]), (0, 1, 0))
    return s


def coffin_lid(length=2.15, height=0.06, width=0.85):
    """The lid: the coffin's outline in a board with a raised middle."""
    s = Shape()
    wood = s.colour("wood", (0.92, 0.88, 0.84))
    top = s.colour("top", (1.0, 0.96, 0.92))
    s.prism(wood, _coffin_outline(length, width), 0, height * 0.6)
    s.prism(top, _coffin_outline(length * 0.9, width * 0.78), height * 0.6, height, bottom=False)
    return s


def candlestick(h=0.5, r=0.075):
    """A brass candlestick with its candle: a lathe from the foot to the wick."""
    s = Shape()
    brass = s.colour("brass", (1.0, 0.82, 0.45))
    wax = s.colour("wax", (0.98, 0.95, 0.86))
    wick = s.colour("wick", (0.15, 0.12, 0.1))
    k = h / 0.5
    prof = [(0, 0), (r, 0), (r, 0.012 * k), (r * 0.7, 0.03 * k), (r * 0.28, 0.05 * k), (r * 0.18, 0.09 * k),
            (r * 0.3, 0.13 * k), (r * 0.16, 0.16 * k), (r * 0.14, 0.24 * k), (r * 0.26, 0.27 * k), (r * 0.6, 0.29 * k),
            (r * 0.6, 0.3 * k), (r * 0.22, 0.3 * k), (r * 0.22, 0.48 * k), (r * 0.04, 0.485 * k), (r * 0.02, h), (0, h)]
    bands = len(prof) - 1

    def mat_of(i):
        return brass if i < 11 else (wax if i < bands - 2 else wick)
    s.lathe(mat_of, prof, segments=10)
    return s


def clock_case(w=0.6, h=2.4, d=0.4):
    """A tall clock's case: plinth, a narrower waist with its door, the hood round the dial with a
    cornice and a crest. The dial and the pendulum stay the house's own parts."""
    s = Shape()
    wood = s.colour("wood", (0.95, 0.92, 0.88))
    dark = s.colour("dark", (0.62, 0.58, 0.54))
    light = s.colour("light", (1.0, 0.98, 0.95))
    z0, z1 = -d / 2, d / 2
    s.box(dark, (-w / 2, 0, z0), (w / 2, 0.08, z1), skip=("-y",))
    s.box(wood, (-w * 0.46, 0.08, z0 * 0.94), (w * 0.46, 0.5, z1 * 0.94), skip=("-y",))
    s.box(dark, (-w * 0.48, 0.5, z0 * 0.96), (w * 0.48, 0.56, z1 * 0.96))
    s.box(wood, (-w * 0.36, 0.56, z0 * 0.8), (w * 0.36, 1.62, z1 * 0.8), skip=("-y", "+y"))
    s.box(light, (-w * 0.26, 0.68, z1 * 0.8), (w * 0.26, 1.52, z1 * 0.86), skip=("-z",))   # the waist's door
    s.box(dark, (-w * 0.46, 1.62, z0 * 0.96), (w * 0.46, 1.7, z1 * 0.96))
    s.box(wood, (-w * 0.44, 1.7, z0 * 0.9), (w * 0.44, 2.2, z1 * 0.9), skip=("-y",))
    s.box(dark, (-w / 2, 2.2, z0), (w / 2, 2.28, z1))
    s.box(wood, (-w * 0.3, 2.28, z0 * 0.7), (w * 0.3, h, z1 * 0.7), skip=("-y",))
    return s


def cornice(w=1.6, d=1.1, h=0.14):
    """The moulding round a wardrobe's top: a stepped band, wider at the top."""
    s = Shape()
    wood = s.colour("wood", (0.95, 0.92, 0.88))
    dark = s.colour("dark", (0.66, 0.62, 0.58))
    # its back (OBJ's +z, the game's -z: a wardrobe's front is its +z) stands against the wall
    s.box(dark, (-w / 2 + 0.04, 0, -d / 2 + 0.04), (w / 2 - 0.04, h * 0.4, d / 2 - 0.04), skip=("-y", "+z"))
    s.box(wood, (-w / 2 + 0.02, h * 0.4, -d / 2 + 0.02), (w / 2 - 0.02, h * 0.7, d / 2 - 0.02), skip=("+z",))
    s.box(wood, (-w / 2, h * 0.7, -d / 2), (w / 2, h, d / 2), skip=("+z",))
    return s


# name -> a function of the piece's size (w, h, d) in metres giving its Shape
SHAPES = {
    "door_leaf": lambda w, h, d: panelled(w, h, d, rows=(1, 1.6)),
    "wardrobe_front": lambda w, h, d: panelled(w, h, d, rows=(1, 2.4), cols=2),
    "wardrobe_side": lambda w, h, d: panelled(d, h, w, rows=(1, 2.4), cols=2, axis="x"),
    "door_casing": lambda w, h, d: casing(w - 0.22, h - 0.11, d - 0.08),
    "window_sash": lambda w, h, d: sash(w, h, d),
    "coffin": lambda w, h, d: coffin_box(w, h, d),
    "coffin_lid": lambda w, h, d: coffin_lid(w, h, d),
    "candlestick": lambda w, h, d: candlestick(h, w / 2),
    "clock_case": lambda w, h, d: clock_case(w, h, d),
    "cornice": lambda w, h, d: cornice(w, d, h),
}

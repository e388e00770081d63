"""Surface textures of the house, drawn here: wallpaper, wood floors, boards, plaster, tiles, stone,
siding, gravel and grass. Each is a 128 × 128 tile of light detail (values near 1) that the
material's colour tints; the material repeats it every so many metres whatever the size of the
wall or floor it is on ("tileMetres"), and the renderer samples it through mipmaps.

Phone budget: 11 textures × 128² × 4 bytes × 4/3 for the mipmaps ≈ 0.96 MB of texture memory.
"""

import math
import os

SIZE = 128


def _hash(i, j, seed):
    n = (i * 374761393 + j * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


def _noise(u, v, cells, seed):
    """Smooth value noise in 0..1 that tiles over the unit square at `cells` cells."""
    x, y = u * cells, v * cells
    i, j = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - i, y - j
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def h(a, b):
        return _hash(a % cells, b % cells, seed)
    top = h(i, j) * (1 - fx) + h(i + 1, j) * fx
    bottom = h(i, j + 1) * (1 - fx) + h(i + 1, j + 1) * fx
    return top * (1 - fy) + bottom * fy


def _grey(k):
    return (k, k, k)


def _boards(u, v, count, seed, seam=0.025):
    """Boards running along u, `count` across the tile, each with its own shade and grain."""
    row = int(v * count)
    inside = v * count - row
    shade = 0.82 + 0.16 * _hash(row, 7, seed)
    grain = 0.9 + 0.1 * math.sin((u * 6 + _noise(u, v, 8, seed) * 3) * math.pi * 2 + row)
    # butt joints at a different place on each board
    joint = abs(((u + _hash(row, 3, seed)) % 1.0) - 0.5) > 0.49
    k = shade * grain * (0.92 + 0.08 * _noise(u, v, 32, seed + 1))
    if inside < seam or inside > 1 - seam or joint:
        k *= 0.45
    return _grey(k)


def wallpaper(u, v):
    # a faded damask: vertical bands with a small repeated motif between them
    band = 0.94 + 0.06 * math.cos(u * math.pi * 2 * 4)
    cu, cv = (u * 4) % 1.0 - 0.5, (v * 4) % 1.0 - 0.5
    motif = 0.86 if (cu * cu * 2.2 + cv * cv) < 0.05 else 1.0
    stain = 0.9 + 0.1 * _noise(u, v, 4, 11)
    return _grey(band * motif * stain)


def wood_floor(u, v):
    return _boards(u, v, 6, 21)


def boards(u, v):
    return _boards(u, v, 4, 31, seam=0.03)


def siding(u, v):
    # horizontal weatherboards with a shadow under each
    row = v * 5 - int(v * 5)
    k = (0.55 + 0.45 * row) * (0.9 + 0.1 * _noise(u, v, 16, 41))
    return _grey(k)


def plaster(u, v):
    k = 0.86 + 0.1 * _noise(u, v, 4, 51) + 0.04 * _noise(u, v, 32, 52)
    return _grey(k)


def _grid(u, v, n, grout, seed):
    cu, cv = (u * n) % 1.0, (v * n) % 1.0
    if cu < grout or cv < grout:
        return 0.55
    return 0.93 + 0.07 * _hash(int(u * n), int(v * n), seed)


def tiles(u, v):
    return _grey(_grid(u, v, 4, 0.06, 61) * (0.96 + 0.04 * _noise(u, v, 16, 62)))


def stone(u, v):
    # rough blocks in courses, each course offset by half a block
    rows = 4
    r = int(v * rows)
    x = u * 2 + (0.5 if r % 2 else 0.0)
    cu, cv = x % 1.0, v * rows - r
    k = 0.7 + 0.25 * _hash(int(x) % 2, r, 71)
    k *= 0.85 + 0.15 * _noise(u, v, 16, 72)
    if cu < 0.04 or cv < 0.06:
        k = 0.35
    return _grey(k)


def gravel(u, v):
    k = 0.65 + 0.35 * _noise(u, v, 64, 81) * (0.6 + 0.4 * _noise(u, v, 16, 82))
    return _grey(k)


def grass(u, v):
    blade = _noise(u * 3, v, 48, 91)
    k = 0.7 + 0.3 * blade
    return (k * 0.95, k, k * 0.9)


TEXTURES = {"wallpaper_damask": wallpaper, "wood_floor_boards": wood_floor, "boards": boards,
            "siding_boards": siding, "plaster_rough": plaster, "tiles": tiles, "stone_blocks": stone,
            "gravel": gravel, "grass": grass}

# material -> (texture, metres per tile)
SURFACES = {
    "wallpaper": ("wallpaper_damask", 1.2),
    "wood_floor": ("wood_floor_boards", 1.5), "wood_stairs": ("wood_floor_boards", 1.5),
    "attic_boards": ("boards", 1.6), "wood_plank": ("boards", 1.6), "sauna_wood": ("boards", 1.2),
    "fence": ("boards", 1.6), "siding": ("siding_boards", 1.5),
    "plaster": ("plaster_rough", 2.0), "concrete": ("plaster_rough", 2.5),
    "kitchen_tiles": ("tiles", 1.0), "bath_tiles": ("tiles", 0.8),
    "stone": ("stone_blocks", 1.6),
    "gravel": ("gravel", 1.0), "grass": ("grass", 1.5),
}


def material_fields(name):
    """Extra fields of a material's file: its texture and how often it repeats."""
    if name not in SURFACES:
        return {}
    texture, metres = SURFACES[name]
    return {"mainTexture": texture, "tileMetres": metres}


def write(root, write_png):
    os.makedirs(os.path.join(root, "content", "textures"), exist_ok=True)
    for name, pattern in sorted(TEXTURES.items()):
        write_png(os.path.join(root, "content", "textures", name + ".png"), SIZE, pattern)

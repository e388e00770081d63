"""The house's other locks and sockets and what lies behind them, each opened by an item:

- the safe in the guest room (the safe key) holds the playhouse key;
- the playhouse in the backyard, its door padlocked (the playhouse key); inside, the big cog takes the
  two cogwheels, and with both on it the toy chest's lid opens: the book lies in it;
- the shelf in the crypt takes the book, and the false wall in the crypt's corner moves aside: the
  special key lies behind it;
- the closet in the attic, locked (the special key): the remote control lies on its shelf, and the
  remote opens the garden shed;
- the guillotine's block takes the melon; the blade splits it, and the weapon cabinet's key lies in it;
- the weapon cabinet in the storage room (the weapon cabinet key): the crossbow hangs on its rack, a
  tranquilliser dart lies on its shelf;
- the picture frame in the dining room takes its four pieces through the volume in front of it; the
  pieces lie at the three alternative places the first morning picks from.

    keys.apply(housegen_module, objects, path_of)

is called once from housegen.build_scene, after the exit door's locks. It moves the items that now
lie behind a lock out of the item layouts, wires PickUp's fields for these targets and the frame's
volume, and writes the clips into content/clips/.
"""

import json
import os

import items
from exitdoor import _find, _item_row as _row, _player  # the same clip-player, lookup and item-row helpers
from weapons import _loose_ammo

# The sounds of the locks and sockets (from the generated set).
CLIPS = {"safeDoordoorLocked": "door_cupboard_locked", "safeDoorOpen": "door_vitrine_open",
         "vapenDoorOpen": "door_cupboard_open", "placebrunnsvev": "fall_tool", "placeMelon": "fall_melon",
         "vind2Lockopen": "door_attic_unlock", "vind2Dooropen": "door_attic_open"}

# Items that lie behind a lock instead of in the layouts: item tag -> the object they lie in.
BEHIND = {"playhousekey": "safeInside", "book": "toyChestInside", "specialkey": "secretNiche",
          "weaponkey": "keyShow", "armborst": "vapenskopRackRest", "remotecontrol": "vind2Shelf"}
PIECES = ("tb1", "tb2", "tb3", "tb4")


def _clip(name, curves, length):
    return name, {"length": length, "wrap": "once", "curves": [
        {"path": path, "property": prop, "interpolation": "linear", "keys": keys} for path, prop, keys in curves]}


# Each writes its own object's local turn or place from rest.
ANIMS = dict([
    _clip("safeDoorOpen", [("", "localRotation.y", [[0, 0], [0.8, 100]])], 0.8),
    _clip("VapenDoorOpen", [("", "localRotation.y", [[0, 0], [0.8, 100]])], 0.8),
    _clip("openToyLock", [("", "localRotation.x", [[0, 0], [1.0, -100]])], 1.0),
    _clip("vind2LockOpen", [("", "localRotation.z", [[0, 0], [0.3, 90]])], 0.3),
    _clip("vind2DoorOpen", [("", "localRotation.y", [[0, 0], [1.2, 100]])], 1.2),
    _clip("fakeWallMove", [("", "localPosition.x", [[0, 0], [2.0, 1.4]])], 2.0),
])



def _open_box(hg, name, center, size, material, open_side):
    """A cabinet of five boards round a hollow, open on one side (-z "front" or +y "top"); the
    hollow's floor is the child "<name>Inside"."""
    obj, c_render, c_box = hg.obj, hg.c_render, hg.c_box
    w, h, d = size
    t = 0.04
    boards = [("bottom", (0, t / 2, 0), (w, t, d)), ("left", (-w / 2 + t / 2, h / 2, 0), (t, h, d)),
              ("right", (w / 2 - t / 2, h / 2, 0), (t, h, d)), ("back", (0, h / 2, d / 2 - t / 2), (w, h, t))]
    boards.append(("top", (0, h - t / 2, 0), (w, t, d)) if open_side == "front" else
                  ("front", (0, h / 2, -d / 2 + t / 2), (w, h, t)))
    kids = [obj(name + "_" + b, pos, scale=s, comps=[c_render("box", material), c_box()]) for b, pos, s in boards]
    kids.append(obj(name + "Inside", (0, t, 0)))
    return obj(name, center, children=kids)


def _front(hg, name, hinge, size, tag, clip, material, yaw=0, comps=()):
    """A moving front on a fixed frame: its box and body on the hinge object, its clip turns it."""
    w, h, t = size
    center = (w / 2, h / 2, 0)
    return hg.hinged(name, hinge, (0, yaw, 0), tag=tag,
                     comps=[hg.c_kinematic(), hg.c_box((w, h, t), center), _player([clip])] + list(comps),
                     children=[hg.obj("panel", center, scale=(w, h, t), comps=[hg.c_render("box", material)])])


def _safe(hg):
    U = hg.LEVELS["U"]
    x, z, w, h, d = 10.75, 5.5, 0.9, 1.0, 0.7
    hg.plan("U", "fixture", "safe", x, z, w, d)
    return [_open_box(hg, "safe", (x, U, z), (w, h, d), "metal", "front"),
            _front(hg, "safeDoor", (x - w / 2, U + 0.04, z - d / 2 - 0.03), (w, h - 0.08, 0.05), "safedoor",
                   "safeDoorOpen", "metal_bars")]


def _weapon_cabinet(hg):
    B = hg.LEVELS["B"]
    x, z, w, h, d = 13.6, 11.6, 1.0, 2.2, 0.5
    hg.plan("B", "fixture", "vapenskop", x, z, w, d)
    cab = _open_box(hg, "vapenskop", (x, B, z), (w, h, d), "wood_dark", "front")
    # the rack inside: three rests for long guns
    cab["children"] += [hg.obj("vapenskopRack%d" % i, (-0.3 + 0.3 * i, 1.2, 0.15), scale=(0.05, 1.6, 0.05),
                               comps=[hg.c_render("box", "metal")]) for i in range(3)]
    # the crossbow hangs on the rack in front of the rests, at a standing player's chest; a dart for
    # it lies on the shelf below
    cab["children"] += [hg.obj("vapenskopRackRest", (0, 1.3, -0.05)),
                        hg.box("vapenskopShelf", (0, 0.9, -0.02), (w - 0.1, 0.03, d - 0.1), "wood_dark")]
    dart = _loose_ammo(hg, "arrow", "B", x + 0.25, z - 0.05, 0.92, name="vapenskopArrow")
    return [cab, dart, _front(hg, "vapenskopDoor", (x - w / 2, B + 0.04, z - d / 2 - 0.03), (w, h - 0.08, 0.05),
                              "vapenskopdoor", "VapenDoorOpen", "door_wood")]


# The playhouse: a small board house in the backyard, its door in the south wall.
PLAYHOUSE = (17.3, 20.7, 24.8, 28.2)


def _playhouse(hg):
    G = hg.LEVELS["G"]
    x0, x1, z0, z1 = PLAYHOUSE
    cx = (x0 + x1) / 2
    h = 3.4
    walls = []
    for axis, at, a0, a1, holes in (("x", z0, x0, x1, [{"at": cx, "w": hg.DOOR_W, "kind": "door", "name": "playhouseDoor"}]), ("x", z1, x0, x1, []),
                                    ("z", x0, z0, z1, []), ("z", x1, z0, z1, [])):
        walls += hg.wall("G", axis, at, a0, a1, holes, "fence", height=h, name="playhouseWall")
    walls.append(hg.box("playhouseRoof", (cx, G + h + 0.1, (z0 + z1) / 2), (x1 - x0 + 0.4, 0.2, z1 - z0 + 0.4),
                        "roof"))
    hg.plan("G", "room", "Playhouse", cx, (z0 + z1) / 2, x1 - x0, z1 - z0)
    door = hg.door_slot("playhouseDoor", "G", "x", z0, cx, family="inner", tag="innerdoorLocked")
    # the padlock on the door's outer face, by the latch
    lock = hg.obj("playhousePadlock", (cx + 0.55, G + 1.3, z0 - 0.12), tag="phpadlock", scale=(0.12, 0.16, 0.05),
                  comps=[hg.c_render("box", "brass"), hg.c_box(), dict(hg.c_kinematic(), useGravity=True)])
    hg.plan("G", "fixture", "playhousePadlock", cx + 0.55, z0 - 0.12)
    # on the north wall inside: the big cog with its two free axles, and the toy chest below it
    cog = hg.obj("stortkugg", (cx - 0.7, G + 1.8, z1 - 0.2), tag="stortkugg", rot=(90, 0, 0),
                 scale=(0.6, 0.06, 0.6), comps=[hg.c_render("cylinder", "brass"), hg.c_box()])
    wheels = [hg.obj("kugg%dinPlace" % k, (cx - 0.7 + dx, G + 1.8 + dy, z1 - 0.26), active=False, rot=(90, 0, 0),
                     scale=(s, 0.04, s), comps=[hg.c_render("cylinder", "brass")])
              for k, dx, dy, s in ((1, -0.42, 0.3, 0.2), (2, 0.4, -0.3, 0.15))]
    hg.plan("G", "fixture", "stortkugg", cx - 0.7, z1 - 0.2)
    chest = _open_box(hg, "toyChest", (cx + 0.8, G, z1 - 0.5), (0.9, 0.6, 0.6), "wood_light", "top")
    # the lid, hinged along its back edge: "openToyLock" tips it up
    lid = hg.hinged("playHouseLucka", (cx + 0.35, G + 0.62, z1 - 0.2), (0, 0, 0), comps=[
        hg.c_kinematic(), hg.c_box((0.9, 0.04, 0.6), (0.45, 0, -0.3)), _player(["openToyLock"])], children=[
        hg.obj("panel", (0.45, 0, -0.3), scale=(0.9, 0.04, 0.6), comps=[hg.c_render("box", "fabric_red")])])
    hg.plan("G", "fixture", "toyChest", cx + 0.8, z1 - 0.5)
    return walls + [door, lock, cog, chest, lid] + wheels


def _crypt(hg):
    """The shelf for the book on the crypt's west wall, and the false wall that closes the crypt's
    south-west corner: it slides aside along the room when the book is in its place."""
    B = hg.LEVELS["B"]
    shelf = hg.obj("bookShelf", (0.25, B + 1.4, 8.6), tag="bookplace", scale=(0.3, 0.2, 0.7),
                   comps=[hg.c_render("box", "wood_dark"), hg.c_box()])
    book = hg.obj("bookInPlace", (0.25, B + 1.65, 8.6), active=False, scale=(0.18, 0.25, 0.05),
                  comps=[hg.c_render("box", "coffin_wood")])
    side = hg.box("secretNicheSide", (1.65, B + 1.5, 6.85), (0.1, 3.0, 1.5), "stone")
    wall = hg.obj("secretWall", (0.1, B, 7.65), comps=[hg.c_kinematic(), hg.c_box((1.5, 3.0, 0.1), (0.75, 1.5, 0)),
                                                       _player(["fakeWallMove"])],
                  children=[hg.obj("panel", (0.75, 1.5, 0), scale=(1.5, 3.0, 0.1), comps=[hg.c_render("box", "stone")])])
    niche = hg.obj("secretNiche", (0.8, B + 0.8, 6.8), children=[
        hg.box("secretNicheStand", (0, -0.4, 0), (0.5, 0.8, 0.5), "wood_dark")])
    hg.plan("B", "fixture", "bookShelf", 0.25, 8.6)
    hg.plan("B", "fixture", "secretWall", 0.85, 7.65)
    return [shelf, book, side, wall, niche]


def _attic_closet(hg):
    """A closet against the attic's west wall between the weak floor and the chest, its door on its
    east face with the special key's lock beside it."""
    A = hg.LEVELS["A"]
    x0, x1, z0, z1, h = 0.1, 1.6, 7.0, 8.6, 2.6
    boards = [hg.box("vind2Wall", ((x0 + x1) / 2, A + h / 2, z0), (x1 - x0, h, 0.1), "attic_boards"),
              hg.box("vind2Wall", ((x0 + x1) / 2, A + h / 2, z1), (x1 - x0, h, 0.1), "attic_boards"),
              hg.box("vind2Top", ((x0 + x1) / 2, A + h, (z0 + z1) / 2), (x1 - x0, 0.1, z1 - z0), "attic_boards"),
              # the shelf inside at a standing player's waist, the remote control on it
              hg.box("vind2ShelfBoard", ((x0 + x1) / 2 - 0.1, A + 1.0, (z0 + z1) / 2), (x1 - x0 - 0.3, 0.04, z1 - z0 - 0.2),
                     "wood_dark"),
              hg.obj("vind2Shelf", ((x0 + x1) / 2 - 0.1, A + 1.02, (z0 + z1) / 2))]
    door = _front(hg, "specialkeyDoor", (x1, A, z0 + 0.05), (z1 - z0 - 0.1, h - 0.05, 0.06), None, "vind2DoorOpen",
                  "door_wood", yaw=-90, comps=[hg.c_audio("door_attic_open", spatial=1)])
    lock = hg.obj("specialkeyLock", (x1 + 0.08, A + 1.3, z1 + 0.2), tag="vind2lock", scale=(0.06, 0.2, 0.14),
                  comps=[hg.c_render("box", "brass"), hg.c_box(), hg.c_kinematic(), _player(["vind2LockOpen"]),
                         hg.c_audio("door_attic_unlock", spatial=1)])
    key = hg.obj("specialkeyInPlace", (x1 + 0.12, A + 1.3, z1 + 0.2), active=False, scale=(0.04, 0.02, 0.1),
                 comps=[hg.c_render("box", "VorlaEyes")])
    hg.plan("A", "fixture", "specialkeyDoor", x1, (z0 + z1) / 2)
    return boards + [door, lock, key]


def _picture(hg, objs):
    """The frame answers the ray; its four pieces sit on its face, off until placed."""
    frame = _find(objs, "tavla")
    frame["tag"] = "tavelbitar"
    G = hg.LEVELS["G"]
    x, y, z = 15.81, G + 1.9, 3.0
    return [hg.obj("tb%dRam" % (i + 1), (x, y + dy, z + dz), active=False, scale=(0.02, 0.58, 0.78),
                   comps=[hg.c_render("box", "painting")])
            for i, (dy, dz) in enumerate(((0.3, -0.4), (0.3, 0.4), (-0.3, -0.4), (-0.3, 0.4)))]


def _move_items(hg, objs):
    """The pieces go to their places, and the items behind a lock into it, out of the layouts."""
    moved = set(BEHIND) | set(PIECES)
    layouts = _find(objs, "ItemLayouts")
    for layout in layouts["children"]:
        for marker in layout["children"]:
            marker["children"] = [c for c in marker.get("children", []) if c.get("tag") not in moved]
    # the storage room's piece lay under the cellar stairs, out of reach of the hand: by the stairs' foot
    marker = _find(objs, "tavelBit2_4")
    marker["position"] = hg.vec((13.2, hg.LEVELS["B"] + 0.05, 7.4))
    for entry in hg.PLAN:
        if entry["name"] == "tavelBit2_4":
            entry.update(x=13.2, z=7.4)
    for p in (1, 2, 3):
        for i, tag in enumerate(PIECES, start=1):
            _find(objs, "tavelBit%d_%d" % (p, i))["children"] = [items.loose(_row(tag), (0, 0, 0))]
    # the key in the melon: shown when the blade splits it
    show = _find(objs, "keyShow")
    show.pop("scale", None)
    show.pop("components", None)
    for tag, where in BEHIND.items():
        _find(objs, where).setdefault("children", []).append(items.loose(_row(tag), (0, 0, 0)))


def apply(hg, objs, path_of):
    G = "KeysAndPlaces/"
    places = _safe(hg) + _weapon_cabinet(hg) + _playhouse(hg) + _crypt(hg) + _attic_closet(hg)
    places += _picture(hg, objs)
    # the guillotine's block takes the melon: the socket on its top, a volume the ray finds
    places.append(hg.obj("giljoCutArea", (24.0, 0.52, 24.0), tag="giljocutarea",
                         comps=[hg.c_box((0.6, 0.24, 0.45), trigger=True)]))
    objs.append(hg.group("KeysAndPlaces", places))
    _move_items(hg, objs)

    # --- wiring ------------------------------------------------------------------------------------
    extras = hg.EXTRA_COMPONENTS
    pickup = next(c for c in extras["Player"] if c["type"] == "PickUp")
    pickup.update({
        "playhouseDoor": G + "playhouseDoorFrame/playhouseDoor", "kugg1inPlace": G + "kugg1inPlace",
        "kugg2inPlace": G + "kugg2inPlace", "playHouseLucka": G + "playHouseLuckaFrame/playHouseLucka",
        "giljoCutArea": G + "giljoCutArea", "melonInPlace": "giljotin/giljotinMelon",
        "giljotin": "giljotin/giljotinTrigger", "specialkeyLock": G + "specialkeyLock",
        "specialkeyDoor": G + "specialkeyDoorFrame/specialkeyDoor", "specialkeyInPlace": G + "specialkeyInPlace",
        "secretWall": G + "secretWall", "bookInPlace": G + "bookInPlace"})
    pickup.update(CLIPS)
    # the playhouse door is an ordinary room door once its padlock is off
    door = G + "playhouseDoorFrame/playhouseDoor"
    extras.setdefault(door, []).extend([
        _player(["InnerdoorOpen", "InnerdoorClose", "InnerdoorLocked"]),
        {"type": "AudioSource", "clip": "door_creak", "volume": 1.0, "loop": False, "playOnAwake": False,
         "spatialBlend": 1.0},
        {"type": "OpenCloseDoors", "Innerdoor": door, "obs": door, "doorOpen": "door_creak",
         "doorClose": "door_creak", "doorLockedLjud": "ping", "doorUnLockedLjud": "ping"}])
    cam = "Player/playerHead/Main Camera/handHolder/"
    trigger = {"type": "tavelbitTrigger", "checkTavelbitar": "Player", "checkTavla": "GameController",
               "dropObjectButton": "Canvas/dropButtonHolder/dropButton", "mittenRing": "Canvas/mittenRing",
               "soundHolder": "ljudHolder"}
    for i in range(1, 5):
        trigger["tb%dRam" % i] = G + "tb%dRam" % i
        trigger["tb%dHand" % i] = cam + "tb%d" % i
    extras.setdefault(path_of("tavelbitTrigger"), []).append(trigger)
    # The extra-day message: its text is off, not its object, so that the message's own timer runs
    # when the last piece goes in.
    msg = _find(objs, "playerGetExtraDay")
    msg.pop("active", None)
    next(c for c in msg["components"] if c["type"] == "Text")["enabled"] = False

    # --- the plan document and the clips -----------------------------------------------------------
    hg.NEEDS.append(("Safe in the guest room (door tag safedoor, clip safeDoorOpen), the playhouse key inside",
                     ["safe", "safeDoor"]))
    hg.NEEDS.append(("Weapon cabinet in the storage room (door tag vapenskopdoor, clip VapenDoorOpen), the "
                     "crossbow on its rack and a dart on its shelf inside",
                     ["vapenskop", "vapenskopDoor", "vapenskopArrow"]))
    hg.NEEDS.append(("Playhouse in the backyard: its door (locked, an ordinary room door once the padlock "
                     "phpadlock is off), the big cog (stortkugg) and the two wheels on it, the toy chest whose "
                     "lid opens with both (openToyLock) with the book inside",
                     ["playhouseDoor", "playhousePadlock", "stortkugg", "kugg1inPlace", "kugg2inPlace",
                      "toyChest", "playHouseLucka"]))
    hg.NEEDS.append(("Crypt: the shelf for the book (bookplace) and the book on it, the false wall that slides "
                     "aside (fakeWallMove), the niche behind it with the special key",
                     ["bookShelf", "bookInPlace", "secretWall", "secretNiche"]))
    hg.NEEDS.append(("Attic closet: its door (vind2DoorOpen) and the special key's lock (tag vind2lock, "
                     "vind2LockOpen), the key in the lock, the remote control on the shelf inside",
                     ["specialkeyDoor", "specialkeyLock", "specialkeyInPlace", "vind2Shelf"]))
    hg.NEEDS.append(("The guillotine's block takes the melon (giljocutarea); the weapon cabinet key lies in the "
                     "melon (keyShow)", ["giljoCutArea"]))
    hg.NEEDS.append(("Picture frame (tag tavelbitar), its four pieces on it once placed (the volume "
                     "`tavelbitTrigger` takes them from the hand)", ["tb1Ram", "tb2Ram", "tb3Ram", "tb4Ram"]))
    clips = os.path.join(hg.ROOT, "content", "clips")
    for name, clip in ANIMS.items():
        with open(os.path.join(clips, name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(clip, indent=2) + "\n")

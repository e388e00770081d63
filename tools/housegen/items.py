"""The items the player carries: one row per item (tag of the loose copy, hand model, template, hint,
shape), the hand models under the camera, a template prefab per item, the loose copies that each
item layout places at its markers, the hint texts and the buttons PickUp works.

Shapes are simple primitives for now; each item has its own size and colour so it can be told apart.
"""

import math

# tag, hand model, template, item hint (None: no hint), mesh, material, size (w, h, d)
ITEMS = [
    ("avbitare", "avbitare", "newAvbitare", "AvbitarTongText", "box", "metal", (0.22, 0.05, 0.08)),
    ("hammer", "hammare", "newHammare", "hammerText", "box", "wood_dark", (0.3, 0.06, 0.1)),
    ("vas", "vas", "newvas", None, "cylinder", "porcelain", (0.14, 0.3, 0.14)),
    ("vas2", "vas2", "newvas2", None, "cylinder", "enamel", (0.16, 0.26, 0.16)),
    ("safekey", "safeKey", "newsafeKey", "safeKeyText", "box", "brass", (0.1, 0.02, 0.04)),
    ("exitkey", "exitKey", "newexitKey", "HusnyckelText", "box", "brass", (0.14, 0.02, 0.05)),
    ("hanglockkey", "hanglockKey", "newhanglockKey", "hangLockKeyText", "box", "metal", (0.09, 0.02, 0.04)),
    ("dpadlockCode", "padlockCode", "newpadlockCode", "padlockCodeText", "box", "enamel", (0.15, 0.01, 0.1)),
    ("armborst", "armborst", "newarmborst", "CrossbowText", "box", "wood_dark", (0.5, 0.1, 0.4)),
    ("weaponkey", "weaponKey", "newweaponKey", "weaponKeyText", "box", "metal", (0.1, 0.02, 0.04)),
    ("screwdriver", "screwdriver", "newscrewdriver", "screwdriverText", "cylinder", "fabric_red", (0.04, 0.2, 0.04)),
    ("plankawalk", "planka", "newplanka", "plankText", "box", "wood_plank", (0.25, 0.04, 1.2)),
    ("battery", "battery", "newbattery", "batteryText", "cylinder", "metal_bars", (0.05, 0.1, 0.05)),
    ("tb1", "tb1", "newtb1", "tavelbitText", "box", "painting", (0.2, 0.02, 0.2)),
    ("tb2", "tb2", "newtb2", "tavelbitText", "box", "painting", (0.2, 0.02, 0.2)),
    ("tb3", "tb3", "newtb3", "tavelbitText", "box", "painting", (0.2, 0.02, 0.2)),
    ("tb4", "tb4", "newtb4", "tavelbitText", "box", "painting", (0.2, 0.02, 0.2)),
    ("playhousekey", "playhouseKey", "newplayhouseKey", "playhouseKeyText", "box", "fabric_red", (0.1, 0.02, 0.04)),
    ("melon", "melon", "newmelon", "melonText", "sphere", "grass", (0.25, 0.22, 0.25)),
    ("teddy", "teddy", "Teddy", "teddyText", "sphere", "teddy", (0.3, 0.4, 0.25)),
    ("kugg1", "kugg1", "newkugg1", "cogwheelText", "cylinder", "brass", (0.2, 0.03, 0.2)),
    ("kugg2", "kugg2", "newkugg2", "cogwheelText", "cylinder", "brass", (0.15, 0.03, 0.15)),
    ("message", "message", "newmessage", None, "box", "plaster", (0.15, 0.01, 0.2)),
    ("brunnsvevpickup", "brunnsvev", "newbrunnsvev", "winchhandleText", "box", "metal", (0.4, 0.05, 0.05)),
    ("shotgun", "oldShotgun", "newoldShotgun", "ShotgunText", "box", "wood_dark", (0.9, 0.08, 0.12)),
    ("shotgunp1", "gunDel1", "newgunDel1", "PartOfShotgunText", "box", "metal", (0.45, 0.06, 0.06)),
    ("shotgunp2", "gunDel2", "newgunDel2", "PartOfShotgunText", "box", "wood_dark", (0.35, 0.08, 0.1)),
    ("shotgunp3", "gunDel3", "newgunDel3", "PartOfShotgunText", "box", "metal_bars", (0.2, 0.06, 0.06)),
    ("carkey", "carKey", "newcarKey", "carKeyText", "box", "rubber", (0.1, 0.02, 0.04)),
    ("topplock", "topplock", "newtopplock", "EnginePartText", "box", "metal", (0.4, 0.12, 0.2)),
    ("carbattery", "carbattery", "newcarbattery", "CarBatteryText", "box", "rubber", (0.3, 0.2, 0.18)),
    ("gascan", "gascan", "newgascan", "GasolineCanText", "box", "fabric_red", (0.25, 0.3, 0.12)),
    ("wrench", "wrench", "newwrench", "WrenchText", "box", "metal", (0.25, 0.02, 0.05)),
    ("sparkplug", "sparkplug", "newsparkplug", "SparkPlugText", "cylinder", "enamel", (0.03, 0.09, 0.03)),
    ("meat", "meat", "newmeat", "MeatText", "sphere", "fabric_red", (0.2, 0.1, 0.15)),
    ("specialkey", "specialkey", "newspecialkey", "specialKeyText", "box", "VorlaEyes", (0.12, 0.02, 0.05)),
    ("book", "book", "newbook", "bookText", "box", "coffin_wood", (0.18, 0.05, 0.25)),
    ("pepperspray", "pepperspray", "newpepperspray", "peppersprayText", "cylinder", "fabric_red", (0.05, 0.15, 0.05)),
    ("remotecontrol", "remote", "newremote", "RemoteControlText", "box", "rubber", (0.06, 0.02, 0.15)),
]

HINT_WORDS = {
    "AvbitarTongText": "Wire cutters", "hammerText": "A hammer", "safeKeyText": "The safe key",
    "HusnyckelText": "The house key", "hangLockKeyText": "A padlock key", "padlockCodeText": "A padlock code",
    "CrossbowText": "A crossbow", "weaponKeyText": "The weapon cabinet key", "screwdriverText": "A screwdriver",
    "plankText": "A plank", "batteryText": "A battery", "tavelbitText": "A piece of a picture",
    "playhouseKeyText": "The playhouse key", "melonText": "A melon", "teddyText": "A teddy bear",
    "cogwheelText": "A cogwheel", "winchhandleText": "A winch handle", "ShotgunText": "A shotgun",
    "PartOfShotgunText": "A part of a shotgun", "carKeyText": "The car key", "EnginePartText": "An engine part",
    "CarBatteryText": "A car battery", "GasolineCanText": "A gasoline can", "WrenchText": "A wrench",
    "SparkPlugText": "A spark plug", "MeatText": "A piece of meat", "specialKeyText": "A special key",
    "bookText": "A book", "peppersprayText": "Pepper spray", "RemoteControlText": "A remote control",
    "TranquilizerDartText": "A tranquilliser dart", "AmmoText": "Shotgun shells",
}

NEED_WORDS = {
    "NeedhangLockKeyText": "I need the padlock key.", "NeedpadlockCodeText": "I need the code for this padlock.",
    "NeedhammerText": "I need a hammer.", "NeedsafeKeyText": "I need the safe key.",
    "NeedAvbitarTongText": "I need wire cutters.", "NeedHusnyckelText": "I need the house key.",
    "NeedCrossbowText": "I need the crossbow.", "NeedweaponKeyText": "I need the weapon cabinet key.",
    "NeedscrewdriverText": "I need a screwdriver.", "NeedbatteryText": "I need a battery.",
    "NeedplayhouseKeyText": "I need the playhouse key.", "cutThingsHereText": "I could cut something here.",
    "NeedWinchhandleText": "I need a winch handle.", "NeedFindSwitchText": "I have to find the switch.",
    "missinTavelbitarText": "Pieces of the picture are missing.", "NeedcarKeyText": "I need the car key.",
    "NeedCarBatteryText": "I need a car battery.", "NeedSparkPlugText": "I need a spark plug.",
    "emptyPlateText": "An empty plate.", "NeedEnginePartText": "I need the engine part.",
    "NeedWrenchText": "I need a wrench.", "NeedGasolineText": "I need gasoline.",
    "NeedSpecialKeyText": "I need the special key.", "NeedRemoteControlText": "I need the remote control.",
    "MaybePutSomethingHereText": "Maybe I can put something here.",
    "somethingInsideMelonText": "There is something inside the melon.",
    "SomethingMissingHereText": "Something is missing here.", "NeedShotgunText": "I need the shotgun.",
    "ShotgunLoadedText": "The shotgun is already loaded.",
}
# "CantopenDoorYetText" already stands among the texts (the exit door shows it too).
NEED_HINTS = list(NEED_WORDS) + ["CantopenDoorYetText"]

# placeholders until the game's own pick-up sounds are made
PICKUP_CLIPS = {"plockaUppObject": "ping", "plockaUppNyckel": "ping", "plockaUppCrossbow": "sfx_crossbowLoad",
                "pickUpTeddy": "bed_creak", "pickUpGascan": "fall_metal"}

FALL_CLIP = {"metal": "fall_metal", "brass": "fall_metal", "metal_bars": "fall_metal", "porcelain": "fall_plate",
             "enamel": "fall_plate", "stone": "fall_stone"}

TEDDY_TAG = "teddy"
# The padlock's code and the battery lie at the door's clue places instead (exitdoor.py).
AT_CLUE_PLACES = ("dpadlockCode", "battery")

# Hand-model objects are named after PickUp's field, unless the house already has that name.
HAND_OBJECT = {"brunnsvev": "brunnsvevHand"}


def hand_object(hand):
    return HAND_OBJECT.get(hand, hand)


def tags():
    return [row[0] for row in ITEMS] + ["arrow", "ammo"]


def _model(mesh, material, size, name="model"):
    return {"name": name, "position": [0, 0, 0], "scale": list(size),
            "components": [{"type": "MeshRenderer", "mesh": mesh, "materials": [material]}]}


def prefabs():
    """A template per item: a loose dynamic body with its box, carrying the item's tag, and round it the
    falling-noise volume (it meets the floor when the item lands) with its impact sound."""
    out = {}
    for tag, hand, templ, hint, mesh, material, size in ITEMS:
        w, h, d = size
        clip = FALL_CLIP.get(material, "fall_wood")
        out[templ] = {"name": templ, "tag": tag, "components": [
            {"type": "Body", "mass": 0.5},
            {"type": "BoxCollider", "center": [0, 0, 0], "size": [w, max(h, 0.03), d], "friction": 1}],
            "children": [
                _model(mesh, material, size),
                {"name": "fallSensor", "layer": 8, "position": [0, 0, 0], "components": [
                    {"type": "BoxCollider", "center": [0, 0, 0], "size": [w + 0.08, max(h, 0.03) + 0.08, d + 0.08],
                     "isTrigger": True},
                    {"type": "AudioSource", "clip": clip, "loop": False, "playOnAwake": False, "volume": 1.0,
                     "spatialBlend": 1.0},
                    {"type": "HandObjectFalls", "ParentObject": templ, "spawnObject": "TempNavObjects",
                     "ObjectLjud": clip}]},
                {"name": "resetSensor", "layer": 8, "position": [0, 0, 0], "components": [
                    {"type": "BoxCollider", "center": [0, 0, 0], "size": [w, max(h, 0.03), d], "isTrigger": True},
                    {"type": "teddyFalls", "ParentObject": templ}]}]}
    return out


def hand_models():
    """The hand models under the hand holder, all off until their item is held."""
    out = []
    for tag, hand, templ, hint, mesh, material, size in ITEMS:
        m = _model(mesh, material, size, hand_object(hand))
        m["active"] = False
        out.append(m)
    return out


def loose(row, at):
    """A loose item lying in the house: kinematic (it lies still and makes no noise until picked up), its
    box a volume, so that the ray finds it but nobody trips over it and the walkable floor stays as it is."""
    tag, hand, templ, hint, mesh, material, size = row
    w, h, d = size
    return {"name": tag, "tag": tag, "position": [round(at[0], 3), round(at[1] + max(h, 0.03) / 2, 3),
                                                   round(at[2], 3)],
            "components": [{"type": "Body", "mass": 0.5, "isKinematic": True},
                           {"type": "BoxCollider", "center": [0, 0, 0], "size": [w, max(h, 0.03), d],
                            "isTrigger": True}],
            "children": [_model(mesh, material, size)]}


def layout_items(k, n):
    """Layout k's items over its n markers, each marker a ring of items round it (local positions).
    Every layout places every item but the teddy, which lives in the children's room, and the code and
    the battery, which lie at the door's clue places."""
    per = [[] for _ in range(n)]
    rows = [r for r in ITEMS if r[0] != TEDDY_TAG]
    for i, row in enumerate(rows):
        if row[0] not in AT_CLUE_PLACES:
            per[(i + k) % n].append(row)
    out = []
    for group in per:
        kids = []
        for j, row in enumerate(group):
            a = 2 * math.pi * j / max(len(group), 1)
            kids.append(loose(row, (0.32 * math.cos(a), 0.0, 0.32 * math.sin(a))))
        out.append(kids)
    return out


def hint_texts(ui_text):
    kids = [ui_text(n, w, pos=(0, -120), font=32, active=False) for n, w in HINT_WORDS.items()]
    kids += [ui_text(n, w, pos=(0, -200), font=36, active=False) for n, w in NEED_WORDS.items()]
    return kids


def pickup(cam):
    """PickUp on the player, every reference set."""
    c = {"type": "PickUp", "SeeRay": cam + "/seeHolder", "pickUpButton": "Canvas/pickupButton",
         "dropObjectButton": "Canvas/dropButtonHolder/dropButton", "placeObjectButton": "Canvas/placeObjectButton",
         "mittenRing": "Canvas/mittenRing", "arrowButton": "Canvas/shootButtonHolder/arrowButton",
         "shootButton": "Canvas/shootButtonHolder/shootButton", "sprayButton": "Canvas/shootButtonHolder/sprayButton",
         "useRemoteButton": "Canvas/useRemoteButton", "dropPoint": "Player/dropPoint",
         "dropPointPlanka": "Player/dropPointPlanka", "Vorla": "VorlaParent", "gameController": "GameController",
         "soundHolder": "ljudHolder", "SpraysoundHolder": "spraySoundHolder"}
    hold = cam + "/handHolder/"
    for tag, hand, templ, hint, mesh, material, size in ITEMS:
        c[hand] = hold + hand_object(hand)
        c[templ if templ != "Teddy" else "newteddy"] = templ
        if hint:
            c[hint] = "Canvas/allTexts/" + hint
    for n in ("TranquilizerDartText", "AmmoText"):
        c[n] = "Canvas/allTexts/" + n
    for n in NEED_HINTS:
        c[n] = "Canvas/allTexts/" + n
    c.update(PICKUP_CLIPS)
    return c

"""Fighting back: the weapons' rays, hand parts and buttons, the workbench that makes the shotgun, the
darts and shells, the shootable gas can, her knock-out (the two ragdolls, the gone texts, the four
return points, the blindness sensor) and the sauna trap (bar, lever, steam, noise, the door's
"bomdestroyer").

`build(objs, h)` adds the objects to the scene before the wiring (h: the housegen module, for its
object helpers); `wire(add, P, cam, extras)` puts the components on them; `prefabs()` and `clips()` are
written beside the scene.
"""

import attic_planks

V = "VorlaParent"
CANVAS_TEXTS = "Canvas/allTexts"

# The gone texts: (field and object name, words).
GONE_TEXTS = [
    ("vorlaGoneNormalText1", "She is gone for now. She will be back in a while."),
    ("vorlaGoneEasyText1", "She is gone for now. She will be away a long while."),
    ("vorlaGoneHardText1", "She is down. She will be back as soon as she is up."),
    ("vorlaGoneExtremeText1", "She is down. She gets up at once."),
    ("vorlaGoneNormalShotText", "You shot her. She is gone for a while."),
    ("vorlaGoneEasyShotText", "You shot her. She is gone for a long while."),
    ("vorlaGoneHardShotText", "You shot her. She will be back soon."),
    ("vorlaGoneExtremeShotText", "You shot her. She will be back very soon."),
]

# Where she comes back after a knock-out: (level, x, z).
START_POINTS = [("G", 2.5, 10.5), ("G", 8.0, 3.0), ("G", 13.5, 9.5), ("B", 8.0, 6.0)]

# The workbench against the bathroom's south wall upstairs: its middle, the height of its top.
BENCH = (12.5, 6.35)
BENCH_TOP = 0.5

# Loose darts and shells: (tag, level, x, z, height of what they lie on).
LOOSE_AMMO = [("arrow", "G", 11.0, 6.6, 0.0), ("arrow", "U", 8.0, 1.0, 0.0), ("ammo", "B", 12.5, 11.3, 0.6)]

CLIP_NAMES = ["Load", "OpenEmpty", "Shoot", "shootGun", "BastuBomNer", "BastuBomUpp", "BastuSpakOn", "BastuSpakOff"]
# The sauna door opens out into the cellar hall, as sauna doors do, so that the bar dropped across
# its outside holds it: its own clips swing it the other way from the inner doors', and answer to
# their names too (the ray, her door probe and the door controller play and look for those). Open,
# its leaf lies along the hall's east wall south of the doorway, leaving the way in free.
BASTU_DOOR_CLIPS = ["BastuDoorOpen_InnerdoorOpen", "BastuDoorClose_InnerdoorClose", "BastuDoorLocked_InnerdoorLocked"]

TA_BORT_PLANKA = "fall_wood"
# How far over its brackets (1 m up, under the height of her door probe, which then meets the
# barred door itself) the sauna bar hangs on its hooks: above the lintel, clear of the door's swing.
BAR_RAISED = 2.2
SHOT_NOISE = "vorlaHearSound"


GASCANS = []  # paths of the gas cans that explode (filled by build)


def _tagged(objs, tag, path=""):
    for o in objs:
        p = path + "/" + o["name"] if path else o["name"]
        if o.get("tag") == tag:
            yield p, o
        yield from _tagged(o.get("children", []), tag, p)


def _find(objs, path):
    parts = path.split("/")
    level = objs
    found = None
    for p in parts:
        found = next((o for o in level if o["name"] == p), None)
        if found is None:
            raise SystemExit("weapons: no object '%s'" % path)
        level = found.setdefault("children", [])
    return found


def _find_named(objs, name):
    for o in objs:
        if o["name"] == name:
            return o, objs
        got = _find_named(o.get("children", []), name)
        if got:
            return got
    return None


def _model(h, name, pos, scale, mesh, material, active=None, rot=None):
    return h.obj(name, pos, rot=rot, scale=scale, active=active, comps=[h.c_render(mesh, material)])


def _dart_body():
    return [{"type": "Body", "mass": 0.05}, {"type": "BoxCollider", "size": [0.03, 0.03, 0.4], "friction": 1}]


def _dart_model():
    return {"name": "model", "position": [0, 0, 0], "scale": [0.02, 0.02, 0.4],
            "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["wood_dark"]}]}


def _loose_ammo(h, tag, level, x, z, dy, name=None, active=None):
    size = (0.05, 0.05, 0.4) if tag == "arrow" else (0.12, 0.06, 0.08)
    material = "wood_dark" if tag == "arrow" else "fabric_red"
    y = h.LEVELS[level] + dy + size[1] / 2
    h.plan(level, "item", name or tag, x, z)
    return h.obj(name or tag, (x, y, z), tag=tag, active=active,
                 comps=[{"type": "Body", "mass": 0.1, "isKinematic": True},
                        h.c_box(size, trigger=True)],
                 children=[_model(h, "model", (0, 0, 0), size, "box", material)])


def build(objs, h):
    """The weapons' and the knock-out's objects, added to the built scene."""
    cam = _find(objs, "Player/playerHead/Main Camera")
    hand = _find(objs, "Player/playerHead/Main Camera/handHolder")
    # The shotgun's ray (also where its noise appears) and the crossbow's ray with the dart's start,
    # each active only while its loaded weapon is held.
    cam["children"] += [
        h.obj("shootRay", (0, 0, 0.1), active=False),
        h.obj("shootArrowRay", (0, 0, 0.1), active=False, children=[h.obj("bulletSpawn", (0.25, -0.2, 0.7))]),
    ]
    # The hand models' parts: the shells in the gun, the crossbow's loaded and unloaded looks and
    # its dart.
    gun = _find(hand["children"], "oldShotgun")
    gun["children"] = [_model(h, "ammo", (0.1, 1.2, 0), (0.1, 0.6, 0.5), "box", "fabric_red", active=False)]
    bow = _find(hand["children"], "armborst")
    bow["children"] = [
        _model(h, "arrowArmborst", (0, 0.8, 0), (0.05, 0.3, 0.9), "box", "wood_dark", active=False),
        _model(h, "Armborstladdad", (0, 0, 0.45), (0.9, 0.2, 0.05), "box", "metal", active=False),
        _model(h, "ArmborstOladdad", (0, 0, 0.3), (0.9, 0.2, 0.05), "box", "metal_bars"),
    ]
    # The spray's cloud leaves the can along the aim, just below the eye.
    cam["children"].append(h.obj("sprayParticle", (0.05, -0.08, 0.35), active=False, comps=[
        {"type": "ParticleEmitter", "playOnAwake": True, "loop": True, "emissionRate": 40, "lifetime": 0.5,
         "startSpeed": 14, "startSize": 0.05, "startColor": [1, 0.55, 0.3, 0.7], "maxParticles": 60,
         "spreadAngle": 8, "collisions": True, "collisionMask": -257}]))

    texts = _find(objs, CANVAS_TEXTS)
    # The gone texts stand switched on with their text off: their own VorlaGoneText shows the text
    # for 5 s when her knock-out calls it, which it cannot do from a switched-off object.
    for name, words in GONE_TEXTS:
        text = h.ui_text(name, words, pos=(0, 200), font=40)
        next(c for c in text["components"] if c["type"] == "Text")["enabled"] = False
        texts["children"].append(text)
    texts["children"].append(h.ui_text("sprayEmptyText", "The pepper spray is empty.", pos=(0, -200), font=36,
                                       active=False))

    # Her return points, the workbench, the darts and shells, the gas can.
    extra = [h.marker("VorlaStartPos%d" % (i + 1), lv, x, z) for i, (lv, x, z) in enumerate(START_POINTS)]
    bx, bz = BENCH
    top = h.LEVELS["U"] + BENCH_TOP
    parts = [_model(h, "shotgunPart%dTable" % (i + 1), (bx - 0.6 + 0.6 * i, top + 0.04, bz), (0.45, 0.06, 0.06),
                    "box", m, active=False)
             for i, m in enumerate(("metal", "wood_dark", "metal_bars"))]
    shotgun = h.obj("Shotgun", (bx - 0.2, top + 0.06, bz), tag="shotgun", active=False,
                    comps=[{"type": "Body", "mass": 0.5, "isKinematic": True}, h.c_box((0.9, 0.08, 0.12), trigger=True)],
                    children=[_model(h, "model", (0, 0, 0), (0.9, 0.08, 0.12), "box", "wood_dark")])
    shells = _loose_ammo(h, "ammo", "U", bx + 0.75, bz, BENCH_TOP, name="moreAmmo", active=False)
    table = h.box("workbench", (bx, h.LEVELS["U"] + BENCH_TOP / 2, bz), (2.0, BENCH_TOP, 0.5), "wood_dark")
    bench = h.volume("DeliverShotgunParts", "U", bx, bz + 0.7, (2.4, 2.6, 1.4))
    bench.setdefault("components", []).append(h.c_audio("ping", spatial=1))
    h.plan("U", "furniture", "workbench", bx, bz, 2.0, 0.5)
    extra.append(h.group("Workbench", [table] + parts + [shotgun, shells, bench]))
    extra.append(h.group("LooseAmmo", [_loose_ammo(h, t, lv, x, z, dy, name="%s%d" % (t, i + 1))
                                       for i, (t, lv, x, z, dy) in enumerate(LOOSE_AMMO)]))
    # Every loose gas can of the layouts goes up when shot: an explosion hidden inside it.
    GASCANS.clear()
    for path, can in _tagged(objs, "gascan"):
        can.setdefault("children", []).append(h.obj("explosion", (0, 0.2, 0), active=False, comps=[
            {"type": "ParticleEmitter", "playOnAwake": True, "loop": False, "duration": 0.3,
             "emissionRate": 300, "lifetime": 0.8, "startSpeed": 4, "startSize": 0.3,
             "startColor": [1, 0.5, 0.1, 1], "maxParticles": 120, "spreadAngle": 80},
            h.c_audio("noise_burst", play=True, spatial=1)]))
        GASCANS.append(path)
    objs += extra

    # The sauna: the bar hangs on hooks over the door's lintel on the cellar hall's side and drops
    # into brackets across the outside of the door (its clips lower and lift it), the steam over the
    # stove, the noise that keeps her inside, the door's edge that throws the bar off.
    bar, siblings = _find_named(objs, "bastuBom")
    pos = bar["position"]
    siblings.remove(bar)
    siblings.append(h.obj("bastuBomFrame", pos, children=[
        h.obj("bastuBom", (0, BAR_RAISED, 0), tag="bastubomUppe",
              comps=[h.c_kinematic(), h.c_box((0.14, 0.14, 1.6), trigger=True), h.c_audio("ping", spatial=1)],
              children=[_model(h, "model", (0, 0, 0), (0.1, 0.1, 1.6), "box", "wood_plank"),
                        # where the door's edge passes, a little way out, as it breaks open (not
                        # where it rests shut)
                        h.obj("bomSensor", (-0.14, 0, -0.3), layer=8,
                              comps=[h.c_box((0.3, 0.3, 0.4), trigger=True)])])]))
    siblings.append(h.obj("bastuSteam", (15.3, h.LEVELS["B"] + 1.1, 3.3), comps=[
        {"type": "ParticleEmitter", "playOnAwake": False, "loop": True, "emissionRate": 12, "lifetime": 2.5,
         "startSpeed": 0.6, "startSize": 0.4, "startColor": [0.9, 0.9, 0.9, 0.35], "maxParticles": 40,
         "spreadAngle": 30}], rot=(-90, 0, 0)))
    siblings.append(h.obj("noiceObjectBastu", (13.0, h.LEVELS["B"] + 0.1, 2.0), active=False, layer=8,
                          comps=[h.c_kinematic(), h.c_box((0.3, 0.3, 0.3), trigger=True)]))
    leaf = _find(objs, _door_path(objs, "bastuDoor"))
    leaf["children"].append(h.obj("bomdestroyer", (0.55, 1.0, 0), tag="bomdestroyer", layer=8,
                                  comps=[h.c_box((0.06, 0.06, 0.06))]))
    # Her breaking the attic's boarded-up opening on her way (attic_planks.py).
    attic_planks.build(objs, h)


def _door_path(objs, name):
    def walk(level, path):
        for o in level:
            p = path + "/" + o["name"] if path else o["name"]
            if o["name"] == name and path.endswith(name + "Frame"):
                return p
            got = walk(o.get("children", []), p)
            if got:
                return got
        return None
    got = walk(objs, "")
    if not got:
        raise SystemExit("weapons: no door '%s'" % name)
    return got


def _component(extras, path, kind):
    for c in extras.get(path, []):
        if c["type"] == kind:
            return c
    raise SystemExit("weapons: no %s on %s" % (kind, path))


def wire(add, P, cam, extras):
    hand = cam + "/handHolder/"
    buttons = "Canvas/shootButtonHolder/"
    # The shotgun: its ray on the camera, its button; the gun's clips and the arms' recoil.
    add(cam + "/shootRay",
        {"type": "shootGun", "SeeRay1": cam + "/shootRay", "Vorla": V, "playerShootAnim": cam + "/handHolder",
         "shootButton": buttons + "shootButton", "ammoCheckHolder": "Player", "shotgunAnim": hand + "oldShotgun",
         "soundHolder": "ljudHolder", "vorlaHearSound": SHOT_NOISE, "noiceDP": cam + "/shootRay",
         "Spider": P("Spider")})
    add(buttons + "shootButton", {"type": "shootGunButton", "shootHolder": cam + "/shootRay",
                                  "btn1": buttons + "shootButton"})
    add(hand + "oldShotgun", {"type": "ClipPlayer", "clips": ["Load", "OpenEmpty", "Shoot"],
                              "playAutomatically": False})
    add(cam + "/handHolder", {"type": "ClipPlayer", "clips": ["shootGun"], "playAutomatically": False})
    # The crossbow.
    add(cam + "/shootArrowRay",
        {"type": "ShootArrow", "SeeRay": cam + "/shootArrowRay", "arrow": "arrowFlying",
         "bulletSpawn": cam + "/shootArrowRay/bulletSpawn", "shootButton": buttons + "arrowButton",
         "arrowCheckHolder": "Player", "laddad": hand + "armborst/Armborstladdad",
         "Oladdad": hand + "armborst/ArmborstOladdad", "Arrow": hand + "armborst/arrowArmborst",
         "soundHolder": "ljudHolder"})
    add(buttons + "arrowButton", {"type": "shootArrowButton", "shootHolder": cam + "/shootArrowRay",
                                  "btn1": buttons + "arrowButton"})
    # The pepper spray: the button sprays, the cloud blinds her, the counter lives on the game controller.
    add(buttons + "sprayButton", {"type": "sprayPepper", "spray": cam + "/sprayParticle",
                                  "soundHolder": "spraySoundHolder", "btn1": buttons + "sprayButton",
                                  "checkSpray": "GameController"})
    add(cam + "/sprayParticle",
        {"type": "PepperSprayHit", "vorla": V, "VorlaClosetrigger": V + "/vorlaCloseTrigger"})
    add(V + "/vorlaCloseTrigger", {"type": "VorlaCloseSensor", "vorla": V, "vorlaEye": V + "/VorlaEye"})
    add("GameController", {"type": "checkSprayCounter", "sprayEmptyText": CANVAS_TEXTS + "/sprayEmptyText"})
    # The workbench and the gas can.
    bench = dict({"type": "DeliverShotgunParts", "Player": "Player",
                  "dropObjectButton": "Canvas/dropButtonHolder/dropButton", "Shotgun": "Workbench/Shotgun",
                  "moreAmmo": "Workbench/moreAmmo", "placeObjectSound": "ping"},
                 **{"shotgunPart%dTable" % i: "Workbench/shotgunPart%dTable" % i for i in (1, 2, 3)},
                 **{"shotgunPart%dHand" % i: hand + "gunDel%d" % i for i in (1, 2, 3)})
    add("Workbench/DeliverShotgunParts", bench)
    for can in GASCANS:
        add(can, {"type": "explode", "explosion": can + "/explosion", "parent": can + "/model"})

    # What PickUp switches on the weapons.
    _component(extras, "Player", "PickUp").update({
        "arrowArmborst": hand + "armborst/arrowArmborst", "Armborstladdad": hand + "armborst/Armborstladdad",
        "ArmborstOladdad": hand + "armborst/ArmborstOladdad", "shootArrowRay": cam + "/shootArrowRay",
        "shootRay": cam + "/shootRay", "sprayParticle": cam + "/sprayParticle", "newArrow": "newArrow",
        "oldShotgunAnim": hand + "oldShotgun", "ammo": hand + "oldShotgun/ammo"})

    # Her knock-out: the ragdolls, her visible body, the gone texts; her return.
    ai = _component(extras, V, "EnemyAIVorla")
    ai.update({"vorlaRagdoll": "VorlaRagdoll", "vorlaForceRagdoll": "VorlaForceRagdoll",
               "vorlaDisaper": V + "/animationHolder"})
    for name, _ in GONE_TEXTS:
        ai[name] = CANVAS_TEXTS + "/" + name
        add(CANVAS_TEXTS + "/" + name, {"type": "VorlaGoneText", "text": CANVAS_TEXTS + "/" + name})
    _component(extras, "GameController", "vorlaRestart").update(dict(
        {"Vorla": V, "VorlaBody": V + "/animationHolder", "VorlaEyeLock": V + "/VorlaEyeLock"},
        **{"VorlaStartPos%d" % i: P("VorlaStartPos%d" % i) for i in (1, 2, 3, 4)}))

    # The sauna: the bar's clips and its breaking, the lever's clips, the steam and the noise.
    add(P("bastuBom"), {"type": "ClipPlayer", "clips": ["BastuBomNer", "BastuBomUpp"], "playAutomatically": False},
        {"type": "bomDestroyTrigger", "taBortPlanka": TA_BORT_PLANKA, "vorla": V})
    add(P("bastuSpak"), {"type": "ClipPlayer", "clips": ["BastuSpakOn", "BastuSpakOff"], "playAutomatically": False})
    add(P("BastuTrigger"), {"type": "BastuTrigger", "vorla": V})
    add(P("noiceObjectBastu"), {"type": "noiceObjectFalls", "ParentObject": P("noiceObjectBastu"),
                                "spawnObject": "TempNavObjects"})
    _component(extras, P("bastuDoor"), "ClipPlayer")["clips"] = BASTU_DOOR_CLIPS
    attic_planks.wire(add, P)
    _component(extras, "Player", "openDoors").update({"bastuSteam": P("bastuSteam"),
                                                      "noiceObjectBastu": P("noiceObjectBastu")})


def _ragdoll(name, fader):
    """Her body falling: a torso with head, legs and arms on hinges, each its own body; the fader
    drops the small parts, turns it transparent and starts her return."""
    def part(pname, pos, size, mass, kids, hinge=None, collider="box"):
        comps = [{"type": "Body", "mass": mass, "angularDrag": 0.5}]
        if collider == "box":
            comps.append({"type": "BoxCollider", "size": size, "friction": 0.8})
        else:
            comps.append({"type": "SphereCollider", "radius": size[0] / 2, "friction": 0.8})
        if hinge:
            comps.append(dict({"type": "Hinge", "connectedBody": name + "/torso", "useLimits": True}, **hinge))
        return {"name": pname, "layer": 2, "position": pos, "components": comps, "children": kids}

    def model(mname, pos, scale, mesh, material):
        return {"name": mname, "position": pos, "scale": scale,
                "components": [{"type": "MeshRenderer", "mesh": mesh, "materials": [material]}]}

    torso = part("torso", [0, 1.25, 0], [0.5, 0.8, 0.32], 8, [
        model("ragdollTexture", [0, 0, 0], [0.55, 0.45, 0.4], "capsule", "vorla_dress"),
        {"name": "floorSensor", "layer": 2, "position": [0, 0, 0], "components": [
            {"type": "BoxCollider", "size": [0.6, 0.9, 0.45], "isTrigger": True},
            {"type": "AudioSource", "clip": "fall_wood", "loop": False, "playOnAwake": False, "volume": 1.0,
             "spatialBlend": 1.0},
            {"type": "ragdollFallSound", "ObjectLjud": "fall_wood"}]}])
    head = part("head", [0, 1.87, 0.04], [0.32, 0.32, 0.32], 2, [
        model("Hair", [0, 0.06, -0.02], [0.34, 0.3, 0.34], "sphere", "vorla_hair"),
        model("face", [0, 0, 0.02], [0.3, 0.34, 0.3], "sphere", "vorla_skin"),
        model("Eyes", [0, 0.03, 0.15], [0.16, 0.035, 0.03], "sphere", "VorlaEyes"),
        model("Tand", [0, -0.08, 0.15], [0.06, 0.02, 0.02], "box", "enamel")],
        hinge={"anchor": [0, -0.17, 0], "axis": [1, 0, 0], "minAngle": -40, "maxAngle": 40}, collider="sphere")
    legs = [part("leg%d" % i, [sx * 0.14, 0.42, 0], [0.18, 0.82, 0.18], 4, [
        model("leg%dTexture" % i, [0, 0, 0], [0.16, 0.42, 0.16], "capsule", "vorla_dress")],
        hinge={"anchor": [0, 0.42, 0], "axis": [1, 0, 0], "minAngle": -80, "maxAngle": 30})
        for i, sx in ((1, -1), (2, 1))]
    arms = [part("arm%d" % i, [sx * 0.36, 1.3, 0.05], [0.13, 0.6, 0.13], 2, [
        model("arm%dModel" % i, [0, 0, 0], [0.13, 0.32, 0.13], "capsule", "vorla_dress")]
        + ([model("Bat", [0, -0.35, 0.1], [0.05, 0.05, 0.5], "box", "wood_dark")] if i == 2 else []),
        hinge={"anchor": [0, 0.3, 0], "axis": [1, 0, 0], "minAngle": -90, "maxAngle": 90})
        for i, sx in ((1, -1), (2, 1))]
    fade = {"type": fader, "ragdollFade": False, "shader1": "Mobile/Diffuse",
            "shader2": "Legacy Shaders/Transparent/VertexLit", "rend": name + "/torso/ragdollTexture",
            "ragdollTexture": name + "/torso/ragdollTexture", "leg1Texture": name + "/leg1/leg1Texture",
            "leg2Texture": name + "/leg2/leg2Texture", "Hair": name + "/head/Hair", "Eyes": name + "/head/Eyes",
            "Tand": name + "/head/Tand", "Bat": name + "/arm2/Bat", "fadeStartTime": 10, "timerCount": 5}
    return {"name": name, "components": [fade], "children": [torso, head] + legs + arms}


def prefabs():
    out = {"VorlaRagdoll": _ragdoll("VorlaRagdoll", "RagdollFade"),
           "VorlaForceRagdoll": _ragdoll("VorlaForceRagdoll", "RagdollShotFade")}
    # The flying dart: a light body whose volume knocks her out in its first 2 s.
    out["arrowFlying"] = {"name": "arrowFlying", "layer": 2, "components": _dart_body() + [
        {"type": "arrowHit", "depth": 0.15, "arrow": "newArrow"}],
        "children": [_dart_model(), {"name": "hitVolume", "layer": 2, "position": [0, 0, 0.1], "components": [
            {"type": "BoxCollider", "size": [0.12, 0.12, 0.5], "isTrigger": True}]}]}
    # A loose dart: tagged "arrow", it can load the crossbow again; its fall is heard.
    out["newArrow"] = {"name": "newArrow", "tag": "arrow", "components": _dart_body(), "children": [
        _dart_model(),
        {"name": "fallSensor", "layer": 8, "position": [0, 0, 0], "components": [
            {"type": "BoxCollider", "size": [0.1, 0.1, 0.46], "isTrigger": True},
            {"type": "AudioSource", "clip": "fall_wood", "loop": False, "playOnAwake": False, "volume": 1.0,
             "spatialBlend": 1.0},
            {"type": "arrowFalls", "ParentObject": "newArrow", "spawnObject": "TempNavObjects",
             "ObjectLjud": "fall_wood"}]}]}
    # The shot's noise: it drops at the gun and tells her where the shot was.
    out[SHOT_NOISE] = {"name": SHOT_NOISE, "layer": 2, "components": [
        {"type": "Body", "mass": 0.1}, {"type": "SphereCollider", "radius": 0.05}], "children": [
        {"name": "noise", "layer": 8, "position": [0, 0, 0], "components": [
            {"type": "SphereCollider", "radius": 0.1, "isTrigger": True},
            {"type": "noiceObjectFalls", "ParentObject": SHOT_NOISE, "spawnObject": "TempNavObjects"}]}]}
    return out


def _curve(prop, keys):
    return {"path": "", "property": prop, "interpolation": "smooth", "keys": keys}


def clips():
    """The weapons' and the sauna's clips: each writes one local property of its object from rest."""
    once = lambda length, *curves: {"length": length, "wrap": "once", "curves": list(curves)}  # noqa: E731
    return {
        # the gun opens, takes the shells and closes; opens empty; kicks
        "Load": once(0.6, _curve("localRotation.x", [[0, 0], [0.2, 25], [0.6, 0]])),
        "OpenEmpty": once(0.4, _curve("localRotation.x", [[0, 0], [0.2, 20], [0.4, 0]])),
        "Shoot": once(0.3, _curve("localRotation.x", [[0, 0], [0.05, -12], [0.3, 0]])),
        # the arms take the recoil (the hand holder rests 0.5 in front of the eye)
        "shootGun": once(0.3, _curve("localPosition.z", [[0, 0.5], [0.05, 0.38], [0.3, 0.5]])),
        # the bar drops from its hooks across the door and is lifted again
        "BastuBomNer": once(0.5, _curve("localPosition.y", [[0, BAR_RAISED], [0.5, 0]])),
        "BastuBomUpp": once(0.5, _curve("localPosition.y", [[0, 0], [0.5, BAR_RAISED]])),
        "BastuSpakOn": once(0.3, _curve("localRotation.x", [[0, 0], [0.3, -40]])),
        "BastuSpakOff": once(0.3, _curve("localRotation.x", [[0, -40], [0.3, 0]])),
        # the sauna door swings out and back, and rattles against its bar
        "BastuDoorOpen_InnerdoorOpen": once(1, _curve("localRotation.y", [[0, 0], [1, -90]])),
        "BastuDoorClose_InnerdoorClose": once(1, _curve("localRotation.y", [[0, -90], [1, 0]])),
        "BastuDoorLocked_InnerdoorLocked": {"length": 0.4, "wrap": "once", "curves": [
            {"path": "", "property": "localRotation.y", "interpolation": "linear",
             "keys": [[0, 0], [0.1, -2], [0.2, 0], [0.3, -2], [0.4, 0]]}]},
    }


def write(root):
    import json
    import os
    for name, prefab in sorted(prefabs().items()):
        with open(os.path.join(root, "content", "prefabs", name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(prefab, indent=1, ensure_ascii=False) + "\n")
    for name, clip in sorted(clips().items()):
        with open(os.path.join(root, "content", "clips", name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(clip, indent=1) + "\n")

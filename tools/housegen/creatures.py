"""The lesser creatures of the house: the nightmare rats, the mannequin on the landing, the ghost
girl's fading by the cradle and the mother's flying head.

    creatures.build(objs, h)   # h: the housegen module (helpers, LEVELS, MATERIALS, NEEDS, ROOT)

fills the nightmare group "rats" with two rats (agents with an animator, a bite volume and a noise
drop point), adds the mannequin and the "SoundEffects" holder it plays its creak on, puts the
ghost's fading and the volume that sends her away on "ilvane", adds the flying head to the canvas
and its starter (under "bookInPlace" when the house has one), and writes the rats' clips and
animator controller (content/clips, content/animators) and the head's two sprites.

Standard library only.
"""

import json
import os

from gameover import lookup

CAM = "Player/playerHead/Main Camera"
RAT_CONTROLLER = "rat"
# name, level, x, z: one in the bedroom the player wakes in, one in the cellar's storage room
RATS = [("rat1", "U", 4.2, 7.0), ("rat2", "B", 12.5, 10.0)]
MANNEQUIN = ("U", 6.7, 0.8)   # the landing's south-west corner, its back to the landing
MANNEQUIN_PIVOT = 1.38        # its turning point: the player's centre over his floor, so it looks level
GHOST_FADED = ("Legacy Shaders/Transparent/VertexLit", (0.82, 0.88, 1.0, 0.0))

RAT_CLIPS = {
    # sitting: the body rises and sinks a little as it sniffs
    "ratIdle": {"length": 1.2, "wrap": "loop", "curves": [
        {"path": "ratModel", "property": "localScale.y", "interpolation": "smooth",
         "keys": [[0, 0.12], [0.6, 0.135], [1.2, 0.12]]}]},
    # running: a quick bob
    "ratRun": {"length": 0.25, "wrap": "loop", "curves": [
        {"path": "ratModel", "property": "localPosition.y", "interpolation": "smooth",
         "keys": [[0, 0.07], [0.125, 0.11], [0.25, 0.07]]}]},
}
ANIMATORS = {
    RAT_CONTROLLER: {"parameters": [], "default": "Idle", "transitions": [], "states": [
        {"name": "Idle", "clip": "ratIdle", "speed": 1, "loop": True},
        {"name": "Run", "clip": "ratRun", "speed": 1, "loop": True}]},
}


def _rat(H, name, level, x, z):
    path = "rats/" + name
    vol = path + "/ratBiteVolume"
    return H.obj(name, (x, H.LEVELS[level], z), comps=[
        {"type": "NavAgent", "speed": 4.5, "angularSpeed": 540, "acceleration": 30, "stoppingDistance": 0.1,
         "radius": 0.2, "height": 0.3},
        H.c_kinematic(),
        {"type": "Animator", "controller": RAT_CONTROLLER},
        H.c_audio("rat_squeak", spatial=1.0),
        {"type": "ratController", "wanderRadius": 3, "waitingTimer": 6, "ratNoise": "rat_squeak", "boxCol": vol}],
        children=[
            H.obj("ratModel", (0, 0.07, 0), scale=(0.15, 0.12, 0.35), comps=[H.c_render("sphere", "rat")]),
            H.obj("ratTail", (0, 0.05, -0.32), rot=(80, 0, 0), scale=(0.025, 0.18, 0.025),
                  comps=[H.c_render("capsule", "rat")]),
            # only while it sits (the rat switches it): a player stepping on it is bitten
            H.obj("ratBiteVolume", (0, 0, 0), layer=8, comps=[
                H.c_box((0.9, 0.8, 1.0), (0, 0.4, 0), trigger=True),
                H.c_audio("rat_squeak", spatial=1.0),
                {"type": "ratBite", "playerAnim": CAM, "noiseobject": "vorlaHearSound",
                 "noiseDropPoint": path + "/noiseDropPoint", "gameController": "GameController",
                 "ratController": path, "ratNoise": "rat_squeak", "ratNoise2": "rat_squeak"}]),
            H.obj("noiseDropPoint", (0, 0.5, 0)),
        ])


def _mannequin(H):
    level, x, z = MANNEQUIN
    y = H.LEVELS[level]
    H.plan(level, "fixture", "Manikin", x, z, 0.5, 0.4)
    # The pivot is at the player's centre height; the figure hangs from it down to the floor.
    d = -MANNEQUIN_PIVOT
    figure = [
        H.obj("manikinStand", (0, d + 0.45, 0), scale=(0.06, 0.9, 0.06), comps=[H.c_render("cylinder", "wood_dark")]),
        H.obj("manikinFoot", (0, d + 0.03, 0), scale=(0.45, 0.06, 0.45), comps=[H.c_render("cylinder", "wood_dark")]),
        H.obj("manikinTorso", (0, d + 1.35, 0), scale=(0.5, 0.75, 0.32), comps=[H.c_render("capsule", "fabric_red")]),
        H.obj("manikinHead", (0, d + 1.95, 0.02), scale=(0.24, 0.3, 0.26), comps=[H.c_render("sphere", "porcelain")]),
        H.obj("manikinFace", (0, d + 1.95, 0.13), scale=(0.16, 0.2, 0.06), comps=[H.c_render("sphere", "porcelain")]),
        # the player bumps into it, he does not walk through it
        H.obj("manikinBody", (0, 0, 0), comps=[
            {"type": "CapsuleCollider", "center": [0, d + 1.05, 0], "radius": 0.3, "height": 2.1}]),
    ]
    manikin = H.obj("Manikin", (x, y + MANNEQUIN_PIVOT, z), rot=(0, 225, 0), layer=8, comps=[
        H.c_kinematic(),
        {"type": "SphereCollider", "radius": 2.4, "isTrigger": True},
        {"type": "manikinMove", "damping": 2, "player": "Player", "soundHolder": "SoundEffects",
         "gameController": "GameController"}], children=figure)
    # The holder its creak plays on, where it stands (the shared holder follows the player).
    holder = H.obj("SoundEffects", (x, y + 1.9, z), comps=[{"type": "soundEffects", "manakin": "mannequin_turn"}])
    return [manikin, holder]


def _ghost(H, objs):
    ghost, path = lookup(objs, "ilvane")
    if not ghost:
        raise SystemExit("creatures: no ghost 'ilvane' in the house")
    H.MATERIALS["ghost_faded"] = GHOST_FADED
    parts = {c["name"]: c for c in ghost.get("children", [])}
    for c in parts.values():
        for comp in c.get("components", []):
            if comp.get("type") == "MeshRenderer":
                comp["materials"] = ["ghost_faded"]
    ghost["children"].append(H.obj("ilvaneHair", (0, 1.3, -0.05), scale=(0.27, 0.3, 0.27),
                                   comps=[H.c_render("sphere", "ghost_faded")]))
    ghost["children"].append(H.obj("ilvaneMist", (0, 0.1, 0), rot=(-90, 0, 0), comps=[{
        "type": "ParticleEmitter", "emissionRate": 6, "lifetime": 3, "startSpeed": 0.3, "startSize": 0.4,
        "startColor": [0.8, 0.85, 1.0, 0.25], "spreadAngle": 60, "maxParticles": 40}]))
    # walking right up to her makes her vanish
    ghost["children"].append(H.obj("ilvaneNear", (0, 1.2, 0), layer=8, comps=[
        H.c_box((0.9, 2.4, 0.9), trigger=True), {"type": "deactivateIlvane", "ilvane": path}]))
    ghost.setdefault("components", []).append({
        "type": "ilvaneAppear", "fadeSpeed": 0.15, "ilvaneTexture": path + "/ilvaneBody",
        "ilvaneHairTexture": path + "/ilvaneHair", "particleSys": path + "/ilvaneMist"})


def _head(H, objs):
    canvas, _ = lookup(objs, "Canvas")
    head = H.ui_image("momHead", (0.5, 0.5), (0.5, 0.5), (0, 60), (420, 420), sprite="momHeadR", active=False,
                      raycast=False, children=[
                          H.ui_image("momFace", (0, 0), (1, 1), color=(1, 1, 1, 1), sprite="momHeadL", active=False,
                                     raycast=False)])
    head["components"] += [
        {"type": "MomHead", "momFaceScare": "Canvas/momHead/momFace", "faceReady": True, "ljudHolder": "ljudHolder"},
        {"type": "movHead", "headR": "momHeadR", "headL": "momHeadL", "head": "Canvas/momHead"},
        {"type": "selfDestructMomFly", "head": "Canvas/momHead"}]
    canvas["children"].append(head)
    starter = H.obj("momHeadStarter", (0, 0, 0), comps=[{"type": "startMomHead", "head": "Canvas/momHead"}])
    book, _ = lookup(objs, "bookInPlace")
    if book:  # the book laid in its place brings her head
        book.setdefault("children", []).append(starter)
    else:
        starter["active"] = False
        objs.append(starter)


def place_starter(objs):
    """Hangs the flying head's starter under the book laid in its place, once the house has the
    book (the keys module adds it after the creatures are built)."""
    starter = next((o for o in objs if o.get("name") == "momHeadStarter"), None)
    book, _ = lookup(objs, "bookInPlace")
    if starter is None or not book:
        return
    objs.remove(starter)
    starter.pop("active", None)
    book.setdefault("children", []).append(starter)


def _face(looking_right):
    """The mother's face on black, the eyes turned to one side."""
    def pixel(u, v):
        du, dv = (u - 0.5) / 0.36, (v - 0.5) / 0.46
        if du * du + dv * dv > 1:
            return (0, 0, 0)
        shift = 0.05 if looking_right else -0.05
        for ex in (0.36, 0.64):
            if (u - ex) ** 2 + (v - 0.6) ** 2 < 0.006:
                return (0.05, 0.02, 0.02)
            if (u - ex - shift) ** 2 + (v - 0.6) ** 2 < 0.02:
                return (0.55, 0.5, 0.45)
        if abs(v - 0.3) < 0.025 and abs(u - 0.5) < 0.13:
            return (0.3, 0.05, 0.05)
        return (0.78, 0.74, 0.68)
    return pixel


def write(root, write_png):
    for name, clip in sorted(RAT_CLIPS.items()):
        with open(os.path.join(root, "content", "clips", name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(clip, indent=1) + "\n")
    os.makedirs(os.path.join(root, "content", "animators"), exist_ok=True)
    for name, ctrl in sorted(ANIMATORS.items()):
        with open(os.path.join(root, "content", "animators", name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(ctrl, indent=1) + "\n")
    write_png(os.path.join(root, "content", "sprites", "momHeadR.png"), 64, _face(True))
    write_png(os.path.join(root, "content", "sprites", "momHeadL.png"), 64, _face(False))


def build(objs, H):
    rats, _ = lookup(objs, "rats")
    if not rats:
        raise SystemExit("creatures: no nightmare group 'rats' in the house")
    rats["children"] = [_rat(H, *r) for r in RATS]
    objs += _mannequin(H)
    _ghost(H, objs)
    _head(H, objs)
    # the shot's ray tells the rats it hit them
    for o in objs:
        stack = [o]
        while stack:
            x = stack.pop()
            for c in x.get("components", []):
                if c.get("type") == "shootGun":
                    c["rat1"], c["rat2"] = "rats/rat1", "rats/rat2"
            stack += x.get("children", [])
    H.NEEDS += [
        ("Nightmare rats (`ratController`, animator \"rat\": Idle, Run): agent, bite volume (`ratBite`, on only "
         "while the rat sits), where the bite's noise drops", ["rat1", "rat2", "ratBiteVolume", "noiseDropPoint"]),
        ("The mannequin (`manikinMove`: turns after the player in its volume for 5 s, gone 30 s after that; "
         "a figure of its own, not the furniture piece `ManikinDoll`) and the holder of its creak",
         ["Manikin", "SoundEffects"]),
        ("The ghost's fading (`ilvaneAppear` on `ilvane`), her mist and the volume that sends her away "
         "(`deactivateIlvane`)", ["ilvaneHair", "ilvaneMist", "ilvaneNear"]),
        ("The flying head's starter (`startMomHead`; under `bookInPlace`, the book laid in its place)",
         ["momHeadStarter"]),
    ]
    H.SCREEN_NEEDS += [("The mother's flying head and its face flash (`MomHead`, `movHead`, `selfDestructMomFly`)",
                        "momHead, momFace")]

"""The end scene "EndScene": the night outside the house after the escape through the main door.

`end_scene(m)` returns the scene's objects (m is the menugen module, for its UI helpers) and writes
the scene's camera clip. Two sets, each seen by its own camera:

- `cam1` on the road looking back at the house: she (`vorla1`) stands in the open door and
  watches him go while the camera pulls back ("VorlaMoveCamera") into the fog; on practice she
  stays inside (`vorla3Home`, her shape in the lit window upstairs) and the door is empty.
- `cam2` (the teddy laid in the cradle): the ghost of the child (`ilvane`) stands on the steps with
  the teddy in her arms and fades; she (`vorla2Gone`) stands behind her in the door. On practice
  the teddy lies alone on the steps (`VorlaGoneTeddy`) and she is at home in the window.

`startEndScene` on "EndScene" picks the set from the stored "teddyInPlace" and "DiffData".
"""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "housegen"))
import figure as her  # noqa: E402  (her figure, as in the house)

NIGHT = [0.05, 0.06, 0.09, 1]


def o(name, pos=(0, 0, 0), rot=None, scale=None, comps=None, children=None, active=True, tag=None):
    d = {"name": name}
    if tag:
        d["tag"] = tag
    if not active:
        d["active"] = False
    d["position"] = list(pos)
    if rot:
        d["rotation"] = list(rot)
    if scale:
        d["scale"] = list(scale)
    if comps:
        d["components"] = comps
    if children:
        d["children"] = children
    return d


def mesh(kind, material):
    return {"type": "MeshRenderer", "mesh": kind, "materials": [material]}


def box(name, pos, size, material, rot=None):
    return o(name, pos, rot=rot, scale=size, comps=[mesh("box", material)])


def figure(name, pos, yaw, active=True, anim=None, path=None):
    """Her figure, standing (the house's, skinned to her bones); `anim` names the inner holder that
    carries her clips; `path` is where the figure stands in the scene."""
    holder = path + ("/" + anim if anim else "")
    parts = her.enemy_body(o, mesh, holder) + [her.enemy_eyes(o, mesh, "VorlaEyes", holder)]
    if anim:
        inner = o(anim, comps=[{"type": "ClipPlayer", "clips": ["idle"], "playAutomatically": False}], children=parts)
        return o(name, pos, rot=(0, yaw, 0), children=[inner], active=active)
    return o(name, pos, rot=(0, yaw, 0), children=parts, active=active)


def camera(name, pos, rot, active=False):
    return o(name, pos, rot=rot, active=active, tag="MainCamera", comps=[
        {"type": "Camera", "fieldOfView": 55, "nearClip": 0.1, "farClip": 200, "backgroundColor": NIGHT},
        {"type": "AudioListener"}])


def house():
    """The front of the house, the porch and the open door, a lit window upstairs."""
    return o("house", children=[
        box("front", (0, 3.6, 0.6), (16, 7.2, 1.0), "siding"),
        box("roof", (0, 7.8, 2.5), (17, 1.2, 6), "roof"),
        box("doorway", (0, 1.5, 0.08), (1.6, 3.0, 0.1), "end_dark"),
        box("door", (-0.95, 1.5, -0.5), (0.1, 3.0, 1.4), "door_exit", rot=(0, 0, 0)),
        box("porch", (0, 0.15, -1.2), (4, 0.3, 2.2), "wood_dark"),
        box("step", (0, 0.05, -2.6), (2.2, 0.1, 0.8), "wood_dark"),
    ] + [box("window%d" % i, (x, y, 0.08), (1.4, 1.4, 0.1), "end_window_dark") for i, (x, y) in
         enumerate(((-5, 1.8), (5, 1.8), (-5, 5.2), (0, 5.2)))] + [
        box("windowLit", (5, 5.2, 0.08), (1.4, 1.4, 0.1), "end_window_lit"),
        o("porchLamp", (1.6, 2.8, -0.6), comps=[{"type": "Light", "lightType": 1, "color": [1.0, 0.75, 0.45],
                                                 "intensity": 1.2, "range": 8}]),
        o("windowLight", (5, 5.2, -1.0), comps=[{"type": "Light", "lightType": 1, "color": [1.0, 0.7, 0.4],
                                                 "intensity": 0.8, "range": 4}])])


def grounds():
    trees = []
    for i, (x, z) in enumerate(((-9, -6), (-11, -14), (9, -9), (12, -18), (-7, -22), (8, -28), (-13, 4), (13, 3))):
        trees.append(o("tree%d" % i, (x, 0, z), children=[
            o("trunk", (0, 1.6, 0), scale=(0.4, 1.6, 0.4), comps=[mesh("cylinder", "wood_dark")]),
            o("crown", (0, 4.2, 0), scale=(3.0, 3.6, 3.0), comps=[mesh("sphere", "end_pine")])]))
    return o("grounds", children=[
        box("ground", (0, -0.05, -20), (80, 0.1, 60), "grass"),
        box("road", (0, 0.01, -20), (3.2, 0.02, 40), "gravel"),
        o("moonlight", (0, 20, -10), rot=(40, 20, 0), comps=[
            {"type": "Light", "lightType": 0, "color": [0.55, 0.62, 0.85], "intensity": 0.45}]),
    ] + trees)


def ghost():
    """The child's ghost (every renderer under `ilvane` fades) and the teddy in her arms."""
    return [o("ilvane", (0.9, 0.3, -1.5), rot=(0, 200, 0), children=[
        o("ilvaneBody", (0, 0.6, 0), scale=(0.45, 0.6, 0.38), comps=[mesh("capsule", "end_ghost")]),
        o("ilvaneHead", (0, 1.35, 0), scale=(0.26, 0.28, 0.26), comps=[mesh("sphere", "end_ghost")])]),
        o("teddy", (0.8, 1.1, -1.85), rot=(0, 200, 0), scale=(0.28, 0.34, 0.22), comps=[mesh("sphere", "teddy")])]


CAMERA_CLIP = {
    # the view pulls back along the road and rises a little; the end music starts with it
    "length": 9, "wrap": "once",
    "curves": [{"path": "", "property": "localPosition.z", "interpolation": "smooth", "keys": [[0, -9], [9, -20]]},
               {"path": "", "property": "localPosition.y", "interpolation": "smooth", "keys": [[0, 1.7], [9, 2.6]]}],
    "events": [{"time": 0.01, "op": "play"}],
}

MATERIALS = {
    "end_ghost": {"shader": "Legacy Shaders/Transparent/VertexLit", "color": [0.82, 0.88, 1.0, 0.55]},
    "end_window_lit": {"shader": "Unlit/Color", "color": [0.95, 0.75, 0.4]},
    "end_window_dark": {"shader": "Mobile/Diffuse", "color": [0.06, 0.07, 0.09]},
    "end_dark": {"shader": "Unlit/Color", "color": [0.02, 0.02, 0.02]},
    "end_pine": {"shader": "Mobile/Diffuse", "color": [0.08, 0.16, 0.1]},
}


def write_content(root):
    with open(os.path.join(root, "content", "clips", "VorlaMoveCamera.json"), "w", encoding="utf-8") as f:
        f.write(json.dumps(CAMERA_CLIP, indent=1) + "\n")
    for name, mat in sorted(MATERIALS.items()):
        with open(os.path.join(root, "content", "materials", name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(mat, indent=1) + "\n")


def end_scene(m):
    write_content(m.ROOT)
    S = "Scene"
    c = "Canvas"
    scene = o(S, children=[
        grounds(), house(),
        # cam1's set: she watches from the door; the rig carries the camera and its clip
        o("cam1Rig", (0, 1.7, -9), comps=[
            {"type": "ClipPlayer", "clips": ["VorlaMoveCamera"], "playAutomatically": False},
            {"type": "AudioSource", "clip": "main_music", "volume": 0.6, "loop": False, "playOnAwake": False},
            {"type": "playEndMusic"}], children=[camera("cam1", (0, 0, 0), (4, 0, 0))]),
        figure("vorla1", (0, 0.3, -0.9), 180, active=False, anim="vorlaAnim", path=S + "/vorla1"),
        # on practice she stays at home: her shape against the lit window upstairs
        o("vorla3Home", (5, 4.6, 0.01), active=False, children=[
            box("shoulders", (0, 0.1, 0), (0.75, 0.5, 0.02), "end_dark"),
            o("head", (0, 0.55, 0), scale=(0.32, 0.38, 0.02), comps=[mesh("sphere", "end_dark")])]),
        # cam2's set: the ghost with the teddy on the steps, she behind in the door
        o("vorla2", active=False, children=[
            camera("cam2", (3.2, 1.5, -6.5), (6, -22, 0), active=True)] + ghost() + [
            figure("vorla2Gone", (-0.2, 0.3, -0.5), 180, path=S + "/vorla2/vorla2Gone"),
            o("VorlaGoneTeddy", (0.6, 0.35, -2.4), rot=(80, 30, 0), scale=(0.28, 0.34, 0.22), active=False,
              comps=[mesh("sphere", "teddy")])]),
        # her last sound, as the black comes
        o("soundEffects", (0, 1.5, -3), active=False, comps=[
            {"type": "AudioSource", "clip": "heartbeat", "volume": 1.0, "loop": False, "playOnAwake": True}]),
        # a rig for filming trailers: switch it on in place of the ending's cameras
        o("trailerRig", active=False, comps=[{"type": "StartTrailer", "Cam1": S + "/trailerRig/trailerCam1",
                                               "Cam2": S + "/trailerRig/trailerCam2"}], children=[
            camera("trailerCam1", (-6, 1.2, -5), (2, 35, 0), active=True),
            camera("trailerCam2", (6, 2.0, -7), (6, -35, 0))]),
    ])
    ui = m.canvas([
        m.text("theEndText1", "You got out of the house.", pos=(0, -230), size=(1000, 80), font=52, active=False),
        m.text("theEndText2", "Practice is over. She stayed at home.", pos=(0, -230), size=(1000, 80), font=44,
               active=False),
        m.image("blackScreen", color=(0, 0, 0, 1), raycast=False, **m.FULL),
    ])
    ending = o("EndScene", comps=[{
        "type": "startEndScene", "blackScreen": c + "/blackScreen", "vorla1": S + "/vorla1",
        "vorla1Anim": S + "/cam1Rig", "vorla2": S + "/vorla2", "vorla2Gone": S + "/vorla2/vorla2Gone",
        "vorla3Home": S + "/vorla3Home", "VorlaGoneTeddy": S + "/vorla2/VorlaGoneTeddy",
        "teddy": S + "/vorla2/teddy", "cam1": S + "/cam1Rig/cam1", "cam2": S + "/vorla2/cam2",
        "vorlaAnim": S + "/vorla1/vorlaAnim", "soundEffects": S + "/soundEffects",
        "ilvaneTexture": S + "/vorla2/ilvane", "fadeSpeed": 1, "theEndText1": c + "/theEndText1",
        "theEndText2": c + "/theEndText2"}, {"type": "backToMenu"}])
    settings = {"fog": {"enabled": True, "color": NIGHT[:3], "mode": "linear", "start": 4, "end": 60}}
    return [scene, ui, ending], settings

#!/usr/bin/env python3
"""Writes the scenes around the house: the splash "1", the main menu "Menu" and the end scene
"EndScene" (endscene.py). The
publisher's start and consent ("policy") screens are written by hand (scenes/publisher_*.json); the
home screen "Home" comes from home.py, which this runs too.

Run `python3 tools/menugen/menugen.py` after changing a layout; the scenes are content files and
are committed. Canvas units are a 1280x720 reference; references are object paths.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import endscene  # noqa: E402  (the end scene after the escape through the main door)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

INK = [0.85, 0.8, 0.7, 1]
DIM = [0.55, 0.5, 0.45, 1]
BLOOD = [0.35, 0.03, 0.03, 1]


def v3(x, y):
    return [x, y, 0]


def obj(name, comps=None, children=None, active=True, pos=(0, 0, 0), tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    o["position"] = list(pos)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def rect(pos=(0, 0), size=(0, 0), amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    amax = amax or amin
    return {"type": "UiRect", "anchorMin": v3(*amin), "anchorMax": v3(*amax), "pivot": v3(*pivot),
            "sizeDelta": v3(*size), "anchoredPosition": v3(*pos)}


FULL = dict(amin=(0, 0), amax=(1, 1))


def image(name, pos=(0, 0), size=(0, 0), color=(1, 1, 1, 1), sprite="", extra=None, children=None, active=True,
          raycast=True, **r):
    comps = [rect(pos, size, **r), {"type": "Image", "color": list(color), "sprite": sprite,
                                     "raycastTarget": raycast}]
    return obj(name, comps + (extra or []), children, active)


def text(name, s, pos=(0, 0), size=(900, 80), font=36, color=INK, active=True, **r):
    return obj(name, [rect(pos, size, **r), {"type": "Text", "text": s, "fontSize": font, "color": list(color)}],
               active=active)


def label(s, font=32, color=INK):
    return text("Label", s, font=font, color=color, **FULL, size=(0, 0))


def button(name, caption, pos, size=(320, 80), extra=None, on_click=None, active=True, color=BLOOD, font=32):
    b = {"type": "Button"}
    if on_click:
        b["onClick"] = on_click
    return image(name, pos, size, color, extra=[b] + (extra or []), children=[label(caption, font)], active=active)


def touch_button(name, caption, pos, extra, size=(320, 80), active=True, color=BLOOD, font=32):
    """An image pressed by a finger lifted on it (no Button: its component reads the touches)."""
    return image(name, pos, size, color, extra=extra, children=[label(caption, font)], active=active)


def caption_text(caption):
    """A toggle's caption, left-aligned just right of its box."""
    return obj("Caption", [rect((40, 0), (520, 56), amin=(1, 0.5), pivot=(0, 0.5)),
                           {"type": "Text", "text": caption, "fontSize": 30, "color": INK, "alignment": 3}])


def toggle_obj(path_prefix, name, caption, pos, extra=None):
    tick = image("Checkmark", size=(0, 0), color=INK, sprite="check", raycast=False, **FULL)
    t = {"type": "Toggle", "checkmark": path_prefix + "/" + name + "/Checkmark"}
    return image(name, pos, (56, 56), (0.15, 0.12, 0.1, 1), extra=[t] + (extra or []), children=[
        tick, caption_text(caption)])


def camera(color=(0, 0, 0, 1)):
    return obj("Camera", [{"type": "Camera", "backgroundColor": list(color)}], tag="MainCamera", pos=(0, 1, -5))


def canvas(children, comps=None):
    return obj("Canvas", [{"type": "Canvas", "referenceResolution": [1280, 720, 0], "matchWidthOrHeight": 0.5}]
               + (comps or []), children)


def write(file, objects, settings=None):
    scene = {"settings": settings, "objects": objects} if settings else {"objects": objects}
    path = os.path.join(ROOT, "content", "scenes", file)
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")
    return path


# --- the splash "1" --------------------------------------------------------------------------------

def splash_scene():
    return [camera(), canvas([
        image("qorvex", (0, 40), (300, 300), INK, "logo", raycast=False),
        text("Maker", "Qorvex", pos=(0, -190), font=44),
        # the logo shows after a moment of black
        image("cover", color=(0, 0, 0, 1), raycast=False, extra=[{"type": "destroyInSeconds"}], **FULL)]),
        obj("Splash", [{"type": "AudioSource", "clip": "splash_sting", "volume": 1, "loop": False, "playOnAwake": False,
                        "spatialBlend": 0},
                       {"type": "splashScreenStart", "sound": "splash_sting", "sound2": "day_sting",
                        "qorvexVanlig": "logo", "qorvexUtsmetad": "logoSmeared", "qorvex": "Canvas/qorvex"}])]


# --- the main menu ---------------------------------------------------------------------------------

C = "Canvas"
A = C + "/allButtons"
M = A + "/Menu"
D = A + "/difficultyMenu"
O = C + "/OptionButtons"
G = C + "/OptionsMenu"
H = C + "/HelpMenu"
P = C + "/GDPRmenu"

DIFFICULTIES = ["Extreme", "Hard", "Normal", "Easy", "Practice"]  # the drop-down's entries in order


def credits_lines():
    """The credits page's text, from content/credits.json (written by tools/modelgen)."""
    with open(os.path.join(ROOT, "content", "credits.json"), encoding="utf-8") as f:
        models = json.load(f)["models"]
    short = [("Creative Commons Attribution 3.0 United States license", "CC BY 3.0 US"),
             ("Creative Commons Attribution 3.0 Unported license", "CC BY 3.0"),
             ("Creative Commons Attribution 3.0 license", "CC BY 3.0"), ("Public domain", "CC0")]
    lines = ["Furniture: the Sweet Home 3D libraries (Debian's sweethome3d-furniture), from Blend Swap and Scopia:"]
    row, notices = [], []
    for m in models:
        licence = m["licence"]
        for long_name, name in short:
            if licence.startswith(long_name):
                # a copyright notice after the licence's name is shown once, under the list
                notice = licence[len(long_name):].strip()
                if notice and notice not in notices:
                    notices.append(notice)
                licence = name
                break
        row.append("%s by %s (%s)" % (m["title"], m["creator"], licence))
        if len(row) == 2:
            lines.append(",  ".join(row))
            row = []
    if row:
        lines.append(",  ".join(row))
    lines += notices
    lines += ["", "Sounds, music and textures: made by the game's own generators.",
              "Fonts: DejaVu Sans, WenQuanYi Micro Hei.",
              "Physics: Bullet. Paths: Recast & Detour. SDL2, OpenGL, OpenAL."]
    return "\n".join(lines)


def credits_page():
    return obj("creditsPage", [rect(**FULL)], active=False, children=[
        image("panel", color=(0.02, 0.02, 0.02, 0.97), **FULL),
        text("creditsTitle", "Credits", pos=(0, 300), font=44),
        text("creditsList", credits_lines(), pos=(0, 20), size=(1200, 500), font=20),
        button("backButton", "Back", (0, -290), (300, 70), font=28, on_click=[G + "/creditsButton:Toggle"],
               extra=[{"type": "KeyButton", "control": "Pause"}]),
    ])


def menu_scene():
    help_fields = {"HelpMenu": H, "playButton": M + "/playButton", "quitButton": M + "/quitButton",
                   "helpButton": M + "/helpButton", "ljudHolder": "ljudHolder"}
    main_page = obj("Menu", children=[
        # a smear of blood behind the title that dries away once, two seconds after the menu opens
        image("titleBlood", (0, 230), (700, 130), (0.45, 0.02, 0.02, 1), raycast=False, extra=[
            {"type": "fadeText1", "text": M + "/titleBlood", "fadeTextSpeed": 0.5}]),
        text("Title", "Five Days", pos=(0, 230), size=(1000, 120), font=84),
        image("playButton", (0, 60), (360, 110), (0.55, 0.05, 0.05, 0), extra=[
            {"type": "fadeText", "text": M + "/playButton", "fadeTextSpeed": 1, "ljudHolder": "ljudHolder",
             "difficultyMenu": D, "Menu": M, "helpButton": M + "/helpButton", "quitButton": M + "/quitButton",
             "moreGamesButton": M + "/moreGamesButton"},
        ], children=[obj("Label", [rect(**FULL), {"type": "Text", "text": "PLAY", "fontSize": 56, "color": INK}],
                         [], True)]),
        touch_button("helpButton", "Help", (-220, -120), [dict({"type": "pressHelpButton"}, **help_fields)],
                     size=(200, 70), active=False),
        # the side buttons the play picture shows once it has faded in
        obj("quitButton", [rect((220, -120), (200, 70))], active=False, children=[
            button("privacyButton", "Privacy", (0, 0), (200, 70), extra=[
                {"type": "clickPrivacyOption", "GDPRmenu": P, "menuButtons": M, "btn1": M + "/quitButton/privacyButton"}]),
        ]),
        obj("moreGamesButton", [rect((0, -210), (200, 60))], active=False),
        image("optionButton", (560, 290), (90, 90), (1, 1, 1, 0.7), "options", extra=[
            {"type": "ClickOptionButton", "ljudHolder": "ljudHolder", "OptionsMenu": G, "MenuButtons": M}]),
        image("beartrapOpen", (-540, -280), (140, 80), DIM, "trap", extra=[
            {"type": "Button"},
            {"type": "clickBeartrapMenu", "beartrapOpen": M + "/beartrapOpen", "beartrapClose": M + "/beartrapClose",
             "SoundHolder": "ljudHolder", "btn1": M + "/beartrapOpen"}]),
        image("beartrapClose", (-540, -280), (140, 80), DIM, "trapShut", raycast=False, active=False),
    ])
    captions = {"diffExtremeText": "Extreme: she is fast, fog and every lock on the door.",
                "diffHardText": "Hard: she sees far and walks fast.",
                "diffNormalText": "Normal: five days to get out.",
                "diffEasyText": "Easy: she is slow and short-sighted.",
                "diffPractiseText": "Practice: she does not hunt you, but keep out of her sight."}
    difficulty_page = obj("difficultyMenu", active=False, children=[
        text("Title", "Choose the difficulty", pos=(0, 230), font=48),
        image("difficultyDropdown", (0, 100), (420, 70), (0.15, 0.12, 0.1, 1), extra=[
            {"type": "Dropdown", "options": DIFFICULTIES, "value": 2,
             "captionText": D + "/difficultyDropdown/Label", "onValueChanged": [D + "/difficultyDropdown:diffOptions"]},
            {"type": "dropDownOptions", "dropdownOptions": D + "/difficultyDropdown"}],
            children=[label("Normal", 34)]),
        button("playGame", "Next", (150, -220), (260, 80), extra=[
            {"type": "ClickPlayButton", "allButtons": A, "ljudHolder": "ljudHolder", "OptionButtons": O,
             "Menubackground": C + "/Menubackground", "optionbackground": C + "/optionbackground",
             "btn1": D + "/playGame"}]),
        touch_button("backButton", "Back", (-150, -220), [
            {"type": "ClickBackButton", "Menu": M, "difficultyMenu": D, "ljudHolder": "ljudHolder"}],
            size=(260, 80)),
    ])
    option_page = obj("OptionButtons", active=False, children=[
        text("Title", "Options", pos=(0, 280), font=48),
        obj("captions", [{"type": "DiffEasyTextCheck", **{k: O + "/captions/" + k for k in captions},
                          "darkerToggle": O + "/fogToggle", "extraLockToggle": O + "/locksToggle"}],
            [text(k, s, pos=(0, 200), size=(1100, 60), font=30, active=False) for k, s in captions.items()]),
        toggle_obj(O, "fogToggle", "Fog", (-250, 110), [{"type": "FogOnOff", "m_Toggle": O + "/fogToggle"}]),
        toggle_obj(O, "locksToggle", "Extra locks on the door", (-250, 30),
                   [{"type": "LocksOnOff", "m_Toggle": O + "/locksToggle"}]),
        toggle_obj(O, "nightmareToggle", "Nightmare", (-250, -50),
                   [{"type": "nightmareOnOff", "m_Toggle": O + "/nightmareToggle", "extraScaryText": O + "/extraScaryText"}]),
        text("extraScaryText", "Nightmare: blood, rats and worse.", pos=(0, -110), size=(900, 50), font=26,
             color=[0.8, 0.2, 0.2, 1], active=False),
        button("continueButton", "Start", (0, -230), (300, 90), extra=[
            {"type": "ClickContinueButton", "LoadingScreen": C + "/LoadingScreen", "ljudHolder": "ljudHolder",
             "button": O + "/continueButton", "btn1": O + "/continueButton"}]),
    ])
    options_menu = obj("OptionsMenu", [rect(**FULL)], active=False, children=[
        image("panel", color=(0.05, 0.04, 0.04, 0.95), **FULL),
        text("Title", "Settings", pos=(0, 280), font=48),
        toggle_obj(G, "musicToggle", "Music", (-250, 170), [
            {"type": "ClickOnOffMusic", "m_Toggle": G + "/musicToggle", "musicHolder": "musicHolder"}]),
        toggle_obj(G, "captionsToggle", "Captions", (250, 170), [
            {"type": "CaptionsOnOff", "m_Toggle": G + "/captionsToggle"}]),
        text("qualityCaption", "Graphics", pos=(-300, 70), size=(300, 60), font=30),
        image("qualityDropdown", (60, 70), (320, 64), (0.15, 0.12, 0.1, 1), extra=[
            {"type": "Dropdown", "options": ["Low", "Medium", "High"], "value": 1,
             "captionText": G + "/qualityDropdown/Label", "onValueChanged": [G + "/qualityDropdown:SetQuality"]},
            {"type": "graphicsSettings", "dropdownOptions": G + "/qualityDropdown",
             "varningTextHigh": G + "/varningTextHigh", "varningTextMedium": G + "/varningTextMedium"}],
            children=[label("Medium", 30)]),
        text("varningTextMedium", "Medium may run slowly on older phones.", pos=(0, 10), size=(1000, 40), font=24,
             color=DIM, active=False),
        text("varningTextHigh", "High needs a fast phone.", pos=(0, 10), size=(1000, 40), font=24, color=DIM,
             active=False),
        text("sensitivityCaption", "Look sensitivity", pos=(-300, -80), size=(300, 60), font=30),
        image("sensitivitySlider", (60, -80), (420, 30), (0.15, 0.12, 0.1, 1), extra=[
            {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0, "fill": G + "/sensitivitySlider/fill"},
            {"type": "SensitivitySlider", "slider": G + "/sensitivitySlider", "savedValue": "savedValue",
             "scriptC": "savedValue"}],
            children=[obj("fill", [rect(**FULL), {"type": "Image", "color": [0.6, 0.1, 0.1, 1], "imageType": 1,
                                                  "fillMethod": 0, "raycastTarget": False}])]),
        touch_button("closeButton", "Close", (0, -230), [
            {"type": "ClickCloseButton", "OptionsMenu": G, "MenuButtons": M, "ljudHolder": "ljudHolder"}]),
        button("creditsButton", "Credits", (170, -150), (300, 64), font=28, on_click=[G + "/creditsButton:Toggle"],
               extra=[{"type": "creditsPage", "page": G + "/creditsPage"}]),
        button("controlsButton", "Controls", (-170, -150), (300, 64), font=28, on_click=[G + "/controlsButton:Toggle"],
               extra=[{"type": "controlsPage", "page": G + "/controlsPage", "list": G + "/controlsPage/keyList"}]),
        # the desktop's keys and controller buttons of every on-screen control; a row, then a key,
        # remaps it
        obj("controlsPage", [rect(**FULL)], active=False, children=[
            image("panel", color=(0.02, 0.02, 0.02, 0.97), **FULL),
            text("controlsTitle", "Controls", pos=(0, 300), font=44),
            text("keyList", "", pos=(0, -200), size=(900, 80), font=24),
        ] + [
            button("row" + c, "", (0, 230 - 48 * i), (820, 42), font=24, color=(0.12, 0.1, 0.09, 1),
                   on_click=[G + "/controlsPage/row%s:Pick" % c],
                   extra=[{"type": "controlKeyRow", "control": c, "label": G + "/controlsPage/row%s/Label" % c,
                           "pageHolder": G + "/controlsButton"}])
            for i, c in enumerate(["Action", "Crouch", "Hide", "Place", "Fire", "Spray", "Struggle", "Pause"])
        ] + [
            button("backButton", "Back", (0, -290), (300, 70), font=28, on_click=[G + "/controlsButton:Toggle"],
                   extra=[{"type": "KeyButton", "control": "Pause"}]),
        ]),
    ])
    options_menu["children"].append(credits_page())  # last: drawn over the whole settings page
    help_menu = obj("HelpMenu", [rect(**FULL)], active=False, children=[
        image("panel", color=(0.05, 0.04, 0.04, 0.95), **FULL),
        text("Title", "How to play", pos=(0, 260), font=48),
        text("Body", "Walk with the stick, look with the right side of the screen.\n"
                     "Pick things up, hide under beds, and get out before the fifth day ends.",
             pos=(0, 80), size=(1100, 200), font=28),
        touch_button("backButton", "Back", (-170, -220), [dict({"type": "pressBackButtonHelpmenu"}, **help_fields)],
                     size=(260, 80)),
        touch_button("closeButton", "Close", (170, -220), [
            dict({"type": "PressCloseButton", "moreGamesButton": M + "/moreGamesButton"}, **help_fields)],
            size=(260, 80)),
    ])
    gdpr = obj("GDPRmenu", [rect(**FULL)], active=False, children=[
        image("panel", color=(0.05, 0.04, 0.04, 0.95), **FULL),
        text("Title", "Your data", pos=(0, 240), font=48),
        text("Body", "The game keeps its settings on this device only.", pos=(0, 80), size=(1100, 80), font=30),
        button("accept", "Accept", (-180, -180), (280, 80), on_click=["GDPRcheck:AcceptGdprButton"]),
        button("reject", "Reject", (180, -180), (280, 80), on_click=["GDPRcheck:RejectGdprButton"]),
    ])
    kids = [
        image("Menubackground", color=(0.06, 0.03, 0.03, 1), raycast=False, **FULL),
        image("optionbackground", color=(0.03, 0.03, 0.05, 1), raycast=False, active=False, **FULL),
        obj("allButtons", [rect(**FULL)], [main_page, difficulty_page]),
        option_page,
        options_menu,
        help_menu,
        gdpr,
        obj("LoadingScreen", [rect(**FULL)], active=False, children=[
            image("panel", color=(0, 0, 0, 1), raycast=False, **FULL),
            text("Text", "Loading...", font=48)]),
        obj("headphonesText", [rect((0, -320), (1000, 50)), {"type": "Text", "text": "Best played with headphones.",
                                                              "fontSize": 26, "color": DIM}, {"type": "DestroyText"}]),
    ]
    return [
        camera((0.02, 0.01, 0.01, 1)),
        obj("ljudHolder", [{"type": "ButtonClicks", "buttonclick": "menu_select", "bearTrap": "menu_beartrap"},
                           {"type": "soundEffectsMenu", "knappLjud": "button_click"}]),
        obj("musicHolder", [{"type": "AudioSource", "clip": "music_menu", "volume": 0.6, "loop": True,
                             "playOnAwake": False, "spatialBlend": 0}, {"type": "stopMusik"}]),
        obj("quality", [{"type": "setGameQuality"}]),
        obj("savedValue", [{"type": "saveSensitivityData"}]),
        obj("GDPRcheck", [{"type": "CheckingGDPRoption", "GDPRmenu": P, "menuButtons": M}]),
        canvas(kids, [{"type": "StartTheApp", "menuButtons": M},
                      {"type": "checkIfEnabled", "Menu": M, "playButton": M + "/playButton"}]),
    ]


def main():
    written = [
        write("splash.json", splash_scene()),
        write("menu.json", menu_scene()),
        write("EndScene.json", *endscene.end_scene(sys.modules[__name__])),
    ]
    print("wrote " + ", ".join(os.path.relpath(p, ROOT) for p in written))
    import home  # the publisher's home screen, from its own module
    home.main()


if __name__ == "__main__":
    main()

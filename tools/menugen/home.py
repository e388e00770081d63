#!/usr/bin/env python3
"""Writes the publisher's home screen "Home" (scenes/publisher_home.json): its start, advert and
account buttons, and the coins-and-stamina panel `AdMore` drives (sign-in calendar, prize wheel,
stamina shop). The panel's child names are the names the component looks up; keep them.

Run `python3 tools/menugen/home.py` (menugen.py runs it too) after changing the layout.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from menugen import FULL, INK, DIM, image, label, obj, rect, text, write  # noqa: E402


def button(name, caption, pos, size=(320, 80), color=INK, font=32, extra=None, on_click=None, active=True, **r):
    """A push button with its caption, dark on a light face; `r` anchors it (menugen's rect)."""
    b = {"type": "Button"}
    if on_click:
        b["onClick"] = on_click
    cap = label(caption, font, (0.1, 0.08, 0.06, 1) if sum(color[:3]) > 1.5 else INK)
    return image(name, pos, size, color, extra=[b] + (extra or []), children=[cap], active=active, **r)


GOLD = (0.95, 0.78, 0.3, 1)
PANEL = (0.12, 0.1, 0.09, 0.97)
DARK = (0.1, 0.08, 0.06, 1)
SIGN_IN = [5, 10, 15, 20, 25, 30, 35]
PRIZES = [35, 40, 20, 5, 10, 25, 30, 15]  # by sector 0..7
ROOT = "AdMore"

# The wheel's speed profile over its 8 s (time 0..1): fast early, slowing to a crawl that still
# turns after 8 s so that it always comes to rest within 22.5 degrees of the drawn sector.
WHEEL_CURVE = [0.0, 0.6, 0, 0,
               0.25, 0.6, 0, 0,
               0.5, 0.2, -1.2, -1.2,
               0.75, 0.053, -0.3, -0.3,
               1.0, 0.015, 0, 0]


def panel_button(name, caption, pos, panel, op, path, size=(220, 64), color=GOLD, font=28, active=True, **r):
    """A button that shows (op "Show") or hides ("Hide") `panel`: its PanelSwitch sits on the
    button itself, called by the button's path."""
    return button(name, caption, pos, size=size, color=color, font=font, active=active,
                  extra=[{"type": "PanelSwitch", "panel": panel}], on_click=[path + ":" + op], **r)


def dim(name="Dim"):
    """Full-screen shade behind a panel; it takes the touches meant for what lies beneath."""
    return image(name, color=(0, 0, 0, 0.88), **FULL)


def message(name, parent_path, caption, pos=(0, 0)):
    """A message that closes when tapped."""
    path = parent_path + "/" + name
    return image(name, pos, (520, 140), PANEL, active=False,
                 extra=[{"type": "Button", "onClick": [path + ":Hide"]}, {"type": "PanelSwitch", "panel": path}],
                 children=[text("Label", caption, font=40, color=GOLD, **FULL, size=(0, 0))])


def home_bar():
    p = ROOT + "/主页"
    corner = dict(amin=(0, 1))
    right = dict(amin=(1, 1))
    return obj("主页", [rect(**FULL)], [
        image("金币", (150, -50), (250, 64), PANEL, raycast=False, **corner, children=[
            image("Icon", (-95, 0), (44, 44), GOLD, "dot", raycast=False),
            text("Text", "0", (-5, 0), (120, 56), font=34, color=GOLD),
            button("金币激励", "+", (95, 0), (48, 48), color=(0.3, 0.5, 0.3, 1), font=34)]),
        image("体力", (420, -50), (250, 64), PANEL, raycast=False, **corner, children=[
            image("Icon", (-95, 0), (44, 44), (0.4, 0.8, 0.4, 1), "dot", raycast=False),
            text("Text", "0", (-5, 0), (120, 56), font=34, color=(0.6, 0.95, 0.6, 1)),
            button("体力激励", "+", (95, 0), (48, 48), color=(0.3, 0.5, 0.3, 1), font=34)]),
        panel_button("签到按钮", "签到", (-580, -50), ROOT + "/签到", "Show", p + "/签到按钮", **right),
        panel_button("抽奖按钮", "抽奖", (-350, -50), ROOT + "/抽奖", "Show", p + "/抽奖按钮", **right),
        panel_button("体力按钮", "体力", (-120, -50), ROOT + "/体力", "Show", p + "/体力按钮", size=(200, 64),
                     **right),
    ])


def day_cell(i):
    x = -480 + i * 160
    return image("Day%d" % (i + 1), (x, 0), (148, 190), (0.2, 0.16, 0.13, 1), raycast=False, children=[
        text("Label", "第%d天" % (i + 1), (0, 60), (140, 44), font=28),
        text("Reward", "%d金币" % SIGN_IN[i], (0, -10), (140, 44), font=30, color=GOLD),
        # the day that can be claimed today: tapping its glow opens the claim dialog
        image("guang", (0, 0), (148, 190), (0.95, 0.78, 0.3, 0.35), active=False, children=[
            text("Label", "领取", (0, -65), (140, 40), font=26, color=INK)]),
        image("ylq", (0, 0), (148, 190), (0, 0, 0, 0.6), active=False, raycast=False, children=[
            text("Label", "已领取", (0, -65), (140, 40), font=26, color=DIM)]),
    ])


def sign_in_panel():
    p = ROOT + "/签到"
    return obj("签到", [rect(**FULL)], [
        dim(),
        text("Title", "七日签到", (0, 200), (600, 70), font=50, color=GOLD),
        obj("主签到", [rect((0, 20), (1120, 200))], [day_cell(i) for i in range(7)]),
        panel_button("关闭", "关闭", (0, -230), p, "Hide", p + "/关闭", color=(0.4, 0.35, 0.3, 1)),
        image("领取", (0, -40), (640, 300), PANEL, active=False, children=[
            text("Label", "领取今日签到奖励", (0, 90), (600, 60), font=38, color=GOLD),
            button("双倍领取", "双倍领取", (-150, -60), (260, 80), color=GOLD, font=32),
            button("单倍领取", "单倍领取", (150, -60), (260, 80), color=(0.6, 0.55, 0.5, 1), font=32)]),
        message("签到成功", p, "签到成功"),
    ])


def wheel():
    labels = []
    for s in range(8):
        # sector s comes under the pointer (top) when the wheel has turned by 45 * s degrees
        a = math.radians(90 - 45 * s)
        labels.append(text("Sector%d" % s, "%d金币" % PRIZES[s], (round(125 * math.cos(a), 1),
                                                                 round(125 * math.sin(a), 1)),
                           (130, 44), font=28, color=DARK))
    # the dot sprite's disc fills about half of its square
    return image("wheelVideo", (0, 0), (760, 760), (0.9, 0.75, 0.45, 1), "dot", raycast=False, children=labels)


def wheel_panel():
    p = ROOT + "/抽奖"
    return obj("抽奖", [rect(**FULL)], [
        dim(),
        obj("主抽奖", [rect((0, 20), (600, 600))], [
            wheel(),
            image("Pointer", (0, 225), (30, 50), (0.8, 0.1, 0.1, 1), raycast=False),
            button("领取", "抽奖", (0, -270), (220, 72), color=GOLD, font=34),
            button("关闭", "关闭", (420, 240), (160, 64), color=(0.4, 0.35, 0.3, 1), font=28,
                   extra=[{"type": "PanelSwitch", "panel": p}],
                   on_click=[p + "/主抽奖/关闭:Hide"]),
        ]),
        image("领取", (0, 0), (640, 300), PANEL, active=False, children=[
            text("Title", "恭喜获得", (0, 95), (600, 50), font=34),
            text("Text金币", "", (0, 35), (600, 60), font=44, color=GOLD),
            button("双倍领取", "双倍领取", (-150, -75), (260, 80), color=GOLD, font=32),
            button("单倍领取", "单倍领取", (150, -75), (260, 80), color=(0.6, 0.55, 0.5, 1), font=32)]),
        message("领取成功", p, "领取成功"),
    ])


def stamina_panel():
    p = ROOT + "/体力"
    shade = {"type": "Image", "color": [0, 0, 0, 0.88], "sprite": "", "raycastTarget": True}
    return obj("体力", [rect(**FULL), shade], [
        # first child, its first child, and that one's first child: the way back to "Home"
        image("面板", (0, 0), (700, 420), PANEL, children=[
            obj("顶栏", [rect((0, 170), (700, 70))], [
                button("返回", "返回首页", (-220, 0), (220, 60), color=(0.4, 0.35, 0.3, 1), font=28),
                text("Title", "体力", (80, 0), (300, 60), font=40, color=GOLD)]),
            button("视频体力", "看视频 体力+5", (0, 40), (420, 84), color=(0.3, 0.5, 0.3, 1), font=32),
            button("金币体力", "10金币 换 体力+1", (0, -70), (420, 84), color=GOLD, font=32),
            panel_button("关闭", "关闭", (0, -165), p, "Hide", p + "/面板/关闭", color=(0.4, 0.35, 0.3, 1)),
        ]),
        message("获得体力", p, "获得体力 +1", pos=(0, 280)),
    ], active=False)


def short_of_coins():
    p = ROOT + "/金币不足"
    return image("金币不足", (0, 0), (640, 300), PANEL, active=False, children=[
        text("Label", "金币不足", (0, 90), (600, 60), font=44, color=GOLD),
        button("金币激励", "免费金币 +10", (0, 0), (340, 80), color=(0.3, 0.5, 0.3, 1), font=32),
        panel_button("关闭", "关闭", (0, -95), p, "Hide", p + "/关闭", color=(0.4, 0.35, 0.3, 1)),
    ])


def coins_panel():
    # Its own canvas: the panel is kept across scene loads, away from the home screen's canvas.
    comps = [{"type": "Canvas", "referenceResolution": [1280, 720, 0], "matchWidthOrHeight": 0.5},
             {"type": "AdMore", "签到金币": SIGN_IN, "抽奖金币": PRIZES, "defaultTiLi": 10,
              "金币Txt": ROOT + "/主页/金币/Text", "体力Txt": ROOT + "/主页/体力/Text", "curve": WHEEL_CURVE}]
    # The sign-in panel opens by itself on the first start of a run (the component decides).
    return obj(ROOT, comps, [home_bar(), _inactive(sign_in_panel()), _inactive(wheel_panel()), stamina_panel(),
                             short_of_coins()])


def _inactive(o):
    o["active"] = False
    return o


def home_screen():
    blue = (0.55, 0.7, 0.85, 1)
    return [
        obj("Main Camera", [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}, {"type": "AudioListener"}],
            tag="MainCamera"),
        obj("HomeController", [{"type": "homeSrc"}, {"type": "ShowAD", "isEnableShow": True}]),
        obj("Canvas", [{"type": "Canvas", "referenceResolution": [1280, 720, 0], "matchWidthOrHeight": 0.5}], [
            image("Background", color=(0.06, 0.05, 0.05, 1), **FULL),
            text("Title", "Five Days", (0, 250), (900, 88), font=72, color=(0.9, 0.85, 0.75, 1)),
            button("StartButton", "开始游戏", (0, 110), (400, 96), color=(0.9, 0.75, 0.4, 1), font=30,
                   on_click=["HomeController:开始游戏"]),
            button("VideoButton", "观看视频", (0, 0), (320, 72), color=(0.7, 0.8, 0.6, 1), font=30,
                   on_click=["HomeController:Show_JL"]),
            button("PolicyButton", "隐私政策", (-360, -180), (300, 72), color=blue, font=30,
                   extra=[{"type": "PolicyManager"}]),
            button("MoreGameButton", "更多游戏", (0, -180), (300, 72), color=blue, font=30,
                   extra=[{"type": "MoreGameManager"}]),
            button("ZhuXiaoButton", "注销账号", (360, -180), (300, 72), color=blue, font=30,
                   extra=[{"type": "PelZhuXiao"}]),
            obj("EmailText", [rect((0, -300), (700, 48)), {"type": "Button"},
                              {"type": "EmailManager", "EmailNum": "Canvas/EmailText/EmailNum"}], [
                text("EmailNum", "客服邮箱：", font=24, color=(0.75, 0.75, 0.75, 1), **FULL, size=(0, 0))]),
        ]),
        coins_panel(),
    ]


def main():
    path = write("publisher_home.json", home_screen())
    print("wrote " + os.path.relpath(path, os.path.dirname(os.path.dirname(os.path.dirname(path)))))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the race scene (content/scenes/Race.json) and the placeholder splash and menu scenes.
The levels come from content/levels.json (their sections are told in race_track.py); edit it, or
the builders, and run this again:

    python3 tools/make_race_content.py [--summary] [--out DIR] [--levels FILE]

The scene files it writes are checked in; `tapstride validate` checks them.
"""
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from race_levels import (AI_CANDIDATES, AI_LANE, AI_SPEED, CAMERA_BEHIND, CAMERA_LOOK, CHARACTERS, ENVIRONMENTS, RUN_SPEED,
                         environment, level_object, levels_path, load_levels, summary)
from scene_json import obj, comp, mesh, call
import level_fields

CHARACTER_PRICES = [0, 1500, 3000, 4500, 6000, 8000]
CHARACTER_COLORS = ["#e84a3c", "#3c8de8", "#f2c230", "#4cc26b", "#a65ce8", "#f08a2c"]
AI_COLORS = ["#6b6b78", "#8c4f2b", "#2b6f8c"]
assert len(CHARACTER_COLORS) == CHARACTERS and len(AI_COLORS) == AI_CANDIDATES
LEVELS = []  # read from content/levels.json by main()


# ---- User interface ----

def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    """Anchors, pivot and offset given with y up (0 at the bottom); the interface lays out with
    y down from the top, so they are turned over here."""
    return comp("UiRect", anchorMin=[anchor_min[0], 1 - anchor_max[1]], anchorMax=[anchor_max[0], 1 - anchor_min[1]],
                pivot=[pivot[0], 1 - pivot[1]], anchoredPosition=[pos[0], -pos[1]], sizeDelta=list(size))


def centered(pos, size):
    return rect((0.5, 0.5), (0.5, 0.5), pos, size)


def full():
    return rect((0, 0), (1, 1))


def image(picture, color="#ffffff", **extra):
    return comp("Image", picture=picture, color=color, **extra)


def text(value, size=64, color="#ffffff", align="Center"):
    return comp("TextLabel", text=value, fontSize=size, color=color, alignment=align)


def button(name, pos, size, picture, calls, label=None, color="#ffffff"):
    children = [obj("Label", [centered((0, 0), size), text(label, 54)])] if label else []
    return obj(name, [centered(pos, size), image(picture, color), comp("Button", interactable=True, onClick=calls)], children)


def race_canvas():
    gp = "@GameController"
    countdown = [obj("Number%d" % i, [centered((0, 0), (520, 520)), image("Countdown%d" % i)], active=False) for i in range(4)]
    # The last picture is the start control: a tap anywhere starts the race.
    countdown.append(obj("Number4", [full(), image("White", "#00000000"),
                                     comp("Button", interactable=True, onClick=[call(gp, "GamePlay", "PlayButton")])],
                         [obj("Tap", [centered((0, -100), (520, 520)), image("Countdown4")]),
                          obj("Hint", [centered((0, 300), (900, 120)), text("Tap to start", 72)])], active=False))
    main_panel = obj("MainPanel", [full()], [
        # No band across the top: in a wide window it would cover the track ahead. Small backs
        # keep the numbers and the pause button readable on a bright sky.
        obj("LevelLeftBack", [rect((0, 1), (0, 1), (110, -90), (150, 120), (0.5, 0.5)), image("PanelDark", "#00000080")]),
        obj("LevelRightBack", [rect((1, 1), (1, 1), (-235, -90), (130, 120), (0.5, 0.5)), image("PanelDark", "#00000080")]),
        obj("PauseBack", [rect((1, 1), (1, 1), (-90, -90), (140, 140), (0.5, 0.5)), image("PanelDark", "#00000080")]),
        obj("LevelLeft", [rect((0, 1), (0, 1), (110, -90), (160, 120), (0.5, 0.5)), text("1", 72)]),
        obj("LevelRight", [rect((1, 1), (1, 1), (-230, -90), (160, 120), (0.5, 0.5)), text("2", 72)]),
        obj("ProgressBack", [rect((0.5, 1), (0.5, 1), (-60, -90), (600, 44)), image("ProgressBack")]),
        obj("ProgressFill", [rect((0.5, 1), (0.5, 1), (-60, -90), (600, 44)),
                             image("ProgressFill", "#6fe36f", fillAmount=0.0, fillMethod="Horizontal")]),
        button("PauseButton", (0, 0), (140, 140), "IconPause", [call(gp, "GamePlay", "PauseButton")])
        | {"components": [rect((1, 1), (1, 1), (-90, -90), (140, 140)), image("IconPause"),
                          comp("Button", interactable=True, onClick=[call(gp, "GamePlay", "PauseButton")])]},
    ], active=False)

    def panel(name, title, buttons, extra=()):
        return obj(name, [full(), image("PanelDark", "#000000b0")], [
            obj("Box", [centered((0, 0), (860, 1000)), image("Panel")]),
            obj("Title", [centered((0, 380), (800, 140)), text(title, 88, "#1d3557")]),
            *extra,
            *buttons,
        ], active=False)

    pause = panel("PausePanel", "Paused", [
        button("Resume", (0, 120), (520, 150), "ButtonGreen", [call(gp, "GamePlay", "ResumeButton")], "Resume"),
        button("Restart", (0, -60), (520, 150), "ButtonBlue", [call(gp, "GamePlay", "Restart")], "Restart"),
        button("Home", (0, -240), (520, 150), "ButtonRed", [call(gp, "GamePlay", "home")], "Home"),
    ])
    complete = panel("CompletePanel", "Level complete!", [
        button("Next", (0, 0), (520, 150), "ButtonGreen", [call(gp, "GamePlay", "next")], "Next level"),
        button("Restart", (0, -180), (520, 150), "ButtonBlue", [call(gp, "GamePlay", "Restart")], "Restart"),
        button("Home", (0, -360), (520, 150), "ButtonRed", [call(gp, "GamePlay", "home")], "Home"),
    ], [obj("CoinIcon", [centered((-200, 200), (120, 120)), image("IconCoin")]),
        obj("Coins", [centered((60, 200), (400, 120)), text("0", 80, "#b7791f", "Left")])])
    complete["components"].append(comp("SoundCue", cue="LevelComplete"))
    take_off = [call("@Levels/Level%d/TakeOffScene" % i, "ActiveSwitch", "Show") for i in range(len(LEVELS))]
    # The winner stops running in place as the panel shows.
    complete["components"].append({"type": "EnableEvents", "fields": {"whenEnabled": take_off + [
        call("@GameController", "AnimationController", "GameWinAnimation")]}})
    # Why the race was lost, one line of the two, chosen as the panel shows.
    reasons = [obj("HitByHurdle", [centered((0, 250), (800, 100)), text("Hit by a hurdle", 60, "#c0392b")], active=False),
               obj("BeatenByRacer", [centered((0, 250), (800, 100)), text("Beaten by the other racer", 60, "#c0392b")],
                   active=False)]
    fail = panel("FailPanel", "Level failed", [
        button("Restart", (0, 80), (520, 150), "ButtonBlue", [call(gp, "GamePlay", "Restart")], "Try again"),
        button("Home", (0, -100), (520, 150), "ButtonRed", [call(gp, "GamePlay", "home")], "Home"),
    ], reasons)
    fail["components"].append(comp("FailReason", playerAnim=["@Characters/Runner%d/Figure#Animator" % c for c in range(CHARACTERS)],
                                   hitByHurdle="@Canvas/FailPanel/HitByHurdle", beatenByRacer="@Canvas/FailPanel/BeatenByRacer"))
    fail["components"].append(comp("SoundCue", cue="LevelFailed"))
    fail["components"].append({"type": "EnableEvents", "fields": {"whenEnabled": take_off}})
    countdown_panel = obj("CountDownPanel", [full()], countdown, active=False)
    return obj("Canvas", [comp("Canvas", mode="ScreenOverlay")], [countdown_panel, main_panel, pause, complete, fail])


# ---- Racers ----

def runner(name, color, tag, index_value, lane_x):
    figure = obj("Figure", [mesh("runner", color, True), comp("Animator", controller="runner")])
    extra = [comp("EnemyAI", time=1.0)] if tag == "AI" else []
    return obj(name, extra + [
        comp("PathFollower", speed=RUN_SPEED if tag == "Player" else AI_SPEED, startOnEnable=False),
        comp("PhysicsBody", isKinematic=True),
        {"type": "CapsuleCollider", "fields": {"isTrigger": False, "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8}},
        comp("PlayerController", playerIndexValue=index_value, paricles="$templates/HitEffect.json"),
    ], [figure], position=(lane_x, 0, 0), active=False, tag=tag)


def race_scene():
    chars = [runner("Runner%d" % c, CHARACTER_COLORS[c], "Player", 0, 0) for c in range(len(CHARACTER_COLORS))]
    # Every candidate carries the name the track's triggers look the AI racer up by; only the
    # one picked for the race is active.
    ais = [obj("Slot%d" % k, children=[runner("AI Player One", AI_COLORS[k], "AI", 1, AI_LANE)]) for k in range(3)]
    n_chars = len(CHARACTER_COLORS)
    objects = [
        obj("Wallet", [comp("StoreScriptHandler", rewardPerLevels=[l["reward"] for l in LEVELS], costOfProduct=CHARACTER_PRICES)]),
        obj("SoundManager", [comp("SoundManager", mainMenuSound="MenuMusic", gamePlaySound="RaceMusic", buttonClick="Click",
                                  levelFailed="LevelFailed", levelComplete="LevelComplete",
                                  musicSource="@SoundManager/Music#AudioSource", sfxSource="@SoundManager/Sfx#AudioSource",
                                  levelFail_CompleteSource="@SoundManager/Jingles#AudioSource")],
            [obj("Music", [comp("AudioSource", volume=1.0, loop=True)]),
             obj("Sfx", [comp("AudioSource", volume=1.0)]),
             obj("Jingles", [comp("AudioSource", volume=1.0)])]),
        obj("RaceMusic", [comp("SoundCue", cue="GameplayMusic", volume=0.65)]),
        obj("Main Camera", [comp("Camera", fieldOfView=60, isMain=True), comp("AudioListener")], position=CAMERA_BEHIND,
            rotation=(-15, 0, 0)),
        obj("CameraRig", [comp("CameraRig", target=["@Characters/Runner%d" % c for c in range(n_chars)],
                               cameras=["@Main Camera#Camera"], smoothing=0.15,
                               turnWithTarget=True, lookOffset=list(CAMERA_LOOK))]),
        obj("Sun", [comp("Light", color="#fff4e0", intensity=1.0)], rotation=(-50, 30, 0)),
        # Before the racers: the runner's per-frame hook then runs before their followers', so a
        # touch moves the character in the frame it starts and a release stops it in that frame.
        obj("GameController", [
            comp("GamePlay",
                 mainPanel="@Canvas/MainPanel", countDownPanel="@Canvas/CountDownPanel",
                 levelCompletePanel="@Canvas/CompletePanel", levelFailPanel="@Canvas/FailPanel",
                 pausePanel="@Canvas/PausePanel", mainCam="@Main Camera",
                 levelNoTextLeft="@Canvas/MainPanel/LevelLeft#TextLabel",
                 levelNoTextRight="@Canvas/MainPanel/LevelRight#TextLabel",
                 player=["@Characters/Runner%d" % c for c in range(n_chars)],
                 aiPlayer=["@Racers/Slot%d/AI Player One" % k for k in range(3)],
                 playWithAiplayer=True,
                 totalCoinsEarned="@Canvas/CompletePanel/Coins#TextLabel",
                 levels=["@Levels/Level%d" % i for i in range(len(LEVELS))],
                 countDownNumbers=["@Canvas/CountDownPanel/Number%d" % i for i in range(5)],
                 gamePlayType="normal"),
            comp("AnimationController", playerAnim=["@Characters/Runner%d/Figure#Animator" % c for c in range(n_chars)]),
            comp("PlayerMove",
                 playerObj=["@Characters/Runner%d#PathFollower" % c for c in range(n_chars)],
                 aiObj=["@Racers/Slot%d/AI Player One#PathFollower" % k for k in range(3)],
                 playerAnim=["@Characters/Runner%d/Figure#Animator" % c for c in range(n_chars)],
                 aiAnim=["@Racers/Slot%d/AI Player One/Figure#Animator" % k for k in range(3)]),
        ]),
        obj("Environments", children=[environment(k) for k in ENVIRONMENTS]),
        obj("Characters", children=chars),
        obj("Racers", children=ais),
        obj("Levels", children=[level_object(i, l) for i, l in enumerate(LEVELS)]),
        race_canvas(),
    ]
    return {"comment": "Written by tools/make_race_content.py; edit the tables there.", "objects": objects}


def placeholder_scene(title, next_index, delay, button_label=None):
    children = [obj("Title", [centered((0, 300), (1000, 200)), text(title, 96)])]
    if button_label:
        children.append(button("Play", (0, -100), (600, 180), "ButtonGreen",
                               [call("@Switch", "SceneSwitch", "LoadIndex", next_index)], button_label))
    return {"comment": "A placeholder until this screen is built; written by tools/make_race_content.py.",
            "objects": [
                obj("Main Camera", [comp("Camera", isMain=True)], position=(0, 2, 6)),
                obj("Switch", [comp("SceneSwitch", sceneIndex=next_index, delay=delay)]),
                obj("Canvas", [comp("Canvas", mode="ScreenOverlay")],
                    [obj("Background", [full(), image("White", "#1d3557")]), *children]),
            ]}


def hit_effect():
    return {"template": obj("HitEffect", children=[
        obj("Spark%d" % k, [mesh("sphere", "#ffd166")], position=(math.cos(k) * 0.6, 1 + 0.3 * (k % 3), math.sin(k) * 0.6),
            scale=(0.3, 0.3, 0.3)) for k in range(6)])}


# ---- Ads ----

def ads_manager():
    """The long-lived ads manager: the first scene that has one keeps it; later copies leave."""
    return obj("AdsManager", [comp("AdsManager", appId="ts-app-pub-4417301966021187~5309478121",
                                   AdMobIDInit="ts-app-pub-4417301966021187/7734016092",
                                   AdmobBannerid="ts-app-pub-4417301966021187/1180924473",
                                   nativeid="ts-app-pub-4417301966021187/3592247810", plumoAdID="3904117",
                                   myPlacementId="rewardedVideo", NativeAdPosition="Absolute", adPosition="Bottom",
                                   EnableTestAds=True, AndroidLink="Tolvane")])


ADS_BUTTONS = [
    ("Interstitial", "ShowInterstitial", "ButtonBlue"), ("Video", "ShowVideo", "ButtonBlue"),
    ("Rewarded video", "ShowRewarded", "ButtonGreen"), ("Plugin interstitial", "ShowPluginInterstitial", "ButtonBlue"),
    ("Banner", "ShowBanner", "ButtonBlue"), ("Agree to consent", "AgreeConsent", "ButtonGreen"),
    ("Native ad", "ShowNative", "ButtonBlue"), ("Remove native ad", "RemoveNative", "ButtonRed"),
    ("More apps", "OpenMoreApps", "ButtonGreen"), ("Rate us", "RateUs", "ButtonGreen"),
    ("Privacy policy", "OpenPrivacy", "ButtonGreen"),
]


def ads_scene():
    """A scene of its own for the ads: a button per kind of ad and per link (./play --start-scene Ads)."""
    panel = "@Canvas"
    buttons = [button(name.replace(" ", ""), (0, 560 - 118 * i), (820, 100), picture,
                      [call(panel, "AdsTestPanel", op)], name) for i, (name, op, picture) in enumerate(ADS_BUTTONS)]
    for b in buttons:
        b["children"][0]["components"][1]["fields"]["fontSize"] = 46
    return {"comment": "The ads and links, one button each; written by tools/make_race_content.py.",
            "objects": [
                obj("Main Camera", [comp("Camera", isMain=True)], position=(0, 2, 6)),
                ads_manager(),
                obj("Canvas", [comp("Canvas", mode="ScreenOverlay"), comp("AdsTestPanel", rewardText="@Canvas/Rewards#TextLabel")],
                    [obj("Background", [full(), image("White", "#1d3557")]),
                     obj("Title", [centered((0, 760), (1000, 120)), text("Ads and links", 80)]),
                     obj("Rewards", [centered((0, 660), (1000, 80)), text("Rewards: 0", 50, "#ffd166")]),
                     *buttons]),
            ]}


OUT = ROOT


def write(path, doc, compact=False):
    full_path = os.path.join(OUT, path)
    os.makedirs(os.path.dirname(full_path), exist_ok=True)
    # The race scene is large: one object a line keeps it diffable without the indent. NaN and
    # infinity are no JSON: writing one fails here rather than in the game's loader.
    try:
        text = compact_json(doc) if compact else json.dumps(doc, indent=1, allow_nan=False)
    except ValueError as e:
        raise SystemExit("%s: %s" % (path, e)) from None
    # Written beside it and moved over it, so a failed run leaves the last good file.
    with open(full_path + ".part", "w") as f:
        f.write(text + "\n")
    os.replace(full_path + ".part", full_path)


def compact_json(doc):
    def dump(o, depth):
        if isinstance(o, dict) and "name" in o and depth < 12:
            inner = {k: v for k, v in o.items() if k != "children"}
            text = json.dumps(inner, separators=(",", ":"), allow_nan=False)
            if "children" not in o:
                return text
            kids = (",\n" + " " * (depth + 1)).join(dump(c, depth + 1) for c in o["children"])
            return text[:-1] + ',"children":[\n' + " " * (depth + 1) + kids + "]}"
        return json.dumps(o, separators=(",", ":"), allow_nan=False)
    objects = ",\n ".join(dump(o, 1) for o in doc["objects"])
    return '{"comment":%s,"objects":[\n %s]}' % (json.dumps(doc["comment"]), objects)


def main():
    global OUT
    if "--out" in sys.argv:
        OUT = sys.argv[sys.argv.index("--out") + 1]
    path = sys.argv[sys.argv.index("--levels") + 1] if "--levels" in sys.argv else levels_path(ROOT)
    # Types and ranges of every field first, so that nothing below meets a value it cannot use.
    level_fields.read(path)
    LEVELS.extend(load_levels(path))
    write("scenes/Race.json", race_scene(), compact=True)
    splash, menu = placeholder_scene("Tapstride", 1, 1.0), placeholder_scene("Tapstride", 2, -1.0, "Play")
    for scene in (splash, menu):
        scene["objects"].append(ads_manager())
    write("scenes/Splash.json", splash)
    write("scenes/Menu.json", menu)
    write("scenes/Ads.json", ads_scene())
    write("templates/HitEffect.json", hit_effect())
    with open(os.path.join(OUT, "scenes.json"), "w") as f:
        f.write('[\n'
                '  {"index": 0, "name": "Splash", "file": "scenes/Splash.json"},\n'
                '  {"index": 1, "name": "MenuScene", "file": "scenes/Menu.json"},\n'
                '  {"index": 2, "name": "Race", "file": "scenes/Race.json"},\n'
                '  {"index": 3, "name": "Example", "file": "scenes/Example.json"},\n'
                '  {"index": 4, "name": "Ads", "file": "scenes/Ads.json"}\n'
                ']\n')


if __name__ == "__main__":
    main()
    if "--summary" in sys.argv:
        print(summary(LEVELS))

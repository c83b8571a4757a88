#!/usr/bin/env python3
"""Writes the race scene (content/scenes/Race.json, with a part file a level in content/scenes/Race/),
the splash and the main menu.
The levels come from content/levels.json (their sections are told in race_track.py); edit it, or
the builders, and run this again:

    python3 tools/make_race_content.py [--summary] [--out DIR] [--levels FILE] [--timed FILE] [--schema FILE]

Every component it writes is checked against the game's component types (scene_schema.py, from
the schema.json the build writes) before any file is written. The scene files it writes are
checked in; `tapstride validate` checks them.
"""
import argparse
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from race_levels import (AI_CANDIDATES, AI_LANE, AI_SPEED, CAMERA_ANCHOR, CAMERA_BEHIND, CAMERA_FAR, CAMERA_LOOK, CAMERA_NEAR,
                         CHARACTERS, ENVIRONMENTS, RUN_SPEED, environment, level_part, level_part_file, level_shell, levels_path, load_levels, summary)
from scene_json import obj, comp, mesh, call
import level_fields
import scene_schema
import timed_content
import alt_menu_content

CHARACTER_PRICES = [0, 1500, 3000, 4500, 6000, 8000]
# The game refuses a wallet whose price is outside 0 to this, as it does a level's reward.
assert all(type(p) is int and 0 <= p <= level_fields.MAX_REWARD for p in CHARACTER_PRICES), "a price outside 0 to %d" % level_fields.MAX_REWARD
CHARACTER_COLORS = ["#e84a3c", "#3c8de8", "#f2c230", "#4cc26b", "#a65ce8", "#f08a2c"]
AI_COLORS = ["#6b6b78", "#8c4f2b", "#2b6f8c"]
assert len(CHARACTER_COLORS) == CHARACTERS and len(AI_COLORS) == AI_CANDIDATES
LEVELS = []  # read from content/levels.json by main()
# Text over the 3D scene sits on this dark back (PanelDark tinted), so white reads on the palest
# sky; a coin count and "New best!" on a white panel are drawn in these darker inks.
READABLE_BACK = "#000000a0"
COIN_INK = "#8f5d00"
BEST_INK = "#23703f"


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


# The canvas keeps the reference width (1080) on every screen, so only the height changes from
# a tablet's 3:4 (1440 high) to a tall phone's 9:21 (2520). The menus are laid out for two of
# them, the 3:4 screen and the 9:16 phone (1920), and anchored so that every height between
# and beyond follows in proportion.
SHORT_HEIGHT, PHONE_HEIGHT = 1440, 1920


def spans(x, width, top, height, stretch=False):
    """A rect whose top and height (pairs: on the 3:4 screen, on the 9:16 phone; from the
    parent's top, which must cover the screen) follow the screen's height; x and width as
    centered() takes them, or across the parent with `stretch`."""
    def line(pair):
        slope = (pair[1] - pair[0]) / (PHONE_HEIGHT - SHORT_HEIGHT)
        return slope, pair[1] - slope * PHONE_HEIGHT
    (a, b), (c, d) = line(top), line(height)
    ax0, ax1 = (0, 1) if stretch else (0.5, 0.5)
    return comp("UiRect", anchorMin=[ax0, a], anchorMax=[ax1, a + c], pivot=[0.5, 0], anchoredPosition=[0 if stretch else x, b],
                sizeDelta=[0 if stretch else width, d])


def squeeze(panel, scale, centre):
    """Squeezes a dialog laid out for the phone (its children centered on the screen) to fit a
    3:4 screen between the coin bar and the banner: there it is `scale` as high about `centre`."""
    for child in panel["children"]:
        f = child["components"][0]["fields"]
        assert f["anchorMin"] == [0.5, 0.5] and f["anchorMax"] == [0.5, 0.5], child["name"]
        x, y = f["anchoredPosition"]
        w, h = f["sizeDelta"]
        child["components"][0] = spans(x, w, (centre + (y - h / 2) * scale, PHONE_HEIGHT / 2 + y - h / 2), (h * scale, h))
    return panel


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
                          # Its own dark back: it lies over the sky, which is pale in some places.
                          obj("Hint", [centered((0, 300), (900, 120)), image("PanelDark", READABLE_BACK), text("Tap to start", 72)])],
                         active=False))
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
        # The gap to the ghost's time, shown a few seconds as the player's runner reaches the line.
        obj("LineGap", [centered((0, 330), (800, 130)), image("PanelDark", READABLE_BACK), text("", 96, "#ffffff")], active=False),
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
        obj("Coins", [centered((60, 200), (400, 120)), text("0", 80, COIN_INK, "Left")]),
        # Shown by the ghost: the gap to its time, and whether this win is the level's new best.
        obj("NewBest", [centered((0, 290), (800, 70)), text("New best!", 56, BEST_INK)], active=False),
        obj("Gap", [centered((0, 105), (800, 80)), text("", 60, "#1d3557")], active=False)])
    add_challenge_button(complete)
    complete["components"].append(comp("SoundCue", cue="LevelComplete"))
    # The winner stops running in place as the panel shows. The level that is raced hears both
    # end panels' EnableEvents and shows its take-off balloon first (race_levels.level_part).
    complete["components"].append({"type": "EnableEvents", "fields": {"whenEnabled": [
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
    fail["components"].append(comp("EnableEvents"))
    countdown_panel = obj("CountDownPanel", [full()], countdown, active=False)
    return obj("Canvas", [comp("Canvas", mode="ScreenOverlay")], [countdown_panel, main_panel, pause, complete, fail])


def add_challenge_button(complete):
    """The complete panel's "Challenge a friend", under its three buttons: the box grows down to
    hold it, so it fits a phone's portrait screen with the rest (540x960 and 360x640 alike)."""
    box = complete["children"][0]
    box["components"][0] = centered((0, -100), (860, 1200))
    path = "@Canvas/CompletePanel/Challenge"
    complete["children"].append(obj("Challenge", [centered((0, -540), (640, 150)), image("ButtonGreen"),
                                                  comp("Button", interactable=True, onClick=[call(path, "ChallengeButton", "Share")]),
                                                  comp("ChallengeButton")],
                                    [obj("Label", [centered((0, 0), (640, 150)), text("Challenge a friend", 50)])]))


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
        run_recorder(),
        *long_lived(),
        obj("RaceMusic", [comp("SoundCue", cue="GameplayMusic", volume=0.65)]),
        obj("Main Camera", [comp("Camera", fieldOfView=60, nearClip=CAMERA_NEAR, farClip=CAMERA_FAR, isMain=True), comp("AudioListener")],
            position=CAMERA_BEHIND,
            rotation=(-15, 0, 0)),
        obj("CameraRig", [comp("CameraRig", target=["@Characters/Runner%d" % c for c in range(n_chars)],
                               cameras=["@Main Camera#Camera"], anchorName=CAMERA_ANCHOR,
                               characterIndexKey="currentSelectedPlayer", smoothing=0.15,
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
        # After the race controller, whose first frame chooses the level the ghost's run is of.
        obj("Ghost", [comp("GhostRunner", characters=["@Characters/Runner%d" % c for c in range(n_chars)],
                           lineGap="@Canvas/MainPanel/LineGap#TextLabel", panelGap="@Canvas/CompletePanel/Gap#TextLabel",
                           newBest="@Canvas/CompletePanel/NewBest")]),
        obj("Environments", children=[environment(k) for k in ENVIRONMENTS]),
        obj("Characters", children=chars),
        obj("Racers", children=ais),
        # One object a level, each built from its part file the first time it shows.
        obj("Levels", children=[level_shell(i) for i in range(len(LEVELS))]),
        race_canvas(),
    ]
    return {"comment": "Written by tools/make_race_content.py; edit the tables there.", "objects": objects}


def hit_effect():
    return {"template": obj("HitEffect", children=[
        obj("Spark%d" % k, [mesh("sphere", "#ffd166")], position=(math.cos(k) * 0.6, 1 + 0.3 * (k % 3), math.sin(k) * 0.6),
            scale=(0.3, 0.3, 0.3)) for k in range(6)])}


# ---- Ads ----

# The ad network's frequency cap for the game (seconds after a full-screen ad the player did
# not ask for in which no other fills; 0: none); `--ads cap=S` overrides it for a run.
AD_FREQUENCY_CAP = 30


def ads_manager():
    """The long-lived ads manager: the first scene that has one keeps it; later copies leave."""
    return obj("AdsManager", [comp("AdsManager", appId="ts-app-pub-4417301966021187~5309478121",
                                   AdMobIDInit="ts-app-pub-4417301966021187/7734016092",
                                   AdmobBannerid="ts-app-pub-4417301966021187/1180924473",
                                   nativeid="ts-app-pub-4417301966021187/3592247810", plumoAdID="3904117",
                                   myPlacementId="rewardedVideo", NativeAdPosition="Absolute", adPosition="Bottom",
                                   EnableTestAds=True, AndroidLink="Tolvane", frequencyCap=AD_FREQUENCY_CAP)])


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


# ---- Long-lived objects ----

def run_recorder():
    """The race's recorder: the first object of a scene that races (the race and the timed
    mode), so it takes the world's random state before any other hook of the scene draws from it."""
    return obj("RunRecorder", [comp("RunRecorder")])


def long_lived():
    """The wallet, the sound manager and the ads manager: one table for every scene that holds
    them (splash, menu, race), so whichever scene a run starts in, the same prices, rewards and
    sounds serve it. The first of each kept registers; later copies leave."""
    return [
        obj("Wallet", [comp("StoreScriptHandler", rewardPerLevels=[l["reward"] for l in LEVELS], costOfProduct=CHARACTER_PRICES)]),
        obj("SoundManager", [comp("SoundManager", mainMenuSound="MenuMusic", gamePlaySound="RaceMusic", buttonClick="Click",
                                  levelFailed="LevelFailed", levelComplete="LevelComplete",
                                  musicSource="@SoundManager/Music#AudioSource", sfxSource="@SoundManager/Sfx#AudioSource",
                                  levelFail_CompleteSource="@SoundManager/Jingles#AudioSource")],
            [obj("Music", [comp("AudioSource", volume=1.0, loop=True)]),
             obj("Sfx", [comp("AudioSource", volume=1.0)]),
             obj("Jingles", [comp("AudioSource", volume=1.0)])]),
        ads_manager(),
    ]


# ---- Splash and menu ----

PUBLISHERS = ["Tolvane", "Quarrow", "Ostrevan", "Meddick", "Pallisyn"]  # the splash's field order
CHARACTER_NAMES = ["Red", "Blue", "Sunny", "Leaf", "Violet", "Blaze"]
assert len(CHARACTER_NAMES) == CHARACTERS
NAVY = "#1d3557"
MM = "@MenuController"


def splash_scene():
    logo = "@Canvas/Logo#Image"
    return {"comment": "The splash; written by tools/make_race_content.py.",
            "objects": [
                obj("Main Camera", [comp("Camera", isMain=True)], position=(0, 2, 6)),
                *long_lived(),
                obj("Canvas", [comp("Canvas", mode="ScreenOverlay")], [
                    obj("Background", [full(), image("White", NAVY)]),
                    obj("Logo", [centered((0, 120), (760, 760)), image("LogoDefault")]),
                    obj("Name", [centered((0, -420), (1000, 160)), text("Tapstride", 110)]),
                ]),
                obj("Splash", [comp("Splash", SplashImage=logo, **{p: "Logo" + p for p in PUBLISHERS})]),
            ]}


def icon_button(name, pos, size, icon, calls, label=None, picture="ButtonBlue", anchor=None, font=58, place=None):
    """A coloured button with an icon on its left and an optional label; `place`, when given, is
    its rect (`size` then sizes the icon and the label's margin)."""
    if place is None:
        place = centered(pos, size) if anchor is None else rect(anchor, anchor, pos, size)
    children = [obj("Icon", [rect((0, 0.5), (0, 0.5), (size[1] * 0.55, 0), (size[1] * 0.7, size[1] * 0.7)), image(icon)])]
    if label:
        children.append(obj("Label", [rect((0, 0), (1, 1), (size[1] * 0.35, 0)), text(label, font)]))
    return obj(name, [place, image(picture), comp("Button", interactable=True, onClick=calls)], children)


def click(*calls):
    return [call(MM, "MainMenuScriptHandler", "PlayButtonClickSound"), *calls]


def mm(op, arg=None):
    return call(MM, "MainMenuScriptHandler", op, arg)


def dialog(name, title, size, children, active=False):
    """A box over a dimmed screen, which takes every touch under it."""
    return obj(name, [full(), image("White", "#000000b0"), comp("Button", interactable=True, onClick=[])], [
        obj("Box", [centered((0, 0), size), image("Panel")]),
        obj("Title", [centered((0, size[1] / 2 - 110), (size[0] - 60, 130)), text(title, 80, NAVY)]),
        *children,
    ], active=active)


def coin_bar():
    return obj("CoinBar", [rect((0, 1), (1, 1), (0, -80), (0, 160), (0.5, 1)), image("PanelDark", "#000000a0")], [
        obj("CoinIcon", [rect((0, 0.5), (0, 0.5), (100, 0), (110, 110)), image("IconCoin")]),
        obj("Coins", [rect((0, 0.5), (0, 0.5), (420, 0), (560, 120)), text("0", 76, "#ffd166", "Left")]),
    ])


def main_menu_panel():
    """Play across the top; the native ad's slot on the left (the logo shows there until an ad
    covers it) with three buttons beside it, all at the same place from the top on every screen,
    as the native ad is; Settings and Rate us side by side under them, in the middle of what is
    left above the banner (on a 3:4 screen a strip just high enough)."""
    top = lambda x, w, y, h: spans(x, w, (y, y), (h, h))
    side = lambda name, y, icon, calls, label, picture="ButtonBlue": icon_button(name, None, (450, 170), icon, calls, label, picture,
                                                                             font=50, place=top(255, 450, y, 170))
    low = lambda x: spans(x, 450, (1175, 1395), (110, 150))
    return obj("MainMenu", [full(), image("White", NAVY)], [
        obj("Title", [top(0, 1000, 250, 140), text("Tapstride", 130)]),
        icon_button("Play", None, (720, 150), "IconPlay", click(mm("showSelectionScene")), "Play", "ButtonGreen",
                    place=top(0, 720, 425, 150)),
        obj("Logo", [top(-225, 300, 735, 300), image("IconStar")]),
        side("TimedMode", 610, "IconNext", click(mm("showTimedMode")), "Race the\nclock", "ButtonGreen"),
        side("DailyReward", 805, "IconGift", click(call("@DailyReward", "DailyRewardPanel", "Open")), "Daily\nreward"),
        side("FreeCoins", 1000, "IconVideo", click(mm("ShowRewardedVideo")), "Free\ncoins"),
        icon_button("Settings", None, (450, 120), "IconSettings", click(mm("settingsDialougStatus", True), mm("SettingToggle")),
                    "Settings", font=54, place=low(-225)),
        icon_button("RateUs", None, (450, 120), "IconStar", click(mm("rateUsApp")), "Rate us", font=54, place=low(255)),
    ])


def banner():
    """The banner at the bottom of the menu's screens: requested on the menu's first frame, gone
    with the menu scene, so never over a race."""
    return obj("Banner", [comp("BannerAd", adPosition="Bottom", appId="ts-app-pub-4417301966021187~5309478121",
                               adUnitId="ts-app-pub-4417301966021187/1180924473", TestMode=True)])


def arrow(name, pos, icon, calls, place=None):
    return obj(name, [place or centered(pos, (170, 170)), image("ButtonBlue"), comp("Button", interactable=True, onClick=calls)],
               [obj("Icon", [centered((0, 0), (120, 120)), image(icon)])])


def selection_view():
    store = "@CharacterStore"
    st = lambda op, arg=None: call(store, "SelectionStoreHandler", op, arg)
    return obj("SelectionScene", [full()], [
        obj("Top", [rect((0, 1), (1, 1), (0, -260), (0, 200), (0.5, 1)), image("White", "#1d3557d0")], [
            obj("Title", [full(), text("Choose your runner", 76)])]),
        # Beside the runner on show, who stands at the same share of the screen's height on
        # every screen; the band under the stage starts where the stage does.
        arrow("Left", (-400, 0), "IconArrowLeft", click(st("leftRightState", False)), spans(-400, 170, (485, 675), (170, 170))),
        arrow("Right", (400, 0), "IconArrowRight", click(st("leftRightState", True)), spans(400, 170, (485, 675), (170, 170))),
        obj("Bottom", [spans(0, 0, (915, 1220), (525, 700), stretch=True), image("White", "#1d3557d0")]),
        obj("Price", [spans(0, 560, (925, 1250), (140, 140)), image("Panel")], [
            obj("CoinIcon", [rect((0, 0.5), (0, 0.5), (90, 0), (100, 100)), image("IconCoin")]),
            obj("Cost", [rect((0, 0), (1, 1), (50, 0)), text("0", 76, "#b7791f")])], active=False),
        icon_button("Buy", None, (620, 170), "IconCoin", click(st("buyProduct")), "Buy", "ButtonGreen",
                    place=spans(0, 620, (1090, 1415), (170, 170))),
        obj("Select", [full()], [
            icon_button("ChooseLevel", None, (720, 170), "IconNext", click(st("recordPlayer"), mm("showLevelSelection")),
                        "Choose level", "ButtonGreen", place=spans(0, 720, (920, 1225), (170, 170))),
            icon_button("RaceNow", None, (720, 170), "IconPlay", click(st("selectedPlayer")), "Race now",
                        place=spans(0, 720, (1105, 1425), (170, 170))),
        ], active=False),
        icon_button("Back", (95, 255), (150, 150), "IconBack", click(mm("backFromLevelSelection")), None, "ButtonRed",
                    anchor=(0, 0)),
    ], active=False)


LEVEL_COLUMNS = 5


def level_selection():
    buttons = []
    for i in range(len(LEVELS)):
        row, col = divmod(i, LEVEL_COLUMNS)
        # Eight rows between the title and the banner: on a 3:4 screen lower ones, closer.
        x = (col - (LEVEL_COLUMNS - 1) / 2) * 196
        # Child 0 is the lock: the level is locked while it is active.
        lock = obj("Lock", [full(), image("ButtonBlue", "#555566")], [
            obj("Icon", [centered((0, 0), (96, 96)), image("IconLock")])])
        # The number sits on the button itself, so the lock (drawn after it) covers it.
        buttons.append(obj("Level%d" % (i + 1), [spans(x, 150, (400 + row * 110, 400 + row * 170), (100, 150)), image("ButtonGreen"),
                                                 text(str(i + 1), 72),
                                                 comp("Button", interactable=True, onClick=click(mm("selectLevel", i)))],
                           [lock]))
    return obj("LevelSelection", [full(), image("White", NAVY)], [
        obj("Title", [spans(60, 760, (255, 255), (130, 130)), text("Choose a level", 76)]),
        obj("Levels", [full()], buttons),
        icon_button("Back", None, (140, 140), "IconBack", click(mm("backFromLevelSelection")), None, "ButtonRed",
                    place=spans(-400, 140, (250, 250), (140, 140))),
    ], active=False)


def settings_dialog():
    return squeeze(dialog("Settings", "Settings", (880, 1200), [
        obj("Sound", [centered((-170, 300), (200, 200)), image("ButtonBlue"),
                      comp("Button", interactable=True, onClick=click(mm("SoundToggle")))], [
            obj("Icon", [centered((0, 0), (140, 140)), image("IconSoundOn")])]),
        obj("SoundLabel", [centered((-170, 160), (300, 80)), text("Sound", 56, NAVY)]),
        # The race's ghost (a translucent runner of the level's best run) on or off, saved.
        obj("Ghosts", [centered((170, 300), (200, 200)), image("ButtonGreen"),
                       comp("Button", interactable=True, onClick=click(call("@Canvas/Settings/Ghosts", "GhostsSwitch", "Toggle"))),
                       comp("GhostsSwitch", label="@Canvas/Settings/Ghosts/State#TextLabel", onText="On", offText="Off",
                            image="@Canvas/Settings/Ghosts#Image", onPicture="ButtonGreen", offPicture="ButtonBlue")], [
            obj("State", [centered((0, 0), (180, 120)), text("On", 64)])]),
        obj("GhostsLabel", [centered((170, 160), (300, 80)), text("Ghosts", 56, NAVY)]),
        icon_button("MoreApps", (0, 10), (640, 150), "IconPlay", click(mm("OpenMoreapps")), "More apps"),
        icon_button("Privacy", (0, -160), (640, 150), "IconSettings", click(mm("OpenPrivacyLink")), "Privacy"),
        icon_button("ClearData", (0, -330), (640, 150), "IconRestart", click(mm("AskClearData")), "Clear data", "ButtonRed"),
        icon_button("Close", (0, -500), (640, 150), "IconBack", click(mm("settingsDialougStatus", False), mm("SettingToggle")),
                    "Close", "ButtonGreen"),
    ]), 1040 / 1200, 765) | {"components": [full(), image("White", "#000000b0"), comp("Button", interactable=True, onClick=[]),
                                            comp("Animator", controller="panel", slideOffset=[0, 0.01, 0])]}


def daily_reward_dialog():
    days = []
    for d in range(7):
        row, col = divmod(d, 4)
        x = (col - 1.5) * 200 if row == 0 else (col - 1) * 200
        days.append(obj("Day%d" % (d + 1), [centered((x, 260 - row * 240), (180, 210)), image("Panel")], [
            obj("Text", [full(), text("Day %d" % (d + 1), 40, NAVY)])]))
    return squeeze(dialog("DailyReward", "Daily reward", (900, 1100), [
        *days,
        obj("Status", [centered((0, -160), (800, 90)), text("", 52, NAVY)]),
        icon_button("Claim", (0, -300), (600, 160), "IconGift", click(call("@DailyReward", "DailyRewardPanel", "Claim")), "Claim",
                    "ButtonGreen"),
        icon_button("Close", (0, -470), (600, 150), "IconBack", click(call("@DailyReward", "DailyRewardPanel", "Close")), "Close"),
    ]), 1040 / 1100, 765)


def consent_dialog():
    """What the ads ask for, said plainly, and plain answers. "I agree" and "Privacy policy" stay
    where the page's test taps them (270, 635 and 270, 725 of 540 x 960); "Not now", below them,
    leaves the ads unpersonalised and asks again at the next start. On a 3:4 screen the panel is
    squeezed between the top and the banner, its picture kept square."""
    panel = squeeze(dialog("Consent", "Your privacy", (920, 1540), [
        obj("Picture", [centered((0, 330), (300, 300)), image("Consent0")]),
        obj("Text", [centered((0, 20), (880, 200)),
                     text("Our ads may use data from\nyour device to pick ads for you.", 46, NAVY)]),
        button("Agree", (0, -310), (640, 160), "ButtonGreen", click(mm("IAgree")), "I agree"),
        button("Privacy", (0, -490), (640, 150), "ButtonBlue", click(mm("OpenPrivacyLink")), "Privacy policy"),
        button("NotNow", (0, -660), (640, 150), "ButtonBlue", click(mm("NotNow")), "Not now"),
    ]), 1260 / 1540, 650)
    panel["children"][2]["components"][0] = spans(0, 300, (230, 480), (300, 300))
    return panel


def not_enough_coins_dialog():
    """Over the store, which stays as it is: the box sits low, below the runner on show, the
    video pays what "Free coins" pays, and either button closes the panel."""
    st = lambda op: click(call("@CharacterStore", "SelectionStoreHandler", op))
    panel = dialog("NotEnoughCoins", "Not enough coins", (880, 760), [
        obj("Text", [centered((0, 100), (780, 180)), text("Win races or watch\na video for coins", 52, NAVY)]),
        icon_button("Video", (0, -90), (700, 160), "IconVideo", st("WatchVideo"), "Watch a video", "ButtonGreen", font=54),
        icon_button("Ok", (0, -265), (520, 150), "IconNext", st("OkButton"), "OK"),
    ])
    for child in panel["children"]:
        child["components"][0]["fields"]["anchoredPosition"][1] += 420  # lower: under the runner, above the banner
    # A 3:4 screen has no room under the runner: the box, smaller, covers its feet there.
    return squeeze(panel, 0.8, 640)


def clear_data_dialog():
    return dialog("ClearDataConfirm", "Clear all progress?", (880, 760), [
        obj("Text", [centered((0, 60), (780, 200)), text("Coins, runners and levels\nstart again from nothing", 50, NAVY)]),
        icon_button("Yes", (0, -130), (560, 150), "IconRestart", click(mm("ClearData")), "Clear", "ButtonRed"),
        icon_button("No", (0, -300), (560, 150), "IconBack", click(mm("CancelClearData")), "Keep", "ButtonGreen"),
    ])


def challenge_offer_dialog():
    """A friend's challenge (ChallengeOffer): its line names the level; Race or Not now."""
    offer = lambda op: click(call("@ChallengeOffer", "ChallengeOffer", op))
    return dialog("ChallengeOffer", "A challenge!", (900, 820), [
        obj("Text", [centered((0, 80), (800, 200)), text("A friend challenges you", 52, NAVY)]),
        icon_button("Race", (0, -120), (600, 160), "IconPlay", offer("Race"), "Race", "ButtonGreen"),
        icon_button("NotNow", (0, -300), (600, 150), "IconBack", offer("NotNow"), "Not now"),
    ])


def loading_screen():
    return obj("Loading", [full(), image("White", NAVY)], [
        obj("Text", [centered((0, 100), (900, 150)), text("Loading...", 90)]),
        obj("BarBack", [centered((0, -80), (800, 60)), image("ProgressBack")]),
        obj("Bar", [centered((0, -80), (800, 60)), image("ProgressFill", "#6fe36f", fillAmount=0.0, fillMethod="Horizontal")]),
    ], active=False)


def menu_scene():
    c = "@Canvas"
    n = len(CHARACTER_COLORS)
    runners = [obj("Runner%d" % k, [], [obj("Figure", [mesh("runner", CHARACTER_COLORS[k], True), comp("Animator", controller="runner")])],
                   position=(0, 0, 0), rotation=(0, 160, 0), active=(k == 0)) for k in range(n)]
    handler = comp("MainMenuScriptHandler",
                   Consent=c + "/Consent", ConsentImage=c + "/Consent/Picture#Image", ConsentSprites=["Consent%d" % k for k in range(5)],
                   loadingImage=c + "/Loading", loadingDelayTime=1.0, mainMenu=c + "/MainMenu", settingsDialoug=c + "/Settings",
                   soundButton=c + "/Settings/Sound/Icon#Image", soundOn="IconSoundOn", SoundOff="IconSoundOff",
                   levelSelection=c + "/LevelSelection", levelsParent=c + "/LevelSelection/Levels", Levels=[],
                   selectionScene=c + "/SelectionScene", UserCoins=[c + "/CoinBar/Coins#TextLabel"], coinstoadd=250,
                   isLoading=False, LoadingBar=c + "/Loading/Bar#Image", clearData=False, settingAnim=c + "/Settings#Animator",
                   dailyReward="@DailyReward#DailyRewardPanel", store="@CharacterStore#SelectionStoreHandler",
                   clearDataConfirm=c + "/ClearDataConfirm", challengeOffer="@ChallengeOffer#ChallengeOffer")
    sel = c + "/SelectionScene"
    store = comp("SelectionStoreHandler", objectSelected=["@Characters/Runner%d" % k for k in range(n)], currentSelected=0,
                 cameraLookingAtPlayer="@Main Camera", leftButton=sel + "/Left", rightButton=sel + "/Right",
                 selectPlayer=sel + "/Select", buyPlayer=sel + "/Buy", costOfPlayer=sel + "/Price",
                 notEnoughCoins=c + "/NotEnoughCoins", costOfPlayerText=sel + "/Price/Cost#TextLabel")
    daily = comp("DailyRewardPanel", panel=c + "/DailyReward", dayBoxes=[c + "/DailyReward/Day%d#Image" % (d + 1) for d in range(7)],
                 dayTexts=[c + "/DailyReward/Day%d/Text#TextLabel" % (d + 1) for d in range(7)],
                 claimButton=c + "/DailyReward/Claim#Button", statusText=c + "/DailyReward/Status#TextLabel")
    return {"comment": "The main menu; written by tools/make_race_content.py.",
            "objects": [
                *long_lived(),
                obj("Main Camera", [comp("Camera", fieldOfView=40, isMain=True), comp("AudioListener")], position=(0, 0.5, 6.5)),
                obj("Sun", [comp("Light", color="#fff4e0", intensity=1.0)], rotation=(-40, 30, 0)),
                obj("Sky", [comp("RenderSettings", skyColor="#8ecae6", fogColor="#8ecae6", fogStart=30, fogEnd=80, ambient="#6b6b78")]),
                obj("Stage", [mesh("cylinder", "#e9c46a")], position=(0, -0.05, 0), scale=(1.6, 0.1, 1.6)),
                obj("Characters", children=runners),
                obj("MenuController", [handler]),
                obj("CharacterStore", [store]),
                obj("DailyReward", [daily]),
                obj("ChallengeOffer", [comp("ChallengeOffer", dialog=c + "/ChallengeOffer", message=c + "/ChallengeOffer/Text#TextLabel",
                                            loadingImage=c + "/Loading", after=[c + "/Consent"])]),
                banner(),
                obj("Canvas", [comp("Canvas", mode="ScreenOverlay")], [
                    main_menu_panel(), selection_view(), level_selection(), coin_bar(), settings_dialog(), daily_reward_dialog(),
                    not_enough_coins_dialog(), clear_data_dialog(), consent_dialog(), challenge_offer_dialog(), loading_screen()]),
            ]}


OUT = ROOT
SCHEMA_FILE = os.path.join(ROOT, "..", "build", "release", "schema.json")  # the release build writes it
SCHEMA = None   # the game's component types (scene_schema.SceneSchema), set before anything is built
PENDING = []    # (path, text) of every file checked so far: write_pending() writes them


def write(path, doc, compact=False, root=None):
    """Checks the document against the game's component types (a part as the content of the object at
    `root`) and keeps its text for write_pending(); a fault ends the run before any file is written."""
    if SCHEMA is None:
        raise SystemExit("%s: no schema to check it against (scene_schema.load)" % path)
    faults = SCHEMA.check(doc, path, root)
    if faults:
        raise SystemExit("\n".join(faults))
    # The race scene is large: one object a line keeps it diffable without the indent. NaN and
    # infinity are no JSON: writing one fails here rather than in the game's loader.
    try:
        text = compact_json(doc) if compact else json.dumps(doc, indent=1, allow_nan=False)
    except ValueError as e:
        raise SystemExit("%s: %s" % (path, e)) from None
    PENDING.append((path, text))


def write_pending():
    """Writes the files write() checked, in order, each beside its place and moved over it, so a
    failed run leaves the last good file."""
    for path, text in PENDING:
        full_path = os.path.join(OUT, path)
        os.makedirs(os.path.dirname(full_path), exist_ok=True)
        with open(full_path + ".part", "w") as f:
            f.write(text + "\n")
        os.replace(full_path + ".part", full_path)
    PENDING.clear()


def load_schema(path):
    """The game's component types, from the file `tapstride schema --json` wrote."""
    if not os.path.exists(path):
        raise SystemExit("%s: no such file: build the game (cmake --build --preset release writes it), or give "
                         "--schema FILE with a file written by tapstride schema --json" % os.path.normpath(path))
    return scene_schema.load(path)


def compact_json(doc):
    """A scene ("objects") or a part ("components" and "children") with one object a line."""
    def dump(o, depth):
        if isinstance(o, dict) and "name" in o and depth < 12:
            inner = {k: v for k, v in o.items() if k != "children"}
            text = json.dumps(inner, separators=(",", ":"), allow_nan=False)
            if "children" not in o:
                return text
            kids = (",\n" + " " * (depth + 1)).join(dump(c, depth + 1) for c in o["children"])
            return text[:-1] + ',"children":[\n' + " " * (depth + 1) + kids + "]}"
        return json.dumps(o, separators=(",", ":"), allow_nan=False)
    if "objects" in doc:
        objects = ",\n ".join(dump(o, 1) for o in doc["objects"])
        return '{"comment":%s,"objects":[\n %s]}' % (json.dumps(doc["comment"]), objects)
    components = json.dumps(doc["components"], separators=(",", ":"), allow_nan=False)
    children = ",\n ".join(dump(o, 1) for o in doc["children"])
    return '{"comment":%s,\n"components":%s,\n"children":[\n %s]}' % (json.dumps(doc["comment"]), components, children)


def write_level_parts():
    """Each level's content in a part file of its own (written by write_pending())."""
    for i, level in enumerate(LEVELS):
        write(level_part_file(i), level_part(i, level), compact=True, root="Levels/" + level_shell(i)["name"])


def remove_old_parts():
    """Parts of levels no longer listed go, once the others are written."""
    written = set(os.path.basename(level_part_file(i)) for i in range(len(LEVELS)))
    folder = os.path.join(OUT, os.path.dirname(level_part_file(0)))
    for name in os.listdir(folder):
        if name.startswith("Level") and name.endswith(".json") and name not in written:
            os.remove(os.path.join(folder, name))


def out_folder(text):
    """--out: a folder, made when missing; never an existing file."""
    if not text or (os.path.exists(text) and not os.path.isdir(text)):
        raise argparse.ArgumentTypeError("expected a folder to write the content into, not %r" % text)
    return text


def parse_args(argv=None):
    """The command line; --help and bad arguments end here (exit 0 or 2), before anything is read or
    written."""
    parser = argparse.ArgumentParser(description="Writes the race, menu and timed scenes and their templates from the "
                                                 "levels files, refusing a level that breaks a rule.")
    parser.add_argument("--summary", action="store_true", help="print what each level and timed level holds and needs")
    parser.add_argument("--out", metavar="DIR", type=out_folder, default=ROOT, help="where to write (default: content/)")
    parser.add_argument("--levels", metavar="FILE", default=levels_path(ROOT),
                        help="the race levels (default: content/levels.json)")
    parser.add_argument("--timed", metavar="FILE", default=None,
                        help="the timed levels (default: content/timed_levels.json)")
    parser.add_argument("--schema", metavar="FILE", default=SCHEMA_FILE,
                        help="the game's component types, as tapstride schema --json prints them "
                             "(default: build/release/schema.json, which the build writes)")
    return parser.parse_args(argv)


def main(args):
    global OUT, SCHEMA
    OUT = args.out
    SCHEMA = load_schema(args.schema)
    path = args.levels
    # Types and ranges of every field first, so that nothing below meets a value it cannot use.
    level_fields.read(path)
    LEVELS.extend(load_levels(path))
    timed = timed_content.read_levels(LEVELS, args.timed)
    write_level_parts()
    write("scenes/Race.json", race_scene(), compact=True)
    write("scenes/Splash.json", splash_scene())
    write("scenes/Menu.json", menu_scene())
    write("scenes/Ads.json", ads_scene())
    write("templates/HitEffect.json", hit_effect())
    alt_menu_content.main(sys.modules[__name__], timed)
    # The registry is the same text whatever the levels say; the timed tool reads it back.
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "scenes.json"), "w") as f:
        f.write('[\n'
                '  {"index": 0, "name": "Splash", "file": "scenes/Splash.json"},\n'
                '  {"index": 1, "name": "MenuScene", "file": "scenes/Menu.json"},\n'
                '  {"index": 2, "name": "Race", "file": "scenes/Race.json"},\n'
                '  {"index": 3, "name": "Example", "file": "scenes/Example.json"},\n'
                '  {"index": 4, "name": "Ads", "file": "scenes/Ads.json"},\n'
                '  {"index": 5, "name": "Demo", "file": "scenes/Demo.json"},\n'
                '  {"index": 6, "name": "AltMenu", "file": "scenes/AltMenu.json"}\n'
                ']\n')
    timed_content.write_content(write, OUT, timed)
    write_pending()
    remove_old_parts()
    if args.summary:
        print(timed_content.summary(timed))
        print(summary(LEVELS))


if __name__ == "__main__":
    main(parse_args())

#!/usr/bin/env python3
"""Writes the race scene (content/scenes/Race.json) and the placeholder splash and menu scenes
from the level table below. Edit the table (or the builders) and run it again:

    python3 tools/make_race_content.py

The scene files it writes are checked in; `tapstride validate` checks them.
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# ---- Tuning: written into the scene, not into code ----
RUN_SPEED = 5.0          # the player runner writes 5 while touched; followers start with it
AI_SPEED = 4.0           # world units per second
AI_LANE = 3.0            # the AI racer runs beside the player, this far to the right
CHARACTER_PRICES = [0, 1500, 3000, 4500, 6000, 8000]
CHARACTER_COLORS = ["#e84a3c", "#3c8de8", "#f2c230", "#4cc26b", "#a65ce8", "#f08a2c"]
AI_COLORS = ["#6b6b78", "#8c4f2b", "#2b6f8c"]

# One entry per level: environment, track length, sway of the track, and its hurdles as
# (kind, distance along the track, parameter).
LEVELS = [
    {"env": "water", "length": 80, "sway": 2.0, "reward": 100,
     "hurdles": [("pendulum", 30, 2.0), ("rotator", 45, 90), ("pendulum", 62, 2.2)],
     "ai": [("sweeper", 38, 40), ("stop", 55, 0)],
     "scans": [(4, 3), (45, 2), (60, 1), (70, 5)]},
    {"env": "jungle", "length": 100, "sway": 3.0, "reward": 150,
     "hurdles": [("pendulum", 28, 2.0), ("rotator", 52, 90), ("pendulum", 76, 2.4)],
     "ai": [("sweeper", 40, 40), ("stop", 60, 0), ("pendulum", 71, 0.8), ("sweeper", 84, 42)],
     "scans": [(4, 3), (48, 2), (64, 3), (92, 4)],
     "pickups": [("flying", 44, 16)]},
    {"env": "desert", "length": 120, "sway": 4.0, "reward": 200,
     "hurdles": [("rotator", 26, 100), ("pendulum", 50, 2.2), ("pendulum", 74, 2.6), ("rotator", 98, 120)],
     "ai": [("sweeper", 36, 40), ("stop", 62, 0), ("sweeper", 86, 42), ("sweeper", 108, 45)],
     "scans": [(4, 3), (44, 6), (70, 3), (115, 1)],
     "pickups": [("fastFlying", 60, 28), ("speedFast", 101, 15)]},
]

ENVIRONMENTS = {
    "water": {"ground": "#3b8fd6", "track": "#d9c9a3", "sky": "#9fd3ff", "fog": "#bfe3ff", "prop": "rock", "propColor": "#7d7468"},
    "jungle": {"ground": "#3f8f3a", "track": "#a5764a", "sky": "#a9e0b0", "fog": "#c6ebc9", "prop": "tree", "propColor": "#2f6e2c"},
    "desert": {"ground": "#e3c07a", "track": "#c99a5b", "sky": "#ffd9a0", "fog": "#ffe6bf", "prop": "rock", "propColor": "#b07b45"},
    "rock": {"ground": "#8a8a8f", "track": "#5c5c63", "sky": "#c4c8d6", "fog": "#d5d8e2", "prop": "rock", "propColor": "#55555c"},
}
ENV_NAMES = {"water": "WaterEnv", "jungle": "JungleEnv", "desert": "DesertEnv", "rock": "RockEnv"}


def obj(name, components=(), children=(), position=None, rotation=None, scale=None, active=True, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    t = {}
    if position is not None:
        t["position"] = [round(v, 3) for v in position]
    if rotation is not None:
        t["rotation"] = [round(v, 3) for v in rotation]
    if scale is not None:
        t["scale"] = [round(v, 3) for v in scale]
    if t:
        o["transform"] = t
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def mesh(kind, color, shadow=False):
    return comp("MeshRenderer", mesh=kind, color=color, castShadow=shadow)


def call(target, component, op, arg=None):
    c = {"target": target, "component": component, "op": op}
    if arg is not None:
        c["arg"] = arg
    return c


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
        obj("TopBar", [rect((0, 1), (1, 1), (0, -90), (0, 180), (0.5, 1)), image("PanelDark", "#000000a0")]),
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
    fail = panel("FailPanel", "Level failed", [
        button("Restart", (0, 80), (520, 150), "ButtonBlue", [call(gp, "GamePlay", "Restart")], "Try again"),
        button("Home", (0, -100), (520, 150), "ButtonRed", [call(gp, "GamePlay", "home")], "Home"),
    ])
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


# ---- Tracks ----

def lane_x(level, z_dist):
    return level["sway"] * math.sin(z_dist / 25.0)


def track_points(level, offset):
    pts = []
    d = 0.0
    while d < level["length"]:
        pts.append([round(lane_x(level, d) + offset, 3), 0, round(-d, 3)])
        d += 5.0
    pts.append([round(lane_x(level, level["length"]) + offset, 3), 0, -level["length"]])
    return pts


# A runner that holds all the way from the start control on reaches a hurdle at a time known
# in advance: the countdown takes 5 s, then the track is run at RUN_SPEED. Each hurdle's phase
# is set so that it sweeps the lane just then, so holding all the way never gets through, while
# a runner who waits for the swing to pass does.
COUNTDOWN = 5.02
CONTACT = 1.0  # the runner meets a hurdle this far before its centre


def path_length_to(level, dist):
    length, prev, d = 0.0, (lane_x(level, 0), 0.0), 0.0
    while d < dist:
        d = min(d + 0.5, dist)
        cur = (lane_x(level, d), -d)
        length += math.hypot(cur[0] - prev[0], cur[1] - prev[1])
        prev = cur
    return length


def arrival(level, dist):
    return COUNTDOWN + max(0.0, path_length_to(level, dist) - CONTACT) / RUN_SPEED


def hurdle(kind, index, level, dist, param):
    x = lane_x(level, dist)
    if kind == "pendulum":
        # A hammer hanging from a pivot above the lane, swinging across it. Its swing clock is
        # at the bottom (the lane) when speed * clock + pi/2 is a whole number of half turns.
        speed = param
        at = arrival(level, dist)
        bottom = (math.pi / 2) / speed  # first clock value at the bottom
        half = math.pi / speed
        start_timer = (bottom - at) % half
        return obj("Pendulum%d" % index, [comp("Pendulum", maxAngle=80, miniangle=80, speed=speed, startTimer=round(start_timer, 4))], [
            obj("Rod", [mesh("cylinder", "#5a4a3a")], position=(0, -2, 0), scale=(0.15, 4, 0.15)),
            obj("Hammer", [mesh("box", "#c0392b", True),
                           {"type": "BoxCollider", "fields": {"isTrigger": False, "size": [1, 1, 1]}}],
                position=(0, -4.3, 0), scale=(1.4, 1.4, 1.4), tag="Hurdle"),
        ], position=(x, 6.2, -dist))
        # (The pivot's rest rotation is upright: z 0.)
    # A bar spinning about a hub beside the lane; it points across the lane (+x) when its turn
    # is a whole number of turns, so it starts turned back by what it turns until the arrival.
    start_yaw = -(param * arrival(level, dist)) % 360.0
    return obj("Rotator%d" % index, [comp("ObjectRotator", speed=param)], [
        obj("Hub", [mesh("cylinder", "#444444")], scale=(0.6, 1.2, 0.6)),
        obj("Bar", [mesh("box", "#e67e22", True), {"type": "BoxCollider", "fields": {"isTrigger": False, "size": [1, 1, 1]}}],
            position=(2.2, 0.6, 0), scale=(4.4, 0.5, 0.5), tag="Hurdle"),
    ], position=(x - 2.6, 0, -dist), rotation=(0, round(start_yaw, 3), 0))


# The AI racer's lane has hurdles of its own: a bar spinning about a hub beyond the lane, its tip
# sweeping across the lane from the near side (where the racer comes from) to the far side, a
# little slower than the racer runs. A holder zone on the near side holds the bar from when it
# swings round towards the lane until it has crossed, and the racer waits at the "Temp" marker
# in front of the zone meanwhile; once the bar has gone it runs on behind it, faster than the
# sweep, and the bar comes round again only after some four seconds.
AI_HUB_OUT = 3.8   # hub beyond the AI lane
AI_BAR = 4.4       # bar length from the hub


def ai_obstacle(kind, index, level, dist, param):
    x = lane_x(level, dist) + AI_LANE
    if kind == "stop":
        # Holds the AI racer for 1 to 3 s, by chance.
        return [obj("StopPoint%d" % index, [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": [2.5, 3, 1]}},
                                            comp("StopPoint")], position=(x, 1.5, -dist))]
    if kind == "pendulum":
        # A slow hammer over the AI lane, swinging across it. The zone holds it while it is
        # within 60 degrees of hanging straight down; from leaving the zone to reaching the lane
        # again it takes longer than the racer needs from the marker to beyond it.
        swing = obj("AiPendulum%d" % index, [comp("Pendulum", maxAngle=80, miniangle=80, speed=param, startTimer=1.3 * index),
                                            comp("PhysicsBody", isKinematic=True)], [
            obj("Rod", [mesh("cylinder", "#5a4a3a")], position=(0, -2, 0), scale=(0.15, 4, 0.15)),
            obj("Hammer", [mesh("box", "#d35400", True), {"type": "BoxCollider", "fields": {"isTrigger": False, "size": [1, 1, 1]}}],
                position=(0, -4.3, 0), scale=(1.4, 1.4, 1.4), tag="Hurdle"),
        ], position=(x, 6.2, -dist))
        zone = obj("PendulumZone%d" % index, [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": [6.0, 4.0, 2.0]}},
                                              comp("Holder")], position=(x, 2.0, -dist))
        marker = obj("PendulumMarker%d" % index, [{"type": "BoxCollider", "fields": {"isTrigger": False, "size": [1.2, 1.4, 0.2]}},
                                                  mesh("box", "#f1c40f")], position=(x, 2.3, -dist + 1.8), tag="Temp")
        return [swing, zone, marker]
    hub_x = x + AI_HUB_OUT
    # A negative speed turns the tip from the near side to the far side of the lane.
    hub = obj("Sweeper%d" % index, [comp("ObjectRotator", speed=-abs(param)), comp("PhysicsBody", isKinematic=True)], [
        obj("Hub", [mesh("cylinder", "#34495e")], scale=(0.7, 2.6, 0.7)),
        obj("Bar", [mesh("box", "#8e44ad", True), {"type": "BoxCollider", "fields": {"isTrigger": False, "size": [1, 1, 1]}}],
            position=(-AI_BAR / 2, 1.3, 0), scale=(AI_BAR, 0.45, 0.45), tag="Hurdle"),
    ], position=(hub_x, 0, -dist))
    # From the lane's far edge to just short of the hub, and from 1 unit past the hub to 4.6
    # units on the near side: the bar is inside from pointing at the racer's side until it is
    # well past the lane.
    x_lo, x_hi = x - 1.5, hub_x - 0.5
    z_lo, z_hi = -1.0, 4.6
    zone = obj("HolderZone%d" % index, [{"type": "BoxCollider", "fields": {"isTrigger": True,
                                                                           "size": [x_hi - x_lo, 3, z_hi - z_lo]}},
                                        comp("Holder")],
               position=((x_lo + x_hi) / 2, 1.5, -dist + (z_lo + z_hi) / 2))
    marker = obj("Marker%d" % index, [{"type": "BoxCollider", "fields": {"isTrigger": False, "size": [1.2, 1.4, 0.2]}},
                                      mesh("box", "#f1c40f")],
                 position=(x, 2.3, -dist + z_hi + 0.4), tag="Temp")
    return [hub, zone, marker]


def trigger(name, component, position, size):
    return obj(name, [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": size}}, comp(component)],
               position=position)


def level_object(i, level):
    L = level["length"]
    env = ENV_NAMES[level["env"]]
    player_path = obj("PlayerPath", [comp("WaypointPath", points=track_points(level, 0))])
    ai_paths = [obj("AiPath%d" % k, [comp("WaypointPath", points=track_points(level, AI_LANE))]) for k in range(3)]
    cam_starts = [obj("CamStart%d" % c, position=(0, 4.5, 8.5)) for c in range(len(CHARACTER_COLORS))]
    children = [player_path, *ai_paths, *cam_starts,
                obj("Start", position=(0, 0, 0)),
                obj("End", position=(lane_x(level, L), 0, -L)),
                trigger("FinishLine", "FinishingLine", (lane_x(level, L) + AI_LANE / 2, 1, -L + 1), [12, 4, 1]),
                obj("FinishBanner", [mesh("box", "#ffffff")], position=(lane_x(level, L) + AI_LANE / 2, 4, -L + 1), scale=(10, 0.6, 0.3))]
    for k, frac in enumerate((1 / 3, 2 / 3)):
        d = L * frac
        children.append(trigger("CheckPoint%d" % k, "CheckPointSave", (lane_x(level, d) + AI_LANE / 2, 1, -d), [12, 4, 1]))
    for k, (kind, dist, param) in enumerate(level["hurdles"]):
        children.append(hurdle(kind, k, level, dist, param))
    # Scan changers set the AI racer's scan pattern stretch by stretch: 3 (4 units ahead, so it
    # stops close to the markers) before its sweepers, others on the clear stretches.
    for k, (dist, scan) in enumerate(level["scans"]):
        children.append(obj("ScanChanger%d" % k, [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": [2.5, 3, 1]}},
                                                  comp("RayCastChanger", hurdleTpe=scan)],
                            position=(lane_x(level, dist) + AI_LANE, 1.5, -dist)))
    for k, (kind, dist, param) in enumerate(level.get("ai", [])):
        children.extend(ai_obstacle(kind, k, level, dist, param))
    # Pickups: a glider lifts the player's character onto a flight path over the next hurdle
    # and lands it further on (its speed stays as it was).
    for k, (kind, dist, span) in enumerate(level.get("pickups", [])):
        px = lane_x(level, dist)
        if kind == "speedFast":
            # A shield and a burst of speed on the running path for `span` units, then 13.
            children.append(obj("Pickup%d" % k, [
                {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [2, 3, 1.5]}},
                comp("PowerUp", powerUpType=kind, shieldToHide="@Levels/Level%d/Pickup%d/Shield" % (i, k),
                     flyingTime=round(span / 30.0, 2))],
                [obj("Shield", [mesh("sphere", "#3498db", True)], position=(0, 0.3, 0), scale=(1.1, 1.1, 1.1))],
                position=(px, 1.5, -dist)))
            continue
        pace = 30.0 if kind == "fastFlying" else RUN_SPEED
        pts = []
        steps = 8
        for j in range(steps + 1):
            d = dist + span * j / steps
            pts.append([round(lane_x(level, d), 3), round(4.5 * math.sin(math.pi * j / steps), 3), round(-d, 3)])
        land = int(math.ceil((dist + span) / 5.0))
        flight_len = sum(math.dist(pts[j], pts[j + 1]) for j in range(steps))
        children.append(obj("FlightPath%d" % k, [comp("WaypointPath", points=pts)]))
        children.append(obj("Pickup%d" % k, [
            {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [2, 3, 1.5]}},
            comp("PowerUp", powerUpType=kind, path="@Levels/Level%d/FlightPath%d#WaypointPath" % (i, k),
                 gliderToHide="@Levels/Level%d/Pickup%d/Glider" % (i, k),
                 **({"jetPackToHide": "@Levels/Level%d/Pickup%d/Glider" % (i, k)} if kind == "fastFlying" else {}),
                 flyingTime=round(flight_len / pace + 0.2, 2), landingPoint=land)],
            [obj("Glider", [mesh("arrow", "#e74c3c" if kind == "fastFlying" else "#1abc9c", True)], position=(0, 0.3, 0),
                 scale=(1.4, 1.4, 1.4))],
            position=(px, 1.5, -dist)))
    # The landing balloon beside the start: its two figures walk to the start line when the level
    # shows. The take-off balloon beside the finish shows with the end panel, after the result
    # is stored: the winner's figure walks to it and it rises.
    def figure(name, color, pos, active=True):
        return obj(name, [mesh("runner", color, True), comp("Animator", controller="walker")], position=pos, active=active)
    children.append(obj("LandingScene", [
        comp("LandBalloonPlayer", player="@Levels/Level%d/LandingScene/Pilot" % i, enemyOne="@Levels/Level%d/LandingScene/Rival" % i,
             finalPointPlayer="@Levels/Level%d/LandingScene/PilotPoint" % i,
             finalPointEnemy="@Levels/Level%d/LandingScene/RivalPoint" % i),
        {"type": "EnableEvents", "fields": {"whenEnabled": [call("@Levels/Level%d/LandingScene" % i, "LandBalloonPlayer", "StartMoving")]}},
    ], [
        obj("Balloon", [mesh("balloon", "#e84393", True)], position=(0, 0, 0), scale=(2.2, 2.2, 2.2)),
        figure("Pilot", "#fdcb6e", (0.8, 0, -0.5)),
        figure("Rival", "#74b9ff", (-0.8, 0, -0.5)),
        obj("PilotPoint", position=(3.2, 0, -3)),
        obj("RivalPoint", position=(1.8, 0, -4.5)),
    ], position=(-6, 0, -2)))
    ex = lane_x(level, L) - 6
    children.append(obj("TakeOffScene", [comp("ActiveSwitch")], [
        obj("Balloon", [mesh("balloon", "#00b894", True), {"type": "Animator", "enabled": False, "fields": {"controller": "balloon"}},
                        comp("FlyBalloon", players=["@Levels/Level%d/TakeOffScene/Winner%d" % (i, w) for w in range(2)],
                             movePoints=["@Levels/Level%d/TakeOffScene/Point%d" % (i, w) for w in range(2)])],
            scale=(2.2, 2.2, 2.2)),
        figure("Winner0", "#fdcb6e", (3, 0, 2), active=False),
        figure("Winner1", "#74b9ff", (3, 0, 2.5), active=False),
        obj("Point0", position=(0.6, 0, 0.4)),
        obj("Point1", position=(0.6, 0, 0.6)),
    ], position=(ex, 0, -L - 3), active=False))
    # Halfway the camera swings round to a view from the side, its own for each character; the
    # switch fires once, for the player's character only.
    half = L / 2
    hx = lane_x(level, half)
    poses = [obj("SidePose%d" % c, position=(hx + 6.5 + 0.4 * c, 3.5 + 0.25 * c, -half + 4.5), rotation=(-20, 55, 0))
             for c in range(len(CHARACTER_COLORS))]
    children.append(obj("CameraSwitch", [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": [2.5, 3, 1]}},
                                         comp("CameraSwitch", changePosition=["@Levels/Level%d/CameraSwitch/SidePose%d" % (i, c)
                                                                              for c in range(len(CHARACTER_COLORS))])],
                        poses, position=(hx, 1.5, -half)))
    # The AI racer passing the last stretch raises the finish flags.
    flags = [obj("Flag%d" % k, [mesh("flag", "#f1c40f")], position=(lane_x(level, L) + AI_LANE / 2 + (-6 if k == 0 else 6), 0, -L + 2),
                 scale=(1.5, 2.5, 1.5), active=False) for k in range(2)]
    children.extend(flags)
    children.append(obj("FlagTrigger", [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": [2.5, 3, 1]}},
                                        comp("ShowHideObjects", objectToShow=["@Levels/Level%d/Flag%d" % (i, k) for k in range(2)])],
                        position=(lane_x(level, L * 0.8) + AI_LANE, 1.5, -L * 0.8)))
    lm = comp("LevelManager",
              startCamPosition=["@Levels/Level%d/CamStart%d" % (i, c) for c in range(len(CHARACTER_COLORS))],
              player=["@Characters/Runner%d" % c for c in range(len(CHARACTER_COLORS))],
              playerPath="@Levels/Level%d/PlayerPath#WaypointPath" % i,
              aiPlayers=["@Racers/Slot%d/AI Player One" % k for k in range(3)],
              aiPlayerPath=["@Levels/Level%d/AiPath%d#WaypointPath" % (i, k) for k in range(3)],
              startPosition="@Levels/Level%d/Start" % i,
              endPosition="@Levels/Level%d/End" % i,
              progressionBarPlayer="@Canvas/MainPanel/ProgressFill#Image",
              levelType=level["env"],
              waterEnv="@Environments/WaterEnv", jungleEnv="@Environments/JungleEnv",
              desertEnv="@Environments/DesertEnv", rockEnv="@Environments/RockEnv")
    return obj("Level%d" % i, [lm], children, active=False)


def environment(key):
    e = ENVIRONMENTS[key]
    longest = max(l["length"] for l in LEVELS) + 40
    props = []
    for k in range(16):
        side = -1 if k % 2 == 0 else 1
        props.append(obj("Prop%d" % k, [mesh(e["prop"], e["propColor"], True)],
                         position=(side * (9 + (k * 7) % 5), 0, -k * longest / 16.0),
                         scale=(1.5 + (k % 3) * 0.5,) * 3))
    return obj(ENV_NAMES[key], [comp("RenderSettings", skyColor=e["sky"], fogColor=e["fog"], fogStart=40, fogEnd=160, ambient="#6b6b78")], [
        obj("Ground", [mesh("plane", e["ground"])], position=(0, -0.01, -longest / 2 + 20), scale=(60, 1, longest + 40)),
        obj("Track", [mesh("box", e["track"])], position=(AI_LANE / 2, -0.05, -longest / 2 + 20), scale=(9, 0.1, longest + 40)),
        *props,
    ], active=False)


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
        obj("Main Camera", [comp("Camera", fieldOfView=60, isMain=True), comp("AudioListener")], position=(0, 4.5, 8.5), rotation=(-15, 0, 0)),
        obj("CameraRig", [comp("CameraRig", target=["@Characters/Runner%d" % c for c in range(n_chars)],
                               cameras=["@Main Camera#Camera"], smoothing=0.15)]),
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


def write(path, doc):
    full_path = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full_path), exist_ok=True)
    with open(full_path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    write("scenes/Race.json", race_scene())
    write("scenes/Splash.json", placeholder_scene("Tapstride", 1, 1.0))
    write("scenes/Menu.json", placeholder_scene("Tapstride", 2, -1.0, "Play"))
    write("templates/HitEffect.json", hit_effect())
    with open(os.path.join(ROOT, "scenes.json"), "w") as f:
        f.write('[\n'
                '  {"index": 0, "name": "Splash", "file": "scenes/Splash.json"},\n'
                '  {"index": 1, "name": "MenuScene", "file": "scenes/Menu.json"},\n'
                '  {"index": 2, "name": "Race", "file": "scenes/Race.json"},\n'
                '  {"index": 3, "name": "Example", "file": "scenes/Example.json"}\n'
                ']\n')


if __name__ == "__main__":
    main()

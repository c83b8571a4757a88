"""Builds the race scene's levels and environments from content/levels.json.

Each level there names its environment, coin reward, the AI racer's pace, how fast its sweepers
turn, and its track as a list of sections (see race_track.py). Everything else (paths, hurdles
with their phases, holder zones, markers, scan changers, checkpoints, pickups and their flights,
camera views, the balloon scenes, scenery and colours) follows from that here.
"""
import json
import math
import os
import random

from race_track import Track, TrackError, WAYPOINT
import race_timing
from scene_json import obj, comp, mesh, box_collider, call, trigger, piece

# ---- Tuning: written into the scene, not into code ----
RUN_SPEED = 5.0          # the player runner writes 5 while touched; followers start with it
AI_SPEED = 4.0           # the AI racers' pace unless a level sets its own
AI_LANE = 3.0            # the AI racer runs beside the player, this far to the right
TRACK_WIDTH = 9.0        # both lanes and a margin; its middle is AI_LANE / 2 right of the player's lane
CHARACTERS = 6
AI_CANDIDATES = 3

ENV_NAMES = {"water": "WaterEnv", "jungle": "JungleEnv", "desert": "DesertEnv", "rock": "RockEnv"}

# Per environment: the ground, the track, the hurdles' colours, the gap under a bridge, ten skies
# (one per level of the environment, from morning to dusk) and the props that line the track.
ENVIRONMENTS = {
    "water": {"ground": "#2f86c9", "tracks": ["#d9c9a3", "#e3d3ad", "#cdb88f"], "deck": "#9a6a3c",
              "gap": "#1f5f99", "hammer": "#d6453d", "bar": "#f08c2a", "sweeper": "#7d3fa6",
              "kerbs": ["#ffffff", "#e84a3c"],
              "skies": ["#ffd9b3", "#bfe3ff", "#9fd3ff", "#8ccbff", "#a9dcff", "#c2e8ff", "#b4d8f0", "#ffc9a3", "#f7b28e", "#c9b8e8"],
              "props": [("rock", "#7d7468", 1.0), ("tree", "#3f9d4a", 0.8), ("sphere", "#f25c54", 0.3), ("cylinder", "#e8e2d0", 0.2)]},
    "jungle": {"ground": "#3f8f3a", "tracks": ["#a5764a", "#9a6b40", "#b0825a"], "deck": "#6e4a2a",
               "gap": "#2e6f8f", "hammer": "#5d6d7e", "bar": "#f1c40f", "sweeper": "#6c3483",
               "kerbs": ["#f4e04d", "#2f6e2c"],
               "skies": ["#d6f0c2", "#a9e0b0", "#9ed9a8", "#b6e6bd", "#c8efc4", "#a4d4a0", "#bfe0a8", "#ffe0a8", "#f5c49a", "#b9c9a8"],
               "props": [("tree", "#2f6e2c", 1.2), ("tree", "#3f8a35", 0.8), ("sphere", "#2e7d32", 0.7), ("rock", "#6b7b5a", 0.3)]},
    "desert": {"ground": "#e2b86a", "tracks": ["#9c5a32", "#a6623a", "#93542e"], "deck": "#5e3b22",
               "gap": "#7a4a2a", "hammer": "#1f6fb2", "bar": "#d62839", "sweeper": "#6c3483",
               "kerbs": ["#ffffff", "#c0392b"],
               "skies": ["#ffe6bf", "#ffd9a0", "#ffcf88", "#fcd38f", "#ffe2a8", "#f9c27a", "#ffd4a3", "#ffb77a", "#f4a06a", "#e8b4a0"],
               "props": [("rock", "#b07b45", 1.0), ("cylinder", "#3f7f34", 0.9), ("cone", "#e0b56a", 0.6), ("rock", "#c98f55", 0.4)]},
    "rock": {"ground": "#4c4f57", "tracks": ["#b9b3a6", "#c2bcaf", "#aea89b"], "deck": "#6b4f3a",
             "gap": "#1e1e24", "hammer": "#f4c20d", "bar": "#e4572e", "sweeper": "#8e44ad",
             "kerbs": ["#f1c40f", "#2c3e50"],
             "skies": ["#d5d8e2", "#c4c8d6", "#b8bfd1", "#cfd3dc", "#aeb6c8", "#c9c2d6", "#bcc6cc", "#e0c8b8", "#c8a8a0", "#9ea7b8"],
             "props": [("rock", "#6a6d75", 1.2), ("cone", "#7d7f88", 0.9), ("rock", "#8a7d70", 0.5), ("cylinder", "#9a9ca3", 0.3)]},
}

# The follow camera's place behind and above the character, and the point it looks at, ahead
# (race_levels' poses; the rig's lookOffset): the character stands low in the picture, the
# track and its next hurdles above it, clear of the interface's top band.
CAMERA_BEHIND = (0.0, 3.8, 7.0)
CAMERA_LOOK = (0.0, 0.8, -10.0)
# The follow camera's anchors are this name and the camera's number; the race moves the first.
CAMERA_ANCHOR = "positionFollowPlayerCamera"
# A depth buffer (16 bits on many phones) tells the track from the ground under it only where
# their depths differ by a step of it. Its steps are finest at the near plane and coarsest at the
# far one, so the race's cameras start drawing a metre out (nothing comes nearer them) and stop
# well past the fog's end, and the ground (the water of the harbour levels) lies a hand's width
# under the lane, as deep as the kerbs reach: far enough that even a camera high over the track
# sees the two a few 16-bit steps apart at its far plane.
CAMERA_NEAR = 1.0
CAMERA_FAR = 300.0
GROUND_Y = -0.2
APRON = 15.0      # the track reaches this far back from the start line
COUNTDOWN = 5.02  # a runner holding from the start control on leaves this long after the scene starts
AI_HUB_OUT = 3.8  # a sweeper's hub stands this far beyond the AI lane
AI_BAR = 4.4      # and its bar is this long


def load_levels(path):
    with open(path) as f:
        doc = json.load(f)
    levels = doc["levels"]
    for i, level in enumerate(levels):
        if level.get("env") not in ENV_NAMES:
            raise SystemExit("level %d: env must be one of %s" % (i + 1, ", ".join(ENV_NAMES)))
        try:
            level["_track"] = Track(level["track"])
        except TrackError as e:
            raise SystemExit("level %d: %s" % (i + 1, e)) from None
        check_level(i, level)
    return levels


def check_level(i, level):
    """The rules the builders below rely on; a level breaking one is refused with the reason."""
    track = level["_track"]
    things = track.things
    hurdles = [t for t in things if t[0] in ("pendulum", "rotator")]
    pickups = [t for t in things if t[0] in ("flying", "fastFlying", "speedFast")]
    if not hurdles:
        raise SystemExit("level %d: needs at least one hurdle" % (i + 1))
    if pickups and pickups[0][1] < hurdles[0][1]:
        raise SystemExit("level %d: the first hurdle must come before the first pickup" % (i + 1))
    for kind, at, _ in things:
        if kind == "sweeper" and not track.straight_and_flat(at - 13.0, at + 3.0):
            raise SystemExit("level %d: the AI racer must see the sweeper at %.1f from a straight, level stretch" % (i + 1, at))
    # A flight passes high over the hurdles below it and lands clear of them. A rotator's bar
    # reaches 3.9 along the lane either side of its hub, a hammer hangs 2.6 high at the bottom of
    # its swing.
    for (_, a, na), (_, b, _) in zip(pickups, pickups[1:]):
        # One effect at a time: a pickup met while another's flight or burst is on would end early.
        if b < a + na[0] + 4.0:
            raise SystemExit("level %d: the pickup at %.1f comes before the one at %.1f has ended" % (i + 1, b, a))
    for kind, at, numbers in pickups:
        if kind == "speedFast":
            continue
        span = landing(at, numbers[0]) - at
        for hk, hd, _ in hurdles:
            reach = 3.9 if hk == "rotator" else 0.8
            for d in (hd - reach, hd, hd + reach):
                if at < d < at + span and flight_height((d - at) / span) < 2.8:
                    raise SystemExit("level %d: the flight from %.1f passes too low over the %s at %.1f" % (i + 1, at, hk, hd))
            if abs(hd - (at + span)) < reach + 1.5:
                raise SystemExit("level %d: the flight from %.1f lands on the %s at %.1f" % (i + 1, at, hk, hd))
    if not 20.0 <= track.length / RUN_SPEED <= 90.0:
        raise SystemExit("level %d: the track takes %.1f s at a run; keep it between 20 and 90" % (i + 1, track.length / RUN_SPEED))
    check_timing(i, level, hurdles, pickups)


def check_timing(i, level, hurdles, pickups):
    """The rules on timing (race_timing.py): every hurdle leaves a gap a careful racer with a
    person's reaction time can use; holding all the way meets a hurdle from whatever moment the
    start control is tapped (the hurdles before the first pickup, which a holding runner meets at
    a pace known from the start, are phased for it); the AI racer gets past every sweeper.
    Sets level["_phases"], one per hurdle in track order."""
    for kind, at, numbers in hurdles:
        period, table = race_timing.hit_table(kind, numbers[0], RUN_SPEED, race_timing.GAP_GROW)
        gap = race_timing.longest_gap(table, period)
        if gap < race_timing.GAP_NEEDED:
            raise SystemExit("level %d: the %s at %.1f (speed %g) leaves gaps of %.2f s; a racer needs %.2f s to pass" % (
                i + 1, kind, at, numbers[0], gap, race_timing.GAP_NEEDED))
    first_pickup = pickups[0][1] if pickups else float("inf")
    phases, lucky = race_timing.cover([(k, n[0], at < first_pickup) for k, at, n in hurdles], random.Random(7000 + i))
    if lucky is not None:
        raise SystemExit("level %d: holding all the way gets past the hurdles before the first pickup when the start is "
                         "tapped %.2f s after it shows; add hurdles there or give them one speed" % (i + 1, lucky))
    level["_phases"] = phases
    ai_speed = level.get("aiSpeed", AI_SPEED)
    sweep = level.get("sweep", 40)
    if any(k == "sweeper" for k, _, _ in level["_track"].things):
        period = race_timing.rotator_period(sweep)
        for k in range(48):
            if race_timing.sweeper_ai_hits(sweep, ai_speed, sweeper_zone(), period * k / 48):
                raise SystemExit("level %d: the AI racer at pace %g is met by a sweeper turning at %g: its holder zone "
                                 "does not hold the racer back while the bar comes round" % (i + 1, ai_speed, sweep))


# ---- Colours ----

def _rgb(h):
    h = h.lstrip("#")
    return [int(h[k:k + 2], 16) / 255.0 for k in (0, 2, 4)]


def _hex(rgb):
    return "#" + "".join("%02x" % max(0, min(255, int(round(c * 255)))) for c in rgb)


def mix(a, b, t):
    return _hex([x + (y - x) * t for x, y in zip(_rgb(a), _rgb(b))])


def shade(c, f):
    return _hex([x * f for x in _rgb(c)])


# ---- Hurdles ----

def landing(d, span):
    """Where a flight from d over `span` units comes down: on the nearest waypoint, so the
    character lands where the flight ends and runs on from there."""
    return round((d + span) / WAYPOINT) * WAYPOINT


def flight_height(f):
    """Height of a flight over the track a share f of the way: up quickly, level, down at the end."""
    return 4.5 * min(1.0, 2.5 * math.sin(math.pi * min(max(f, 0.0), 1.0)))


def centre_arrival(track, d):
    return COUNTDOWN + track.path_length(d) / RUN_SPEED


def pendulum(track, look, index, d, speed, phase):
    # A hammer hanging from a pivot above the lane, swinging across it. Its swing clock is set
    # so that it reads `phase` (race_timing's) when a runner holding from the first moment
    # reaches the hammer.
    start_timer = (phase - centre_arrival(track, d)) % race_timing.pendulum_period(speed)
    return obj("Pendulum%d" % index, [comp("Pendulum", maxAngle=80, miniangle=80, speed=speed, startTimer=round(start_timer, 4))], [
        obj("Rod", [mesh("cylinder", "#5a4a3a")], position=(0, -2, 0), scale=(0.15, 4, 0.15)),
        obj("Hammer", [mesh("box", look["hammer"], True), box_collider([1, 1, 1])],
            position=(0, -4.3, 0), scale=(1.4, 1.4, 1.4), tag="Hurdle"),
    ], position=track.place(d, up=6.2), rotation=(0, track.yaw_deg(d), 0))


def rotator(track, look, index, d, speed, phase):
    # A bar spinning about a hub beside the lane; it points across the lane when its turn is a
    # whole number of turns, and its turn reads `phase` seconds' worth when a runner holding
    # from the first moment reaches the hub.
    start_yaw = (speed * (phase - centre_arrival(track, d))) % 360.0
    return obj("Rotator%d" % index, [comp("ObjectRotator", speed=speed)], [
        obj("Hub", [mesh("cylinder", "#444444")], scale=(0.6, 1.2, 0.6)),
        obj("Bar", [mesh("box", look["bar"], True), box_collider([1, 1, 1])],
            position=(2.2, 0.6, 0), scale=(4.4, 0.5, 0.5), tag="Hurdle"),
    ], position=track.place(d, right=-2.6), rotation=(0, round(track.yaw_deg(d) + start_yaw, 3), 0))


# The AI racer's lane has hurdles of its own: a bar spinning about a hub beyond the lane, its tip
# sweeping across the lane from the near side (where the racer comes from) to the far side. A
# holder zone on the near side holds the bar from when it swings round towards the lane until it
# has crossed, and the racer waits at the "Temp" marker in front of the zone meanwhile; once the
# bar has gone it runs on behind it, faster than the sweep. All sweepers of a level turn at one
# speed from one angle, so their zones hold at the same moments: the racer's one holder flag then
# says the same for each.
def sweeper_zone():
    """The AI lane, the hub, the marker and the holder zone (x_lo, x_hi, z_lo, z_hi) across and
    back from a sweeper's place, as race_timing reads them."""
    x_lo, x_hi = AI_LANE - 1.5, AI_LANE + AI_HUB_OUT - 0.5
    z_lo, z_hi = -1.0, 4.6
    return AI_LANE, AI_LANE + AI_HUB_OUT, z_hi + 0.4, (x_lo, x_hi, z_lo, z_hi)


def sweeper(track, look, index, d, speed):
    yaw = track.yaw_deg(d)
    hub = obj("Sweeper%d" % index, [comp("ObjectRotator", speed=-abs(speed)), comp("PhysicsBody", isKinematic=True)], [
        obj("Hub", [mesh("cylinder", "#34495e")], scale=(0.7, 2.6, 0.7)),
        obj("Bar", [mesh("box", look["sweeper"], True), box_collider([1, 1, 1])],
            position=(-AI_BAR / 2, 1.3, 0), scale=(AI_BAR, 0.45, 0.45), tag="Hurdle"),
    ], position=track.place(d, right=AI_LANE + AI_HUB_OUT), rotation=(0, yaw, 0))
    # From the lane's far edge to just short of the hub, and from 1 unit past the hub to 4.6
    # units on the near side: the bar is inside from pointing at the racer's side until it is
    # well past the lane.
    _, _, _, (x_lo, x_hi, z_lo, z_hi) = sweeper_zone()
    zone = obj("HolderZone%d" % index, [box_collider([x_hi - x_lo, 3, z_hi - z_lo], True), comp("Holder")],
               position=track.place(d, right=(x_lo + x_hi) / 2, up=1.5, back=(z_lo + z_hi) / 2), rotation=(0, yaw, 0))
    marker = obj("Marker%d" % index, [box_collider([1.2, 1.4, 0.2]), mesh("box", "#f1c40f")],
                 position=track.place(d, right=AI_LANE, up=2.3, back=z_hi + 0.4), rotation=(0, yaw, 0), tag="Temp")
    return [hub, zone, marker]


def stop_point(track, index, d):
    # Holds the AI racer for 1 to 3 s, by chance.
    return obj("StopPoint%d" % index, [box_collider([2.5, 3, 1], True), comp("StopPoint")],
               position=track.place(d, right=AI_LANE, up=1.5), rotation=(0, track.yaw_deg(d), 0))


def pickup(track, i, index, kind, d, span, children, start_index=0):
    base = "@Levels/Level%d" % i
    pos = track.place(d, up=1.5)
    yaw = (0, track.yaw_deg(d), 0)
    if kind == "speedFast":
        # A shield and a burst of speed on the running path for `span` units, then 13.
        children.append(obj("Pickup%d" % index, [
            box_collider([2, 3, 1.5], True),
            comp("PowerUp", powerUpType=kind, shieldToHide="%s/Pickup%d/Shield" % (base, index), flyingTime=round(span / 30.0, 2))],
            [obj("Shield", [mesh("sphere", "#3498db", True)], position=(0, 0.3, 0), scale=(1.1, 1.1, 1.1))],
            position=pos, rotation=yaw))
        return
    # A glider (at a run's pace) or a jetpack (fast) lifts the character onto a flight path over
    # the next `span` units and lands it on the track's waypoint beyond.
    pace = 30.0 if kind == "fastFlying" else RUN_SPEED
    land = landing(d, span)
    span = land - d
    steps = 12
    pts = [track.place(d + span * j / steps, up=flight_height(j / steps)) for j in range(steps + 1)]
    flight_len = sum(math.dist(pts[j], pts[j + 1]) for j in range(steps))
    # A follower keeps the waypoint it last landed on as its start on the next path it is given,
    # so a later flight's path begins with that many copies of its first point.
    pts = [pts[0]] * start_index + pts
    children.append(obj("FlightPath%d" % index, [comp("WaypointPath", points=[[round(v, 3) for v in p] for p in pts])]))
    extra = {"jetPackToHide": "%s/Pickup%d/Glider" % (base, index)} if kind == "fastFlying" else {}
    children.append(obj("Pickup%d" % index, [
        box_collider([2, 3, 1.5], True),
        comp("PowerUp", powerUpType=kind, path="%s/FlightPath%d#WaypointPath" % (base, index),
             gliderToHide="%s/Pickup%d/Glider" % (base, index), **extra,
             flyingTime=round(flight_len / pace + 0.2, 2), landingPoint=int(round(land / WAYPOINT)))],
        [obj("Glider", [mesh("arrow", "#e74c3c" if kind == "fastFlying" else "#1abc9c", True)], position=(0, 0.3, 0),
             scale=(1.4, 1.4, 1.4))],
        position=pos, rotation=yaw))


def camera_switch(track, i, index, d, view):
    # From here the camera takes another view, its own for each character; the switch fires once,
    # for the player's character only. Poses are given in the world as the character passes.
    yaw = track.yaw_deg(d)
    # Poses are the switch's children, so they are given across, up and back from it (it stands
    # 1.5 above the lane, turned with it).
    poses = []
    for c in range(CHARACTERS):
        # The camera looks ahead of the character (CAMERA_LOOK): these keep it in the lower part
        # of a portrait picture.
        if view == "side":
            p, r = (3.5 + 0.2 * c, 6.0 + 0.2 * c, 9.0), (-30, 20, 0)
        elif view == "high":
            p, r = (1.0, 9.0 + 0.3 * c, 10.0 + 0.3 * c), (-40, 0, 0)
        else:
            p, r = CAMERA_BEHIND, (-15, 0, 0)
        # The camera keeps its offset in the character's heading, taken as it passes the switch.
        poses.append(obj("Pose%d" % c, position=p, rotation=r))
    return obj("CameraSwitch%d" % index, [
        box_collider([2.5, 3, 1], True),
        comp("CameraSwitch", changePosition=["@Levels/Level%d/CameraSwitch%d/Pose%d" % (i, index, c) for c in range(CHARACTERS)])],
        poses, position=track.place(d, up=1.5), rotation=(0, yaw, 0))


# ---- Scenery ----

def track_pieces(track, look):
    """Slabs along the track (merged where it runs straight and level), kerbs, bridges and the
    banks under hills."""
    pieces = []
    mid = AI_LANE / 2
    pts = track.waypoints(right=mid)
    n = len(pts) - 1

    def kind_of(k):
        return track.stretch_kind((k + 0.5) * WAYPOINT)

    def direction(k):
        a, b = pts[k], pts[k + 1]
        flat = math.hypot(b[0] - a[0], b[2] - a[2])
        return math.atan2(-(b[0] - a[0]), -(b[2] - a[2])), math.atan2(b[1] - a[1], flat)

    k = 0
    while k < n:
        yaw, pitch = direction(k)
        kind = kind_of(k)
        j = k + 1
        while j < n and kind_of(j) == kind and all(abs(u - v) < 1e-4 for u, v in zip(direction(j), (yaw, pitch))):
            j += 1
        a, b = pts[k], pts[j]
        length = math.dist(a, b)
        turn = abs((direction(j)[0] - yaw + math.pi) % (2 * math.pi) - math.pi) if j < n else 0.0
        centre = [(a[c] + b[c]) / 2 for c in range(3)]
        on_bridge = kind == "bridge"
        colour = look["deck"] if on_bridge else look["track"]
        rot = (math.degrees(pitch), math.degrees(yaw), 0)
        pieces.append(piece("box", colour, (centre[0], centre[1] - 0.15, centre[2]), rot,
                            (TRACK_WIDTH, 0.3, length + TRACK_WIDTH * turn + 0.05)))
        if kind == "hill" and centre[1] > 0.3:
            h = min(a[1], b[1])
            pieces.append(piece("box", shade(look["ground"], 0.85), (centre[0], h / 2 - 0.3, centre[2]), (0, math.degrees(yaw), 0),
                                (TRACK_WIDTH + 1.0, h, length + 0.2)))
        if on_bridge:
            for side in (-1, 1):
                off = side * (TRACK_WIDTH / 2 - 0.2)
                rx, rz = math.cos(yaw), -math.sin(yaw)
                rail = (centre[0] + rx * off, centre[1] + 0.8, centre[2] + rz * off)
                pieces.append(piece("box", shade(look["deck"], 0.8), rail, rot, (0.15, 0.15, length + 0.1)))
                for s in range(int(length // 3) + 1):
                    f = s / max(1, int(length // 3))
                    base = [a[c] + (b[c] - a[c]) * f for c in range(3)]
                    post = (base[0] + rx * off, base[1], base[2] + rz * off)
                    pieces.append(piece("box", shade(look["deck"], 0.7), (post[0], post[1] + 0.4, post[2]), (0, math.degrees(yaw), 0),
                                        (0.15, 0.8, 0.15)))
                    if post[1] > 0.8:
                        pieces.append(piece("box", "#6b6b6b", (post[0], post[1] / 2 - 0.3, post[2]), (0, math.degrees(yaw), 0),
                                            (0.5, post[1] - 0.3, 0.5)))
        k = j
    # Kerbs along both edges, in the environment's two colours.
    for m in range(n):
        if kind_of(m) == "bridge":
            continue
        yaw, pitch = direction(m)
        a, b = pts[m], pts[m + 1]
        centre = [(a[c] + b[c]) / 2 for c in range(3)]
        rx, rz = math.cos(yaw), -math.sin(yaw)
        for side in (-1, 1):
            off = side * (TRACK_WIDTH / 2 + 0.25)
            pieces.append(piece("box", look["kerbs"][(m + (side > 0)) % 2], (centre[0] + rx * off, centre[1] - 0.05, centre[2] + rz * off),
                                (math.degrees(pitch), math.degrees(yaw), 0), (0.5, 0.3, WAYPOINT + 0.05)))
    # The gap under each bridge: a river or a chasm.
    for kind, d0, d1, _ in track.stretches:
        if kind != "bridge":
            continue
        dm = (d0 + d1) / 2
        pieces.append(piece("plane", look["gap"], track.place(dm, right=mid, up=0.02 - track.at(dm)[0][1]),
                            (0, track.yaw_deg(dm), 0), (40, 1, d1 - d0 - 4)))
    # The start line, and the track going on behind it under the starting view.
    pieces.append(piece("box", "#ffffff", track.place(1.0, right=mid, up=0.02), (0, 0, 0), (TRACK_WIDTH, 0.05, 0.6)))
    pieces.append(piece("box", look["track"], (mid, -0.15, APRON / 2), (0, 0, 0), (TRACK_WIDTH, 0.3, APRON)))
    for side in (-1, 1):
        for m in range(int(APRON / WAYPOINT)):
            pieces.append(piece("box", look["kerbs"][(m + (side > 0)) % 2], (mid + side * (TRACK_WIDTH / 2 + 0.25), -0.05, (m + 0.5) * WAYPOINT),
                                (0, 0, 0), (0.5, 0.3, WAYPOINT + 0.05)))
    return pieces


def prop_pieces(track, look, rng, busy):
    """Props beside the track, kept away from hurdles, bridges and pickups (`busy` spans)."""
    pieces = []
    kinds = look["props"]
    total = sum(w for _, _, w in kinds)
    d = 6.0
    while d < track.length - 4:
        for side in (-1, 1):
            if any(a - 3 <= d <= b + 3 for a, b in busy):
                continue
            if rng.random() > look["density"]:
                continue
            pick = rng.random() * total
            for name, colour, w in kinds:
                pick -= w
                if pick <= 0:
                    break
            lateral = (-6.5 - rng.random() * 10.0) if side < 0 else (AI_LANE + 8.0 + rng.random() * 10.0)
            pos = track.place(d + rng.uniform(-1.5, 1.5), right=lateral)
            ground = (pos[0], GROUND_Y, pos[2])
            size = 1.2 + rng.random() * 1.6
            colour = mix(colour, "#ffffff" if rng.random() < 0.5 else "#000000", rng.random() * 0.18)
            rot = (0, rng.random() * 360, 0)
            if name == "cone" and look["env"] == "desert":
                # A dune: wide and low.
                pieces.append(piece("cone", colour, ground, rot, (size * 3.2, size * 1.1, size * 3.2)))
            elif name == "cone" and look["env"] == "rock":
                # A spire of rock.
                pieces.append(piece("cone", colour, ground, rot, (size * 1.6, size * 4.0, size * 1.6), True))
            elif name == "cone":
                pieces.append(piece("cone", colour, ground, rot, (size * 2.2, size * 2.6, size * 2.2), True))
            elif name == "cylinder" and look["env"] == "desert":
                # A cactus: a trunk and an arm.
                pieces.append(piece("cylinder", colour, (ground[0], ground[1] + size, ground[2]), rot, (0.5, size * 2, 0.5), True))
                pieces.append(piece("cylinder", colour, (ground[0] + 0.45, ground[1] + size * 1.2, ground[2]), rot, (0.35, size * 0.8, 0.35)))
            elif name == "cylinder":
                pieces.append(piece("cylinder", colour, (ground[0], ground[1] + size * 1.5, ground[2]), rot, (0.6, size * 3, 0.6), True))
            elif name == "sphere":
                pieces.append(piece("sphere", colour, (ground[0], ground[1] + size * 0.4, ground[2]), rot, (size * 1.4, size * 0.9, size * 1.4)))
            else:
                pieces.append(piece(name, colour, ground, rot, (size,) * 3, True))
        d += 4.0 + rng.random() * 3.0
    return pieces


# ---- A level ----

def level_look(i, level):
    env = ENVIRONMENTS[level["env"]]
    v = i % 10
    look = dict(env)
    look["env"] = level["env"]
    look["sky"] = env["skies"][v]
    look["fog"] = mix(env["skies"][v], "#ffffff", 0.3)
    look["track"] = env["tracks"][v % len(env["tracks"])]
    look["density"] = 0.7 + 0.05 * (v % 5)
    return look


def level_part_file(i):
    """The part file of level i (0-based), relative to the content folder."""
    return "scenes/Race/Level%d.json" % i


def level_shell(i):
    """Level i's object in the race scene: inactive, its content in its part file, built the
    first time the race controller activates it."""
    return {"name": "Level%d" % i, "active": False, "content": level_part_file(i)}


def level_part(i, level):
    """The content of level i's object: its components and children, as its part file holds them."""
    o = level_object(i, level)
    return {"comment": "Level %d of the race scene (Levels/Level%d); written by tools/make_race_content.py." % (i + 1, i),
            "components": o["components"], "children": o["children"]}


def level_object(i, level):
    track = level["_track"]
    look = level_look(i, level)
    rng = random.Random(1000 + i)
    L = track.length
    base = "@Levels/Level%d" % i
    end = track.place(L)
    children = [obj("PlayerPath", [comp("WaypointPath", points=[[round(v, 3) for v in p] for p in track.waypoints()])])]
    # One lane for whichever AI racer takes part: the candidates share it.
    children.append(obj("AiPath", [comp("WaypointPath", points=[[round(v, 3) for v in p] for p in track.waypoints(AI_LANE)])]))
    children += [obj("CamStart%d" % c, position=CAMERA_BEHIND) for c in range(CHARACTERS)]
    children += [obj("Start", position=(0, 0, 0)), obj("End", position=end)]
    mid = AI_LANE / 2
    children.append(trigger("FinishLine", "FinishingLine", track.place(L - 1, right=mid, up=1), [12, 4, 1], (0, track.yaw_deg(L - 1), 0)))
    children.append(obj("FinishBanner", [mesh("box", "#ffffff")], position=track.place(L - 1, right=mid, up=4),
                        rotation=(0, track.yaw_deg(L - 1), 0), scale=(10, 0.6, 0.3)))
    for k, frac in enumerate((1 / 3, 2 / 3)):
        d = L * frac
        children.append(trigger("CheckPoint%d" % k, "CheckPointSave", track.place(d, right=mid, up=1), [12, 4, 1], (0, track.yaw_deg(d), 0)))

    counts = {}

    def next_index(kind):
        counts[kind] = counts.get(kind, 0) + 1
        return counts[kind] - 1

    busy = []
    sweepers = []
    landed = 0  # the waypoint the last flight landed on
    ai_speed = level.get("aiSpeed", AI_SPEED)
    phases = iter(level["_phases"])
    for kind, d, numbers in track.things:
        if kind == "pendulum":
            children.append(pendulum(track, look, next_index("pendulum"), d, numbers[0], next(phases)))
            busy.append((d - 4, d + 4))
        elif kind == "rotator":
            children.append(rotator(track, look, next_index("rotator"), d, numbers[0], next(phases)))
            busy.append((d - 5, d + 5))
        elif kind == "sweeper":
            children.extend(sweeper(track, look, next_index("sweeper"), d, level.get("sweep", 40)))
            sweepers.append(d)
            busy.append((d - 6, d + 6))
        elif kind == "stop":
            children.append(stop_point(track, next_index("stop"), d))
        elif kind in ("flying", "fastFlying", "speedFast"):
            pickup(track, i, next_index("pickup"), kind, d, numbers[0], children, landed)
            if kind != "speedFast":
                landed = int(round(landing(d, numbers[0]) / WAYPOINT))
            busy.append((d - 2, d + 2))
        elif kind == "camera":
            children.append(camera_switch(track, i, next_index("camera"), d, numbers[0]))
    for kind, d0, d1, _ in track.stretches:
        if kind == "bridge":
            busy.append((d0, d1))

    # Scan changers set the AI racer's scan stretch by stretch: 3 (a short look, so it stops close
    # to the markers) from ten units before each sweeper, and one of the others on the stretches
    # after it, in turn, so every pattern is used.
    others = [1, 4, 2, 5, 6]
    scans = [(4.0, 3)]
    for n, d in enumerate(sweepers):
        scans.append((d - 10.0, 3))
        scans.append((d + 5.0, others[(i + n) % len(others)]))
    scans.sort()
    for k, (d, scan) in enumerate(scans):
        children.append(obj("ScanChanger%d" % k, [box_collider([2.5, 3, 1], True), comp("RayCastChanger", hurdleTpe=scan)],
                            position=track.place(d, right=AI_LANE, up=1.5), rotation=(0, track.yaw_deg(d), 0)))

    # The landing balloon beside the start: its two figures walk to the start line when the level
    # shows. The take-off balloon beside the finish shows with the end panel, after the result is
    # stored: the winner's figure walks to it and it rises.
    def figure(name, color, pos, active=True):
        return obj(name, [mesh("runner", color, True), comp("Animator", controller="walker")], position=pos, active=active)
    children.append(obj("LandingScene", [
        comp("LandBalloonPlayer", player="%s/LandingScene/Pilot" % base, enemyOne="%s/LandingScene/Rival" % base,
             finalPointPlayer="%s/LandingScene/PilotPoint" % base, finalPointEnemy="%s/LandingScene/RivalPoint" % base),
        {"type": "EnableEvents", "fields": {"whenEnabled": [call("%s/LandingScene" % base, "LandBalloonPlayer", "StartMoving")]}},
    ], [
        obj("Balloon", [mesh("balloon", "#e84393", True)], position=(0, 0, 0), scale=(2.2, 2.2, 2.2)),
        figure("Pilot", "#fdcb6e", (0.8, 0, -0.5)),
        figure("Rival", "#74b9ff", (-0.8, 0, -0.5)),
        obj("PilotPoint", position=(3.2, 0, -3)),
        obj("RivalPoint", position=(1.8, 0, -4.5)),
    ], position=(-6, 0, -2)))
    children.append(obj("TakeOffScene", [comp("ActiveSwitch")], [
        obj("Balloon", [mesh("balloon", "#00b894", True), {"type": "Animator", "enabled": False, "fields": {"controller": "balloon"}},
                        comp("FlyBalloon", players=["%s/TakeOffScene/Winner%d" % (base, w) for w in range(2)],
                             movePoints=["%s/TakeOffScene/Point%d" % (base, w) for w in range(2)])],
            scale=(2.2, 2.2, 2.2)),
        figure("Winner0", "#fdcb6e", (3, 0, 2), active=False),
        figure("Winner1", "#74b9ff", (3, 0, 2.5), active=False),
        obj("Point0", position=(0.6, 0, 0.4)),
        obj("Point1", position=(0.6, 0, 0.6)),
    ], position=track.place(L, right=-6, back=-3), rotation=(0, track.yaw_deg(L), 0), active=False))

    # The AI racer passing the last stretch raises the finish flags.
    for k in range(2):
        children.append(obj("Flag%d" % k, [mesh("flag", "#f1c40f")], position=track.place(L - 2, right=mid + (-6 if k == 0 else 6)),
                            rotation=(0, track.yaw_deg(L - 2), 0), scale=(1.5, 2.5, 1.5), active=False))
    children.append(obj("FlagTrigger", [box_collider([2.5, 3, 1], True),
                                        comp("ShowHideObjects", objectToShow=["%s/Flag%d" % (base, k) for k in range(2)])],
                        position=track.place(L * 0.8, right=AI_LANE, up=1.5), rotation=(0, track.yaw_deg(L * 0.8), 0)))

    children.append(obj("Scenery", [comp("Scenery", pieces=track_pieces(track, look) + prop_pieces(track, look, rng, busy))]))

    lm = comp("LevelManager",
              startCamPosition=["%s/CamStart%d" % (base, c) for c in range(CHARACTERS)],
              player=["@Characters/Runner%d" % c for c in range(CHARACTERS)],
              playerPath="%s/PlayerPath#WaypointPath" % base,
              aiPlayers=["@Racers/Slot%d/AI Player One" % k for k in range(AI_CANDIDATES)],
              aiPlayerPath=["%s/AiPath#WaypointPath" % base] * AI_CANDIDATES,
              startPosition="%s/Start" % base,
              endPosition="%s/End" % base,
              progressionBarPlayer="@Canvas/MainPanel/ProgressFill#Image",
              levelType=level["env"],
              waterEnv="@Environments/WaterEnv", jungleEnv="@Environments/JungleEnv",
              desertEnv="@Environments/DesertEnv", rockEnv="@Environments/RockEnv")
    # Each level sets the AI racers' pace as it shows, before its race setup hands out the paths.
    pace = {"type": "EnableEvents", "fields": {"whenEnabled": [
        call("@Racers/Slot%d/AI Player One" % k, "PathFollower", "ChangeSpeed", ai_speed) for k in range(AI_CANDIDATES)]}}
    sky = comp("RenderSettings", skyColor=look["sky"], fogColor=look["fog"], fogStart=40, fogEnd=150 if level["env"] == "rock" else 170,
               ambient="#6b6b78")
    # Nothing outside a level refers into it (only the raced one is built): it hears the end
    # panels itself, and its take-off balloon shows with either, after the result is stored.
    take_off = comp("EnableListener", sources=["@Canvas/CompletePanel#EnableEvents", "@Canvas/FailPanel#EnableEvents"],
                    whenEnabled=[call("%s/TakeOffScene" % base, "ActiveSwitch", "Show")])
    return obj("Level%d" % i, [lm, pace, sky, take_off], children, active=False)


def environment(key):
    e = ENVIRONMENTS[key]
    # The ground reaches past the fog wherever a track wanders.
    return obj(ENV_NAMES[key], children=[
        obj("Ground", [mesh("plane", e["ground"])], position=(0, GROUND_Y, -150), scale=(900, 1, 900)),
    ], active=False)


def summary(levels):
    rows = []
    for i, level in enumerate(levels):
        t = level["_track"]
        kinds = [k for k, _, _ in t.things]
        rows.append("%2d %-6s %5.0f units  hurdles %2d  sweepers %d  stops %d  pickups %d  reward %d" % (
            i + 1, level["env"], t.length, sum(k in ("pendulum", "rotator") for k in kinds), kinds.count("sweeper"),
            kinds.count("stop"), sum(k in ("flying", "fastFlying", "speedFast") for k in kinds), level["reward"]))
    return "\n".join(rows)


def levels_path(root):
    return os.path.join(root, "levels.json")

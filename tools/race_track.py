"""The shape of a level's track, laid out from the sections of its description.

A track is the player's lane: a line through the ground that starts at the origin heading -Z
and follows its sections in order. Sections (the words of a level's "track" list):

    straight L          a flat straight of L units
    turn L DEG          an even bend over L units, DEG degrees to the left (negative: right)
    hill L H            a straight over a hump H units high
    bridge L            a straight raised onto a deck over a gap, with ramps at both ends
    pendulum SPEED      a flat stretch with a hammer swinging across the lane
    pendulums SPEED     a longer flat stretch with two hammers at one speed
    rotator SPEED       a flat stretch with a bar spinning about a hub beside the lane
    sweeper             a flat stretch with a spinning bar in the AI racer's lane
    stop                a short flat stretch where the AI racer may stop for a while
    glider L | jetpack L | shield L
                        a short flat stretch with a pickup; its flight or burst covers the next
                        L units of track, whatever they are
    camera side | high | behind
                        no length: the camera takes that view from here on

A hurdle stretch may carry the AI racer's hindrances too: "rotator 120 & sweeper & stop".
Distances along the track are in units of the player's lane.
"""
import math

STEP = 0.5          # sampling of the line
WAYPOINT = 2.5      # spacing of the racers' waypoints
BRIDGE_HEIGHT = 2.2
BRIDGE_RAMP = 6.0

# Lengths of the fixed stretches and where their things stand along them.
HURDLE_STRETCH = 14.0
DOUBLE_STRETCH = 20.0
SWEEPER_STRETCH = 20.0   # also the length of a hurdle stretch that carries a sweeper
SWEEPER_AT = 13.0        # its marker stands 5 units before, 8 units into the stretch
STOP_STRETCH = 8.0
PICKUP_STRETCH = 6.0

HURDLES = ("pendulum", "pendulums", "rotator")
PICKUPS = {"glider": "flying", "jetpack": "fastFlying", "shield": "speedFast"}


class TrackError(ValueError):
    pass


def parse(words):
    """The sections of a description: a list of (kind, numbers, add-ons)."""
    sections = []
    for text in words:
        parts = [p.strip() for p in text.split("&")]
        head = parts[0].split()
        if not head:
            raise TrackError("an empty section")
        kind, args = head[0], head[1:]
        addons = parts[1:]
        for a in addons:
            if a not in ("sweeper", "stop"):
                raise TrackError("'%s': only 'sweeper' and 'stop' can join a stretch, not '%s'" % (text, a))
        if addons and kind not in HURDLES:
            raise TrackError("'%s': only a hurdle stretch can carry the AI racer's hindrances" % text)
        expected = {"straight": 1, "turn": 2, "hill": 2, "bridge": 1, "pendulum": 1, "pendulums": 1, "rotator": 1,
                    "sweeper": 0, "stop": 0, "glider": 1, "jetpack": 1, "shield": 1, "camera": 1}
        if kind not in expected:
            raise TrackError("'%s': unknown section '%s'" % (text, kind))
        if len(args) != expected[kind]:
            raise TrackError("'%s': '%s' takes %d value(s)" % (text, kind, expected[kind]))
        if kind == "camera":
            if args[0] not in ("side", "high", "behind"):
                raise TrackError("'%s': the camera takes side, high or behind" % text)
            sections.append((kind, [args[0]], addons))
            continue
        try:
            numbers = [float(a) for a in args]
        except ValueError:
            raise TrackError("'%s': values must be numbers" % text) from None
        if kind in ("straight", "turn", "hill", "bridge") and numbers[0] <= 0:
            raise TrackError("'%s': the length must be positive" % text)
        if kind == "bridge" and numbers[0] < 2 * BRIDGE_RAMP + 4:
            raise TrackError("'%s': a bridge needs at least %d units" % (text, 2 * BRIDGE_RAMP + 4))
        sections.append((kind, numbers, addons))
    return sections


class Track:
    """The laid-out line: samples every STEP units, the stretches, and the things along it."""

    def __init__(self, words, lead_in=8.0, run_out=12.0):
        self.samples = [(0.0, 0.0, 0.0, 0.0)]  # (x, y, z, yaw in radians; 0 heads -Z, positive turns left)
        self.stretches = []   # (kind, from, to, numbers): the shape, for drawing
        self.things = []      # (kind, at, numbers): hurdles, AI hindrances, pickups, camera views
        self._walk("straight", lead_in, 0.0, 0.0)
        for kind, numbers, addons in parse(words):
            self._section(kind, numbers, addons)
        self._walk("straight", run_out, 0.0, 0.0)
        self.length = (len(self.samples) - 1) * STEP

    # ---- laying out ----
    def _walk(self, kind, length, turn_deg, hill_height, bridge=False):
        steps = max(1, int(round(length / STEP)))
        start = len(self.samples) - 1
        x, y, z, yaw = self.samples[-1]
        base_yaw, d0 = yaw, start * STEP
        turn = math.radians(turn_deg)
        for k in range(1, steps + 1):
            s = k / steps
            yaw_mid = base_yaw + turn * (k - 0.5) / steps
            x += -math.sin(yaw_mid) * STEP
            z += -math.cos(yaw_mid) * STEP
            yaw = base_yaw + turn * s
            if hill_height:
                y = hill_height * (1 - math.cos(2 * math.pi * s)) / 2
            elif bridge:
                along = s * steps * STEP
                left = (steps - k) * STEP
                ramp = min(along, left, BRIDGE_RAMP) / BRIDGE_RAMP
                y = BRIDGE_HEIGHT * (1 - math.cos(math.pi * ramp)) / 2
            self.samples.append((x, y, z, yaw))
        self.stretches.append((kind, d0, d0 + steps * STEP, [turn_deg, hill_height]))
        return d0

    def _section(self, kind, numbers, addons):
        d0 = (len(self.samples) - 1) * STEP
        if kind == "straight":
            self._walk(kind, numbers[0], 0.0, 0.0)
        elif kind == "turn":
            self._walk(kind, numbers[0], numbers[1], 0.0)
        elif kind == "hill":
            self._walk(kind, numbers[0], 0.0, numbers[1])
        elif kind == "bridge":
            self._walk(kind, numbers[0], 0.0, 0.0, bridge=True)
        elif kind in HURDLES:
            if kind == "pendulums":
                length = DOUBLE_STRETCH
                self.things.append(("pendulum", d0 + 6.0, numbers))
                self.things.append(("pendulum", d0 + 13.0, numbers))
            else:
                length = SWEEPER_STRETCH if "sweeper" in addons else HURDLE_STRETCH
                at = d0 + (10.0 if "sweeper" in addons else 7.0)
                self.things.append((kind, at, numbers))
            if "sweeper" in addons:
                length = max(length, SWEEPER_STRETCH)
                self.things.append(("sweeper", d0 + SWEEPER_AT, []))
            if "stop" in addons:
                self.things.append(("stop", d0 + 3.0, []))
            self._walk("flat", length, 0.0, 0.0)
        elif kind == "sweeper":
            self.things.append(("sweeper", d0 + SWEEPER_AT, []))
            self._walk("flat", SWEEPER_STRETCH, 0.0, 0.0)
        elif kind == "stop":
            self.things.append(("stop", d0 + STOP_STRETCH / 2, []))
            self._walk("flat", STOP_STRETCH, 0.0, 0.0)
        elif kind in PICKUPS:
            self.things.append((PICKUPS[kind], d0 + PICKUP_STRETCH / 2, numbers))
            self._walk("flat", PICKUP_STRETCH, 0.0, 0.0)
        elif kind == "camera":
            self.things.append(("camera", d0, numbers))

    # ---- reading ----
    def at(self, d):
        """(position, yaw) of the lane at distance d (limited to the track)."""
        d = min(max(d, 0.0), self.length)
        i = min(int(d / STEP), len(self.samples) - 2)
        f = d / STEP - i
        a, b = self.samples[i], self.samples[i + 1]
        pos = tuple(a[k] + (b[k] - a[k]) * f for k in range(3))
        return pos, a[3] + (b[3] - a[3]) * f

    def place(self, d, right=0.0, up=0.0, back=0.0):
        """A point beside the lane at d: `right` across it, `up`, and `back` towards the start."""
        (x, y, z), yaw = self.at(d)
        rx, rz = math.cos(yaw), -math.sin(yaw)
        fx, fz = -math.sin(yaw), -math.cos(yaw)
        return (x + rx * right - fx * back, y + up, z + rz * right - fz * back)

    def yaw_deg(self, d):
        return math.degrees(self.at(d)[1])

    def waypoints(self, right=0.0):
        n = int(math.ceil(self.length / WAYPOINT))
        return [self.place(min(k * WAYPOINT, self.length), right) for k in range(n + 1)]

    def path_length(self, d):
        """Length along the lane's waypoints from the start to d (hills count)."""
        pts = self.waypoints()
        total = 0.0
        for k in range(1, len(pts)):
            seg_end = min(k * WAYPOINT, self.length)
            seg_start = (k - 1) * WAYPOINT
            seg = math.dist(pts[k - 1], pts[k])
            if d <= seg_start:
                break
            total += seg * min(1.0, (d - seg_start) / (seg_end - seg_start))
        return total

    def straight_and_flat(self, d0, d1):
        """Whether the lane runs straight and level from d0 to d1."""
        (_, y0, _), yaw0 = self.at(d0)
        d = d0
        while d <= d1:
            (_, y, _), yaw = self.at(d)
            if abs(yaw - yaw0) > 1e-6 or abs(y - y0) > 1e-6:
                return False
            d += STEP
        return True

    def stretch_kind(self, d):
        for kind, a, b, _ in self.stretches:
            if a <= d < b:
                return kind
        return "straight"

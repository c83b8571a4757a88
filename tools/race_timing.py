"""When the race's moving hurdles stand where, and what that means for a racer passing them.

The levels' rules on timing live here: holding all the way from any start moment meets a hurdle,
a careful racer with a person's reaction time finds a gap at every hurdle, and the AI racer,
waiting at a sweeper's marker while the bar is in the holder zone, gets past it unhurt. The
shapes are the builders' in race_levels.py: a hammer hanging HAMMER_ARM below a pivot
PIVOT_UP above the lane, swinging SWING degrees either side across it; a bar BAR long turning
about a hub HUB_OUT to the left of the lane; a sweeper's bar AI_BAR long about a hub AI_HUB_OUT
beyond the AI racer's lane.

Times are seconds of a hurdle's own clock, taken modulo its period: a pendulum's swing clock,
or a bar's turn divided by its speed. A hurdle's "phase" is that clock's value when a racer
holding from the very first moment the start control shows arrives at it; a later start shifts
every hurdle's phase by the delay.
"""
import math

RUNNER_RADIUS = 0.4
RUNNER_HEIGHT = 1.8
PIVOT_UP = 6.2
HAMMER_ARM = 4.3
HAMMER_HALF = 0.7
SWING = 80.0
HUB_OUT = 2.6
BAR = 4.4
BAR_HALF = 0.25
BAR_UP = 0.6

STEP = 0.01          # seconds: the grid of phases and start moments
HOLD_SPAN = 30.0     # start moments checked: this many seconds after the start control shows
HOLD_MARGIN = 0.06   # a start moment counts as lost only when the moments this near it are too
GAP_NEEDED = 0.45    # the shortest gap a careful racer with a 150-300 ms reaction uses safely
GAP_GROW = 0.15      # a hurdle looks this much bigger to a racer who wants to be sure


def pendulum_period(speed):
    return 2 * math.pi / abs(speed)


def rotator_period(speed):
    return 360.0 / abs(speed)


def hammer_angle(speed, clock):
    """The hammer's angle from hanging straight down, in degrees, at a swing clock value: the
    swing blends its two end rotations by t = (sin(speed * clock + pi/2) + 1) / 2."""
    t = (math.sin(speed * clock + math.pi / 2) + 1) * 0.5
    half = math.radians(SWING / 2)
    return math.degrees(2 * math.atan(math.tan(half) * (2 * t - 1)))


def pendulum_hits(speed, clock, along, grow=0.0):
    """Whether a hammer at `clock` touches a runner `along` units past the pendulum."""
    a = math.radians(hammer_angle(speed, clock))
    x, y = HAMMER_ARM * math.sin(a), PIVOT_UP - HAMMER_ARM * math.cos(a)
    reach = HAMMER_HALF + RUNNER_RADIUS + grow
    return abs(x) < reach and abs(along) < reach and y - HAMMER_HALF - grow < RUNNER_HEIGHT


def bar_hits(hub_x, length, angle_deg, px, pz, grow=0.0):
    """Whether a bar from a hub at (hub_x, 0), pointing `angle_deg` (0: +x, turning towards -z as
    the angle grows, as a yaw does), touches a runner at (px, pz)."""
    a = math.radians(angle_deg)
    dx, dz = math.cos(a), -math.sin(a)
    u = max(0.0, min(length, (px - hub_x) * dx + pz * dz))
    cx, cz = hub_x + dx * u, dz * u
    return math.hypot(px - cx, pz - cz) < BAR_HALF + RUNNER_RADIUS + grow


def rotator_hits(speed, clock, along, grow=0.0):
    """Whether a rotator's bar at `clock` touches a runner `along` units past its hub (the runner
    moves towards -z in the hurdle's frame; the bar points across the lane at clock 0)."""
    return bar_hits(-HUB_OUT, BAR, speed * clock, 0.0, -along, grow)


def hit_table(kind, speed, pace, grow=0.0):
    """For each phase on the grid: whether a runner passing at `pace` without stopping is
    touched. The runner is at the hurdle's centre at the phase's moment."""
    period = pendulum_period(speed) if kind == "pendulum" else rotator_period(speed)
    hits = pendulum_hits if kind == "pendulum" else rotator_hits
    reach = HAMMER_HALF + RUNNER_RADIUS + 0.5 if kind == "pendulum" else BAR + RUNNER_RADIUS + 0.5
    n = max(1, int(round(period / STEP)))
    steps = int(reach / pace / STEP) + 1
    table = []
    for k in range(n):
        x = k * period / n
        table.append(any(hits(speed, x + j * STEP, pace * j * STEP, grow) for j in range(-steps, steps + 1)))
    return period, table


def longest_gap(table, period):
    """The longest run of phases (seconds, wrapping round) in which a passing runner is safe."""
    n = len(table)
    if all(not h for h in table):
        return period
    best = run = 0
    for k in range(2 * n):
        run = 0 if table[k % n] else run + 1
        best = max(best, run)
    return min(best, n) * period / n


def sweeper_ai_hits(sweep, pace, zone, arrive, grow=0.1):
    """Whether the AI racer, arriving at a sweeper when the bar's turn clock is `arrive`, is
    touched on its way past: it waits in front of the marker while the bar is inside the holder
    zone (x_lo, x_hi, z_lo, z_hi in the sweeper's frame, the AI lane at x = lane) and runs
    on at `pace` when it is not."""
    lane, hub_x, marker_z, (x_lo, x_hi, z_lo, z_hi) = zone
    speed = -abs(sweep)

    def bar_in_zone(clock):
        a = math.radians(speed * clock + 180.0)  # the bar points from the hub towards the lane at clock 0
        for k in range(9):
            u = BAR * k / 8
            x, z = hub_x + math.cos(a) * u, -math.sin(a) * u
            if x_lo <= x <= x_hi and z_lo <= z <= z_hi:
                return True
        return False

    z = marker_z + 4.0  # a little before the marker, running
    clock = arrive
    dt = 0.02
    for _ in range(int(30 / dt)):
        waiting = bar_in_zone(clock) and marker_z < z < marker_z + 1.5
        if not waiting:
            z -= pace * dt
        if bar_hits(hub_x, BAR, speed * clock + 180.0, lane, z, grow):
            return True
        if z < -BAR - 2:
            return False
        clock += dt
    return True  # held for ever


def cover(hurdles, rng):
    """Chooses each hurdle's phase. `hurdles` is a list of (kind, speed, counts), where `counts`
    says whether the runner holding from the start still meets that hurdle at the pace it left
    with (the ones before the first pickup). Those are phased so that together they meet the
    runner from every start moment in the first HOLD_SPAN seconds (each in turn, then again
    each given the others); the rest get phases of chance. Returns the phases and the first
    start moment (seconds) from which holding all the way survives them, or None."""
    n = int(HOLD_SPAN / STEP)
    grow = int(HOLD_MARGIN / STEP)
    lost = []  # per counting hurdle: for each of 48 phases, the start moments it takes
    phases = []
    for kind, speed, counts in hurdles:
        period, table = hit_table(kind, speed, 5.0)
        phases.append(rng.random() * period)
        if not counts:
            lost.append(None)
            continue
        m = len(table)
        # A start moment s meets this hurdle at phase x0 + s; the erosion keeps only moments
        # that stay lost a margin either way.
        firm = [all(table[(k + d) % m] for d in range(-grow, grow + 1)) for k in range(m)]
        options = []
        for c in range(48):
            x0 = period * c / 48
            options.append((x0, frozenset(s for s in range(n) if firm[int(((x0 + s * STEP) % period) / period * m) % m])))
        lost.append(options)
    chosen = [None] * len(hurdles)
    for sweep in range(3):
        for h, options in enumerate(lost):
            if options is None:
                continue
            others = set()
            for g, pick in enumerate(chosen):
                if g != h and pick is not None:
                    others |= pick[1]
            best = max(options, key=lambda o: len(o[1] - others))
            chosen[h] = best
            phases[h] = best[0]
    covered = set()
    for pick in chosen:
        if pick is not None:
            covered |= pick[1]
    gap = next((s * STEP for s in range(n) if s not in covered), None)
    return phases, gap

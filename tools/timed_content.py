"""The timed mode's content: the scene "Demo" (content/scenes/Demo.json) and one level template a
timed level (content/templates/TimedLevelN.json), from content/timed_levels.json.

A timed level either takes the track of a race level ("race": N, counted from 1) or lays out its
own ("track": sections as in race_track.py, with "env"). Of the race's track only what the
player meets is built: the lane, its scenery and the hurdles; the AI racer's sweepers and stops,
the pickups and the camera switches stay out (their stretches are plain track). Each level has a
time limit, which must leave a runner at the race's steady pace, waiting half a swing at every
hurdle, a quarter of the limit to spare; a level that breaks this is refused with its number.
Some levels open with a cut scene: a camera flying along the track, which the player may skip.

make_race_content.py calls read_levels() before it writes anything and write_content() after its
own scenes; its `--timed FILE` reads another timed levels file. Run alone, this checks the timed
levels and writes nothing:

    python3 tools/timed_content.py [--timed FILE] [--levels FILE] [--summary]
"""
import argparse
import json
import math
import os
import sys

import level_fields
import race_timing
import text_limits
from race_levels import (CAMERA_ANCHOR, CAMERA_BEHIND, CAMERA_FAR, CAMERA_LOOK, CAMERA_NEAR, CHARACTERS, GROUND_Y, RUN_SPEED, level_look,
                         pendulum, rotator, track_pieces)
from race_track import Track, TrackError
from scene_json import call, comp, mesh, obj
from alt_menu_content import LEVEL_NAME, MOST_LEVELS

MAX_LEVELS = MOST_LEVELS  # the timed menu's level panel has a button for each
MAX_NAME = LEVEL_NAME     # a name as its button shows it
MAX_TEXT = text_limits.OBJECTIVE  # an objective line, as the game counts it
MAX_SECONDARY = text_limits.SECONDARY
TIME_LIMIT = (5.0, 3600.0)
CUT_SCENE = (2.0, 30.0)   # seconds; 0 for none
MARGIN = 1.25             # the limit over what a steady runner needs
LOADING_TIME = 1.5        # the loading screen's stay, seconds
EXTRA_TIME = 30.0         # what a rewarded video adds
FLY_UP = 18.0             # the cut scene's camera above the lane

DEMO = "@GameplayDialogs"
CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


def timed_levels_path(root):
    return os.path.join(root, "timed_levels.json")


def _gsh(op, arg=None):
    return call(DEMO, "GameplayScript_Handler", op, arg)


# ---- Reading and checking ----

def _text(level, field, where, most=MAX_TEXT):
    value = level.get(field)
    if not isinstance(value, str) or not 1 <= len(value) <= most or not value.isprintable():
        raise level_fields.FieldError("%s: expected a text of 1 to %d printable characters" % (where, most))
    return value


def check_fields(level, race_count):
    """Types and ranges of one timed level's fields (FieldError with the field's name)."""
    if not isinstance(level, dict):
        raise level_fields.FieldError("expected an object, not %s" % level_fields._kind(level))
    known = {"name", "race", "track", "env", "timeLimit", "objective", "secondary", "cutScene"}
    for key in level:
        if key not in known:
            raise level_fields.FieldError("%s: not a field of a timed level (%s)" % (key, ", ".join(sorted(known))))
    _text(level, "name", "name", MAX_NAME)
    _text(level, "objective", "objective")
    secondary = level.get("secondary", [])
    if not isinstance(secondary, list) or len(secondary) > MAX_SECONDARY:
        raise level_fields.FieldError("secondary: expected a list of at most %d texts" % MAX_SECONDARY)
    for k in range(len(secondary)):
        _text({"s": secondary[k]}, "s", "secondary[%d]" % k)
    level_fields._number(level, "timeLimit", *TIME_LIMIT)
    cut = level_fields._number(level, "cutScene", 0.0, CUT_SCENE[1], default=0)
    if 0 < cut < CUT_SCENE[0]:
        raise level_fields.FieldError("cutScene: %g s is too short to see; give 0 (none) or %g to %g" % (cut, *CUT_SCENE))
    if ("race" in level) == ("track" in level):
        raise level_fields.FieldError("race, track: give either the number of a race level or a track of its own")
    if "race" in level:
        race = level["race"]
        if isinstance(race, bool) or not isinstance(race, int) or not 1 <= race <= race_count:
            raise level_fields.FieldError("race: expected a race level from 1 to %d" % race_count)
        if "env" in level:
            raise level_fields.FieldError("env: a race level brings its own environment")
    else:
        # The race's own field checks: section words, numbers and lengths.
        level_fields.check_level({"name": level["name"], "env": level.get("env"), "reward": 0, "track": level["track"]})


def needed_time(track, phases_kinds):
    """Seconds a runner at the race's steady pace needs: the run along the lane, and half a swing
    or turn of waiting at each hurdle (what a careful runner waits on average)."""
    run = track.path_length(track.length) / RUN_SPEED
    wait = 0.0
    for kind, speed in phases_kinds:
        period = race_timing.pendulum_period(speed) if kind == "pendulum" else race_timing.rotator_period(speed)
        wait += period / 2
    return run, wait


def build_level(n, level, race_level):
    """The level's track, hurdles (kind, at, speed, phase), look and checked time: SystemExit
    naming the level when it cannot be built or its time limit is too short."""
    label = "timed level %d (%s)" % (n, level["name"])
    if "race" in level:
        race = race_level(level["race"])
        track, look, phases = race["_track"], level_look(level["race"] - 1, race), list(race["_phases"])
    else:
        try:
            track = Track(level["track"])
        except TrackError as e:
            raise SystemExit("%s: %s" % (label, e)) from None
        look = level_look(n - 1, {"env": level["env"]})
        phases = None
    hurdles = [(kind, at, numbers[0]) for kind, at, numbers in track.things if kind in ("pendulum", "rotator")]
    if phases is None:
        # Its own hurdles must leave the gap a careful runner needs, as the race's do.
        phases = []
        for kind, at, speed in hurdles:
            period, table = race_timing.hit_table(kind, speed, RUN_SPEED, race_timing.GAP_GROW)
            gap = race_timing.longest_gap(table, period)
            if gap < race_timing.GAP_NEEDED:
                raise SystemExit("%s: the %s at %.1f (speed %g) leaves gaps of %.2f s; a runner needs %.2f s to pass" % (
                    label, kind, at, speed, gap, race_timing.GAP_NEEDED))
            phases.append(0.0)
    run, wait = needed_time(track, [(k, s) for k, _, s in hurdles])
    limit = level["timeLimit"]
    if limit < MARGIN * (run + wait):
        raise SystemExit("%s: a time limit of %g s is too short: a runner at %g units a second needs %.1f s (%.1f s running, "
                         "%.1f s waiting at %d hurdles); give it at least %.0f s" % (
                             label, limit, RUN_SPEED, run + wait, run, wait, len(hurdles), math.ceil(MARGIN * (run + wait))))
    return {"track": track, "look": look, "hurdles": [(k, at, s, p) for (k, at, s), p in zip(hurdles, phases)],
            "needed": run + wait}


def load_timed_levels(path, race_count, race_level):
    """The timed levels of the file, each with what build_level made of it, or SystemExit with
    the reason. race_level(n) gives race level n (from 1) built."""
    try:
        with open(path, "rb") as f:
            raw = f.read(level_fields.MAX_FILE_BYTES + 1)
    except OSError as e:
        raise SystemExit("%s: cannot be read: %s" % (path, e.strerror)) from None
    if len(raw) > level_fields.MAX_FILE_BYTES:
        raise SystemExit("%s: larger than %d bytes" % (path, level_fields.MAX_FILE_BYTES))
    try:
        doc = json.loads(raw.decode("utf-8"), parse_constant=level_fields._no_constant, parse_float=level_fields._finite_float)
    except UnicodeDecodeError:
        raise SystemExit("%s: not UTF-8 text" % path) from None
    except level_fields.FieldError as e:
        raise SystemExit("%s: %s" % (path, e)) from None
    except json.JSONDecodeError as e:
        raise SystemExit("%s: not valid JSON: line %d, column %d: %s" % (path, e.lineno, e.colno, e.msg)) from None
    except RecursionError:
        raise SystemExit("%s: nested too deep" % path) from None
    if not isinstance(doc, dict) or not isinstance(doc.get("timedLevels"), list):
        raise SystemExit("timed levels: expected an object with a list \"timedLevels\"")
    levels = doc["timedLevels"]
    if not 1 <= len(levels) <= MAX_LEVELS:
        raise SystemExit("timed levels: expected 1 to %d levels, not %d" % (MAX_LEVELS, len(levels)))
    built = []
    for n, level in enumerate(levels, start=1):
        try:
            check_fields(level, race_count)
        except level_fields.FieldError as e:
            raise SystemExit("timed level %d: %s" % (n, e)) from None
        built.append((level, build_level(n, level, race_level)))
    return built


def read_levels(race_levels, path=None):
    """The timed levels of the file (None: content/timed_levels.json), checked against the race
    levels already built; called before anything is written."""
    path = timed_levels_path(CONTENT) if path is None else path
    return load_timed_levels(path, len(race_levels), lambda n: race_levels[n - 1])


def race_levels_of(path):
    """The count of the race levels in the file, and a maker of race level n that builds (and
    checks) only the ones asked for: a check of the timed levels alone stays quick."""
    from race_levels import check_level
    levels = level_fields.read(path)["levels"]
    made = {}

    def make(n):
        if n not in made:
            level = dict(levels[n - 1])
            try:
                level["_track"] = Track(level["track"])
            except TrackError as e:
                raise SystemExit("level %d: %s" % (n, e)) from None
            check_level(n - 1, level)
            made[n] = level
        return made[n]
    return len(levels), make


# ---- Level templates ----

def fly_over(root, track, duration):
    """The cut scene: a camera flying along the track, above and behind the lane, over the
    loading screen's stay and the cut scene's length; the level model hides it at the end."""
    step = 5.0
    points = [track.place(min(k * step, track.length), right=0.75, up=FLY_UP, back=6.0)
              for k in range(int(math.ceil(track.length / step)) + 1)]
    length = sum(math.dist(a, b) for a, b in zip(points, points[1:]))
    speed = length / (LOADING_TIME + duration)
    return obj("CutScene", [comp("ActiveSwitch")], [
        obj("FlyPath", [comp("WaypointPath", points=[[round(v, 3) for v in p] for p in points])]),
        obj("Fly", [comp("PathFollower", path="@%s/CutScene/FlyPath#WaypointPath" % root, speed=round(speed, 3), startOnEnable=True)],
            [obj("Camera", [comp("Camera", fieldOfView=55, nearClip=CAMERA_NEAR, farClip=CAMERA_FAR, isMain=True)], rotation=(-55, 0, 0))], position=points[0]),
    ])


def level_template(n, level, built):
    root = "TimedLevel%d" % n
    track, look = built["track"], built["look"]
    L = track.length
    children = [
        # Starts inactive: the objective dialog's button shows it, and the clock starts then.
        obj("Timer", [comp("TimerScript", time=1200, stopTimer=False, stopSpinner=False)], active=False),
        obj("PlayerPath", [comp("WaypointPath", points=[[round(v, 3) for v in p] for p in track.waypoints()])]),
        obj("Ground", [mesh("plane", look["ground"])], position=(0, GROUND_Y, -150), scale=(900, 1, 900)),
        obj("Scenery", [comp("Scenery", pieces=track_pieces(track, look))]),
    ]
    counts = {"pendulum": 0, "rotator": 0}
    for kind, at, speed, phase in built["hurdles"]:
        make = pendulum if kind == "pendulum" else rotator
        children.append(make(track, look, counts[kind], at, speed, phase))
        counts[kind] += 1
    # The line: the runner's path ends here, a little past the banner.
    children.append(obj("FinishBanner", [mesh("box", "#ffffff")], position=track.place(L - 1, up=4), rotation=(0, track.yaw_deg(L - 1), 0),
                        scale=(6, 0.6, 0.3)))
    for k in range(2):
        children.append(obj("Flag%d" % k, [mesh("flag", "#f1c40f")], position=track.place(L - 2, right=-3.5 if k == 0 else 3.5),
                            rotation=(0, track.yaw_deg(L - 2), 0), scale=(1.5, 2.5, 1.5)))
    cut = level.get("cutScene", 0)
    if cut:
        children.append(fly_over(root, track, cut))
    model = comp("LevelModel_Handler", primaryObjective=level["objective"], secondaryObjectives=level.get("secondary", []),
                 containsCutScene=bool(cut), skipCutScene=False, cutSceneDuration=cut,
                 onCutSceneEndEvent=[call("@%s/CutScene" % root, "ActiveSwitch", "Hide")] if cut else [],
                 timeAloted=level["timeLimit"], timerScript="@%s/Timer#TimerScript" % root)
    sky = comp("RenderSettings", skyColor=look["sky"], fogColor=look["fog"], fogStart=40, fogEnd=170, ambient="#6b6b78")
    return {"template": obj(root, [model, sky], children)}


# ---- The scene "Demo" ----

def demo_canvas(ui, n_levels):
    rect, centered, full, image, text, icon_button, dialog = (ui.rect, ui.centered, ui.full, ui.image, ui.text, ui.icon_button,
                                                              ui.dialog)
    navy = ui.NAVY
    click = lambda *calls: [_gsh("playButtonSound"), *calls]

    hud = obj("Hud", [full()], [
        # Darker than the other backs: the clock's light red of its last seconds reads on it too.
        obj("TimerBack", [rect((0.5, 1), (0.5, 1), (-70, -90), (620, 120)), image("PanelDark", "#000000e0")]),
        obj("TimerLabel", [rect((0.5, 1), (0.5, 1), (-70, -90), (620, 120)), text("Time Left: --:--", 64)]),
        icon_button("PauseButton", (-90, -90), (140, 140), "IconPause", [_gsh("pauseGameDialoug")], None, "ButtonBlue",
                    anchor=(1, 1)),
        obj("Hint", [rect((0.5, 0), (0.5, 0), (0, 140), (900, 100)), image("PanelDark", ui.READABLE_BACK),
                     text("Hold to run, let go to stop", 52)]),
    ], active=False)
    objective = dialog("Objective", "Objective", (880, 900), [
        obj("ObjText", [centered((0, 150), (780, 260)), text("", 56, navy)]),
        obj("Hint", [centered((0, -20), (780, 100)), text("Hold the screen to run", 46, "#36627f")]),
        icon_button("Go", (0, -240), (600, 170), "IconPlay",
                    click(call("@Canvas/Objective", "ActiveSwitch", "Hide"), _gsh("displayTimerScript")), "Go!", "ButtonGreen"),
    ])
    objective["components"].append(comp("ActiveSwitch"))
    skip = icon_button("SkipCutScene", (-200, 140), (320, 140), "IconNext", [_gsh("skipButtonPressed")], "Skip", "ButtonBlue",
                       anchor=(1, 0)) | {"active": False}
    pause = dialog("Pause", "Paused", (860, 1000), [
        icon_button("Resume", (0, 140), (600, 160), "IconPlay", [_gsh("resumeGameplay")], "Resume", "ButtonGreen"),
        icon_button("Restart", (0, -50), (600, 160), "IconRestart", [_gsh("restartGame")], "Restart"),
        icon_button("Home", (0, -240), (600, 160), "IconBack", [_gsh("home")], "Home", "ButtonRed"),
    ])
    complete = dialog("Complete", "Level complete!", (860, 1100), [
        # Shown by the ghost: whether this win is the level's new best, and the gap to its time.
        obj("NewBest", [centered((0, 335), (800, 70)), text("New best!", 56, ui.BEST_INK)], active=False),
        obj("CoinIcon", [centered((-200, 240), (120, 120)), image("IconCoin")]),
        obj("Coins", [centered((80, 240), (420, 120)), text("0", 80, ui.COIN_INK, "Left")]),
        obj("Gap", [centered((0, 130), (800, 80)), text("", 60, navy)], active=False),
        icon_button("Next", (0, -10), (600, 160), "IconNext", [_gsh("next")], "Next level", "ButtonGreen"),
        icon_button("Restart", (0, -200), (600, 160), "IconRestart", [_gsh("restartGame")], "Restart"),
        icon_button("Home", (0, -390), (600, 160), "IconBack", [_gsh("home")], "Home", "ButtonRed"),
    ])
    complete["components"].append(comp("SoundCue", cue="LevelComplete"))
    # "Challenge a friend" under the three buttons, as on the race's panel: the box grows down to
    # hold it.
    complete["children"][0]["components"][0] = centered((0, -100), (860, 1300))
    share = click(call("@Canvas/Complete/Challenge", "ChallengeButton", "Share"))
    complete["children"].append(obj("Challenge", [centered((0, -580), (640, 160)), image("ButtonGreen"),
                                                  comp("Button", interactable=True, onClick=share), comp("ChallengeButton")],
                                    [obj("Label", [centered((0, 0), (640, 160)), text("Challenge a friend", 50)])]))
    failed = dialog("Failed", "Time is up", (860, 900), [
        obj("Text", [centered((0, 170), (780, 100)), text("The clock beat you this time", 50, "#c0392b")]),
        icon_button("Restart", (0, -10), (600, 160), "IconRestart", [_gsh("restartGame")], "Try again", "ButtonGreen"),
        icon_button("Home", (0, -200), (600, 160), "IconBack", [_gsh("home")], "Home", "ButtonRed"),
    ])
    failed["components"].append(comp("SoundCue", cue="LevelFailed"))
    offer = dialog("ExtraTime", "Out of time!", (860, 1000), [
        obj("Text", [centered((0, 250), (780, 120)), text("Watch a video for %d more seconds" % EXTRA_TIME, 48, navy)]),
        # The spinner's fill tells how long the offer stands; it starts empty.
        obj("SpinnerBack", [centered((0, 60), (220, 220)), image("Disc", "#d8dee6")]),
        obj("Spinner", [centered((0, 60), (220, 220)), image("Disc", "#e63946", fillAmount=0.0, fillMethod="Radial360")]),
        icon_button("Watch", (0, -140), (600, 160), "IconVideo", click(_gsh("ShowRewardedVideo")), "Watch video", "ButtonGreen"),
        icon_button("NoThanks", (0, -320), (600, 140), "IconBack", click(_gsh("levelFail_CompleteStatusEvent", False)), "No thanks",
                    "ButtonRed"),
    ])
    loading = obj("Loading", [full(), image("White", navy)], [
        obj("Title", [centered((0, 300), (900, 150)), text("Against the clock", 80, "#ffd166")]),
        obj("Text", [centered((0, 100), (900, 150)), text("Loading...", 90)]),
        obj("BarBack", [centered((0, -80), (800, 60)), image("ProgressBack")]),
        obj("Bar", [centered((0, -80), (800, 60)), image("ProgressFill", "#6fe36f", fillAmount=0.0, fillMethod="Horizontal")]),
    ], active=False)
    # Drawn in this order: the loading screen over everything, the offer under the end dialogs.
    return obj("Canvas", [comp("Canvas", mode="ScreenOverlay")], [hud, skip, objective, offer, pause, complete, failed, loading])


def demo_scene(ui, timed):
    n = len(timed)
    c = "@Canvas"
    handler = comp("GameplayScript_Handler",
                   objDialoug=c + "/Objective", objText=c + "/Objective/ObjText#TextLabel", gpButtons=[c + "/Hud"],
                   loadingScreen=c + "/Loading", loadingScreenDisplayTime=LOADING_TIME, pauseScreen=c + "/Pause",
                   failedScreen=c + "/Failed", completeScreen=c + "/Complete",
                   Levels=["$templates/TimedLevel%d.json" % (k + 1) for k in range(n)],
                   displayAdOnce=False, primaryObjectives=False, levelCompleteTest=False, levelFailedTest=False,
                   skipCutScene=c + "/SkipCutScene", totalCoinsEarned=c + "/Complete/Coins#TextLabel",
                   timerText=c + "/Hud/TimerLabel#TextLabel", rewardedAd=c + "/ExtraTime",
                   spinnerImage=c + "/ExtraTime/Spinner#Image", timeToBeAlotedAfterRewardedVideo=EXTRA_TIME,
                   LoadingImage=c + "/Loading/Bar#Image", Isloading=True)
    figures = [obj("Figure%d" % k, [mesh("runner", ui.CHARACTER_COLORS[k], True), comp("Animator", controller="runner")], active=False)
               for k in range(CHARACTERS)]
    runner = obj("Runner", [
        # Before the follower: a touch moves the character in the frame it starts.
        comp("TimedRunner", figures=["@Runner/Figure%d" % k for k in range(CHARACTERS)],
             anims=["@Runner/Figure%d#Animator" % k for k in range(CHARACTERS)], follower="@Runner#PathFollower",
             followCamera="@Main Camera", levelPath="PlayerPath", runSpeed=RUN_SPEED, setBackWaypoints=2, stumbleTime=0.8,
             # The finishing line is the end of the level's path: reaching it completes the level.
             onFinish=[_gsh("levelFail_CompleteStatusEvent", True)]),
        comp("PathFollower", speed=RUN_SPEED, startOnEnable=False),
        comp("PhysicsBody", isKinematic=True),
        {"type": "CapsuleCollider", "fields": {"isTrigger": False, "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8}},
    ], figures, tag="Player")
    objects = [
        ui.run_recorder(),
        *ui.long_lived(),
        obj("Main Camera", [comp("Camera", fieldOfView=60, nearClip=CAMERA_NEAR, farClip=CAMERA_FAR, isMain=True), comp("AudioListener")],
            position=CAMERA_BEHIND,
            rotation=(-15, 0, 0)),
        # One runner carries every character's figure: each index follows it.
        obj("CameraRig", [comp("CameraRig", target=["@Runner"] * CHARACTERS, cameras=["@Main Camera#Camera"],
                               anchorName=CAMERA_ANCHOR, characterIndexKey="currentSelectedPlayer", smoothing=0.15,
                               turnWithTarget=True, lookOffset=list(CAMERA_LOOK))]),
        obj("Sun", [comp("Light", color="#fff4e0", intensity=1.0)], rotation=(-50, 30, 0)),
        # The level is copied here, at this pose.
        obj("GameplayDialogs", [handler]),
        # The ghost of the level's best timed run (or a friend's): the controller's first frame
        # chooses it; it shows from the objective's Go, after any cut scene.
        obj("Ghost", [comp("GhostRunner", characters=["@Runner/Figure%d" % k for k in range(CHARACTERS)],
                           panelGap=c + "/Complete/Gap#TextLabel", newBest=c + "/Complete/NewBest", hiddenBeforeStart=True)]),
        runner,
        demo_canvas(ui, n),
    ]
    return {"comment": "The timed mode; written by tools/timed_content.py.", "objects": objects}


def register(out, name, file):
    """Adds the scene to content/scenes.json (after the others) unless it is there."""
    path = os.path.join(out, "scenes.json")
    with open(path) as f:
        scenes = json.load(f)
    if any(s["name"] == name for s in scenes):
        return
    scenes.append({"index": max(s["index"] for s in scenes) + 1, "name": name, "file": file})
    with open(path + ".part", "w") as f:
        f.write("[\n" + ",\n".join("  " + json.dumps(s) for s in scenes) + "\n]\n")
    os.replace(path + ".part", path)


def summary(timed):
    return "\n".join("T%-2d %-22s limit %4.0f s  needs %5.1f s  hurdles %2d  cut scene %s" % (
        n, level["name"], level["timeLimit"], built["needed"], len(built["hurdles"]),
        "%g s" % level["cutScene"] if level.get("cutScene") else "none") for n, (level, built) in enumerate(timed, start=1))


def write_content(write, out, timed):
    """Writes the templates and the scene "Demo" of the timed levels read_levels() gave, and
    registers the scene."""
    ui = sys.modules["__main__"] if hasattr(sys.modules["__main__"], "long_lived") else __import__("make_race_content")
    for n, (level, built) in enumerate(timed, start=1):
        write("templates/TimedLevel%d.json" % n, level_template(n, level, built))
    write("scenes/Demo.json", demo_scene(ui, timed))
    register(out, "Demo", "scenes/Demo.json")


def main(argv=None):
    """Checks the timed levels alone, writing nothing. Bad arguments exit with 2 and the usage."""
    parser = argparse.ArgumentParser(description="Checks the timed levels against the race levels; writes nothing "
                                                 "(make_race_content.py writes their scenes).")
    parser.add_argument("--timed", metavar="FILE", default=timed_levels_path(CONTENT),
                        help="the timed levels (default: content/timed_levels.json)")
    parser.add_argument("--levels", metavar="FILE", default=os.path.join(CONTENT, "levels.json"),
                        help="the race levels they may take a track from (default: content/levels.json)")
    parser.add_argument("--summary", action="store_true", help="print what each timed level needs and holds")
    args = parser.parse_args(argv)
    checked = load_timed_levels(args.timed, *race_levels_of(args.levels))
    print(summary(checked) if args.summary else "%d timed levels: ok" % len(checked))


if __name__ == "__main__":
    main()

"""The first check of content/levels.json: every field of every level has its type and a value in
range, before anything is built from it. A level breaking one is refused as

    level N: field: reason

(N counted from 1, as the game shows levels) and the tool exits with 1. What is checked here is
what the builders and the game need to work at all: numbers that are numbers (no NaN or
infinity, no true or false), sizes that fit memory, a reward the coin balance can hold, an AI pace
and hurdle speeds with which a race ends. How the hurdles are placed and timed is for
race_levels.py and race_track.py to check afterwards.
"""
import json
import math

MAX_FILE_BYTES = 1024 * 1024
MAX_LEVELS = 200
MAX_NAME = 80
MAX_REWARD = 1000000          # the most the game's wallet takes as one reward or price (StoreScriptHandler::kMaxAmount)
AI_SPEED = (1.0, 20.0)        # units a second: the slowest still reaches the line of the longest track
SWEEP = (10.0, 360.0)         # degrees a second of the AI lane's sweepers
MAX_SECTIONS = 100
MAX_SECTION_TEXT = 200
MAX_LENGTH = 500.0            # one section, in units of the lane
MAX_TRACK = 1000.0            # all sections together
MAX_TURN = 180.0
MAX_HILL = 10.0
PENDULUM_SPEED = (0.1, 10.0)  # the hammer's swing clock, radians a second
ROTATOR_SPEED = (1.0, 720.0)  # degrees a second, either way round

# Per section: what each of its numbers is, its range, and whether the range is of its size
# (either sign allowed: a turn to the right, a dip, a bar spinning the other way). A length must
# be more than 0.
LENGTH = ("length", 0.0, MAX_LENGTH, False)
SECTION_NUMBERS = {
    "straight": [LENGTH], "bridge": [LENGTH],
    "turn": [LENGTH, ("angle", 0.0, MAX_TURN, True)],
    "hill": [LENGTH, ("height", 0.0, MAX_HILL, True)],
    "pendulum": [("speed",) + PENDULUM_SPEED + (False,)], "pendulums": [("speed",) + PENDULUM_SPEED + (False,)],
    "rotator": [("speed",) + ROTATOR_SPEED + (True,)],
    "glider": [LENGTH], "jetpack": [LENGTH], "shield": [LENGTH],
}
LENGTH_SECTIONS = ("straight", "turn", "hill", "bridge")


class FieldError(ValueError):
    pass


def _no_constant(name):
    raise FieldError("%s is not a number JSON allows" % name)


def _finite_float(text):
    value = float(text)
    if not math.isfinite(value):
        raise FieldError("the number %s is too large" % text)
    return value


def read_bytes(path, most):
    """The file's bytes, at most `most` of them, or SystemExit naming the file and the reason."""
    try:
        with open(path, "rb") as f:
            raw = f.read(most + 1)
    except OSError as e:
        raise SystemExit("%s: cannot be read: %s" % (path, e.strerror)) from None
    if len(raw) > most:
        raise SystemExit("%s: larger than %d bytes" % (path, most))
    return raw


def read_json(path, most, parse_float=None):
    """The JSON document of the file (at most `most` bytes, strict: no NaN or Infinity), or
    SystemExit naming the file and the reason."""
    raw = read_bytes(path, most)
    try:
        return json.loads(raw.decode("utf-8"), parse_constant=_no_constant, parse_float=parse_float)
    except UnicodeDecodeError:
        raise SystemExit("%s: not UTF-8 text" % path) from None
    except FieldError as e:
        raise SystemExit("%s: %s" % (path, e)) from None
    except json.JSONDecodeError as e:
        raise SystemExit("%s: not valid JSON: line %d, column %d: %s" % (path, e.lineno, e.colno, e.msg)) from None
    except RecursionError:
        raise SystemExit("%s: nested too deep" % path) from None


def read(path):
    """The levels document of the file, or SystemExit with the reason."""
    doc = read_json(path, MAX_FILE_BYTES, parse_float=_finite_float)
    check(doc)
    return doc


def check(doc):
    if not isinstance(doc, dict) or not isinstance(doc.get("levels"), list):
        raise SystemExit("levels: expected an object with a list \"levels\"")
    levels = doc["levels"]
    if not 1 <= len(levels) <= MAX_LEVELS:
        raise SystemExit("levels: expected 1 to %d levels, not %d" % (MAX_LEVELS, len(levels)))
    for i, level in enumerate(levels):
        try:
            check_level(level)
        except FieldError as e:
            raise SystemExit("level %d: %s" % (i + 1, e)) from None


def _number(level, field, low, high, default=None):
    value = level.get(field, default)
    if value is None:
        raise FieldError("%s: missing" % field)
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise FieldError("%s: expected a number, not %s" % (field, _kind(value)))
    if not low <= value <= high:
        raise FieldError("%s: %s is outside %g to %g" % (field, value, low, high))
    return value


def _kind(value):
    return {bool: "true or false", str: "text", list: "a list", dict: "an object", type(None): "null"}.get(type(value), "a number")


def check_level(level):
    from race_levels import ENV_NAMES  # the environments the builders know
    if not isinstance(level, dict):
        raise FieldError("expected an object, not %s" % _kind(level))
    name = level.get("name")
    if not isinstance(name, str) or not 1 <= len(name) <= MAX_NAME or not name.isprintable():
        raise FieldError("name: expected a text of 1 to %d printable characters" % MAX_NAME)
    env = level.get("env")
    if not isinstance(env, str) or env not in ENV_NAMES:
        raise FieldError("env: expected one of %s" % ", ".join(ENV_NAMES))
    reward = level.get("reward")
    if isinstance(reward, bool) or not isinstance(reward, int):
        raise FieldError("reward: expected a whole number of coins, not %s" % _kind(reward))
    if not 0 <= reward <= MAX_REWARD:
        raise FieldError("reward: %d is outside 0 to %d" % (reward, MAX_REWARD))
    _number(level, "aiSpeed", *AI_SPEED, default=4.0)
    _number(level, "sweep", *SWEEP, default=40)
    track = level.get("track")
    if not isinstance(track, list) or not 1 <= len(track) <= MAX_SECTIONS:
        raise FieldError("track: expected a list of 1 to %d sections" % MAX_SECTIONS)
    total = 0.0
    for k, text in enumerate(track):
        where = "track[%d]" % k
        if not isinstance(text, str) or len(text) > MAX_SECTION_TEXT:
            raise FieldError("%s: expected a section text of at most %d characters" % (where, MAX_SECTION_TEXT))
        words = text.split("&")[0].split()
        if not words or words[0] not in SECTION_NUMBERS:
            continue  # an unknown or empty section: race_track.py names it
        kind, args = words[0], words[1:]
        for (what, low, high, either_sign), arg in zip(SECTION_NUMBERS[kind], args):
            try:
                value = float(arg)
            except ValueError:
                raise FieldError("%s: '%s': %s must be a number" % (where, text, what)) from None
            if not math.isfinite(value):
                raise FieldError("%s: '%s': %s must be a finite number" % (where, text, what))
            size = abs(value) if either_sign else value
            if not low <= size <= high or (what == "length" and value <= 0):
                raise FieldError("%s: '%s': %s %s is outside %g to %g%s" % (where, text, what, arg, low, high,
                                                                           " either way" if either_sign else ""))
            if what == "length" and kind in LENGTH_SECTIONS:
                total += value
    if total > MAX_TRACK:
        raise FieldError("track: %g units in all; keep it at most %g" % (total, MAX_TRACK))

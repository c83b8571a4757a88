"""How long the texts of the scenes may be: content/text_limits.json, the one file both the
content tools and the game read (CMake writes it into the game's core/TextLimits.hpp). A length
is a count of characters (code points), which is what len() gives of a str; the game counts the
same in the UTF-8 it loads.
"""
import json
import os

import level_fields

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "text_limits.json")
MAX_FILE_BYTES = 4096  # CMake reads no more of it either
KEYS = ("objectiveCharacters", "secondaryObjectives", "playerNameCharacters")
MOST = 9999


def read(path=PATH):
    """The limits by key, or SystemExit naming the file and what is wrong with it."""
    raw = level_fields.read_bytes(path, MAX_FILE_BYTES)
    try:
        doc = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, ValueError, RecursionError):
        raise SystemExit("%s: not a JSON object of text limits" % path) from None
    if not isinstance(doc, dict):
        raise SystemExit("%s: not a JSON object of text limits" % path)
    limits = {}
    for key in KEYS:
        value = doc.get(key)
        if isinstance(value, bool) or not isinstance(value, int) or not 1 <= value <= MOST:
            raise SystemExit("%s: %s: expected a whole number from 1 to %d" % (path, key, MOST))
        limits[key] = value
    return limits


_LIMITS = read()
OBJECTIVE = _LIMITS["objectiveCharacters"]    # an objective line of a timed level
SECONDARY = _LIMITS["secondaryObjectives"]    # further objectives a timed level may list
PLAYER_NAME = _LIMITS["playerNameCharacters"]  # the name field of the timed menu

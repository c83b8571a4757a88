#!/usr/bin/env python3
"""Copies the content folder into OUT as the page carries it: each JSON file with the whitespace
between its tokens taken out (strings, numbers and key order stay byte for byte, so the game
reads the same values), and without the content tools' own inputs, which the game never reads.
Files other than JSON are copied as they are. OUT is made afresh; a file that is not valid JSON,
or whose packed copy would read differently, stops it with the file's name.
Usage: pack_content.py CONTENT OUT"""
import argparse
import json
import os
import re
import shutil
import sys

# Read by tools/ when they write the scenes, and by CMake; not by the game.
kToolInputs = {"levels.json", "timed_levels.json", "text_limits.json"}
kToken = re.compile(r'"(?:[^"\\]|\\.)*"|[ \t\r\n]+|[^" \t\r\n]+', re.S)
kLargest = 64 << 20  # no content file comes near this; a larger one is a mistake


def packed(text, name):
    out = []
    for m in kToken.finditer(text):
        token = m.group(0)
        if not token.isspace():
            out.append(token)
    result = "".join(out)
    try:
        same = json.loads(result) == json.loads(text)
    except json.JSONDecodeError as e:
        sys.exit(f"pack_content: {name}: not valid JSON: {e}")
    if not same:
        sys.exit(f"pack_content: {name}: the packed copy reads differently")
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("content")
    parser.add_argument("out")
    args = parser.parse_args()
    if not os.path.isdir(args.content):
        sys.exit(f"pack_content: {args.content} is not a folder")
    partial = args.out + ".part"
    shutil.rmtree(partial, ignore_errors=True)
    before = after = 0
    for root, dirs, files in os.walk(args.content):
        dirs.sort()
        rel = os.path.relpath(root, args.content)
        os.makedirs(os.path.join(partial, rel), exist_ok=True)
        for name in sorted(files):
            source, target = os.path.join(root, name), os.path.join(partial, rel, name)
            if rel == "." and name in kToolInputs:
                continue
            if os.path.getsize(source) > kLargest:
                sys.exit(f"pack_content: {source} is larger than {kLargest >> 20} MB")
            if name.endswith(".json"):
                with open(source, encoding="utf-8") as f:
                    text = f.read()
                with open(target, "w", encoding="utf-8", newline="") as f:
                    f.write(packed(text, source))
            else:
                shutil.copyfile(source, target)
            before += os.path.getsize(source)
            after += os.path.getsize(target)
    shutil.rmtree(args.out, ignore_errors=True)
    os.replace(partial, args.out)
    print(f"pack_content: {before} bytes of content packed into {after}")


if __name__ == "__main__":
    main()

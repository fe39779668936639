"""Prints every letter the game can draw: printable ASCII, every character of the content's texts
and any other character in the game's own sources, and U+FFFD. The page's fonts are cut down to
these (scripts/web.sh), so a new text brings its letters along.
    python3 letters.py ROOT"""
import json
import pathlib
import sys

root = pathlib.Path(sys.argv[1])
letters = {chr(c) for c in range(0x20, 0x7F)} | {"\ufffd"}


def walk(value):
    if isinstance(value, str):
        letters.update(value)
    elif isinstance(value, dict):
        for key, item in value.items():
            letters.update(key)
            walk(item)
    elif isinstance(value, list):
        for item in value:
            walk(item)


for folder in ("content/library", "content/plan"):
    for f in sorted((root / folder).glob("*.json")):
        walk(json.loads(f.read_text(encoding="utf-8")))
# Texts the code puts together (a dash, an ellipsis) are in its string literals.
for folder in ("game", "runtime", "platform", "app"):
    for f in sorted((root / folder).rglob("*")):
        if f.suffix in (".cpp", ".h"):
            letters.update(c for c in f.read_text(encoding="utf-8") if ord(c) > 0x7E)
letters -= {"\n", "\r", "\t"}
sys.stdout.write("".join(sorted(letters)))

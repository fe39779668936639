#!/usr/bin/env python3
"""Writes the turned copies of a picture that is cut into turning tiles.

    tools/art/turns.py FILE.svg

The picture is the group with id "turn0" (drawn upright, centred on 0, 0); the groups "turn1",
"turn2" and "turn3" are rewritten as that picture turned 90, 180 and 270 degrees clockwise about
0, 0. A tile in state k cuts its square out of "turn(k-1)" around its own centre turned the same
way, so edit only "turn0" and run this again.
"""

import re
import sys


def main():
    path = sys.argv[1]
    text = open(path).read()
    m = re.search(r'  <g id="turn0">\n(.*?)\n  </g>\n', text, re.S)
    if not m:
        sys.exit(f"{path}: no <g id=\"turn0\"> directly under the root")
    body = m.group(1)
    text = re.sub(r'  <g id="turn[123]">\n.*?\n  </g>\n', "", text, flags=re.S)
    turned = "".join(
        f'  <g id="turn{k}">\n    <g transform="rotate({90 * k})">\n{body}\n    </g>\n  </g>\n'
        for k in (1, 2, 3))
    end = m.end() - (len(m.group(0)) - len(m.group(0).rstrip("\n")) - 1)
    text = text[:m.end()] + turned + text[m.end():]
    open(path, "w").write(text)


if __name__ == "__main__":
    main()

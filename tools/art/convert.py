#!/usr/bin/env python3
"""Moves the shape lists of content/library/*.json into SVG files under content/art/.

    tools/art/convert.py [CONTENT_DIR]      (default: the repository's content/)

For every class whose art still holds painted shapes (rect, ellipse, polygon, line):
  - writes content/art/<json name>/<Class>.svg, one group per run of shapes that share their
    states (the group's data-states says which); when that file exists already it is never
    written over: the shapes go into new groups added to it, and its own groups are used;
  - replaces the shapes in the class's art by one "svg" item per group, in drawing order, text
    kept where it was;
  - keeps the shapes' geometry as hitOnly shapes (no colours) where the game needs it: the
    class answers the pointer where it did, and its bounds stay the same.

Running it again changes nothing. After taking another branch's JSON in a merge, run it again:
new shapes move out, hit geometry follows the new JSON, existing pictures stay.
Only the art arrays are rewritten; the rest of each file is left as it was, byte for byte.
"""

import json
import os
import re
import sys

PAINTED = ("rect", "ellipse", "polygon", "line")
ALL = 1 << 30


# --- a JSON reader that knows where each value sits in the text --------------------------------

class Node:
    def __init__(self, value, start, end, children=None):
        self.value, self.start, self.end, self.children = value, start, end, children


def parse_spans(text):
    """The document as Nodes: objects' children map key -> Node, arrays' a list of Nodes."""
    dec = json.JSONDecoder()
    ws = re.compile(r"[ \t\n\r]*")

    def skip(i):
        return ws.match(text, i).end()

    def value(i):
        i = skip(i)
        c = text[i]
        if c == "{":
            kids, j = {}, skip(i + 1)
            if text[j] == "}":
                return Node(None, i, j + 1, kids)
            while True:
                key, j = dec.raw_decode(text, skip(j))
                j = skip(j)
                assert text[j] == ":"
                kids[key] = value(j + 1)
                j = skip(kids[key].end)
                if text[j] == "}":
                    return Node(None, i, j + 1, kids)
                assert text[j] == ","
                j += 1
        if c == "[":
            kids, j = [], skip(i + 1)
            if text[j] == "]":
                return Node(None, i, j + 1, kids)
            while True:
                kids.append(value(j))
                j = skip(kids[-1].end)
                if text[j] == "]":
                    return Node(None, i, j + 1, kids)
                assert text[j] == ","
                j += 1
        v, j = dec.raw_decode(text, i)
        return Node(v, i, j)

    return value(0)


# --- geometry, as the game's runtime and renderer read the shapes ------------------------------

def states_of(item):
    s = item.get("states")
    if s is None:
        return (1, ALL)
    if isinstance(s, int):
        return (s, s)
    return (s[0], s[1])


def stroked(item):
    return "stroke" in item


def width(item):
    return item.get("width", 1)


def bounds(item, paint_pad):
    """(l, t, r, b) in local units. paint_pad: the renderer's margin (for pictures) instead of
    the runtime's (for hits)."""
    k = item["shape"]
    if paint_pad:
        pad = width(item) / 2 + 1 if (stroked(item) or k == "line") else 0
    else:
        pad = width(item) / 2 if (stroked(item) or k == "line") else 0
    if k == "rect":
        x, y, w, h = item.get("x", 0), item.get("y", 0), item.get("w", 0), item.get("h", 0)
        return (x - pad, y - pad, x + w + pad, y + h + pad)
    if k == "ellipse":
        x, y, w, h = item.get("x", 0), item.get("y", 0), item.get("w", 0), item.get("h", 0)
        return (x - w - pad, y - h - pad, x + w + pad, y + h + pad)
    p = item["points"]
    xs, ys = p[0::2], p[1::2]
    return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)


def union(a, b):
    if a is None:
        return b
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def num(v):
    v = round(v, 4)
    return str(int(v)) if v == int(v) else repr(v)


# --- SVG writing --------------------------------------------------------------------------------

def paint(attr, colour):
    c = colour.lstrip("#")
    out = f' {attr}="#{c[:6].lower()}"'
    if len(c) == 8 and c[6:].lower() != "ff":
        out += f' {attr}-opacity="{num(int(c[6:], 16) / 255)}"'
    return out


def svg_shape(item):
    k = item["shape"]
    if k == "line":
        colour = item.get("stroke") or item.get("fill") or "#000000"
        pts = " ".join(num(v) for v in item["points"])
        return (f'<polyline points="{pts}" fill="none"{paint("stroke", colour)}'
                f' stroke-width="{num(width(item))}" stroke-linecap="round"'
                f' stroke-linejoin="round"/>')
    fill = paint("fill", item["fill"]) if "fill" in item else ' fill="none"'
    stroke = ""
    if "stroke" in item:
        stroke = (paint("stroke", item["stroke"]) + f' stroke-width="{num(width(item))}"'
                  ' stroke-linejoin="round"')
    if k == "rect":
        r = item.get("r", 0)
        rr = f' rx="{num(r)}" ry="{num(r)}"' if r else ""
        return (f'<rect x="{num(item.get("x", 0))}" y="{num(item.get("y", 0))}"'
                f' width="{num(item.get("w", 0))}" height="{num(item.get("h", 0))}"{rr}'
                f'{fill}{stroke}/>')
    if k == "ellipse":
        return (f'<ellipse cx="{num(item.get("x", 0))}" cy="{num(item.get("y", 0))}"'
                f' rx="{num(item.get("w", 0))}" ry="{num(item.get("h", 0))}"{fill}{stroke}/>')
    pts = " ".join(num(v) for v in item["points"])
    return f'<polygon points="{pts}"{fill}{stroke}/>'


def box_of(items):
    b = None
    for it in items:
        b = union(b, bounds(it, True))
    l, t = int(b[0] // 1) - 1, int(b[1] // 1) - 1
    r, bt = -int(-b[2] // 1) + 1, -int(-b[3] // 1) + 1
    return (l, t, r - l, bt - t)


def states_text(r):
    if r == (1, ALL):
        return "all"
    return str(r[0]) if r[0] == r[1] else f"{r[0]}-{r[1]}"


def parse_states_text(s):
    if s == "all":
        return (1, ALL)
    a, _, b = s.partition("-")
    return (int(a), int(b or a))


def write_svg(path, cls, runs):
    """runs: (group id, states, items, texts before it)."""
    whole = None
    for _, _, items, _ in runs:
        bx = box_of(items)
        whole = union(whole, (bx[0], bx[1], bx[0] + bx[2], bx[1] + bx[3]))
    vb = (whole[0], whole[1], whole[2] - whole[0], whole[3] - whole[1])
    lines = [f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{" ".join(num(v) for v in vb)}"'
             f' width="{num(vb[2])}" height="{num(vb[3])}">',
             f"  <title>{cls}</title>"]
    lines.append("".join(group_text(*run) for run in runs) + "</svg>")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def group_text(gid, r, items, texts):
    bx = box_of(items)
    lines = [f'  <g id="{gid}" data-states="{states_text(r)}"'
             f' data-box="{" ".join(num(v) for v in bx)}" data-above-text="{texts}">']
    lines.extend("    " + svg_shape(it) for it in items)
    lines.append("  </g>")
    return "\n".join(lines) + "\n"


def read_groups(path):
    """The groups of an existing picture: (id, states, box or None, texts before it)."""
    text = open(path).read()
    out = []
    for m in re.finditer(r"<g\s([^>]*)>", text):
        attrs = dict(re.findall(r'([\w:-]+)\s*=\s*"([^"]*)"', m.group(1)))
        if "id" not in attrs or "data-states" not in attrs:
            continue
        box = tuple(float(v) for v in attrs["data-box"].split()) if "data-box" in attrs else None
        out.append((attrs["id"], parse_states_text(attrs["data-states"]), box,
                    int(attrs.get("data-above-text", 0))))
    return out


# --- hit geometry -------------------------------------------------------------------------------

def covers(r1, r2):
    return r1[0] <= r2[0] and r1[1] >= r2[1]


def hit_shapes(shapes, hit_kind_is_art):
    if not hit_kind_is_art:
        # Only the bounds count: one rectangle per state range.
        per = {}
        for it in shapes:
            r = states_of(it)
            per[r] = union(per.get(r), bounds(it, False))
        out = []
        for r, b in per.items():
            out.append(with_states({"shape": "rect", "x": b[0], "y": b[1], "w": b[2] - b[0],
                                    "h": b[3] - b[1], "hitOnly": True}, r))
        return out
    hits = []
    for it in shapes:
        h = {k: v for k, v in it.items() if k not in ("fill",)}
        if h["shape"] == "rect" and "stroke" in h:
            # A stroked rectangle answers over its outer edge: the same as a plain one that big.
            pad = width(h) / 2
            h["x"], h["y"] = h.get("x", 0) - pad, h.get("y", 0) - pad
            h["w"], h["h"] = h.get("w", 0) + 2 * pad, h.get("h", 0) + 2 * pad
            del h["stroke"]
            h.pop("width", None)
        if h["shape"] == "rect":
            h.pop("r", None)
        if "stroke" in h and h["shape"] != "line":
            h["stroke"] = "#000000"  # only its width counts, widening the bounds
        if h["shape"] == "line":
            h.pop("stroke", None)
        if h["shape"] in ("rect", "ellipse") and "width" in h and "stroke" not in h:
            del h["width"]
        h["hitOnly"] = True
        hits.append(with_states(h, (1, ALL)))
    # A shape wholly inside a rectangle alive in all its states adds nothing.
    keep = []
    for i, h in enumerate(hits):
        b, r = bounds(h, False), states_of(h)
        inside = False
        for j, o in enumerate(hits):
            if j == i or o["shape"] != "rect" or not covers(states_of(o), r):
                continue
            ob = bounds(o, False)
            if ob[0] <= b[0] and ob[1] <= b[1] and ob[2] >= b[2] and ob[3] >= b[3]:
                if bounds(o, False) == b and states_of(o) == r and j > i:
                    continue  # of two equal ones, the later stays
                inside = True
                break
        if not inside:
            keep.append(h)
    return keep


def tidy(v):
    return int(v) if isinstance(v, float) and v == int(v) else v


def with_states(item, r):
    for k in ("x", "y", "w", "h"):
        if k in item:
            item[k] = tidy(round(item[k], 4))
    if r != (1, ALL):
        item["states"] = r[0] if r[0] == r[1] else [r[0], r[1]]
    return item


# --- one class ----------------------------------------------------------------------------------

def convert_class(cls, definition, art_file, svg_path):
    art = definition.get("art", [])
    shapes = [a for a in art if a.get("shape") in PAINTED and not a.get("hitOnly")]
    if not shapes:
        return None
    # Runs of painted shapes in drawing order; text and other items break a run.
    runs, texts_seen, current = [], 0, None
    layout = []  # ("run", index) or ("keep", item)
    for a in art:
        if a.get("shape") in PAINTED and not a.get("hitOnly"):
            r = states_of(a)
            if current is None or current[1] != r:
                current = [f"r{len(runs) + 1}", r, [], texts_seen]
                runs.append(current)
                layout.append(("run", len(runs) - 1))
            current[2].append(a)
        else:
            current = None
            if a.get("shape") == "text":
                texts_seen += 1
            layout.append(("keep", a))
    new_art = []
    if not os.path.exists(svg_path):
        write_svg(svg_path, cls, runs)
        for kind, v in layout:
            if kind == "keep":
                new_art.append(v)
            else:
                gid, r, items, _ = runs[v]
                x, y, w, h = box_of(items)
                new_art.append(with_states({"shape": "svg", "file": art_file, "group": gid,
                                            "x": x, "y": y, "w": w, "h": h}, r))
        written = True
    else:
        # A drawn picture is never written over. Shapes new to the class since it was drawn go
        # into groups of their own added to it; groups the class already draws stay where they
        # are, the picture's other groups are added.
        text = open(svg_path).read()
        taken = set(re.findall(r'<g id="([^"]*)"', text))
        drawn = {a.get("group") for a in art if a.get("shape") == "svg" and a.get("file") == art_file}
        groups = [g for g in read_groups(svg_path) if g[0] not in drawn]
        number = 1
        for run in runs:
            while f"r{number}" in taken:
                number += 1
            run[0] = f"r{number}"
            taken.add(run[0])
        added = "".join(group_text(gid, r, items, texts) for gid, r, items, texts in runs)
        end = text.rindex("</svg>")
        text = text[:end] + added + text[end:]
        with open(svg_path, "w") as f:
            f.write(text)
        text_count = 0
        pending = sorted(groups, key=lambda g: g[3])

        def flush(up_to):
            while pending and pending[0][3] <= up_to:
                gid, r, box, _ = pending.pop(0)
                item = {"shape": "svg", "file": art_file, "group": gid}
                if box:
                    item.update({"x": box[0], "y": box[1], "w": box[2], "h": box[3]})
                new_art.append(with_states(item, r))

        for kind, v in layout:
            if kind == "run":
                gid, r, items, _ = runs[v]
                x, y, w, h = box_of(items)
                new_art.append(with_states({"shape": "svg", "file": art_file, "group": gid,
                                            "x": x, "y": y, "w": w, "h": h}, r))
                continue
            if v.get("shape") == "text":
                flush(text_count)
                text_count += 1
            new_art.append(v)
        flush(ALL)
        written = False
    new_art.extend(hit_shapes(shapes, "hit" not in definition))
    return new_art, written


def item_text(item):
    return json.dumps(item, ensure_ascii=False, separators=(", ", ": ")).replace("{", "{ ", 1)[:-1] + " }"


def array_text(items, indent):
    if not items:
        return "[]"
    pad = indent
    inner = ",\n".join(pad + "  " + item_text(i) for i in items)
    return "[\n" + inner + "\n" + pad + "]"


def line_indent(text, pos):
    start = text.rfind("\n", 0, pos) + 1
    m = re.match(r"[ \t]*", text[start:])
    return m.group(0)


def convert_file(path, content_dir):
    text = open(path, encoding="utf-8").read()
    data = json.loads(text)
    root = parse_spans(text)
    stem = os.path.splitext(os.path.basename(path))[0]
    edits, written, changed = [], 0, 0
    classes = root.children["classes"].children
    for cls, definition in data["classes"].items():
        art_file = f"art/{stem}/{cls}.svg"
        result = convert_class(cls, definition, art_file, os.path.join(content_dir, art_file))
        if result is None:
            continue
        new_art, wrote = result
        written += wrote
        changed += 1
        node = classes[cls].children["art"]
        edits.append((node.start, node.end, array_text(new_art, line_indent(text, node.start))))
    for start, end, new in sorted(edits, reverse=True):
        text = text[:start] + new + text[end:]
    if edits:
        json.loads(text)  # never leave a broken file behind
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return written, changed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content")
    lib = os.path.join(content, "library")
    total_written = total_changed = 0
    for name in sorted(os.listdir(lib)):
        if name.endswith(".json"):
            w, c = convert_file(os.path.join(lib, name), content)
            total_written += w
            total_changed += c
    print(f"{total_changed} classes moved to pictures, {total_written} SVG files written, "
          f"{total_changed - total_written} drawn ones kept")


if __name__ == "__main__":
    main()

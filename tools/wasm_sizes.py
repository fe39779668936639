#!/usr/bin/env python3
"""Where a wasm file's bytes go: its sections, then its functions by body size.

    tools/wasm_sizes.py FILE.wasm [--top N] [--group]

Function names come from the file's name section, so link with --profiling-funcs (names kept,
code as optimised as without them). --group adds the functions up by a prefix of their name
(the C++ namespace or class, a C library's prefix), which shows what a library costs as a whole;
--brotli adds what each group costs after brotli: the code compressed without that group's
bodies, against all of it (a marginal figure: code that repeats other code costs little).
"""
import argparse
import re
import subprocess
import sys
from collections import defaultdict

SECTIONS = {0: "custom", 1: "type", 2: "import", 3: "function", 4: "table", 5: "memory",
            6: "global", 7: "export", 8: "start", 9: "elem", 10: "code", 11: "data",
            12: "datacount", 13: "tag"}


def leb(buf, pos):
    value = shift = 0
    while True:
        b = buf[pos]
        pos += 1
        value |= (b & 0x7F) << shift
        shift += 7
        if b < 0x80:
            return value, pos


def name(buf, pos):
    n, pos = leb(buf, pos)
    return buf[pos:pos + n].decode("utf-8", "replace"), pos + n


def sections(buf):
    if buf[:4] != b"\0asm":
        sys.exit("not a wasm file")
    pos = 8
    while pos < len(buf):
        sid = buf[pos]
        size, body = leb(buf, pos + 1)
        yield sid, body, size, body - pos
        pos = body + size


def imported_functions(buf, pos):
    count, pos = leb(buf, pos)
    funcs = 0
    for _ in range(count):
        _, pos = name(buf, pos)
        _, pos = name(buf, pos)
        kind = buf[pos]
        pos += 1
        if kind == 0:  # function: type index
            _, pos = leb(buf, pos)
            funcs += 1
        elif kind == 1:  # table: element type, limits
            pos += 1
            flags, pos = leb(buf, pos)
            _, pos = leb(buf, pos)
            if flags & 1:
                _, pos = leb(buf, pos)
        elif kind == 2:  # memory: limits
            flags, pos = leb(buf, pos)
            _, pos = leb(buf, pos)
            if flags & 1:
                _, pos = leb(buf, pos)
        elif kind == 3:  # global: value type, mutability
            pos += 2
        elif kind == 4:  # tag: attribute, type index
            pos += 1
            _, pos = leb(buf, pos)
    return funcs


def function_names(buf, pos, end):
    names = {}
    _, pos = name(buf, pos)  # "name"
    while pos < end:
        sub = buf[pos]
        size, body = leb(buf, pos + 1)
        if sub == 1:
            count, p = leb(buf, body)
            for _ in range(count):
                index, p = leb(buf, p)
                names[index], p = name(buf, p)
        pos = body + size
    return names


def group_of(fn):
    """The namespace or class of a demangled-looking name, or a C library's prefix."""
    fn = re.sub(r"\(.*", "", fn)
    fn = re.sub(r"<.*", "", fn)
    parts = fn.split("::")
    if len(parts) > 1:
        return "::".join(parts[:min(len(parts) - 1, 3)])
    m = re.match(r"([A-Za-z]+_|_*[a-z]+)", fn)
    return m.group(1) if m else fn


def brotli_size(data):
    # Node's zlib has the same brotli as the page's packer (quality 11).
    script = ("const z=require('zlib');let b=[];process.stdin.on('data',d=>b.push(d));"
              "process.stdin.on('end',()=>{const x=Buffer.concat(b);process.stdout.write(String("
              "z.brotliCompressSync(x,{params:{[z.constants.BROTLI_PARAM_QUALITY]:11,"
              "[z.constants.BROTLI_PARAM_SIZE_HINT]:x.length}}).length))})")
    out = subprocess.run(["node", "-e", script], input=data, capture_output=True, check=True)
    return int(out.stdout)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("wasm")
    ap.add_argument("--top", type=int, default=40)
    ap.add_argument("--group", action="store_true")
    ap.add_argument("--brotli", action="store_true")
    args = ap.parse_args()
    buf = open(args.wasm, "rb").read()

    imports = 0
    bodies = []
    names = {}
    print(f"{'section':<24}{'bytes':>10}")
    for sid, body, size, head in sections(buf):
        label = SECTIONS.get(sid, str(sid))
        if sid == 0:
            cname, _ = name(buf, body)
            label = f"custom {cname}"
            if cname == "name":
                names = function_names(buf, body, body + size)
        elif sid == 2:
            imports = imported_functions(buf, body)
        elif sid == 10:
            count, p = leb(buf, body)
            for i in range(count):
                n, q = leb(buf, p)
                bodies.append((imports + i, q + n - p, buf[p:q + n]))
                p = q + n
        print(f"{label:<24}{size + head:>10}")
    print(f"{'whole file':<24}{len(buf):>10}\n")

    named = sorted(((size, names.get(i, f"function {i}")) for i, size, _ in bodies), reverse=True)
    if args.group:
        groups = defaultdict(lambda: [0, 0])
        for size, fn in named:
            g = groups[group_of(fn)]
            g[0] += size
            g[1] += 1
        top = sorted(groups.items(), key=lambda kv: -kv[1][0])[:args.top]
        whole = brotli_size(b"".join(b for _, _, b in bodies)) if args.brotli else 0
        if args.brotli:
            print(f"code with brotli: {whole}")
        print(f"{'bytes':>8} {'funcs':>6} {'brotli':>7}  group")
        for g, (size, count) in top:
            br = ""
            if args.brotli:
                rest = b"".join(b for i, _, b in bodies if group_of(names.get(i, "")) != g)
                br = whole - brotli_size(rest)
            print(f"{size:>8} {count:>6} {br:>7}  {g}")
        print()
    print(f"{'bytes':>8}  function")
    for size, fn in named[:args.top]:
        print(f"{size:>8}  {fn}")


if __name__ == "__main__":
    main()

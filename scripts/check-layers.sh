#!/usr/bin/env bash
# Fails on any #include that reaches from a layer into one above it, by the
# order written in cmake/layers.txt, and names each such include's file and
# line. Tests, benchmarks and fuzz targets sit above every layer.
set -euo pipefail
source "$(dirname "$0")/common.sh"
exec python3 - "$root" <<'PY'
import os, re, sys

root = sys.argv[1]
layers = []  # (rank, name, folders)
for line in open(os.path.join(root, "cmake/layers.txt")):
    words = line.split("#", 1)[0].split()
    if words:
        layers.append((len(layers), words[0], words[1:]))

# Include roots in the order the compiler searches them (zr_options first,
# then the OpenGL renderer's own root).
roots = ["zr2/src", "zr2/platform", "zr2-audio/src", "orvane/src", "zr2/extras", "zr2/platform/linux"]

def layer_of(path):
    best = None
    for rank, name, folders in layers:
        for f in folders:
            if (path == f or path.startswith(f + "/")) and (best is None or len(f) > best[2]):
                best = (rank, name, len(f))
    return best

def resolve(src, header):
    for base in [os.path.dirname(src)] + roots:
        cand = os.path.normpath(os.path.join(base, header))
        if os.path.isfile(os.path.join(root, cand)):
            return cand
    return None

include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
faults = 0
for _, _, folders in layers:
    for folder in folders:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".hpp", ".cpp", ".c", ".inc")):
                    continue
                src = os.path.relpath(os.path.join(dirpath, name), root)
                own = layer_of(src)
                with open(os.path.join(root, src), errors="replace") as f:
                    for number, text in enumerate(f, 1):
                        m = include.match(text)
                        if not m:
                            continue
                        target = resolve(src, m.group(1))
                        theirs = layer_of(target) if target else None
                        if theirs and theirs[0] > own[0]:
                            print(f"{src}:{number}: layer {own[1]} includes {m.group(1)} of layer {theirs[1]}")
                            faults += 1
if faults:
    sys.stdout.flush()
    print(f"{faults} include(s) against the layer order in cmake/layers.txt", file=sys.stderr)
    sys.exit(1)
PY

#!/usr/bin/env bash
# Fails on any #include that reaches from a layer into one above it, by the
# order written in cmake/layers.txt, and names each such include's file and
# line. Tests, benchmarks and fuzz targets sit above every layer.
# Fails as well on number text read or written through the C library's
# locale in the layers and the examples (see the second check below).
set -euo pipefail
source "$(dirname "$0")/common.sh"
status=0
python3 - "$root" <<'PY' || status=1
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

# A host may set a locale with a decimal comma for the whole process; the C
# library's number readers and its printf family then read and write "0,5".
# Numbers go through qk/string/number_text.h and qk's printf family
# (qk::sPrintf, qk::snPrintf, qk::vsnPrintf) instead. This fails on the
# locale-bound readers, on streams, and on a C printf- or scanf-family call
# whose format holds a floating-point conversion or is not a literal this
# check can read.
# std::to_string of a float cannot be told from one of an integer here:
# write floats with qk's writers.
python3 - "$root" <<'PY' || status=1
import os, re, sys

root = sys.argv[1]
folders = [words.split()[1:] for words in (l.split("#", 1)[0] for l in open(os.path.join(root, "cmake/layers.txt"))) if words.split()]
folders = [f for group in folders for f in group] + ["examples"]
# The reader and writer themselves.
allowed = {"zr2/src/qk/string/number_text.cpp", "zr2/src/qk/string/printf_engine.cpp"}

start = r"(?<![\w.:>])(?:std::)?"
readers = re.compile(start + r"(atof|strtod|strtof|strtold|strtod_l|stod|stof|stold)\s*\(")
streams = re.compile(r"\bstd::(?:i|o)?stringstream\b|#\s*include\s*<sstream>")
# The C library's formatted input and output; a declaration of a member of
# the same name ("void printf(") is none of them.
printers = re.compile(r"(?<!void )(?<!int )" + start + r"(printf|fprintf|dprintf|sprintf|snprintf|asprintf|vprintf|vfprintf|vdprintf|vsprintf|vsnprintf|vasprintf|scanf|sscanf|fscanf|vscanf|vsscanf|vfscanf)\s*\(")
floating = re.compile(r"%[-+ #0']*(?:\d+|\*)?(?:\.(?:\d+|\*)?)?(?:L|l|ll)?[fFeEgGaA]")
literal = re.compile(r'"((?:[^"\\]|\\.)*)"')

def strip_comments(text):
    # Comments and character literals go; string literals stay, line breaks too.
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1] if c == '"' else "' '")
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)

def call_arguments(text, open_at):
    # The text between the call's parentheses.
    depth, i = 0, open_at
    while i < len(text):
        c = text[i]
        if c == '"':
            m = literal.match(text, i)
            i = m.end() if m else i + 1
            continue
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return text[open_at + 1:i]
        i += 1
    return text[open_at + 1:]

faults = 0
def fault(src, text, at, what):
    global faults
    print(f"{src}:{text.count(chr(10), 0, at) + 1}: {what}")
    faults += 1

for folder in folders:
    for dirpath, _, files in os.walk(os.path.join(root, folder)):
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".c", ".inc", ".mm")):
                continue
            src = os.path.relpath(os.path.join(dirpath, name), root)
            if src in allowed:
                continue
            text = strip_comments(open(os.path.join(root, src), errors="replace").read())
            # The same text with the strings' contents blanked, for finding calls.
            code = literal.sub(lambda m: '"' + " " * len(m.group(1)) + '"', text)
            for m in readers.finditer(code):
                fault(src, text, m.start(), f"{m.group(1)} reads numbers in the process's locale: use qk/string/number_text.h")
            for m in streams.finditer(code):
                fault(src, text, m.start(), "a stream reads and writes numbers in a locale: use qk/string/number_text.h")
            for m in printers.finditer(code):
                args = call_arguments(text, m.end() - 1)
                formats = literal.findall(args)
                reads = "scanf" in m.group(1)
                instead = "qk/string/number_text.h" if reads else "qk::snPrintf or qk::sPrintf"
                if not formats:
                    fault(src, text, m.start(), f"{m.group(1)} with a format this check cannot read: use {instead}")
                elif any(floating.search(f) for f in formats):
                    verb = "reads" if reads else "writes"
                    fault(src, text, m.start(), f"{m.group(1)} {verb} a float in the process's locale: use {instead}")
if faults:
    sys.stdout.flush()
    print(f"{faults} number text(s) bound to the process's locale", file=sys.stderr)
    sys.exit(1)
PY
exit $status

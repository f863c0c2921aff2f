#!/usr/bin/env python3
"""Writes the instrument's panel document and its two pictures.

orvane-render.svg: the panel artwork plus one slot group per control (the
editor places its widgets from the groups' data attributes). controls.png
and plate.png: the control sprites and the panel plate, packed as the
editor's sprite tables describe them. Run from anywhere; the files land in
orvane/resources/orvane.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "orvane")
W, H = 2652, 804


# ---- PNG ------------------------------------------------------------------------

def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def blank(width, height):
    return [bytearray(width * 4) for _ in range(height)]


# ---- Control sprites --------------------------------------------------------------
# Cell: untrimmed rectangle, packed place and size, offset of the kept part.
# A kept part is the drawing's bounds and two clear texels around them, so
# a cap drawn from it filters exactly the texels the whole cell would give.
CELLS = [
    ((0, 0, 278, 278), (999, 391, 82, 78), (98, 100), "round_off"),
    ((0, 278, 278, 278), (1279, 391, 82, 78), (98, 100), "round_on"),
    ((0, 556, 298, 298), (99, 102, 102, 96), (98, 101), "square_off"),
    ((0, 854, 298, 298), (399, 102, 102, 96), (98, 101), "square_on"),
    ((0, 1152, 272, 272), (99, 415, 76, 44), (98, 114), "square_red_off"),
    ((0, 1424, 272, 272), (373, 415, 76, 44), (98, 114), "square_red_on"),
    ((0, 1696, 280, 288), (999, 102, 84, 86), (98, 101), "slider_red_h"),
    ((0, 1984, 280, 288), (1281, 102, 84, 86), (98, 101), "slider_yellow_h"),
    ((0, 2272, 288, 280), (2036, 101, 91, 80), (99, 100), "slider_red_v"),
    ((0, 2552, 288, 280), (2036, 398, 91, 50), (99, 115), "slider_blue_v"),
    ((0, 2832, 288, 280), (1564, 400, 91, 50), (99, 115), "slider_deckred_v"),
    ((0, 3112, 320, 282), (1563, 101, 124, 82), (98, 100), "slider_black_v"),
    ((0, 3394, 72, 72), (703, 301, 33, 26), (20, 20), "lamp_off"),
    ((0, 3466, 72, 72), (738, 301, 33, 26), (20, 20), "lamp_on"),
    ((0, 3538, 105, 357), (1787, 1, 73, 281), (16, 50), "white_off"),
    ((0, 3895, 105, 357), (601, 1, 73, 298), (16, 54), "white_on"),
    ((0, 4252, 105, 357), (1862, 1, 73, 281), (16, 50), "white_off"),
    ((0, 4609, 105, 357), (676, 1, 73, 298), (16, 54), "white_on"),
    ((0, 4966, 105, 357), (1787, 284, 73, 280), (16, 51), "white_off"),
    ((0, 5323, 105, 357), (751, 1, 73, 298), (16, 54), "white_on"),
    ((0, 5680, 105, 357), (1862, 284, 73, 280), (16, 51), "white_off"),
    ((0, 6037, 105, 357), (826, 1, 73, 298), (16, 54), "white_on"),
    ((0, 6394, 75, 266), (549, 301, 75, 266), (0, 0), "black_off"),
    ((0, 6660, 75, 266), (626, 301, 75, 266), (0, 0), "black_on"),
]

COLOURS = {
    "round_off": (0x48, 0x46, 0x42), "round_on": (0xF0, 0xB0, 0x30),
    "square_off": (0x50, 0x4E, 0x4A), "square_on": (0xF0, 0xB0, 0x30),
    "square_red_off": (0x7A, 0x20, 0x24), "square_red_on": (0xE0, 0x30, 0x38),
    "slider_red_h": (0xA3, 0x3F, 0x45), "slider_yellow_h": (0xD3, 0xAF, 0x3C),
    "slider_red_v": (0xA3, 0x3F, 0x45), "slider_blue_v": (0x2F, 0x8F, 0xD0),
    "slider_deckred_v": (0xC0, 0x30, 0x30), "slider_black_v": (0x1B, 0x1B, 0x1D),
    "lamp_off": (0x50, 0x10, 0x10), "lamp_on": (0xFF, 0x40, 0x30),
    "white_off": (0xEE, 0xEC, 0xE4), "white_on": (0xF0, 0xB0, 0x30),
    "black_off": (0x16, 0x16, 0x18), "black_on": (0xF0, 0xB0, 0x30),
}


# The visible part of each drawing, as half-sizes of its cell: the editor
# draws a cell larger than the control (drawn size over reference size), so
# the cap, key or lamp fills only the middle.
HALF = {
    "round": (39 / 139 / 2, 36.648 / 139 / 2),
    "square_red": (36 / 136 / 2, 20.3388 / 136 / 2),
    "square": (48.9 / 149 / 2, 45.951 / 149 / 2),
    "slider_red_h": (40.2 / 140 / 2, 40.8766 / 144 / 2),
    "slider_yellow_h": (40.2 / 140 / 2, 40.8766 / 144 / 2),
    "slider_red_v": (43.5 / 144 / 2, 37.7756 / 140 / 2),
    "slider_blue_v": (43.5 / 144 / 2, 22.7117 / 140 / 2),
    "slider_deckred_v": (43.5 / 144 / 2, 22.7117 / 140 / 2),
    "slider_black_v": (60 / 160 / 2, 38.7623 / 141 / 2),
    "white": (68.7 / 105 / 2, 247.456 / 357 / 2),
    "black": (39 / 75 / 2, 155.931 / 266 / 2),
    "lamp": (0.5, 0.5),
}


def half_of(kind):
    for prefix in sorted(HALF, key=len, reverse=True):
        if kind.startswith(prefix):
            return HALF[prefix]
    return (0.5, 0.5)


def shape_alpha(kind, u, v):
    """Coverage of a cell's drawing at (u, v), both 0..1 over the cell."""
    hx, hy = half_of(kind)
    if kind.startswith("round"):
        return 1.0 if ((u - 0.5) / hx) ** 2 + ((v - 0.5) / hy) ** 2 < 1.0 else 0.0
    return 1.0 if abs(u - 0.5) < hx and abs(v - 0.5) < hy else 0.0


def make_controls():
    width, height = 2226, 574
    rows = blank(width, height)
    for (rx, ry, rw, rh), (px, py, cw, ch), (ox, oy), kind in CELLS:
        r, g, b = COLOURS[kind]
        for j in range(ch):
            row = rows[py + j]
            v = (oy + j + 0.5) / rh
            for i in range(cw):
                u = (ox + i + 0.5) / rw
                if shape_alpha(kind, u, v) <= 0:
                    continue
                shade = 1.0 - 0.15 * v if kind == "white_off" else 1.0
                k = (px + i) * 4
                row[k:k + 4] = bytes((int(r * shade), int(g * shade), int(b * shade), 255))
    write_png(os.path.join(OUT, "controls.png"), width, height, rows)


def make_plate():
    # One cell packed at (1, 1), 2620 x 787, cut from (16, 4) of the picture.
    width, height = 2622, 789
    rows = blank(width, height)
    face = bytes((0x3B, 0x38, 0x33, 255))
    edge = bytes((0x24, 0x22, 0x1F, 255))
    for j in range(787):
        line = (edge if j < 6 or j > 780 else face) * 2620
        row = rows[1 + j]
        row[4:4 + len(line)] = line
        row[4:4 + 24] = edge * 6
        row[4 + (2620 - 6) * 4:4 + 2620 * 4] = edge * 6
    write_png(os.path.join(OUT, "plate.png"), width, height, rows)


# ---- Panel document ---------------------------------------------------------------

def slot(out, sid, role, x, y, w, h, param="", options="", extra=""):
    attrs = f'<g id="{sid}" data-role="{role}"'
    attrs += extra
    attrs += f' data-x="{x}" data-y="{y}" data-w="{w}" data-h="{h}"'
    if param:
        attrs += f' data-param="{param}"'
    if options:
        attrs += f' data-options="{options}"'
    out.append(attrs + ">")
    out.append(f'<rect class="no-render" x="{x}" y="{y}" width="{w}" height="{h}" fill="#ff00ff"/>')
    out.append("</g>")


def vslider(out, art, sid, x, y, options="red", label=""):
    w, h = 60, 300
    # Groove, and the cap's travel: value 1 at the top, 0 at the bottom.
    art.append(f'<rect x="{x + 27}" y="{y + 30}" width="6" height="{h - 60}" rx="3" fill="#151412"/>')
    for n in range(11):
        ty = y + 40 + n * 22
        art.append(f'<rect x="{x + 44}" y="{ty}" width="10" height="2" fill="#9a968c"/>')
    if label:
        art.append(f'<text x="{x + w / 2}" y="{y + h + 24}" font-size="18" text-anchor="middle" fill="#d8d4c8">{label}</text>')
    slot(out, sid, "slider", x, y, w, h, options=options,
         extra=f' data-orient="v" data-travel="{y + 40},{y + 260}"')


def hslider(out, art, sid, x, y, options="yellow", label=""):
    w, h = 300, 60
    art.append(f'<rect x="{x + 30}" y="{y + 27}" width="{w - 60}" height="6" rx="3" fill="#151412"/>')
    if label:
        art.append(f'<text x="{x + w / 2}" y="{y - 8}" font-size="18" text-anchor="middle" fill="#d8d4c8">{label}</text>')
    slot(out, sid, "slider", x, y, w, h, options=options,
         extra=f' data-orient="h" data-travel="{x + 260},{x + 40}"')


def cap(out, art, sid, x, y, role="toggle", param="", shape="", index=None, label=""):
    extra = f' data-index="{index}"' if index is not None else ""
    art.append(f'<circle cx="{x + 25}" cy="{y + 25}" r="24" fill="none" stroke="#1c1b19" stroke-width="3"/>')
    if label:
        art.append(f'<text x="{x + 25}" y="{y + 70}" font-size="16" text-anchor="middle" fill="#d8d4c8">{label}</text>')
    slot(out, sid, role, x, y, 50, 50, param=param, options=shape, extra=extra)


def radios(out, art, key, x, y, labels, dx=60):
    for i, text in enumerate(labels):
        cap(out, art, f"{key}-{i}", x + i * dx, y, role="radio", param=key, index=i, label=text)


def section(art, x, y, w, h, title):
    art.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="10" fill="none" stroke="#8a8578" stroke-width="2"/>')
    art.append(f'<text x="{x + 16}" y="{y + 30}" font-size="22" fill="#e8e4d8">{title}</text>')


def make_svg():
    art, slots = [], []
    # Modulation.
    section(art, 40, 20, 330, 480, "LFO")
    vslider(slots, art, "lfo-rate", 60, 60, label="RATE")
    vslider(slots, art, "vibrato-depth", 140, 60, label="VIB")
    vslider(slots, art, "tremolo-depth", 220, 60, label="TREM")
    radios(slots, art, "lfo-wave", 60, 420, ["TRI", "SQR", "UP", "DN"], dx=70)
    cap(slots, art, "mod-1x3", 300, 70, label="1*3")
    cap(slots, art, "tremolo", 300, 170, label="TREM")
    # Voices.
    for n in range(1, 4):
        x0 = 390 + (n - 1) * 420
        section(art, x0, 20, 400, 480, f"VOICE {n}")
        vslider(slots, art, f"tune-{n}", x0 + 20, 60, options="blue", label="TUNE")
        vslider(slots, art, f"voice-{n}-level", x0 + 100, 60, label="LEVEL")
        radios(slots, art, f"reg-{n}", x0 + 180, 60, ["32", "16", "8", "4", "2"], dx=42)
        radios(slots, art, f"wave-{n}", x0 + 180, 170, ["SQ", "PU", "SAW"], dx=70)
        cap(slots, art, f"vibrato-{n}", x0 + 190, 280, label="VIB")
        cap(slots, art, f"voice-{n}-on", x0 + 300, 280, shape="square", label="ON")
    # Mixer.
    section(art, 1650, 20, 200, 480, "UNISON")
    vslider(slots, art, "unison-16", 1670, 60, label="16'")
    cap(slots, art, "unison", 1760, 70, shape="square", label="UNI")
    cap(slots, art, "strings", 1760, 170, shape="square", label="STR")
    # Filter and loudness envelopes.
    section(art, 1870, 20, 520, 480, "FILTER")
    for i, key in enumerate(["filter-range", "filter-sharpness", "filter-depth", "filter-attack", "filter-decay",
                             "filter-level"]):
        vslider(slots, art, key, 1885 + i * 70, 60, options="black" if i >= 3 else "red",
                label=["RANGE", "SHARP", "DEPTH", "ATT", "DEC", "LEV"][i])
    cap(slots, art, "key-track-1", 1900, 420, label="KEY 1")
    cap(slots, art, "key-track-2", 2000, 420, label="KEY 2")
    section(art, 2410, 20, 220, 480, "LOUD")
    for i, key in enumerate(["amp-attack", "amp-decay", "amp-level"]):
        vslider(slots, art, key, 2415 + i * 70, 60, options="black", label=["ATT", "DEC", "LEV"][i])
    cap(slots, art, "decay-switch", 2440, 420, label="DECAY")
    # Master: tune, volume, power and oversampling, left of the keyboard.
    hslider(slots, art, "tune", 40, 560, label="TUNE")
    vslider(slots, art, "volume", 2400, 502, options="red", label="VOLUME")
    cap(slots, art, "power", 2500, 560, shape="square-red", label="POWER")
    radios(slots, art, "oversample", 40, 680, ["1x", "2x", "4x"], dx=80)
    # Keyboard: 44 keys from F (41).
    art.append('<rect x="350" y="530" width="2030" height="260" fill="#0c0c0d"/>')
    slot(slots, "keys", "keyboard", 360, 540, 2010, 245, options="41|44")
    with open(os.path.join(OUT, "orvane-render.svg"), "w", encoding="utf-8") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n')
        f.write('<g id="artwork">\n' + "\n".join(art) + "\n</g>\n")
        f.write('<g id="slots">\n' + "\n".join(slots) + "\n</g>\n")
        f.write("</svg>\n")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    make_svg()
    make_controls()
    make_plate()

#!/usr/bin/env python3
"""Draws WELLENFLOH's sixteen sprite pictures and writes them as XPM files.

    python3 tools/spritec/draw_sprites.py [OUTPUT_DIR]      (default: assets/sprites)

Everything is drawn from fixed shapes, so every run writes the same files.
Pixels on the game's 640 x 200 screen are about 2.2 times as tall as they are
wide; the shapes below are drawn with that in mind (a circle is an ellipse
2.2 times wider than high in pixels).

The pictures are moved on screen without being erased first, so each one
keeps water (colour 9) where its next copy or the clearing strip will not
reach; the margins are checked at the end of each drawing (see MARGINS).
"""

import math
import os
import re
import sys

ASPECT = 2.2  # height of a screen pixel in units of its width

# EGA colour indices
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARKGREY, WATER, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, WHITE = range(8, 16)


def read_ega_palette():
    """The EGA palette as "#RRGGBB" by colour index, from src/pc/colors.h."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "src", "pc", "colors.h"), encoding="utf-8") as f:
        text = f.read()
    table = text[text.index("kEgaPalette"):]
    table = table[:table.index("}};")]
    rgb = re.findall(r"\{0x([0-9A-Fa-f]{2}), 0x([0-9A-Fa-f]{2}), 0x([0-9A-Fa-f]{2})\}", table)
    assert len(rgb) == 16, "src/pc/colors.h: not sixteen colours in kEgaPalette"
    return ["#" + (r + g + b).upper() for r, g, b in rgb]


EGA_RGB = read_ega_palette()
XPM_KEY = "kbgcrmnld.GCRMyw"  # one pixel character per colour index


# ---------------------------------------------------------------- shapes ---
# A shape ("mask") is a set of (x, y) pixels. Pixel (x, y) covers the square
# from x to x + 1; shapes test its centre.

def ellipse(cx, cy, rx, ry, angle=0.0):
    """Ellipse of rx columns by ry rows, turned by angle (radians, as seen)."""
    mask = set()
    ca, sa = math.cos(angle), math.sin(angle)
    vr = ry * ASPECT
    reach = max(rx, vr) + 1
    for y in range(int(cy - reach / ASPECT) - 1, int(cy + reach / ASPECT) + 2):
        for x in range(int(cx - reach) - 1, int(cx + reach) + 2):
            dx = x + 0.5 - cx
            dy = (y + 0.5 - cy) * ASPECT
            u = dx * ca + dy * sa
            v = -dx * sa + dy * ca
            if (u / rx) ** 2 + (v / vr) ** 2 <= 1.0:
                mask.add((x, y))
    return mask


def polygon(points):
    mask = set()
    ys = [p[1] for p in points]
    xs = [p[0] for p in points]
    for y in range(int(min(ys)) - 1, int(max(ys)) + 2):
        py = y + 0.5
        crossings = []
        n = len(points)
        for i in range(n):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
            if (y1 <= py < y2) or (y2 <= py < y1):
                crossings.append(x1 + (py - y1) * (x2 - x1) / (y2 - y1))
        crossings.sort()
        for a, b in zip(crossings[0::2], crossings[1::2]):
            for x in range(int(min(xs)) - 1, int(max(xs)) + 2):
                if a <= x + 0.5 < b:
                    mask.add((x, y))
    return mask


def bezier(points, steps=64):
    """Points along the Bezier curve with these control points."""
    out = []
    for i in range(steps + 1):
        t = i / steps
        pts = list(points)
        while len(pts) > 1:
            pts = [(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t) for a, b in zip(pts, pts[1:])]
        out.append(pts[0])
    return out


def smooth(points, steps=16):
    """A Catmull-Rom curve through all the points."""
    out = []
    p = [points[0]] + list(points) + [points[-1]]
    for i in range(1, len(p) - 2):
        p0, p1, p2, p3 = p[i - 1], p[i], p[i + 1], p[i + 2]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[k]) + (-p0[k] + p2[k]) * t + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2
                                    + (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3) for k in range(2)))
    out.append(points[-1])
    return out


def resample(path, step=0.3):
    out = [path[0]]
    for a, b in zip(path, path[1:]):
        d = math.hypot(b[0] - a[0], (b[1] - a[1]) * ASPECT)
        n = max(1, int(d / step))
        for i in range(1, n + 1):
            out.append((a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n))
    return out


def spaced(path, step):
    """Points along the path, one every `step` columns of length (as seen)."""
    out = [path[0]]
    left = step
    for a, b in zip(path, path[1:]):
        d = math.hypot(b[0] - a[0], (b[1] - a[1]) * ASPECT)
        pos = 0.0
        while d - pos >= left:
            pos += left
            out.append((a[0] + (b[0] - a[0]) * pos / d, a[1] + (b[1] - a[1]) * pos / d))
            left = step
        left -= d - pos
    return out


def ribbon(path, radius):
    """Like stroke, with the thickness radius(t) for t from 0 (start) to 1."""
    pts = resample(path)
    mask = set()
    n = len(pts)
    for i, (px, py) in enumerate(pts):
        r = radius(i / max(1, n - 1))
        mask.add((int(math.floor(px)), int(math.floor(py))))
        for y in range(int(py - r / ASPECT) - 1, int(py + r / ASPECT) + 2):
            for x in range(int(px - r) - 1, int(px + r) + 2):
                if (x + 0.5 - px) ** 2 + ((y + 0.5 - py) * ASPECT) ** 2 <= r * r:
                    mask.add((x, y))
    return mask


def stroke(path, r0, r1=None):
    """A line along the path, r0 columns thick on each side at its start and
    r1 at its end (a row is ASPECT columns). Thin ends still get one pixel."""
    if r1 is None:
        r1 = r0
    pts = resample(path)
    mask = set()
    n = len(pts)
    for i, (px, py) in enumerate(pts):
        r = r0 + (r1 - r0) * (i / max(1, n - 1))
        mask.add((int(math.floor(px)), int(math.floor(py))))
        if r < 0.5:
            continue
        for y in range(int(py - r / ASPECT) - 1, int(py + r / ASPECT) + 2):
            for x in range(int(px - r) - 1, int(px + r) + 2):
                if (x + 0.5 - px) ** 2 + ((y + 0.5 - py) * ASPECT) ** 2 <= r * r:
                    mask.add((x, y))
    return mask


def line(path):
    """A one pixel wide line along the path."""
    return {(int(math.floor(x)), int(math.floor(y))) for x, y in resample(path, 0.2)}


def shifted(mask, dx, dy):
    return {(x + dx, y + dy) for x, y in mask}


def box(x0, y0, x1, y1):
    return {(x, y) for x in range(x0, x1 + 1) for y in range(y0, y1 + 1)}


def rim(mask):
    """The pixels of the shape that touch the outside (4-neighbours)."""
    return {(x, y) for x, y in mask
            if (x - 1, y) not in mask or (x + 1, y) not in mask or (x, y - 1) not in mask or (x, y + 1) not in mask}


def shrunk(mask, n=1):
    for _ in range(n):
        mask = mask - rim(mask)
    return mask


# ---------------------------------------------------------------- canvas ---

class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[WATER] * width for _ in range(height)]

    def fill(self, mask, colour):
        for x, y in mask:
            if 0 <= x < self.width and 0 <= y < self.height:
                self.pixels[y][x] = colour

    def body(self, mask, base, light=None, dark=None, outline=BLACK, lit=(2, 1), shade=(3, 1)):
        """Fills a shape lit from the upper left: a band of `light` along its
        upper left edge, a band of `dark` along its lower right edge, then a
        one pixel outline."""
        self.fill(mask, base)
        if dark is not None:
            self.fill({p for p in mask if (p[0] + shade[0], p[1] + shade[1]) not in mask}, dark)
        if light is not None:
            self.fill({p for p in mask if (p[0] - lit[0], p[1] - lit[1]) not in mask}, light)
        if outline is not None:
            self.fill(rim(mask), outline)

    def crop(self, x0, y0, width, height):
        out = Canvas(width, height)
        for y in range(height):
            for x in range(width):
                sx, sy = x + x0, y + y0
                if 0 <= sx < self.width and 0 <= sy < self.height:
                    out.pixels[y][x] = self.pixels[sy][sx]
        return out

    def recolour(self, mapping):
        for row in self.pixels:
            for x, c in enumerate(row):
                row[x] = mapping.get(c, c)

    def is_water(self, x0, y0, x1, y1):
        """Whether every pixel of the rectangle (corners included, clipped to
        the picture) is water."""
        for y in range(max(0, y0), min(self.height - 1, y1) + 1):
            for x in range(max(0, x0), min(self.width - 1, x1) + 1):
                if self.pixels[y][x] != WATER:
                    return False
        return True


def write_xpm(canvas, path, name):
    used = sorted({c for row in canvas.pixels for c in row})
    lines = ["/* XPM */", "static char *%s[] = {" % name,
             '"%d %d %d 1",' % (canvas.width, canvas.height, len(used))]
    lines += ['"%s c %s",' % (XPM_KEY[c], EGA_RGB[c]) for c in used]
    rows = ['"%s"' % "".join(XPM_KEY[c] for c in row) for row in canvas.pixels]
    lines += [r + "," for r in rows[:-1]] + [rows[-1], "};"]
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


# ------------------------------------------------------------- pictures ---

def draw_fish(stunned=False):
    """The player's fish, swimming right: 101 x 48."""
    c = Canvas(101, 48)
    if stunned:
        skin, skin_lit, skin_dark = WHITE, WHITE, GREY
        fin, fin_lit, fin_dark = GREY, WHITE, DARKGREY
        stripe = GREY
    else:
        skin, skin_lit, skin_dark = YELLOW, WHITE, LRED
        fin, fin_lit, fin_dark = LRED, YELLOW, RED
        stripe = WHITE
    tail = polygon([(31, 20), (13, 5), (7, 6), (11, 15), (16, 24), (11, 33), (7, 42), (13, 43), (31, 28)])
    dorsal = polygon([(42, 14), (47, 8), (56, 4.5), (68, 4.5), (78, 8), (84, 13)])
    belly_fin = polygon([(50, 34), (53, 41), (58, 44), (66, 43), (72, 36)])
    body = ellipse(61, 24, 35.5, 14.6)
    c.body(tail, fin, fin_lit, fin_dark)
    for y_end in (9, 16, 24, 32, 39):
        c.fill(line([(28, 24), (12, y_end)]) & shrunk(tail), fin_dark)
    c.body(dorsal, fin, fin_lit, fin_dark)
    c.fill(line([(50, 12), (57, 6)]) & shrunk(dorsal), fin_dark)
    c.fill(line([(62, 11), (66, 6)]) & shrunk(dorsal), fin_dark)
    c.fill(line([(72, 11), (74, 7)]) & shrunk(dorsal), fin_dark)
    c.body(belly_fin, fin, fin_lit, fin_dark)
    c.body(body, skin, skin_lit, skin_dark, lit=(3, 2), shade=(4, 2))
    inner = shrunk(body, 1)
    for x0 in (40, 55):
        band = {(x, y) for (x, y) in inner if abs(x - (x0 + 4 - ((y - 24) / 10.0) ** 2 * 3)) < 2.6}
        c.fill(band, stripe)
        c.fill(rim(band) & {(x, y) for (x, y) in band if (x - 1, y) not in band or (x + 1, y) not in band}, BLACK)
    c.fill(line(bezier([(75, 13), (70, 22), (71, 30), (75, 34)])) & inner, skin_dark if not stunned else GREY)
    pectoral = polygon([(65, 27.5), (57, 29), (50, 32.5), (49, 35.5), (56, 34.5), (63, 31.5), (66, 29.5)])
    c.body(pectoral, fin, fin_lit, fin_dark)
    eye = ellipse(83, 18, 6.2, 4.3)
    c.body(eye, WHITE, None, None)
    if stunned:
        c.fill(line([(80, 15.5), (86.5, 20.5)]) | line([(80, 20.5), (86.5, 15.5)]), BLACK)
        c.fill(line([(81, 15.5), (87.5, 20.5)]) | line([(81, 20.5), (87.5, 15.5)]), BLACK)
        mouth = ellipse(93.5, 27.5, 2.6, 1.8)
        c.fill(mouth, BLACK)
    else:
        c.fill(ellipse(85, 18.5, 3.2, 2.4), BLACK)
        c.fill({(84, 17), (85, 17)}, WHITE)
        c.fill(line([(89, 28), (92, 27.5), (95.5, 26)]), BLACK)
        c.fill({(88, 27)}, BLACK)
    return c


def draw_jellyfish():
    """Jellyfish, 56 x 47."""
    c = Canvas(56, 47)
    # tentacles first, behind the bell
    for i, x0 in enumerate((8, 14, 20, 30, 36, 42)):
        pts = [(x0 + 2.5 * math.sin((y - 20) / 3.2 + i * 1.3), y) for y in range(20, 36 + (i * 5) % 8)]
        c.fill(line(pts), LCYAN)
    for i, x0 in enumerate((20, 26, 32)):
        pts = [(x0 + 3 * math.sin((y - 20) / 4.0 + i * 2.0), y) for y in range(19, 41 - i * 2 + (i % 2) * 4)]
        arm = stroke(pts, 2.6, 1.0)
        c.body(arm, LMAGENTA, WHITE, MAGENTA, outline=MAGENTA, lit=(1, 1), shade=(1, 1))
    bell = {p for p in ellipse(25, 18, 21.5, 14.2) if p[1] <= 18}
    for x in range(6, 46, 6):
        bell |= ellipse(x + 0.5, 18.5, 3.6, 2.0)
    c.body(bell, LCYAN, WHITE, CYAN, outline=BLUE, lit=(3, 2), shade=(3, 2))
    for cx, cy in ((16, 13), (25, 11), (34, 13)):
        ring = ellipse(cx, cy, 3.4, 2.4) - ellipse(cx, cy + 0.7, 1.6, 1.2)
        c.fill(ring, LMAGENTA)
    c.fill(ellipse(15, 7.5, 3.5, 1.6), WHITE)
    return c


def draw_octopus():
    """Octopus swimming left, its arms streaming behind: 128 x 52."""
    c = Canvas(128, 52)
    def arm(points, r0, r1):
        curve = smooth(points)
        return curve, ribbon(curve, lambda t: r0 + (r1 - r0) * t ** 0.8)
    back = [
        [(56, 23), (70, 17), (84, 20), (95, 26.5), (102, 27), (106, 25.5)],
        [(60, 31), (74, 30), (88, 35), (99, 36), (105, 34), (108, 31)],
    ]
    front = [
        [(52, 27), (66, 24), (80, 28), (93, 31), (102, 29.5), (107, 26.5)],
        [(54, 34), (66, 38), (79, 40), (92, 43), (101, 42), (105, 39)],
        [(46, 36), (55, 42), (67, 45.5), (78, 46.5), (85, 45), (88, 42.5)],
        [(36, 34), (38, 41), (46, 45.5), (56, 47), (62, 45.5), (64, 43)],
    ]
    for pts in back:
        curve, m = arm(pts, 5.5, 1.8)
        c.body(m, MAGENTA, LMAGENTA, None, lit=(1, 1))
    head = ellipse(36, 17.5, 27.5, 14.2, -0.12) | ellipse(48, 29, 17, 6.5)
    for pts in front:
        curve, m = arm(pts, 7.0, 1.8)
        c.body(m, LMAGENTA, WHITE, MAGENTA, lit=(1, 1), shade=(2, 1))
        inner = shrunk(m)
        for x, y in spaced(curve, 6.0)[1:-3]:
            sucker = (int(x), int(y + 1.6))
            if sucker in inner and (sucker[0], sucker[1] + 1) in m:
                c.fill({sucker}, WHITE)
    c.body(head, LMAGENTA, WHITE, MAGENTA, lit=(4, 2), shade=(5, 2))
    for cx, cy, rx in ((23, 9.5, 3.5), (33, 7, 2.6), (46, 8.5, 3.0), (55, 13, 2.2), (15, 15, 2.0)):
        c.fill(ellipse(cx, cy, rx, rx / 2.4), MAGENTA)
    c.fill(ellipse(20, 7.5, 5, 1.4) - ellipse(23, 9.5, 3.5, 1.5), WHITE)
    for ex in (24, 40):
        c.body(ellipse(ex, 20, 5.6, 3.9), WHITE, None, None)
        c.fill(ellipse(ex - 2, 20.6, 2.7, 2.1), BLACK)
        c.fill({(ex - 3, 20)}, WHITE)
    c.fill(stroke([(17, 14), (28, 16.5)], 0.9), BLACK)
    c.fill(stroke([(35, 16.5), (47, 14)], 0.9), BLACK)
    c.fill(line([(28, 28), (32, 27), (36, 28)]), BLACK)
    return c


def draw_ray():
    """A black stingray gliding left, seen from above, a poisoned barb on its
    tail: 96 x 28. The game clears no strip below row 18, so there the ray
    keeps to columns 0 to 65 (the drift at top speed uncovers 66 to 95)."""
    c = Canvas(96, 28)
    tail = stroke(smooth([(56, 13.5), (68, 13.2), (79, 12.6), (89, 12.2)]), 2.0, 0.6)
    c.fill(tail, BLACK)
    barb = polygon([(64, 12.2), (78, 9.6), (86, 7.4), (80, 10.6), (66, 13.4)])
    c.fill(barb, WHITE)
    c.fill({p for p in barb if (p[0], p[1] + 1) not in barb}, GREY)
    c.fill(box(84, 7, 86, 7) | box(82, 8, 84, 8), LRED)
    for x, y in ((70, 10), (75, 9), (79, 8)):
        c.fill({(x, y)}, WHITE)
    top = [(6, 12.5), (12, 9), (20, 6), (30, 3.8), (41, 3.1), (44, 5.5), (47, 8.5), (51, 11), (58, 13.5)]
    wing = polygon(top + [(x, 27 - y) for x, y in reversed(top[:-1])])
    c.body(wing, BLACK, DARKGREY, None, outline=None, lit=(3, 1))
    c.fill({p for p in wing if (p[0] - 1, p[1] - 1) not in wing}, GREY)
    head = ellipse(8, 13.5, 7.5, 3.0)
    c.body(head, BLACK, DARKGREY, None, outline=None, lit=(2, 1))
    c.fill({p for p in head if (p[0] - 1, p[1] - 1) not in head and (p[0] - 1, p[1] - 1) not in wing}, GREY)
    inner = shrunk(wing, 2)
    for sx, sy in ((20, 9), (28, 7), (36, 6), (24, 12), (40, 10), (44, 12),
                   (20, 18), (28, 20), (36, 21), (24, 15), (40, 17), (44, 15), (32, 9.5), (32, 17.5)):
        c.fill(ellipse(sx + 0.5, sy + 0.5, 1.5, 0.6) & inner, WHITE)
    # mean yellow eyes under heavy brows
    for ey in (11, 16):
        c.fill({(10, ey), (11, ey), (12, ey)}, YELLOW)
        c.fill({(10, ey)}, LRED)
    c.fill(line([(8, 10.2), (13, 10.6)]) | line([(8, 17.8), (13, 17.4)]), GREY)
    return c


def draw_torpedo():
    """The shot and ammunition pickup: a torpedo heading right, 40 x 19. It
    flies 10 columns a step unerased and drifts with a clearing strip from
    column 32, so it keeps to columns 10 to 31 and rows 0 to 17; it reaches
    down no further than row 15, since a shot that destroys something is
    wiped only by that thing's erase box."""
    c = Canvas(40, 19)
    for fin in (polygon([(11, 0.5), (15.5, 0.5), (21.5, 4.5), (12, 4.5)]),
                polygon([(11, 15.5), (15.5, 15.5), (21.5, 11.5), (12, 11.5)])):
        c.body(fin, YELLOW, WHITE, BROWN, lit=(1, 1), shade=(1, 1))
    hull = polygon([(11, 4.6), (25, 3.6), (28.5, 4.4), (31, 6.2), (32, 8), (31, 9.8), (28.5, 11.6), (25, 12.4), (11, 11.4)])
    c.body(hull, WHITE, None, GREY, lit=(2, 1), shade=(1, 2))
    inner = shrunk(hull)
    c.fill({p for p in inner if p[1] >= 10}, GREY)
    c.fill({p for p in inner if p[0] >= 26}, LRED)
    c.fill({p for p in inner if p[0] >= 26 and p[1] >= 10}, RED)
    c.fill({(27, 6), (28, 6)}, WHITE)
    c.fill({p for p in inner if p[0] in (22, 23)}, YELLOW)
    c.fill({p for p in inner if p[0] in (22, 23) and p[1] >= 10}, BROWN)
    c.fill(box(12, 8, 19, 8) & inner, DARKGREY)
    c.fill(box(10, 5, 10, 7) | box(10, 9, 10, 11), DARKGREY)
    c.fill(box(10, 8, 11, 8), BLACK)
    return c


def draw_seaweed():
    """Strangling seaweed rooted in a rock on the sea floor: 64 x 110.
    Only rows 0 to 97 are ever on screen (it always stands at row 102)."""
    c = Canvas(64, 110)
    def blade_width(widest):
        return lambda t: widest * (0.55 + 0.45 * math.sin(math.pi * t)) * (1 - t) ** 0.4 + 0.8
    back = [
        ([(10, 96), (5, 86), (10, 74), (4, 62), (8, 52), (4, 44), (7, 39), (10, 41)], 4.6),
        ([(50, 96), (55, 88), (50, 76), (56, 66), (52, 56), (56, 49), (53, 45), (50, 47)], 4.6),
        ([(30, 95), (32, 82), (27, 68), (32, 56), (28, 44), (31, 34), (29, 29), (27, 31)], 4.2),
    ]
    front = [
        ([(20, 96), (14, 82), (21, 66), (13, 50), (19, 34), (12, 21), (16, 12), (21, 12), (21, 16)], 6.2),
        ([(40, 96), (46, 82), (38, 66), (46, 50), (40, 34), (47, 22), (43, 14), (38, 15), (39, 19)], 6.2),
    ]
    for path, widest in back:
        curve = smooth(path)
        blade = ribbon(curve, blade_width(widest))
        c.body(blade, GREEN, LGREEN, None, lit=(2, 1))
    for path, widest in front:
        curve = smooth(path)
        blade = ribbon(curve, blade_width(widest))
        c.body(blade, LGREEN, WHITE, GREEN, lit=(1, 1), shade=(3, 1))
        c.fill(line(curve[: len(curve) * 3 // 4]) & shrunk(blade), GREEN)
    rock = ellipse(30, 97, 29.4, 11) | ellipse(17, 92, 12, 4.5) | ellipse(43, 93, 13, 4.5)
    c.body(rock, DARKGREY, GREY, BLACK, lit=(3, 2), shade=(5, 2))
    c.fill(line([(28, 90), (30, 94), (27, 98)]) | line([(44, 91), (46, 95)]), BLACK)
    c.fill(ellipse(12, 90.5, 4, 1.0) | ellipse(38, 89.5, 3, 0.8), WHITE)
    return c


def draw_shell():
    """A scallop lying on the sea floor: 64 x 32 (rows 30 and 31 are below
    the screen: it always lies at row 170)."""
    c = Canvas(64, 32)
    hinge = (28.5, 28.0)
    fan = ellipse(28.5, 15.5, 25, 10.5) | polygon([(3.5, 15.5), (hinge[0], hinge[1] + 0.5), (53.5, 15.5)])
    for i in range(9):
        a = math.pi * (0.06 + 0.88 * i / 8)
        fan |= ellipse(28.5 - math.cos(a) * 23.5, 15.5 - math.sin(a) * 10.0, 3.3, 1.5)
    fan = {p for p in fan if p[1] >= 4}
    ears = polygon([(18, 23), (39, 23), (42, 29), (15, 29)])
    c.body(ears, YELLOW, WHITE, BROWN, lit=(1, 1), shade=(2, 1))
    c.fill(line([(17, 26), (40, 26)]) & shrunk(ears), BROWN)
    c.body(fan, YELLOW, WHITE, BROWN, lit=(3, 2), shade=(3, 1))
    inner = shrunk(fan)
    for i in range(9):
        a = math.pi * (0.09 + 0.82 * i / 8)
        rib = line([hinge, (hinge[0] - math.cos(a) * 30, hinge[1] - math.sin(a) * 26)])
        c.fill({p for p in rib & inner if p[1] < 25}, BROWN)
    return c


def sparkle(c, x, y, arm):
    """A four-pointed glint: white centre, yellow arms `arm` columns long
    (half as many rows up and down, rows being taller)."""
    c.fill(box(x - arm, y, x + arm, y), YELLOW)
    c.fill(box(x, y - (arm + 1) // 2, x, y + (arm + 1) // 2), YELLOW)
    c.fill({(x - 1, y), (x, y), (x + 1, y)}, WHITE)


def draw_treasure():
    """An open treasure chest full of gold on the sea floor: 88 x 42, its
    bottom on the screen's bottom row (it always stands at row 158). The
    game clears no strip below row 25, so from there down the chest keeps
    to columns 0 to 57 (the drift at top speed uncovers columns 58 to 87)."""
    c = Canvas(88, 42)
    # the lid, thrown open behind the chest: its red lining shows above the gold
    lid = polygon([(6, 20), (5, 11), (10, 6.5), (20, 5), (38, 5), (48, 6.5), (53, 11), (52, 20)])
    c.body(lid, BROWN, YELLOW, RED, lit=(2, 1), shade=(2, 1))
    lining = shrunk(lid, 2)
    c.fill(lining, RED)
    c.fill(line([(8, 10), (50, 10)]) & lining, BROWN)
    # gold heaped up high over the rim
    heap = ellipse(29, 25, 25, 8.5) | ellipse(20, 18.5, 12, 4.5) | ellipse(39, 18, 12, 4.8) | ellipse(30, 15.5, 9, 3.5)
    heap = {p for p in heap if p[1] <= 27}
    c.body(heap, YELLOW, WHITE, BROWN, lit=(2, 1), shade=(2, 1))
    for cx, cy in ((10, 23), (17, 19), (24, 23), (31, 19), (38, 23), (45, 20), (50, 25), (17, 25), (44, 26), (27, 14)):
        coin = ellipse(cx + 0.5, cy + 0.5, 3.1, 1.2)
        c.fill(rim(coin) & shrunk(heap), BROWN)
        c.fill({(cx - 1, cy)} & heap, WHITE)
    # jewels on the gold: a ruby, an emerald, a big diamond
    for (gx, gy, rx, ry), colour in (((14, 15.5, 4.2, 2.0), LRED), ((45, 14.5, 4.2, 2.0), LGREEN),
                                     ((30, 9.8, 4.8, 2.4), LCYAN)):
        gem = ellipse(gx, gy, rx, ry) | polygon([(gx - rx + 0.5, gy), (gx, gy + ry + 1.6), (gx + rx - 0.5, gy)])
        c.body(gem, colour, WHITE, None, outline=BLACK, lit=(2, 1))
        c.fill({(int(gx) - 1, int(gy) - 1)}, WHITE)
    # the chest: wooden planks, gold bands, a lock
    chest = box(3, 26, 55, 41)
    c.body(chest, BROWN, YELLOW, RED, lit=(1, 1), shade=(1, 1))
    inner = shrunk(chest)
    for y in (31, 36):
        c.fill({p for p in inner if p[1] == y}, RED)
    for x0 in (9, 45):
        band = box(x0, 26, x0 + 3, 41)
        c.body(band, YELLOW, WHITE, BROWN, lit=(1, 1), shade=(1, 1))
    rim_band = box(3, 26, 55, 28)
    c.body(rim_band, YELLOW, WHITE, BROWN, lit=(1, 1), shade=(1, 1))
    for x, y in ((11, 30), (11, 39), (47, 30), (47, 39)):
        c.fill({(x, y)}, BROWN)
    lock = polygon([(25, 29), (34, 29), (34, 35), (29.5, 37.5), (25, 35)])
    c.body(lock, YELLOW, WHITE, BROWN, lit=(1, 1), shade=(1, 1))
    c.fill({(29, 31), (30, 31), (29, 32), (30, 32), (29, 33), (30, 33), (29, 34), (30, 34)} - {(29, 34)}, BLACK)
    # a string of pearls hanging over the front
    for x, y in spaced(bezier([(4, 27), (9, 35), (17, 35), (22, 27)], 32), 2.4):
        c.fill({(int(x), int(y)), (int(x) + 1, int(y))}, WHITE)
        c.fill({(int(x), int(y) + 1), (int(x) + 1, int(y) + 1)}, GREY)
    # glints all round it
    for x, y, arm in ((63, 7, 4), (73, 16, 3), (58, 1, 2), (3, 3, 2), (66, 23, 2), (57, 17, 1)):
        sparkle(c, x, y, arm)
    return c


def draw_stunned_fish():
    """The fish when hit: put 3 columns right and 4 rows down of the fish
    itself, so it is the fish's own drawing cut to 96 x 41."""
    return draw_fish(stunned=True).crop(3, 4, 96, 41)


def draw_fireball():
    """The dragon's fireball flying left: 56 x 19, all flame within columns
    0 to 40 (it is erased with a 41 x 21 bar)."""
    c = Canvas(56, 19)
    def flame(scale, shrink_x):
        pts = [(9 - shrink_x * 0.2, 2.5), (16, 2.0), (22, 4.0), (30, 1.5), (27, 5.5), (40, 6.5), (30, 8.5),
               (39, 11.5), (28, 11), (33, 16), (20, 14.5), (14, 16.5), (9 - shrink_x * 0.2, 16.5)]
        cx, cy = 10, 9.5
        pts = [(cx + (x - cx) * scale - shrink_x, cy + (y - cy) * scale) for x, y in pts]
        return polygon(pts) | ellipse(cx - shrink_x * 0.3, cy, 8.6 * scale, 6.9 * scale)
    outer = flame(1.0, 0)
    c.fill(outer, RED)
    c.fill(shrunk(outer, 1) & flame(0.78, 1), LRED)
    c.fill(flame(0.58, 2), YELLOW)
    c.fill(ellipse(8, 9.3, 4.2, 3.0), WHITE)
    return c


def draw_shrimp():
    """A shrimp swimming left: 56 x 27."""
    c = Canvas(56, 27)
    spine = smooth([(9, 12.5), (18, 10.5), (28, 11), (36, 13.5), (41, 16.5), (40.5, 19.5), (37, 21)])
    for path in ([(6, 10), (2, 6), (12, 3.4), (28, 3.4), (44, 6.5)], [(7, 10.5), (4, 7.5), (15, 5.6), (30, 6)]):
        c.fill(line(smooth(path)), RED)
    for x, y in spaced(spine, 5.0)[1:6]:
        c.fill(line([(x - 1, y + 2.5), (x - 2.5, y + 5.5), (x - 4, y + 6.5)]), RED)
    fan = polygon([(36, 19), (33, 23.2), (39, 23.6), (43, 21.5), (45, 18)])
    c.body(fan, LRED, WHITE, RED, lit=(1, 1), shade=(1, 1))
    c.fill(line([(38, 20), (38, 23)]) | line([(40.5, 20), (42, 22)]), RED)
    body = ribbon(spine, lambda t: 7.2 - 4.6 * t)
    c.body(body, LRED, WHITE, RED, lit=(2, 1), shade=(2, 1))
    inner = shrunk(body)
    pts = spaced(spine, 4.6)
    for (x0, y0), (x1, y1) in zip(pts[2:-1], pts[3:]):
        dx, dy = x1 - x0, (y1 - y0) * ASPECT
        n = math.hypot(dx, dy) or 1
        nx, ny = -dy / n, dx / n
        c.fill(line([(x0 + nx * 8, y0 + ny * 8 / ASPECT), (x0 - nx * 8, y0 - ny * 8 / ASPECT)]) & inner, RED)
    head = ellipse(10, 12.3, 8.5, 3.9, 0.1)
    c.body(head, LRED, WHITE, RED, lit=(2, 1), shade=(2, 1))
    c.fill(stroke([(3, 11), (0.5, 10)], 0.6), RED)
    c.fill({(7, 10), (8, 10), (7, 11), (8, 11)}, BLACK)
    c.fill({(7, 10)}, WHITE)
    return c


def draw_eel():
    """A moray eel swimming left: 80 x 22."""
    c = Canvas(80, 22)
    path = [(8, 10.5), (20, 10), (30, 12.5), (42, 13), (54, 9.5), (66, 8.5), (74, 10.5), (79, 12)]
    curve = smooth(path)
    body = stroke(curve, 9.0, 1.4)
    fin = stroke([(x, y - 4.2 + (x - 8) * 0.045) for x, y in curve if 18 <= x <= 78], 1.6, 0.6)
    c.body(fin, GREEN, None, None)
    c.body(body, LGREEN, YELLOW, GREEN, lit=(3, 1), shade=(3, 1))
    inner = shrunk(body, 1)
    for sx, sy in ((22, 10), (30, 12), (38, 14), (46, 11), (53, 8.5), (61, 8), (68, 9), (28, 9.5), (44, 14.5), (57, 11)):
        c.fill(ellipse(sx, sy, 1.5, 0.6) & inner, GREEN)
    head = ellipse(9, 10.5, 9.0, 4.4)
    jaw = polygon([(1, 11), (9, 12), (14, 14.5), (4, 14.5)])
    c.body(head | jaw, LGREEN, YELLOW, GREEN, lit=(2, 1), shade=(2, 1))
    mouth = polygon([(0.5, 11.2), (12, 11.5), (12, 12.5), (1.5, 13)])
    c.fill(mouth, BLACK)
    c.fill({(3, 11), (6, 11), (9, 11), (4, 12), (8, 12)}, WHITE)
    c.body(ellipse(7.5, 8.2, 2.3, 1.6), YELLOW, None, None)
    c.fill({(7, 8)}, BLACK)
    c.fill(line([(14, 7), (15, 14)]), GREEN)
    return c


def draw_worm():
    """A wriggling worm: 56 x 38."""
    c = Canvas(56, 38)
    path = smooth([(42, 31), (32, 33), (20, 31.5), (13, 25), (19, 19), (32, 17.5), (38, 12), (33, 7), (22, 6.5)])
    body = ribbon(path, lambda t: 4.6 + 2.0 * math.sin(math.pi * min(1.0, t * 1.1)))
    c.body(body, LMAGENTA, WHITE, MAGENTA, lit=(2, 1), shade=(3, 1))
    inner = shrunk(body, 1)
    pts = spaced(path, 4.5)
    for (x0, y0), (x1, y1) in zip(pts[1:-2], pts[2:-1]):
        dx, dy = x1 - x0, (y1 - y0) * ASPECT
        n = math.hypot(dx, dy) or 1
        nx, ny = -dy / n, dx / n
        ring = line([(x0 + nx * 7, y0 + ny * 7 / ASPECT), (x0 - nx * 7, y0 - ny * 7 / ASPECT)])
        c.fill(ring & inner, MAGENTA)
    head = ellipse(19, 6.8, 7.0, 3.4)
    c.body(head, LMAGENTA, WHITE, MAGENTA, lit=(2, 1), shade=(2, 1))
    for ex in (16, 21):
        c.fill({(ex, 5), (ex, 6)}, BLACK)
    c.fill(line([(15, 8.5), (18, 9.3), (22, 8.5)]), BLACK)
    return c


def draw_net():
    """A fishing net hanging from the surface: 96 x 50, its rope at the top
    row (it always hangs at row 9, just below the status line)."""
    c = Canvas(96, 50)
    bag = polygon([(3, 3), (82, 3), (80, 16), (73, 30), (61, 42), (44, 47.5), (27, 43), (14, 31), (6, 17)])
    fish = ellipse(42, 34, 7.5, 3.0) | polygon([(48, 34), (55, 30.5), (54, 37.5)])
    c.body(fish, GREY, WHITE, DARKGREY, lit=(1, 1), shade=(1, 1))
    c.fill({(37, 33)}, BLACK)
    mesh = set()
    for k in range(-100, 190, 12):
        mesh |= line([(k, 3), (k + 100, 53)])
        mesh |= line([(k + 6, 3), (k + 6 - 100, 53)])
    c.fill(mesh & bag, BROWN)
    c.fill(stroke(smooth([(6, 17), (14, 31), (27, 43), (44, 47.5), (61, 42), (73, 30), (80, 16)]), 0.9), BROWN)
    c.fill(stroke([(4, 3), (6, 17)], 0.9) | stroke([(81, 3), (80, 16)], 0.9), BROWN)
    c.fill(stroke([(1, 1.5), (83, 1.5)], 1.6), BROWN)
    c.fill(line([(1, 0.5), (83, 0.5)]), YELLOW)
    for fx in (10, 32, 54, 76):
        c.body(ellipse(fx, 2.6, 4.6, 2.1), YELLOW, WHITE, BROWN, lit=(1, 1), shade=(2, 1))
    return c


def draw_dragon():
    """The boss, a dragon facing left: 232 x 160. Its fireballs leave the
    open jaws at the left edge, which keeps clear the 21 x 21 corner the
    game paints when a fireball starts."""
    c = Canvas(232, 160)
    outline_parts = []

    def part(mask, base=GREEN, light=LGREEN, lit=(3, 2)):
        c.body(mask, base, light, None, lit=lit)
        outline_parts.append(mask)

    # the wing, spread up behind the body
    shoulder, wrist = (150, 84), (136, 16)
    tips = [(176, 1), (216, 12), (231, 50), (224, 84)]
    root = (200, 104)
    def sag(a, b, k):
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        return bezier([a, (mid[0] + (shoulder[0] - mid[0]) * k, mid[1] + (shoulder[1] - mid[1]) * k), b], 16)
    edge = [shoulder, wrist, tips[0]]
    for a, b in zip(tips, tips[1:] + [root]):
        edge += sag(a, b, 0.32)
    membrane = polygon(edge)
    c.body(membrane, RED, LRED, None, lit=(3, 2))
    c.fill(rim(membrane), BLACK)
    bones = stroke([shoulder, wrist], 6, 4.5) | stroke([wrist, (124, 6)], 3.5, 1.5)
    for tip in tips:
        bones |= stroke(smooth([wrist, ((wrist[0] * 2 + tip[0]) / 3, (wrist[1] * 2 + tip[1]) / 3 - 3), tip]), 3.4, 1.4)
    c.body(bones, GREEN, LGREEN, BLACK, lit=(1, 1))
    c.body(polygon([(124, 6), (118, 0.5), (128, 3)]), WHITE, None, GREY)

    # spines along neck and back, mostly hidden behind them
    back_line = smooth([(96, 12), (112, 30), (118, 52), (126, 74), (146, 86), (172, 90), (192, 102)])
    for x, y in spaced(back_line, 13)[1:]:
        spine = polygon([(x - 6, y + 5), (x + 5, y - 8), (x + 7, y + 5)])
        c.body(spine, LRED, YELLOW, RED, lit=(1, 1), shade=(1, 1))

    # tail curling round to the lower right
    tail_path = smooth([(184, 122), (206, 136), (222, 130), (228, 114), (222, 102), (212, 104)])
    tail = ribbon(tail_path, lambda t: 15 - 12 * t)
    part(tail)
    spade = polygon([(213, 104), (204, 96), (210, 88), (220, 96)])
    c.body(spade, LRED, YELLOW, RED, lit=(1, 1))

    # hind leg and foot
    hind = ellipse(174, 124, 22, 15, -0.5) | stroke([(176, 130), (182, 144), (178, 151)], 8, 6)
    part(hind)
    foot = ellipse(172, 152, 15, 4.2)
    part(foot, lit=(2, 1))

    # body and belly
    trunk = ellipse(146, 112, 50, 26, -0.12)
    part(trunk, lit=(6, 3))
    belly_path = [(66, 50), (76, 64), (86, 82), (100, 102), (120, 122), (150, 134), (176, 134)]
    neck_path = smooth([(126, 100), (108, 84), (98, 64), (92, 46), (84, 32)])
    neck = ribbon(neck_path, lambda t: 28 - 8 * t)
    part(neck, lit=(5, 2))

    plates = ribbon(smooth(belly_path), lambda t: 8 + 6 * math.sin(math.pi * t)) & (trunk | neck)
    c.fill(plates, YELLOW)
    c.fill({p for p in plates if (p[0] + 3, p[1] + 1) not in plates}, BROWN)
    for x, y in spaced(smooth(belly_path), 9)[1:]:
        c.fill(line([(x - 9, y + 3), (x + 9, y - 3)]) & shrunk(plates), BROWN)

    # head: open jaws at the left, horns swept back
    horn_a = polygon([(84, 14), (112, 1), (104, 13), (94, 22)])
    horn_b = polygon([(92, 24), (126, 14), (110, 27), (98, 31)])
    c.body(horn_a | horn_b, WHITE, None, GREY, shade=(2, 1))
    c.fill(rim(horn_a | horn_b), BLACK)
    jaw = polygon([(26, 43), (40, 41), (60, 41), (80, 40), (86, 50), (64, 55), (42, 52), (30, 48)])
    part(jaw, lit=(2, 1))
    skull = ellipse(68, 26, 27, 14.5, 0.05)
    snout = polygon([(22, 27), (30, 20.5), (48, 16), (66, 15), (78, 33), (50, 33), (25, 32)])
    part(skull | snout, lit=(4, 2))
    mouth = polygon([(23, 32), (52, 33), (80, 35), (78, 40.5), (54, 41.5), (27, 43.5)])
    c.fill(mouth, RED)
    c.fill(ellipse(60, 37.5, 16, 2.2) & mouth, YELLOW)
    c.fill(ellipse(68, 37.3, 7, 1.2) & mouth, WHITE)
    c.fill(rim(mouth), BLACK)
    for tx in (28, 35, 42, 49):
        c.body(polygon([(tx, 32.5), (tx + 3.5, 33), (tx + 1.6, 36.2)]), WHITE, None, None)
    for tx in (30, 37, 44, 51):
        c.body(polygon([(tx, 42.8 - (tx - 30) * 0.08), (tx + 3.5, 42.5 - (tx - 30) * 0.08), (tx + 1.8, 39.2 - (tx - 30) * 0.08)]), WHITE, None, None)
    c.fill({(27, 24), (28, 24), (29, 24)}, BLACK)
    c.body(ellipse(62, 22.5, 7, 3.4), YELLOW, WHITE, BROWN, lit=(2, 1), shade=(2, 1))
    c.fill(ellipse(60.5, 22.8, 1.4, 2.6), BLACK)
    c.fill(stroke([(51, 17.5), (70, 19.8)], 1.4), BLACK)
    c.fill(line(smooth([(80, 22), (86, 30), (84, 38)])), GREEN)

    # front leg reaching forward, claws out
    arm = ribbon(smooth([(124, 104), (110, 118), (98, 124), (86, 120)]), lambda t: 15 - 5 * t)
    part(arm, lit=(3, 1))
    hand = ellipse(84, 120, 9, 5)
    part(hand, lit=(2, 1))
    for tx, ty in ((76, 114.5), (73, 119), (75, 123.5)):
        c.body(polygon([(tx + 6, ty - 1.8), (tx - 6, ty + 0.3), (tx + 6, ty + 2.2)]), WHITE, None, GREY)

    whole = set().union(*outline_parts)
    c.fill(rim(whole), BLACK)
    for m in (jaw, arm, hand):
        c.fill(rim(m) & whole, BLACK)
    return c


def draw_shark():
    """A shark swimming left: 288 x 86 (loaded by the game, never shown)."""
    c = Canvas(288, 86)
    top_fin = polygon([(118, 28), (140, 2), (150, 4), (166, 30)])
    c.body(top_fin, DARKGREY, GREY, None, lit=(2, 1))
    tail = polygon([(226, 40), (262, 4), (272, 3), (258, 34), (250, 44), (258, 56), (280, 82), (268, 82), (226, 50)])
    c.body(tail, DARKGREY, GREY, None, lit=(2, 1))
    body = polygon([(4, 46), (12, 38), (30, 31), (60, 26), (100, 25), (150, 28), (200, 35), (236, 42),
                    (236, 47), (200, 55), (150, 62), (100, 64), (60, 62), (30, 58), (12, 53)])
    c.body(body, DARKGREY, GREY, None, lit=(4, 2))
    belly = {p for p in body if p[1] >= 47 + (p[0] - 120) * 0.04} & body
    c.fill(belly, WHITE)
    c.fill({p for p in belly if p[1] <= 48 + (p[0] - 120) * 0.04}, GREY)
    for pts in ([(120, 60), (136, 82), (124, 82), (100, 62)], [(196, 54), (206, 66), (188, 58)], [(184, 36), (194, 26), (198, 38)]):
        fin = polygon(pts)
        c.body(fin, DARKGREY, GREY, None, lit=(1, 1))
        c.fill(rim(fin), BLACK)
    for gx in (64, 70, 76, 82):
        c.fill(line([(gx, 38), (gx - 2, 52)]), BLACK)
    c.fill(rim(body | top_fin | tail), BLACK)
    c.body(ellipse(32, 40, 3.2, 1.8), BLACK, None, None)
    c.fill({(31, 39)}, WHITE)
    c.fill(line([(10, 52), (26, 54), (44, 53)]), BLACK)
    for tx in range(14, 42, 5):
        c.fill({(tx, 54), (tx + 1, 54)}, WHITE)
    return c


PICTURES = [
    ("01.xpm", "fish", draw_fish),
    ("02.xpm", "jellyfish", draw_jellyfish),
    ("03.xpm", "octopus", draw_octopus),
    ("04.xpm", "ray", draw_ray),
    ("05.xpm", "seaweed", draw_seaweed),
    ("06.xpm", "torpedo", draw_torpedo),
    ("07.xpm", "shell", draw_shell),
    ("08.xpm", "treasure", draw_treasure),
    ("09.xpm", "fish_hit", draw_stunned_fish),
    ("10.xpm", "fireball", draw_fireball),
    ("11.xpm", "shrimp", draw_shrimp),
    ("12.xpm", "eel", draw_eel),
    ("13.xpm", "worm", draw_worm),
    ("14.xpm", "net", draw_net),
    ("drache.xpm", "dragon", draw_dragon),
    ("hai.xpm", "shark", draw_shark),
]

# Rectangles (x0, y0, x1, y1, corners included) that must stay water, by picture.
MARGINS = {
    # left 5 columns (swims 3 and 5 px right unerased), top and bottom rows
    # (painted by the up and down moves), nothing from column 101 on
    "01.xpm": [(0, 0, 4, 47), (0, 0, 100, 0), (0, 47, 100, 47), (101, 0, 200, 47)],
    "02.xpm": [(50, 0, 55, 46), (0, 0, 55, 2), (0, 44, 55, 46)],
    # corner pictures glide 4 across and 2 down; as "O" a strip from column 112
    "03.xpm": [(0, 0, 3, 51), (124, 0, 127, 51), (0, 0, 127, 2), (0, 49, 127, 51), (112, 20, 127, 48)],
    # strip from column 90 down to row 18; below it the drift at top speed
    # uncovers columns 66 to 95; steering 1 row up or down
    "04.xpm": [(90, 0, 95, 18), (91, 0, 95, 27), (66, 19, 95, 27), (0, 0, 95, 2), (0, 25, 95, 27)],
    "05.xpm": [(63, 0, 63, 100), (60, 0, 63, 109), (0, 0, 63, 7)],
    "06.xpm": [(0, 0, 9, 18), (32, 0, 39, 17), (0, 18, 39, 18)],
    "07.xpm": [(55, 0, 63, 29)],
    # strip from column 80 down to row 25; below it the drift at top speed
    # (30) uncovers columns 58 to 87 of the last copy
    "08.xpm": [(80, 0, 87, 25), (58, 26, 87, 41)],
    "10.xpm": [(41, 0, 55, 18)],
    "11.xpm": [(48, 0, 55, 26), (0, 0, 55, 2), (0, 24, 55, 26)],
    "12.xpm": [(0, 0, 79, 2), (0, 19, 79, 21)],
    "13.xpm": [(48, 0, 55, 37), (0, 0, 55, 2), (0, 35, 55, 37)],
    "14.xpm": [(85, 0, 95, 49)],
    "drache.xpm": [(0, 158, 231, 159), (0, 20, 20, 40)],
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "sprites")
    os.makedirs(out_dir, exist_ok=True)
    failed = False
    for file_name, name, draw in PICTURES:
        picture = draw()
        for rect in MARGINS.get(file_name, []):
            if not picture.is_water(*rect):
                print("%s: rectangle %s is not all water" % (file_name, rect), file=sys.stderr)
                failed = True
        write_xpm(picture, os.path.join(out_dir, file_name), name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Draws the reference pictures of the SVG canvas's test scenes with cairo:

  tests/data/svgcanvas/<scene>.png   120 x 80 pixels on white, one per scene

and the pictures the "pictures" scene draws through the canvas:

  tests/data/svgcanvas/sources/picture.png   24 x 16, straight and half-transparent colours
  tests/data/svgcanvas/sources/picture.bmp   16 x 12, 24 bits, four colour blocks

The scenes are the ones tests/vyk/htcanvas/SVGCanvasRenderTest.cpp draws through the
SVG canvas; the test renders the canvas's SVG with rsvg-convert and compares it with
these pictures within a small tolerance. Its scenes of dashes, gradients and text are
compared with the raster canvas drawing the same scene instead, and have no picture
here. Every other scene is drawn straight with
cairo's own primitives, so the pictures do not depend on the canvas or its SVG.
Path data is read by a small interpreter of its own below, with elliptic arcs
converted as in SVG 1.1, Implementation notes, F.6.5 and F.6.6.

Needs Debian's python3-cairo (scripts/setup.sh installs it), hence /usr/bin/python3.
Run from anywhere: /usr/bin/python3 scripts/generate/svg_canvas_references.py
"""
import math
import os
import re
import struct

import cairo

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "tests", "data", "svgcanvas")
SOURCES = os.path.join(OUT, "sources")
WIDTH, HEIGHT = 120, 80



def argb(ctx, color):
    a = (color >> 24) & 255
    r = (color >> 16) & 255
    g = (color >> 8) & 255
    b = color & 255
    ctx.set_source_rgba(r / 255, g / 255, b / 255, a / 255)


def ellipse(ctx, x, y, w, h):
    ctx.new_sub_path()
    ctx.save()
    ctx.translate(x + w / 2, y + h / 2)
    ctx.scale(w / 2, h / 2)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.close_path()


def round_rect(ctx, x, y, w, h, rx, ry):
    rx = min(rx, w / 2)
    ry = min(ry, h / 2)
    corners = [(x + w - rx, y + ry, -math.pi / 2, 0), (x + w - rx, y + h - ry, 0, math.pi / 2),
               (x + rx, y + h - ry, math.pi / 2, math.pi), (x + rx, y + ry, math.pi, 3 * math.pi / 2)]
    ctx.new_sub_path()
    for cx, cy, a1, a2 in corners:
        ctx.save()
        ctx.translate(cx, cy)
        ctx.scale(rx, ry)
        ctx.arc(0, 0, 1, a1, a2)
        ctx.restore()
    ctx.close_path()


def stroke(ctx, color, width, dashes=None):
    argb(ctx, color)
    ctx.set_line_width(width)
    ctx.set_miter_limit(4)  # SVG's initial stroke-miterlimit
    ctx.set_dash(dashes or [])
    ctx.stroke()


def fill(ctx, color):
    argb(ctx, color)
    ctx.fill()


# --- SVG path data ---

TOKEN = re.compile(r"[MmLlHhVvCcSsQqTtAaZz]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def arc_to_curves(ctx, x0, y0, rx, ry, phi_deg, large, sweep, x, y):
    """An SVG arc as cairo curves: endpoint to centre conversion, then one cubic per
    quarter turn at most."""
    if (x0, y0) == (x, y):
        return
    if rx == 0 or ry == 0:
        ctx.line_to(x, y)
        return
    rx, ry = abs(rx), abs(ry)
    phi = math.radians(phi_deg)
    cp, sp = math.cos(phi), math.sin(phi)
    dx, dy = (x0 - x) / 2, (y0 - y) / 2
    x1 = cp * dx + sp * dy
    y1 = -sp * dx + cp * dy
    lam = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry)
    if lam > 1:
        rx *= math.sqrt(lam)
        ry *= math.sqrt(lam)
    num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1
    den = rx * rx * y1 * y1 + ry * ry * x1 * x1
    coef = math.sqrt(max(0.0, num / den))
    if large == sweep:
        coef = -coef
    cx1 = coef * rx * y1 / ry
    cy1 = -coef * ry * x1 / rx
    cx = cp * cx1 - sp * cy1 + (x0 + x) / 2
    cy = sp * cx1 + cp * cy1 + (y0 + y) / 2

    def angle(ux, uy, vx, vy):
        a = math.acos(max(-1.0, min(1.0, (ux * vx + uy * vy) / (math.hypot(ux, uy) * math.hypot(vx, vy)))))
        return -a if ux * vy - uy * vx < 0 else a

    t1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry)
    dt = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry)
    if not sweep and dt > 0:
        dt -= 2 * math.pi
    elif sweep and dt < 0:
        dt += 2 * math.pi
    n = max(1, math.ceil(abs(dt) / (math.pi / 2) - 1e-9))
    step = dt / n
    k = 4 / 3 * math.tan(step / 4)

    def point(u, v):
        return cx + rx * u * cp - ry * v * sp, cy + rx * u * sp + ry * v * cp

    for i in range(n):
        a, b = t1 + i * step, t1 + (i + 1) * step
        p1 = point(math.cos(a) - k * math.sin(a), math.sin(a) + k * math.cos(a))
        p2 = point(math.cos(b) + k * math.sin(b), math.sin(b) - k * math.cos(b))
        p3 = point(math.cos(b), math.sin(b))
        ctx.curve_to(*p1, *p2, *p3)


def path_data(ctx, data):
    tokens = TOKEN.findall(data)
    i = 0
    cur = (0.0, 0.0)
    start = cur
    last_ctrl = None
    last_cmd = ""
    cmd = ""

    def nums(count):
        nonlocal i
        values = [float(t) for t in tokens[i:i + count]]
        i += count
        return values

    while i < len(tokens):
        if tokens[i].isalpha():
            cmd = tokens[i]
            i += 1
        rel = cmd.islower()
        c = cmd.upper()
        ox, oy = cur if rel else (0.0, 0.0)
        if c == "M":
            x, y = nums(2)
            cur = start = (ox + x, oy + y)
            ctx.move_to(*cur)
            cmd = "l" if rel else "L"
        elif c == "L":
            x, y = nums(2)
            cur = (ox + x, oy + y)
            ctx.line_to(*cur)
        elif c == "H":
            (x,) = nums(1)
            cur = (ox + x, cur[1])
            ctx.line_to(*cur)
        elif c == "V":
            (y,) = nums(1)
            cur = (cur[0], oy + y)
            ctx.line_to(*cur)
        elif c in "CS":
            if c == "C":
                x1, y1, x2, y2, x, y = nums(6)
                p1 = (ox + x1, oy + y1)
            else:
                x2, y2, x, y = nums(4)
                p1 = (2 * cur[0] - last_ctrl[0], 2 * cur[1] - last_ctrl[1]) if last_cmd in "CS" else cur
            p2 = (ox + x2, oy + y2)
            cur = (ox + x, oy + y)
            ctx.curve_to(*p1, *p2, *cur)
            last_ctrl = p2
        elif c in "QT":
            if c == "Q":
                qx, qy, x, y = nums(4)
                q = (ox + qx, oy + qy)
            else:
                x, y = nums(2)
                q = (2 * cur[0] - last_ctrl[0], 2 * cur[1] - last_ctrl[1]) if last_cmd in "QT" else cur
            end = (ox + x, oy + y)
            ctx.curve_to(cur[0] + 2 / 3 * (q[0] - cur[0]), cur[1] + 2 / 3 * (q[1] - cur[1]),
                         end[0] + 2 / 3 * (q[0] - end[0]), end[1] + 2 / 3 * (q[1] - end[1]), *end)
            cur = end
            last_ctrl = q
        elif c == "A":
            rx, ry, phi, large, sweep, x, y = nums(7)
            end = (ox + x, oy + y)
            arc_to_curves(ctx, cur[0], cur[1], rx, ry, phi, large != 0, sweep != 0, *end)
            cur = end
        elif c == "Z":
            ctx.close_path()
            cur = start
        last_cmd = c


# --- the source pictures ---

PNG_SIZE = (24, 16)
BMP_SIZE = (16, 12)


def png_pixel(x, y):
    """Straight ARGB: red and green halves over a half-transparent blue band."""
    if y >= 8:
        return 0x800000FF
    return 0xFFFF0000 if x < 12 else 0xFF008000


def bmp_pixel(x, y):
    """Opaque RGB in four blocks."""
    left, upper = x < 8, y < 6
    if upper:
        return 0xFFA500 if left else 0x1E90FF
    return 0x2E8B57 if left else 0x800080


def surface_of(size, pixel, alpha):
    w, h = size
    fmt = cairo.FORMAT_ARGB32 if alpha else cairo.FORMAT_RGB24
    stride = cairo.ImageSurface.format_stride_for_width(fmt, w)
    data = bytearray(stride * h)
    for y in range(h):
        for x in range(w):
            c = pixel(x, y)
            a = (c >> 24) & 255 if alpha else 255
            r, g, b = [((c >> s) & 255) * a // 255 for s in (16, 8, 0)]  # cairo keeps premultiplied pixels
            struct.pack_into("=I", data, y * stride + 4 * x, a << 24 | r << 16 | g << 8 | b)
    return cairo.ImageSurface.create_for_data(data, fmt, w, h, stride)


def write_bmp(path, size, pixel):
    """A bottom-up 24-bit BMP with a BITMAPINFOHEADER."""
    w, h = size
    row = (w * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(h)):
        line = bytearray()
        for x in range(w):
            c = pixel(x, y)
            line += bytes((c & 255, (c >> 8) & 255, (c >> 16) & 255))
        pixels += line + bytes(row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def write_sources():
    os.makedirs(SOURCES, exist_ok=True)
    surface_of(PNG_SIZE, png_pixel, True).write_to_png(os.path.join(SOURCES, "picture.png"))
    write_bmp(os.path.join(SOURCES, "picture.bmp"), BMP_SIZE, bmp_pixel)


def picture(ctx, surface, x, y, w, h):
    """The picture stretched over the box, its edge pixels repeated outwards as an SVG
    image element samples them."""
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(w / surface.get_width(), h / surface.get_height())
    ctx.set_source_surface(surface, 0, 0)
    ctx.get_source().set_extend(cairo.EXTEND_PAD)
    ctx.rectangle(0, 0, surface.get_width(), surface.get_height())
    ctx.fill()
    ctx.restore()


# --- the scenes, as SVGCanvasRenderTest.cpp draws them ---

def shapes(ctx):
    ctx.rectangle(10, 10, 40, 30)
    fill(ctx, 0xFFFF0000)
    ellipse(ctx, 40, 20, 50, 40)
    fill(ctx, 0x800000FF)
    ctx.rectangle(60, 5, 50, 20)
    stroke(ctx, 0xFF008000, 2)
    ctx.move_to(5, 70)
    ctx.line_to(115, 60)
    stroke(ctx, 0xFF000000, 3)
    ellipse(ctx, 5, 45, 30, 25)
    stroke(ctx, 0xFF800080, 1.5)


def round_rects(ctx):
    round_rect(ctx, 10, 10, 70, 50, 12, 8)
    fill(ctx, 0xFFFFA500)
    round_rect(ctx, 10, 10, 70, 50, 12, 8)
    stroke(ctx, 0xFF333333, 2)
    # Radii beyond half the box: the outline is an ellipse, it does not cross itself.
    round_rect(ctx, 85, 10, 30, 60, 20, 40)
    fill(ctx, 0xFF2E8B57)


PATHS_STROKED = [
    ("M10 40 C10 10 50 10 50 40 S90 70 90 40", 0xFF000080),
    ("M10 70 Q30 55 50 70 T90 70", 0xFFB22222),
    ("M70 15 A25 10 30 0 1 112 35", 0xFF006400),
    ("M58 75 A22 11 0 0 0 100 66", 0xFF8B4513),
]


def paths(ctx):
    for data, color in PATHS_STROKED:
        path_data(ctx, data)
        stroke(ctx, color, 2)
    path_data(ctx, "M20 20 a12 12 0 1 0 24 0 Z")
    fill(ctx, 0x80FF8C00)
    path_data(ctx, "M95 50 h15 v20 h-15 z")
    fill(ctx, 0xFF4682B4)


def transforms(ctx):
    ctx.save()
    ctx.translate(30, 10)
    ctx.rotate(math.radians(30))
    ctx.rectangle(0, 0, 40, 20)
    fill(ctx, 0xFFFF0000)
    ctx.restore()
    ctx.save()
    ctx.rectangle(60, 10, 55, 40)
    ctx.clip()
    ellipse(ctx, 50, 0, 60, 60)
    fill(ctx, 0xFF0000FF)
    ctx.restore()
    ctx.save()
    path_data(ctx, "M10 75 L50 45 L60 75 Z")
    ctx.clip()
    ctx.rectangle(0, 40, 120, 40)
    fill(ctx, 0xFF008000)
    ctx.restore()
    ctx.save()
    ctx.scale(2, 0.5)
    ctx.rectangle(55, 120, 5, 30)
    fill(ctx, 0xFFFFA500)
    ctx.restore()


def scaled(ctx):
    # The scene's scale of 2 and its viewport at (5, 5).
    ctx.scale(2, 2)
    ctx.translate(5, 5)
    ctx.rectangle(5, 5, 20, 10)
    fill(ctx, 0xFF1E90FF)
    path_data(ctx, "M30 5 l15 10 -15 10 z")
    stroke(ctx, 0xFFDC143C, 1)


def pictures(ctx):
    png = surface_of(PNG_SIZE, png_pixel, True)
    bmp = surface_of(BMP_SIZE, bmp_pixel, False)
    picture(ctx, png, 10, 10, 24, 16)
    picture(ctx, png, 40, 8, 48, 32)
    picture(ctx, bmp, 10, 50, 16, 12)
    picture(ctx, bmp, 60, 46, 32, 24)


SCENES = {
    "shapes": shapes,
    "roundrects": round_rects,
    "paths": paths,
    "transforms": transforms,
    "scaled": scaled,
    "pictures": pictures,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    write_sources()
    for name, draw in SCENES.items():
        surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, WIDTH, HEIGHT)
        ctx = cairo.Context(surface)
        ctx.set_source_rgb(1, 1, 1)
        ctx.paint()
        draw(ctx)
        surface.write_to_png(os.path.join(OUT, name + ".png"))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Draws the desktop icons of the game into data/icons/: the field's picture,
a red pennant on its white pole over the ground, with the "@" walking toward
it, on black. Writes hicolor-SIZE.png for each size and hicolor.svg, all
from one set of shapes on a 256-unit square. The PNG files are the same
bytes on every run with the same Pillow (no dates, no text chunks); rerun
after changing the shapes and commit what it wrote. Needs Pillow
for Debian's python3 (python3-pil), as tools/screenshots.py does.
  tools/make-icons.py
"""
import io
import math
import os
import sys

try:
    from PIL import Image, ImageDraw
except ImportError:
    sys.exit("make-icons: Pillow is missing (Debian: sudo apt-get install python3-pil)")

SIZES = (16, 32, 48, 64, 128, 256)
UNITS = 256
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "icons")

BLACK = "#000000"
WHITE = "#ffffff"
RED = "#e02424"  # the pennant, the one colour of the game

# The shapes, in units of the 256 square.
CORNER = 40  # the background's rounded corners
GROUND = (24, 214, 232, 224)  # left, top, right, bottom
POLE = (170, 36, 182, 214)
FOOT = (150, 204, 202, 214)
PENNANT = ((170, 40), (170, 104), (90, 72))  # pointing away from the pole, as "<|" on the field
AT_CENTRE = (80, 160)
AT_OUTER = 40  # the "@": an open outer ring, radius and stroke
AT_INNER = 15  # its bowl
AT_STROKE = 11
AT_SMALLEST = 32  # below this size the "@" would be a smudge: pole and pennant only


def box(shape, scale):
    return tuple(round(v * scale) for v in shape)


def rounded_square(draw, size, radius, fill):
    # By hand: ImageDraw's rounded_rectangle is newer than Debian 11's Pillow.
    last = size - 1
    draw.rectangle((radius, 0, last - radius, last), fill=fill)
    draw.rectangle((0, radius, last, last - radius), fill=fill)
    for x, y in ((0, 0), (last - 2 * radius, 0), (0, last - 2 * radius),
                 (last - 2 * radius, last - 2 * radius)):
        draw.ellipse((x, y, x + 2 * radius, y + 2 * radius), fill=fill)


def draw_png(size):
    # Drawn four times larger and scaled down, for smooth edges.
    big = size * 4
    scale = big / UNITS
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    rounded_square(draw, big, round(CORNER * scale), BLACK)
    draw.rectangle(box(GROUND, scale), fill=WHITE)
    draw.rectangle(box(POLE, scale), fill=WHITE)
    draw.rectangle(box(FOOT, scale), fill=WHITE)
    draw.polygon([box(point, scale) for point in PENNANT], fill=RED)
    if size >= AT_SMALLEST:
        cx, cy = (v * scale for v in AT_CENTRE)
        stroke = round(AT_STROKE * scale)
        outer = AT_OUTER * scale
        inner = AT_INNER * scale
        # The outer ring, open at the lower right where the stem turns into it.
        draw.arc((cx - outer, cy - outer, cx + outer, cy + outer), 30, 360, fill=WHITE, width=stroke)
        draw.ellipse((cx - inner - stroke / 2, cy - inner - stroke / 2,
                      cx + inner + stroke / 2, cy + inner + stroke / 2), outline=WHITE, width=stroke)
        stem = cx + inner + stroke / 2
        draw.rectangle((stem - stroke, cy - inner - stroke / 2, stem, cy + inner * 0.9), fill=WHITE)
        tail = 30 * math.pi / 180  # where the outer ring ends
        draw.line((stem - stroke / 2, cy + inner * 0.9,
                   cx + (outer - stroke / 2) * math.cos(tail), cy + (outer - stroke / 2) * math.sin(tail)),
                  fill=WHITE, width=stroke)
    image = image.resize((size, size), Image.LANCZOS)
    out = io.BytesIO()
    image.save(out, "PNG", optimize=True)
    return out.getvalue()


def draw_svg():
    def rect(shape, fill):
        left, top, right, bottom = shape
        return (f'  <rect x="{left}" y="{top}" width="{right - left}" height="{bottom - top}"'
                f' fill="{fill}"/>\n')

    cx, cy = AT_CENTRE
    tail = 30 * math.pi / 180
    start = (cx + AT_OUTER * math.cos(tail), cy + AT_OUTER * math.sin(tail))
    stem = cx + AT_INNER + AT_STROKE / 2
    end = (cx + (AT_OUTER - AT_STROKE / 2) * math.cos(tail), cy + (AT_OUTER - AT_STROKE / 2) * math.sin(tail))
    points = " ".join(f"{x},{y}" for x, y in PENNANT)
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{UNITS}" height="{UNITS}"'
        f' viewBox="0 0 {UNITS} {UNITS}">\n'
        '  <title>Wild 12 Mile Jog</title>\n'
        f'  <rect width="{UNITS}" height="{UNITS}" rx="{CORNER}" fill="{BLACK}"/>\n'
        + rect(GROUND, WHITE) + rect(POLE, WHITE) + rect(FOOT, WHITE)
        + f'  <polygon points="{points}" fill="{RED}"/>\n'
        f'  <g fill="none" stroke="{WHITE}" stroke-width="{AT_STROKE}">\n'
        f'    <path d="M {start[0]:.2f},{start[1]:.2f} A {AT_OUTER},{AT_OUTER} 0 1 1 {cx + AT_OUTER},{cy}"/>\n'
        f'    <circle cx="{cx}" cy="{cy}" r="{AT_INNER}"/>\n'
        f'    <path d="M {stem - AT_STROKE / 2},{cy - AT_INNER - AT_STROKE / 2} V {cy + AT_INNER * 0.9:.2f}'
        f' L {end[0]:.2f},{end[1]:.2f}"/>\n'
        '  </g>\n'
        '</svg>\n')


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(OUT, f"hicolor-{size}.png"), "wb") as out:
            out.write(draw_png(size))
    with open(os.path.join(OUT, "hicolor.svg"), "w", encoding="utf-8") as out:
        out.write(draw_svg())
    print(f"make-icons: {len(SIZES)} PNG icons and one SVG in {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()

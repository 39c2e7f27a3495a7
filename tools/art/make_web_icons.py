#!/usr/bin/env python3
"""Draws the browser page's home-screen icons: a healing drop on a green hexagon over the game's dark
ground, at the sizes a web app manifest asks for (standard library only, like make_art.py).

    python3 tools/art/make_web_icons.py OUT_FOLDER      # writes icon-192.png and icon-512.png
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from raster import Canvas, box, circle, ellipse, grow, hexagon, polygon, union, mix, clamp01  # noqa: E402

GROUND = (0.063, 0.086, 0.110, 1.0)  # the page's theme colour, #10161c
INK = (0.08, 0.10, 0.14, 1.0)


def vgrad(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, clamp01((y - y0) / (y1 - y0)))


def draw(size):
    s = size / 128.0
    c = Canvas(size, size, bg=GROUND)
    # The whole picture stays inside the middle 80% so that a round mask ("maskable") keeps all of it.
    hexa = hexagon(64 * s, 64 * s, 46 * s)
    c.fill(grow(hexa, 3 * s), INK)
    c.fill(hexa, vgrad((0.45, 0.88, 0.42, 1), (0.16, 0.50, 0.20, 1), 18 * s, 110 * s))
    drop = union(circle(64 * s, 74 * s, 20 * s), polygon([(64 * s, 30 * s), (82 * s, 64 * s), (46 * s, 64 * s)]))
    c.fill(grow(drop, 3 * s), INK)
    c.fill(drop, vgrad((0.6, 0.85, 1, 1), (0.15, 0.45, 0.95, 1), 30 * s, 96 * s))
    c.fill(ellipse(53 * s, 66 * s, 3.5 * s, 7 * s, 0.35), (1, 1, 1, 0.7))
    c.fill(union(box(66 * s, 79 * s, 9 * s, 2.6 * s, 1.3 * s), box(66 * s, 79 * s, 2.6 * s, 9 * s, 1.3 * s)),
           (1, 1, 1, 0.95))
    return c


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for size in (192, 512):
        draw(size).save(os.path.join(out, "icon-%d.png" % size))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws all of Hexheal's pictures into content/art/ and records them in content/manifest.json.

Everything is procedural (standard library only, see raster.py and cells.py); running the
script twice gives byte-identical files.

    python3 tools/art/make_art.py            # writes content/art/*.png, README.md, manifest "art"
    python3 tools/art/make_art.py --sheet /tmp/contact.png   # also a contact sheet of the tiles
"""

import argparse
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from raster import (Canvas, Shape, circle, ring, hexagon, hex_ring, box, segment, polyline, polygon,
                    ellipse, union, subtract, intersect, grow, leaf, star_points, hex_points, mix,
                    clamp01, smoothstep, hash2, fbm, sd_hex, sd_box, SQRT3)
import cells
from cells import COLORS, TILE_KINDS, tile_value, mark_value

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "content", "art")
SCRIPT = "tools/art/make_art.py"

TILE_W, TILE_H = 128, 148      # pointy-top hexagon, circumradius 74 px
TILE_R = 74.0

MANIFEST = {}   # section -> {logical name: entry}
README = []     # (file, purpose)


def save(canvas, name, section, logical, purpose, extra=None):
    path = os.path.join(OUT, name)
    canvas.save(path)
    entry = {"file": "art/" + name, "size": [canvas.w, canvas.h]}
    if extra:
        entry.update(extra)
    MANIFEST.setdefault(section, {})[logical] = entry
    README.append((name, section, logical, purpose))
    return entry


# ============================================================================ cell tiles

def draw_tile(kind, w=TILE_W, h=TILE_H):
    c = Canvas(w, h)
    R = h / 2.0
    pw = 1.0 / R
    cx, cy = w / 2.0, h / 2.0
    p = c.px
    for y in range(h):
        v = (y + 0.5 - cy) / R
        for x in range(w):
            u = (x + 0.5 - cx) / R
            val, a = tile_value(kind, u, v, pw)
            if a > 0.0:
                c.blend(y * w + x, val, val, val, a)
    return c


def draw_mark_sprite(kind, w=64, h=74, halo=0.30):
    """Preview picture: the kind's marks in white over a faint hexagon, to be tinted."""
    c = Canvas(w, h)
    R = h / 2.0
    pw = 1.0 / R
    for y in range(h):
        v = (y + 0.5 - h / 2.0) / R
        for x in range(w):
            u = (x + 0.5 - w / 2.0) / R
            d = sd_hex(u, v, 0.92)
            base = clamp01(0.5 - d / (pw * 3.0)) * halo
            m = mark_value(kind, u, v, pw)
            if kind == "DefaultRot":
                m = 0.0
            a = max(base, m)
            if a > 0.0:
                val = 0.75 + 0.25 * (m / a if a else 0)
                c.blend(y * w + x, val, val, val, a)
    return c


def make_tiles():
    for kind in TILE_KINDS:
        c = draw_tile(kind)
        save(c, "tile_%s.png" % kind, "tiles", kind,
             "hex tile of %s (tint with its colour): %s" % (kind, cells.PATTERNS[kind]),
             {"color": list(COLORS[kind]), "pattern": cells.PATTERNS[kind], "tint": True})
    for kind in TILE_KINDS:
        if kind.startswith("Drop"):
            continue
        c = draw_mark_sprite(kind)
        save(c, "preview_%s.png" % kind, "previews", kind,
             "growth/death preview picture of %s (tint with its colour)" % kind,
             {"color": list(COLORS[kind]), "tint": True})


def make_mobile_sprites():
    # plant: a fuller plant on its ground hexagon
    c = Canvas(TILE_W, TILE_H)
    cx, cy = TILE_W / 2, TILE_H / 2
    c.fill(hexagon(cx, cy, TILE_R), lambda x, y: (0.62 + 0.1 * (1 - ((x - cx) ** 2 + (y - cy) ** 2) / 5000),) * 3 + (1,))
    c.fill(hex_ring(cx, cy, TILE_R - 4, 7), (0.50, 0.50, 0.50, 1))
    c.shadow(ellipse(cx, cy + 40, 30, 8), (0, 0), 6, 0.35)
    c.fill(segment(cx, cy + 40, cx, cy - 6, 7), (0.75, 0.75, 0.75, 1))
    for (bx, by, tx, ty, wd, g) in ((cx, cy + 12, cx - 40, cy - 14, 24, 0.9), (cx, cy + 4, cx + 40, cy - 22, 22, 1.0),
                                    (cx, cy - 4, cx - 20, cy - 46, 18, 0.95), (cx, cy - 6, cx + 14, cy - 50, 16, 0.85)):
        lf = leaf(bx, by, tx, ty, wd)
        c.fill(grow(lf, 2.0), (0.35, 0.35, 0.35, 1))
        c.fill(lf, (g, g, g, 1))
        c.fill(segment(bx, by, bx + (tx - bx) * 0.8, by + (ty - by) * 0.8, 2), (0.7, 0.7, 0.7, 0.8))
    c.fill(circle(cx, cy - 10, 7), (1, 1, 1, 1))
    save(c, "sprite_plant.png", "sprites", "GreenRotMobileSprite", "plant on the map (tint with the GreenRot colour)",
         {"tint": True})

    # stone: a cut stone (shared by the three grades and the spent AntiDevilRot)
    c = Canvas(TILE_W, TILE_H)
    pts = hex_points(cx, cy, TILE_R - 1)
    inner = hex_points(cx, cy - 4, 34)
    c.fill(hexagon(cx, cy, TILE_R), (0.55, 0.55, 0.55, 1))
    for i in range(6):
        a, b = pts[i], pts[(i + 1) % 6]
        ia, ib = inner[i], inner[(i + 1) % 6]
        lit = 0.5 + 0.5 * math.cos(math.atan2((a[1] + b[1]) / 2 - cy, (a[0] + b[0]) / 2 - cx) + 2.3)
        g = 0.50 + 0.40 * lit
        c.fill(polygon([a, b, ib, ia]), (g, g, g, 1))
    c.fill(polygon(inner), (0.86, 0.86, 0.86, 1))
    for i in range(6):
        c.fill(segment(pts[i][0], pts[i][1], inner[i][0], inner[i][1], 2), (0.35, 0.35, 0.35, 0.8))
    c.fill(subtract(hexagon(cx, cy - 4, 35), hexagon(cx, cy - 4, 33)), (0.35, 0.35, 0.35, 0.8))
    c.fill(hex_ring(cx, cy, TILE_R - 1.5, 3), (0.30, 0.30, 0.30, 1))
    save(c, "sprite_stone.png", "sprites", "StoneRotMobileSprite",
         "stone on the map, shared by StoneRot/2/3 and AntiDevilRotDeath (tint with their colours)", {"tint": True})

    # crystal: a faceted crystal cluster on a bright hexagon
    c = Canvas(TILE_W, TILE_H)
    c.fill(hexagon(cx, cy, TILE_R), lambda x, y: (0.78 + 0.15 * (1 - abs(y - cy) / 74),) * 3 + (1,))
    c.fill(hex_ring(cx, cy, TILE_R - 3, 5), (0.6, 0.6, 0.6, 1))
    for (ox, oy, s, g) in ((-24, 10, 0.7, 0.82), (24, 12, 0.65, 0.86), (0, 0, 1.0, 1.0)):
        gem = [(cx + ox, cy + oy - 52 * s), (cx + ox + 20 * s, cy + oy - 26 * s), (cx + ox + 14 * s, cy + oy + 40 * s),
               (cx + ox - 14 * s, cy + oy + 40 * s), (cx + ox - 20 * s, cy + oy - 26 * s)]
        c.fill(grow(polygon(gem), 2), (0.35, 0.35, 0.35, 1))
        c.fill(polygon(gem), (g, g, g, 1))
        c.fill(polygon([gem[0], gem[1], (cx + ox, cy + oy + 40 * s)]), (g * 0.8, g * 0.8, g * 0.8, 1))
        c.fill(segment(gem[0][0] - 6 * s, gem[0][1] + 18 * s, gem[0][0] - 9 * s, gem[0][1] + 46 * s, 3 * s), (1, 1, 1, 0.8))
    save(c, "sprite_crystal.png", "sprites", "CrystalMobileSprite",
         "crystal on the map, also the drop-preview brush cells (tint with their colours)", {"tint": True})

    # generic preview templates
    c = Canvas(TILE_W, TILE_H)
    c.fill(hexagon(cx, cy, TILE_R - 6), (1, 1, 1, 0.25))
    c.fill(hex_ring(cx, cy, TILE_R - 8, 6), (1, 1, 1, 0.95))
    c.fill(hexagon(cx, cy, TILE_R - 12), (1, 1, 1, 0.35), soft=12)
    save(c, "preview_birth.png", "previews", "PreviewBirthTemplate", "growth preview fallback: glowing hexagon (tint)",
         {"tint": True})
    c = Canvas(TILE_W, TILE_H)
    for i in range(6):
        a0 = -math.pi / 2 + math.pi / 3 * i
        p0 = (cx + (TILE_R - 8) * math.cos(a0), cy + (TILE_R - 8) * math.sin(a0))
        a1 = a0 + math.pi / 3
        p1 = (cx + (TILE_R - 8) * math.cos(a1), cy + (TILE_R - 8) * math.sin(a1))
        m = ((p0[0] * 0.75 + p1[0] * 0.25), (p0[1] * 0.75 + p1[1] * 0.25))
        c.fill(segment(p0[0], p0[1], m[0], m[1], 6), (1, 1, 1, 0.9))
    c.fill(hexagon(cx, cy, TILE_R - 22), (1, 1, 1, 0.25), soft=14)
    save(c, "preview_death.png", "previews", "PreviewDeathTemplate", "death preview fallback: broken hexagon outline (tint)",
         {"tint": True})
    c = Canvas(TILE_W, TILE_H)
    for i in range(12):
        a0 = -math.pi / 2 + 2 * math.pi * i / 12
        c.fill(segment(cx + 50 * math.cos(a0), cy + 50 * math.sin(a0), cx + 50 * math.cos(a0 + 0.3),
                       cy + 50 * math.sin(a0 + 0.3), 7), (1, 1, 1, 0.95))
    c.fill(circle(cx, cy, 40), (1, 1, 1, 0.18), soft=10)
    save(c, "preview_wave.png", "previews", "PreviewBirthForWavesTemplate",
         "incoming-wave marker: dashed ring under the countdown (tint with the wave's colour)", {"tint": True})


# ============================================================================ portals

PORTAL_COLORS = {"1": (0.25, 0.75, 1.00, 1.0), "2": (1.00, 0.62, 0.10, 1.0), "3": (0.85, 0.35, 1.00, 1.0),
                 "other": (0.0, 0.0, 0.0, 1.0)}


def make_portals():
    cx, cy = TILE_W / 2, TILE_H / 2
    for n in (0, 1, 2, 3):
        c = Canvas(TILE_W, TILE_H)
        c.fill(ring(cx, cy, 44, 22), (1, 1, 1, 0.22), soft=10)
        c.fill(ring(cx, cy, 46, 9), (1, 1, 1, 1))
        c.fill(ring(cx, cy, 34, 3), (1, 1, 1, 0.7))
        # swirl arcs
        for i in range(3):
            a = i * 2 * math.pi / 3
            pts = [(cx + (14 + 16 * t) * math.cos(a + 2.2 * t), cy + (14 + 16 * t) * math.sin(a + 2.2 * t))
                   for t in [k / 8.0 for k in range(9)]]
            c.fill(polyline(pts, 4), (1, 1, 1, 0.8))
        # group notches: 1, 2 or 3 dark pips on the ring so groups differ by more than colour
        for k in range(n):
            a = -math.pi / 2 + (k - (n - 1) / 2.0) * 0.45
            px, py = cx + 46 * math.cos(a), cy + 46 * math.sin(a)
            c.fill(circle(px, py, 8), (0.15, 0.15, 0.15, 1))
            c.fill(circle(px, py, 4.5), (1, 1, 1, 1))
        name = "portal_ring.png" if n == 0 else "portal_ring_%d.png" % n
        logical = "PortalRing" if n == 0 else "PortalRing%d" % n
        purpose = ("portal marker ring, plain (tint with the group colour; used for groups other than 1-3)" if n == 0 else
                   "portal marker ring of group %d with %d pip(s) (tint with PortalVisualSampleColor%d)" % (n, n, n))
        extra = {"tint": True}
        if n:
            extra["color"] = list(PORTAL_COLORS[str(n)])
        save(c, name, "portals", logical, purpose, extra)
    c = Canvas(128, 128)
    c.glow(64, 64, 62, (1, 1, 1, 1), 1.6)
    save(c, "portal_glow.png", "portals", "PortalGlow", "soft round glow for the portal's particle effects (tint)",
         {"tint": True})
    MANIFEST["portals"]["colors"] = {"PortalVisualSampleColor1": list(PORTAL_COLORS["1"]),
                                     "PortalVisualSampleColor2": list(PORTAL_COLORS["2"]),
                                     "PortalVisualSampleColor3": list(PORTAL_COLORS["3"])}


# ============================================================================ particles

def make_particles():
    c = Canvas(64, 64)
    c.glow(32, 32, 31, (1, 1, 1, 1), 2.0)
    save(c, "particle_soft.png", "particles", "soft", "soft round particle (tint)", {"tint": True})
    c = Canvas(64, 64)
    c.fill(polygon(star_points(32, 32, 30, 6, 4)), (1, 1, 1, 1))
    c.glow(32, 32, 16, (1, 1, 1, 0.8), 1.5)
    save(c, "particle_spark.png", "particles", "spark", "four-point sparkle (tint)", {"tint": True})
    c = Canvas(64, 64)
    c.fill(leaf(10, 54, 54, 10, 22), (1, 1, 1, 1))
    c.fill(segment(14, 50, 46, 18, 2), (0.75, 0.75, 0.75, 1))
    save(c, "particle_leaf.png", "particles", "leaf", "leaf for the plant death and win bursts (tint)", {"tint": True})
    c = Canvas(64, 64)
    c.fill(ring(32, 32, 26, 5), (1, 1, 1, 1))
    c.fill(ring(32, 32, 26, 12), (1, 1, 1, 0.3), soft=6)
    save(c, "particle_ring.png", "particles", "ring", "ring for ripples and the finish effect (tint)", {"tint": True})
    c = Canvas(64, 64)
    drop = union(circle(32, 40, 16), polygon([(32, 4), (46, 32), (18, 32)]))
    c.fill(drop, (1, 1, 1, 1))
    c.fill(ellipse(26, 38, 4, 7, 0.4), (1, 1, 1, 0.5))
    save(c, "particle_droplet.png", "particles", "droplet", "droplet for the drop splash (tint)", {"tint": True})


# ============================================================================ icons

CREAM = (0.97, 0.96, 0.90, 1.0)
INK = (0.08, 0.10, 0.14, 1.0)
GOLD = (1.00, 0.80, 0.25, 1.0)
GOLD_D = (0.70, 0.48, 0.08, 1.0)
LEAF = (0.40, 0.85, 0.38, 1.0)
LEAF_D = (0.16, 0.48, 0.18, 1.0)


def outlined(c, shape, fill, outline=INK, w=5.0, shadow=True):
    if shadow:
        c.shadow(shape, (0, 4), 6, 0.35)
    c.fill(grow(shape, w), outline)
    c.fill(shape, fill)


def vgrad(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, clamp01((y - y0) / (y1 - y0)))


def icon(name, logical, purpose, draw, size=128):
    c = Canvas(size, size)
    draw(c)
    save(c, name, "icons", logical, purpose)


def draw_lock(c):
    body = box(64, 78, 34, 28, 8)
    shackle = intersect(ring(64, 52, 22, 10), box(64, 40, 40, 22))
    outlined(c, union(body, shackle), GOLD)
    c.fill(shackle, vgrad((0.85, 0.85, 0.9, 1), (0.6, 0.62, 0.7, 1), 28, 60))
    c.fill(body, vgrad(GOLD, GOLD_D, 52, 106))
    c.fill(union(circle(64, 74, 8), box(64, 86, 3.5, 10, 2)), INK)


def draw_plant_icon(on):
    def d(c):
        a = 1.0 if on else 0.55
        ink = INK if on else (0.15, 0.16, 0.18, 0.7)
        l1, l2 = leaf(64, 92, 20, 44, 34), leaf(64, 84, 108, 30, 32)
        stem = segment(64, 112, 64, 60, 9)
        if on:
            c.glow(64, 64, 60, (0.6, 1.0, 0.5, 0.35), 2.0)
        for s in (stem, l1, l2):
            c.fill(grow(s, 4.5), ink)
        lc = LEAF if on else (0.55, 0.58, 0.56, a)
        ld = LEAF_D if on else (0.38, 0.40, 0.40, a)
        c.fill(stem, ld)
        c.fill(l1, vgrad(lc, ld, 40, 95))
        c.fill(l2, vgrad(lc, ld, 28, 90))
        c.fill(segment(60, 88, 30, 52, 2.5), (1, 1, 1, 0.5 * a))
        c.fill(segment(68, 80, 98, 38, 2.5), (1, 1, 1, 0.5 * a))
    return d


def draw_hidden_block(c):
    # white-based so the level buttons can tint it found / not found
    c.fill(grow(hexagon(64, 64, 52), 5), (0.25, 0.25, 0.25, 1))
    c.fill(hexagon(64, 64, 52), (0.92, 0.92, 0.92, 1))
    gem = [(64, 30), (88, 54), (64, 100), (40, 54)]
    c.fill(grow(polygon(gem), 3), (0.35, 0.35, 0.35, 1))
    c.fill(polygon(gem), (1, 1, 1, 1))
    c.fill(polygon([(64, 30), (88, 54), (64, 54)]), (0.8, 0.8, 0.8, 1))
    c.fill(polygon([(40, 54), (64, 54), (64, 100)]), (0.88, 0.88, 0.88, 1))


def draw_star(c, cx=64, cy=66, ro=56, ri=24, glow=True):
    s = polygon(star_points(cx, cy, ro, ri, 5))
    if glow:
        c.glow(cx, cy, ro + 8, (1, 0.9, 0.4, 0.45), 2.0)
    outlined(c, s, GOLD)
    c.fill(s, vgrad((1, 0.95, 0.55, 1), (1.0, 0.62, 0.12, 1), cy - ro, cy + ro))
    c.fill(polygon(star_points(cx, cy, ro * 0.5, ri * 0.5, 5)), (1, 1, 0.85, 0.6))


def draw_bulb(c):
    glass = union(circle(64, 54, 30), polygon([(44, 70), (84, 70), (76, 88), (52, 88)]))
    for i in range(7):
        a = -math.pi + math.pi * i / 6
        c.fill(segment(64 + 40 * math.cos(a), 54 + 40 * math.sin(a), 64 + 54 * math.cos(a), 54 + 54 * math.sin(a), 6),
               (1, 0.9, 0.35, 1))
    outlined(c, glass, (1, 0.92, 0.4, 1))
    c.fill(glass, vgrad((1, 1, 0.75, 1), (1, 0.78, 0.2, 1), 24, 90))
    c.fill(polyline([(56, 80), (56, 62), (64, 56), (72, 62), (72, 80)], 3.5), (0.85, 0.55, 0.1, 1))
    base = box(64, 98, 16, 10, 4)
    outlined(c, base, (0.7, 0.72, 0.78, 1), shadow=False)
    c.fill(segment(50, 96, 78, 96, 2.5), (0.45, 0.47, 0.52, 1))
    c.fill(ellipse(52, 44, 6, 11, 0.5), (1, 1, 1, 0.7))


def draw_bulb_on(c):
    # The hint button during a hint run: the bulb alight in a warm halo, with a green "playing" badge.
    c.glow(64, 58, 62, (1.0, 0.82, 0.3, 0.6), 1.6)
    draw_bulb(c)
    badge = circle(98, 98, 24)
    outlined(c, badge, LEAF)
    c.fill(badge, vgrad(LEAF, LEAF_D, 76, 120))
    c.fill(polygon([(90, 86), (90, 110), (112, 98)]), CREAM)


def draw_hint_arrow(c):
    # Points down onto the block where the hint's crystal brush belongs.
    shaft = box(64, 40, 16, 28, 5)
    head = polygon([(24, 62), (104, 62), (64, 116)])
    outlined(c, union(shaft, head), GOLD)
    c.fill(union(shaft, head), vgrad((1, 0.95, 0.6, 1), GOLD_D, 12, 116))


def glyph_icon(shape_fn):
    def d(c):
        s = shape_fn()
        outlined(c, s, CREAM)
    return d


def arrow_left():
    return union(polygon([(22, 64), (62, 26), (62, 48), (104, 48), (104, 80), (62, 80), (62, 102)]))


def arrow_chevron(direction):
    k = 1 if direction > 0 else -1
    return polyline([(64 - 18 * k, 28), (64 + 22 * k, 64), (64 - 18 * k, 100)], 20)


def restart_shape():
    arc = subtract(ring(64, 66, 34, 14), polygon([(64, 66), (120, 10), (120, 60)]))
    head = polygon([(86, 14), (106, 52), (66, 46)])
    return union(arc, head)


def music_shape():
    return union(circle(42, 92, 14), circle(90, 82, 14), box(53, 58, 4, 34), box(101, 48, 4, 34),
                 polygon([(49, 24), (105, 12), (105, 30), (49, 42)]))


def speaker_shape():
    return union(box(34, 64, 12, 16, 3), polygon([(40, 52), (70, 26), (70, 102), (40, 76)]))


def draw_music(off):
    def d(c):
        outlined(c, music_shape(), CREAM)
        if off:
            slash = segment(24, 108, 106, 22, 10)
            outlined(c, slash, (1.0, 0.38, 0.32, 1), shadow=False)
    return d


def draw_sound(off):
    def d(c):
        outlined(c, speaker_shape(), CREAM)
        if off:
            x = union(segment(82, 48, 110, 80, 9), segment(82, 80, 110, 48, 9))
            outlined(c, x, (1.0, 0.38, 0.32, 1), shadow=False)
        else:
            for r in (22, 38):
                arc = intersect(ring(70, 64, r, 8), box(100, 64, 30, 50))
                outlined(c, arc, CREAM, shadow=False)
    return d


def draw_arrow_button(direction, enabled):
    def d(c):
        col = (0.30, 0.72, 0.62, 1) if enabled else (0.35, 0.37, 0.40, 0.8)
        disc = circle(64, 64, 54)
        outlined(c, disc, col)
        c.fill(disc, vgrad(mix(col, (1, 1, 1, 1), 0.25), mix(col, (0, 0, 0, 1), 0.2), 10, 118))
        s = arrow_chevron(direction)
        c.fill(grow(s, 3), (0, 0, 0, 0.35 if enabled else 0.15))
        c.fill(s, CREAM if enabled else (0.7, 0.7, 0.7, 0.8))
    return d


def draw_drop(c):
    drop = union(circle(64, 80, 32), polygon([(64, 10), (93, 66), (35, 66)]))
    outlined(c, drop, (0.3, 0.65, 1, 1))
    c.fill(drop, vgrad((0.6, 0.85, 1, 1), (0.15, 0.45, 0.95, 1), 10, 112))
    c.fill(ellipse(52, 76, 7, 14, 0.35), (1, 1, 1, 0.7))
    c.fill(union(box(64, 84, 14, 4, 2), box(64, 84, 4, 14, 2)), (1, 1, 1, 0.95))


def draw_crystal_icon(c):
    gem = [(64, 10), (96, 44), (84, 116), (44, 116), (32, 44)]
    outlined(c, polygon(gem), (0.7, 0.95, 1, 1))
    c.fill(polygon(gem), vgrad((0.9, 1, 1, 1), (0.4, 0.8, 0.95, 1), 10, 116))
    c.fill(polygon([(64, 10), (96, 44), (64, 116)]), (0.55, 0.85, 0.98, 1))
    c.fill(polyline([(32, 44), (96, 44)], 2), (1, 1, 1, 0.8))
    c.fill(segment(50, 40, 46, 92, 4), (1, 1, 1, 0.7))


def draw_trophy(c):
    cup = union(polygon([(30, 20), (98, 20), (92, 56), (74, 74), (54, 74), (36, 56)]),
                ring(30, 40, 14, 8), ring(98, 40, 14, 8), box(64, 86, 8, 14), box(64, 104, 26, 8, 3))
    outlined(c, cup, GOLD)
    c.fill(cup, vgrad((1, 0.92, 0.5, 1), GOLD_D, 20, 112))
    c.fill(polygon(star_points(64, 44, 16, 7, 5)), (1, 1, 0.85, 0.9))


def draw_book(c):
    left = polygon([(14, 30), (62, 38), (62, 110), (14, 100)])
    right = polygon([(114, 30), (66, 38), (66, 110), (114, 100)])
    outlined(c, union(left, right), CREAM)
    for i in range(4):
        y = 50 + i * 12
        c.fill(segment(24, y, 54, y + 4, 3), (0.5, 0.55, 0.6, 1))
        c.fill(segment(76, y + 4, 104, y, 3), (0.5, 0.55, 0.6, 1))


def gear_shape():
    def f(x, y):
        px, py = x - 64, y - 64
        r = math.hypot(px, py)
        t = 0.5 + 0.5 * math.cos(8 * math.atan2(py, px))
        return max(r - (42 + 14 * smoothstep(0.25, 0.75, t)), -(r - 17))
    return Shape(f, (0, 0, 128, 128))


def draw_close(c):
    outlined(c, union(segment(34, 34, 94, 94, 18), segment(34, 94, 94, 34, 18)), CREAM)


def draw_ok(c):
    outlined(c, polyline([(26, 66), (52, 92), (102, 36)], 18), (0.55, 1.0, 0.6, 1))


def draw_info(c):
    disc = circle(64, 64, 54)
    outlined(c, disc, (0.35, 0.6, 0.95, 1))
    c.fill(union(circle(64, 38, 9), box(64, 80, 8, 26, 4)), CREAM)


def draw_levels(c):
    for (x, y) in ((40, 44), (88, 44), (64, 86), (16, 86), (112, 86)):
        if x in (16, 112):
            continue
        h = hexagon(x, y, 28)
        outlined(c, h, CREAM, w=4)
    c.fill(hexagon(64, 86, 18), (0.36, 0.8, 0.36, 1))


def draw_skip(c):
    outlined(c, union(polyline([(24, 30), (58, 64), (24, 98)], 16), polyline([(64, 30), (98, 64), (64, 98)], 16)), CREAM)


def draw_cursor(c):
    arrow = polygon([(3, 2), (3, 25), (9, 19), (13, 29), (17, 27), (13, 18), (21, 18)])
    c.fill(grow(arrow, 1.6), INK)
    c.fill(arrow, (1, 1, 1, 1))


def make_icons():
    icon("icon_lock.png", "Lock", "lock on closed level buttons and locked story thumbnails", draw_lock)
    icon("icon_plant.png", "Plant", "plant earned (level button, win window, plant counter)", draw_plant_icon(True))
    icon("icon_plant_off.png", "PlantOff", "plant not earned (dimmed)", draw_plant_icon(False))
    icon("icon_hidden_block.png", "HiddenBlock", "hidden-block icon (white: tint found / not found)", draw_hidden_block)
    icon("icon_perfect.png", "Perfect", "perfect star of the win window", draw_star)
    icon("icon_hint.png", "Hint", "hint button (bulb)", draw_bulb)
    icon("icon_hint_on.png", "HintOn", "hint button during a hint run (lit bulb, playing badge)", draw_bulb_on)
    icon("icon_hint_arrow.png", "HintArrow", "arrow over the block of a crystal hint", draw_hint_arrow)
    icon("icon_back.png", "Back", "back button", glyph_icon(arrow_left))
    icon("icon_restart.png", "Restart", "restart / play again button", glyph_icon(restart_shape))
    icon("icon_music.png", "Music", "music volume", draw_music(False))
    icon("icon_music_off.png", "MusicOff", "music muted", draw_music(True))
    icon("icon_sound.png", "Sound", "effects volume", draw_sound(False))
    icon("icon_sound_off.png", "SoundOff", "effects muted", draw_sound(True))
    icon("icon_next.png", "NextbuttonEnableSprite", "page swiper next button, enabled", draw_arrow_button(1, True))
    icon("icon_next_off.png", "NextbuttonDisableSprite", "page swiper next button, disabled", draw_arrow_button(1, False))
    icon("icon_previous.png", "PreviousButtonEnableSprite", "page swiper previous button, enabled",
         draw_arrow_button(-1, True))
    icon("icon_previous_off.png", "PreviousButtonDisableSprite", "page swiper previous button, disabled",
         draw_arrow_button(-1, False))
    icon("icon_story_next.png", "NextPagebuttonsprite", "story viewer next button while more pages follow",
         draw_arrow_button(1, True))
    icon("icon_story_last.png", "LastPageButtonSprite", "story viewer next button on the last page (close)", draw_ok)
    icon("icon_skip.png", "Skip", "story skip button", draw_skip)
    icon("icon_ok.png", "OkImage", "message window button: close", draw_ok)
    icon("icon_message_next.png", "NextImage", "message window button: next", glyph_icon(lambda: arrow_chevron(1)))
    icon("icon_close.png", "Close", "close button", draw_close)
    icon("icon_drop.png", "Drop", "healing drop counter", draw_drop)
    icon("icon_crystal.png", "Crystal", "crystal counter", draw_crystal_icon)
    icon("icon_achievement.png", "Achievement", "achievement button and counter", draw_trophy)
    icon("icon_story.png", "Story", "story page select button", draw_book)
    icon("icon_options.png", "Options", "options button", glyph_icon(gear_shape))
    icon("icon_credits.png", "Credits", "credits button", draw_info)
    icon("icon_levels.png", "Levels", "back to level select", draw_levels)
    icon("cursor.png", "CurrentCurser", "pointer picture (hot spot top left)", draw_cursor, size=32)

    def achieved(on):
        def d(c):
            col = GOLD if on else (0.45, 0.47, 0.50, 1)
            rib = (0.85, 0.25, 0.3, 1) if on else (0.35, 0.36, 0.38, 1)
            c.fill(polygon([(44, 70), (30, 122), (50, 112), (58, 124), (64, 80)]), rib)
            c.fill(polygon([(84, 70), (98, 122), (78, 112), (70, 124), (64, 80)]), rib)
            disc = circle(64, 54, 42)
            outlined(c, disc, col)
            c.fill(disc, vgrad(mix(col, (1, 1, 1, 1), 0.35), mix(col, (0, 0, 0, 1), 0.2), 12, 96))
            c.fill(ring(64, 54, 32, 3), (1, 1, 1, 0.5))
            if on:
                c.fill(polygon(star_points(64, 56, 24, 10, 5)), (1, 1, 0.85, 1))
            else:
                c.fill(union(circle(64, 48, 9), box(64, 62, 6, 10, 2)), (0.3, 0.31, 0.34, 1))
        return d
    icon("achievement_achieved.png", "Achieved", "achievement panel item, achieved", achieved(True))
    icon("achievement_locked.png", "NotAchieved", "achievement panel item, not achieved", achieved(False))


# ============================================================================ frames, buttons

def nine(c, name, logical, purpose, insets):
    save(c, name, "frames", logical, purpose + " (9-slice)", {"slice": insets})


def make_frames():
    # window frame: dark glass with a light rim
    for (name, logical, rim, purpose) in (("frame_window.png", "Window", (0.45, 0.85, 0.75, 1), "window frame"),
                                          ("frame_message.png", "MessageWindow", (1.0, 0.82, 0.4, 1),
                                           "message window frame"),
                                          ("frame_panel.png", "Panel", (0.35, 0.45, 0.6, 1), "plain panel")):
        c = Canvas(128, 128)
        b = box(64, 64, 60, 60, 30)
        c.shadow(b, (0, 4), 6, 0.45)
        c.fill(b, vgrad((0.12, 0.17, 0.25, 0.96), (0.06, 0.08, 0.13, 0.96), 4, 124))
        c.fill(subtract(b, box(64, 64, 54, 54, 25)), rim)
        c.fill(subtract(box(64, 64, 52, 52, 23), box(64, 64, 50, 50, 21)), (1, 1, 1, 0.12))
        nine(c, name, logical, purpose, [40, 40, 40, 40])
    # buttons
    for (name, logical, top, bot, purpose) in (
            ("button.png", "Button", (0.42, 0.85, 0.68, 1), (0.18, 0.55, 0.45, 1), "button, normal"),
            ("button_pressed.png", "ButtonPressed", (0.20, 0.55, 0.45, 1), (0.30, 0.72, 0.58, 1), "button, pressed"),
            ("button_disabled.png", "ButtonDisabled", (0.45, 0.47, 0.50, 1), (0.30, 0.31, 0.34, 1), "button, disabled"),
            ("button_warm.png", "ButtonWarm", (1.0, 0.75, 0.35, 1), (0.85, 0.45, 0.12, 1), "button, highlighted")):
        c = Canvas(128, 128)
        b = box(64, 62, 58, 54, 40)
        c.shadow(b, (0, 5), 5, 0.45)
        c.fill(grow(b, 3), INK)
        c.fill(b, vgrad(top, bot, 8, 116))
        c.fill(intersect(box(64, 40, 50, 26, 22), box(64, 30, 50, 24)), (1, 1, 1, 0.18))
        nine(c, name, logical, purpose, [44, 44, 44, 44])
    c = Canvas(128, 128)
    d = circle(64, 64, 56)
    c.shadow(d, (0, 5), 5, 0.45)
    c.fill(grow(d, 3), INK)
    c.fill(d, vgrad((0.22, 0.30, 0.42, 1), (0.10, 0.14, 0.22, 1), 8, 120))
    c.fill(ring(64, 64, 52, 4), (0.45, 0.85, 0.75, 1))
    save(c, "button_round.png", "frames", "ButtonRound", "round backing for icon buttons")
    c = Canvas(128, 32)
    c.fill(box(64, 16, 60, 8, 8), (0.05, 0.07, 0.1, 0.9))
    c.fill(ring(0, 0, 0, 0), (0, 0, 0, 0))
    nine(c, "slider_track.png", "SliderTrack", "slider track", [16, 12, 16, 12])
    c = Canvas(128, 32)
    c.fill(box(64, 16, 60, 8, 8), vgrad((0.5, 0.95, 0.75, 1), (0.2, 0.6, 0.5, 1), 8, 24))
    nine(c, "slider_fill.png", "SliderFill", "slider filled part", [16, 12, 16, 12])
    c = Canvas(64, 64)
    k = circle(32, 32, 24)
    c.shadow(k, (0, 3), 4, 0.5)
    c.fill(grow(k, 3), INK)
    c.fill(k, vgrad((1, 1, 1, 1), (0.75, 0.8, 0.85, 1), 8, 56))
    save(c, "slider_knob.png", "frames", "SliderKnob", "slider knob")

    # win window frame
    W, H = 640, 800
    c = Canvas(W, H)
    b = box(W / 2, H / 2, W / 2 - 16, H / 2 - 16, 56)
    c.shadow(b, (0, 8), 12, 0.5)
    c.fill(b, vgrad((0.10, 0.20, 0.22, 0.97), (0.05, 0.09, 0.13, 0.97), 16, H - 16))
    c.fill(subtract(b, box(W / 2, H / 2, W / 2 - 28, H / 2 - 28, 44)), vgrad((0.6, 0.95, 0.7, 1), (0.25, 0.6, 0.45, 1), 0, H))
    c.fill(subtract(box(W / 2, H / 2, W / 2 - 36, H / 2 - 36, 38), box(W / 2, H / 2, W / 2 - 39, H / 2 - 39, 35)),
           (1, 1, 1, 0.15))
    for (x, y, s) in ((40, 40, 1), (W - 40, 40, -1), (40, H - 40, 1), (W - 40, H - 40, -1)):
        sy = 1 if y < H / 2 else -1
        for (dx, dy, w) in ((70, 10, 26), (14, 74, 24), (48, 48, 20)):
            lf = leaf(x, y, x + s * dx, y + sy * dy, w)
            c.fill(grow(lf, 3), INK)
            c.fill(lf, vgrad(LEAF, LEAF_D, y - 80, y + 80))
    # three plant slots and a perfect slot, as soft discs
    for i in range(3):
        c.fill(hexagon(W / 2 + (i - 1) * 160, 330, 66), (1, 1, 1, 0.07))
        c.fill(hex_ring(W / 2 + (i - 1) * 160, 330, 66, 3), (1, 1, 1, 0.18))
    c.fill(circle(W / 2, 520, 70), (1, 1, 1, 0.06))
    save(c, "frame_won.png", "frames", "YouWonFrame",
         "win window frame (plant slots at y=330, x=160/320/480; perfect slot at 320,520)")

    # level button hexagons
    for (name, logical, top, bot, rim, purpose) in (
            ("level_button.png", "LevelButton", (0.40, 0.78, 0.70, 1), (0.12, 0.40, 0.42, 1), (0.75, 1.0, 0.85, 1),
             "level button background, enabled look"),
            ("level_button_disabled.png", "LevelButtonDisabled", (0.36, 0.38, 0.42, 1), (0.20, 0.21, 0.24, 1),
             (0.50, 0.52, 0.55, 1), "level button background, disabled look")):
        c = Canvas(256, 296)
        h = hexagon(128, 148, 140)
        c.shadow(h, (0, 6), 8, 0.5)
        c.fill(grow(h, 1), INK)
        c.fill(h, vgrad(top, bot, 10, 286))
        c.fill(hex_ring(128, 148, 128, 8), rim)
        c.fill(intersect(hexagon(128, 148, 118), box(128, 60, 120, 60)), (1, 1, 1, 0.10))
        save(c, name, "frames", logical, purpose)
    c = Canvas(320, 370)
    c.fill(hexagon(160, 185, 150), (1, 1, 0.8, 0.85), soft=40)
    c.fill(hex_ring(160, 185, 146, 6), (1, 1, 0.85, 0.9), soft=4)
    save(c, "level_button_glow.png", "frames", "LevelButtonGlow", "glow behind the first or newly opened level button")
    c = Canvas(512, 512)
    c.fill(box(256, 256, 250, 250, 60), (0.02, 0.03, 0.06, 0.72))
    for (x, y) in ((160, 200), (352, 200), (256, 366), (96, 366), (416, 366)):
        c.fill(hex_ring(x, y, 70, 6), (0.6, 0.62, 0.66, 0.35))
    lc = Canvas(128, 128)
    draw_lock(lc)
    c.paste(lc, 128, 120, scale=2.0)
    save(c, "world_closed.png", "frames", "ThisWorldIsClosed", "overlay over a page whose world is still closed")


# ============================================================================ stroke font

GLYPHS = {
    "0": [[(0, 0.6), (0.6, 0), (1.4, 0), (2, 0.6), (2, 3.4), (1.4, 4), (0.6, 4), (0, 3.4), (0, 0.6)]],
    "1": [[(0.4, 0.9), (1.2, 0), (1.2, 4)], [(0.4, 4), (2, 4)]],
    "2": [[(0, 0.8), (0.6, 0), (1.4, 0), (2, 0.7), (2, 1.5), (0, 4), (2, 4)]],
    "3": [[(0, 0.5), (0.6, 0), (1.4, 0), (2, 0.6), (2, 1.3), (1.3, 1.9), (0.7, 1.9)],
          [(1.3, 1.9), (2, 2.6), (2, 3.4), (1.4, 4), (0.6, 4), (0, 3.5)]],
    "4": [[(1.5, 4), (1.5, 0), (0, 2.8), (2, 2.8)]],
    "C": [[(2, 0.6), (1.4, 0), (0.6, 0), (0, 0.6), (0, 3.4), (0.6, 4), (1.4, 4), (2, 3.4)]],
    "S": [[(2, 0.5), (1.4, 0), (0.6, 0), (0, 0.6), (0, 1.4), (0.6, 2), (1.4, 2), (2, 2.6), (2, 3.4), (1.4, 4),
           (0.6, 4), (0, 3.5)]],
    "B": [[(0, 2), (0, 0), (1.3, 0), (1.8, 0.5), (1.8, 1.5), (1.3, 2), (0, 2), (1.4, 2), (2, 2.6), (2, 3.4),
           (1.4, 4), (0, 4), (0, 2)]],
    "H": [[(0, 0), (0, 4)], [(2, 0), (2, 4)], [(0, 2), (2, 2)]],
    "E": [[(2, 0), (0, 0), (0, 4), (2, 4)], [(0, 2), (1.5, 2)]],
    "X": [[(0, 0), (2, 4)], [(2, 0), (0, 4)]],
    "A": [[(0, 4), (1, 0), (2, 4)], [(0.45, 2.7), (1.55, 2.7)]],
    "L": [[(0, 0), (0, 4), (2, 4)]],
}


def text_shape(text, x, y, height, weight):
    s = height / 4.0
    shapes = []
    cx = x
    for ch in text:
        if ch == " ":
            cx += 1.6 * s
            continue
        for line in GLYPHS[ch]:
            shapes.append(polyline([(cx + px * s, y + py * s) for px, py in line], weight))
        cx += 3.0 * s
    return union(*shapes), cx - x - 1.0 * s


def draw_text(c, text, cx, y, height, weight, color, outline=INK):
    _, width = text_shape(text, 0, 0, height, weight)
    shape, _ = text_shape(text, cx - width / 2.0, y, height, weight)
    c.fill(grow(shape, weight * 0.35), outline)
    c.fill(shape, color)


# ============================================================================ boards

def offset_to_center(col, row, R, ox, oy):
    """Centre of cell (col, row), odd rows shifted half a cell toward +x."""
    return ox + SQRT3 * R * (col + 0.5 * (row & 1)), oy + 1.5 * R * row


def pixel_to_cell(x, y, R, ox, oy):
    px, py = x - ox, y - oy
    q = (SQRT3 / 3.0 * px - py / 3.0) / R
    r = (2.0 / 3.0 * py) / R
    # cube rounding
    cxf, czf = q, r
    cyf = -cxf - czf
    rx, ry, rz = round(cxf), round(cyf), round(czf)
    dx, dy, dz = abs(rx - cxf), abs(ry - cyf), abs(rz - czf)
    if dx > dy and dx > dz:
        rx = -ry - rz
    elif dy > dz:
        ry = -rx - rz
    else:
        rz = -rx - ry
    row = int(rz)
    col = int(rx) + (row - (row & 1)) // 2
    return col, row


def draw_board(c, kind_at, R, ox, oy, bb, gap_color=None, light=None):
    """Fill bb with hex cells; kind_at(col, row) -> kind name or None (no cell)."""
    x0, y0, x1, y1 = [int(v) for v in bb]
    pw = 1.0 / R
    cache = {}
    for y in range(max(0, y0), min(c.h, y1)):
        for x in range(max(0, x0), min(c.w, x1)):
            col, row = pixel_to_cell(x + 0.5, y + 0.5, R, ox, oy)
            key = (col, row)
            if key not in cache:
                cache[key] = kind_at(col, row)
            kind = cache[key]
            if kind is None:
                continue
            cx, cy = offset_to_center(col, row, R, ox, oy)
            u, v = (x + 0.5 - cx) / R, (y + 0.5 - cy) / R
            val, a = tile_value(kind, u / 0.97, v / 0.97, pw / 0.97)
            if a <= 0.0:
                continue
            col_ = COLORS[kind]
            lf = light(x, y) if light else 1.0
            c.blend(y * c.w + x, col_[0] * val * lf, col_[1] * val * lf, col_[2] * val * lf, a * col_[3])


def paint_sky(c, top, bottom, y0=0, y1=None, stars=0, seed=3):
    y1 = y1 or c.h
    c.shade(lambda x, y: mix(top, bottom, clamp01((y - y0) / (y1 - y0))) + (1.0,) if len(top) == 3 else
            mix(top, bottom, clamp01((y - y0) / (y1 - y0))))
    for i in range(stars):
        sx = hash2(i, 1, seed) * c.w
        sy = hash2(i, 2, seed) * (y1 - y0) * 0.7 + y0
        r = 0.8 + 1.6 * hash2(i, 3, seed)
        c.fill(circle(sx, sy, r), (1, 1, 0.95, 0.5 + 0.5 * hash2(i, 4, seed)))


def paint_hills(c, y_base, amp, freq, phase, color, seed=0):
    def f(x, y):
        top = y_base - amp * (0.6 * math.sin(x * freq + phase) + 0.4 * math.sin(x * freq * 2.3 + phase * 1.7))
        if y < top - 1:
            return None
        a = clamp01(y - top + 0.5)
        return color[:3] + (color[3] * a,)
    c.shade(f, (0, int(y_base - amp - 2), c.w, c.h))


def vignette(c, strength=0.45):
    w, h = c.w, c.h

    def f(x, y):
        dx, dy = (x - w / 2) / (w / 2), (y - h / 2) / (h / 2)
        d = clamp01((dx * dx + dy * dy) ** 0.5 - 0.55)
        return (0, 0, 0, strength * d)
    c.shade(f)


def big_drop(c, cx, cy, s, color=(0.35, 0.7, 1.0, 1.0)):
    drop = union(circle(cx, cy + 20 * s, 30 * s), polygon([(cx, cy - 48 * s), (cx + 27 * s, cy + 8 * s),
                                                            (cx - 27 * s, cy + 8 * s)]))
    c.glow(cx, cy, 90 * s, (0.5, 0.8, 1.0, 0.5), 1.8)
    c.fill(grow(drop, 3 * s), INK)
    c.fill(drop, vgrad(mix(color, (1, 1, 1, 1), 0.45), color, cy - 48 * s, cy + 50 * s))
    c.fill(ellipse(cx - 11 * s, cy + 14 * s, 6 * s, 12 * s, 0.35), (1, 1, 1, 0.65))


def arrow(c, x0, y0, x1, y1, w=8, color=CREAM):
    ang = math.atan2(y1 - y0, x1 - x0)
    hx, hy = x1 - math.cos(ang) * w * 2.2, y1 - math.sin(ang) * w * 2.2
    head = polygon([(x1, y1), (hx + math.sin(ang) * w * 1.6, hy - math.cos(ang) * w * 1.6),
                    (hx - math.sin(ang) * w * 1.6, hy + math.cos(ang) * w * 1.6)])
    body = segment(x0, y0, hx, hy, w)
    s = union(body, head)
    c.fill(grow(s, 3), INK)
    c.fill(s, color)


def dashed_arc(c, x0, y0, x1, y1, bulge, w, color, n=14):
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    nx, ny = -(y1 - y0), (x1 - x0)
    L = math.hypot(nx, ny)
    nx, ny = nx / L * bulge, ny / L * bulge
    pts = []
    for i in range(n * 2 + 1):
        t = i / (2.0 * n)
        bx = (1 - t) ** 2 * x0 + 2 * (1 - t) * t * (mx + nx) + t * t * x1
        by = (1 - t) ** 2 * y0 + 2 * (1 - t) * t * (my + ny) + t * t * y1
        pts.append((bx, by))
    for i in range(0, len(pts) - 1, 2):
        c.fill(segment(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], w), color)


def portal_marker(c, cx, cy, R, color):
    c.fill(ring(cx, cy, R * 0.62, R * 0.3), color[:3] + (0.3,), soft=R * 0.15)
    c.fill(ring(cx, cy, R * 0.62, R * 0.12), color)


def sun(c, cx, cy, r, color=(1, 0.92, 0.6, 1)):
    c.glow(cx, cy, r * 3, color[:3] + (0.55,), 2.0)
    c.fill(circle(cx, cy, r), color)


# ============================================================================ backgrounds

BG_W, BG_H = 540, 960


def hex_wash(c, R, color, alpha, seed):
    """Faint hexagon lattice with varying opacity."""
    def f(x, y):
        col, row = pixel_to_cell(x, y, R, 0, 0)
        cx, cy = offset_to_center(col, row, R, 0, 0)
        d = sd_hex(x - cx, y - cy, R * 0.92)
        edge = clamp01(1.0 - abs(d) / 1.6)
        k = hash2(col, row, seed)
        a = alpha * (0.25 + 0.75 * k) * (0.35 + 0.65 * edge) if d < 0 else alpha * 0.2 * edge
        return color[:3] + (a * (0.5 + 0.5 * math.sin(y / c.h * 3.1)),)
    c.shade(f)


def make_backgrounds():
    designs = [
        ("bg_menu.png", "backgroundsprite", "menu background", (0.05, 0.16, 0.20), (0.02, 0.05, 0.08),
         (0.45, 0.95, 0.75), 11),
        ("bg_levelselect_orus.png", "OrusBackground", "level-select background, main campaign",
         (0.04, 0.14, 0.12), (0.0, 0.024, 0.051), (0.40, 0.90, 0.55), 12),
        ("bg_levelselect_secret.png", "SecretBackground", "level-select background, secret campaign",
         (0.14, 0.06, 0.18), (0.0, 0.024, 0.051), (0.80, 0.45, 0.95), 13),
        ("bg_levelselect_crystal.png", "CrystalBackground", "level-select background, crystal campaign",
         (0.05, 0.12, 0.22), (0.0, 0.024, 0.051), (0.60, 0.90, 1.00), 14),
        ("bg_levelselect_bonus.png", "BonusBackground", "level-select background, bonus campaign",
         (0.20, 0.12, 0.04), (0.0, 0.024, 0.051), (1.00, 0.80, 0.35), 15),
        ("bg_puzzle.png", "PuzzleBackground", "puzzle background behind the map", (0.07, 0.09, 0.12),
         (0.03, 0.04, 0.06), (0.5, 0.6, 0.7), 16),
    ]
    for (name, logical, purpose, top, bot, accent, seed) in designs:
        c = Canvas(BG_W, BG_H, (0, 0, 0, 1))
        paint_sky(c, top + (1,), bot + (1,))
        c.glow(BG_W * 0.5, BG_H * 0.28, 420, accent + (0.12,), 2.0)
        hex_wash(c, 46 if "puzzle" not in name else 60, accent, 0.10 if "puzzle" not in name else 0.05, seed)
        if "puzzle" not in name:
            for i in range(26):
                x = hash2(i, 5, seed) * BG_W
                y = hash2(i, 6, seed) * BG_H
                c.glow(x, y, 10 + 26 * hash2(i, 7, seed), accent + (0.18,), 2.0)
        vignette(c, 0.55)
        save(c, name, "backgrounds", logical, purpose)

    # splash: emblem on dark
    c = Canvas(BG_W, BG_H, (0, 0, 0, 1))
    paint_sky(c, (0.03, 0.07, 0.09, 1), (0.0, 0.0, 0.0, 1))
    emblem(c, BG_W / 2, BG_H * 0.42, 1.4)
    draw_text(c, "HEXHEAL", BG_W / 2, BG_H * 0.62, 54, 11, (0.9, 1.0, 0.92, 1))
    save(c, "bg_splash.png", "backgrounds", "SplashBackground", "splash screen with the game's emblem and name")
    c = Canvas(512, 256)
    emblem(c, 110, 128, 0.75)
    draw_text(c, "HEXHEAL", 352, 100, 56, 11, (0.9, 1.0, 0.92, 1))
    save(c, "logo.png", "backgrounds", "Logo", "game emblem and name for the menu")


def emblem(c, cx, cy, s):
    """Seven hexagons: rot around, healing and a plant in the middle."""
    c.glow(cx, cy, 150 * s, (0.4, 0.9, 0.7, 0.35), 2.0)
    kinds = ["NormalRot", "AntiNormalRot", "FastRot", "AntiFastRot", "DevilRot", "AntiDevilRot"]
    R = 40 * s
    cellsd = {}
    for i, k in enumerate(kinds):
        a = -math.pi / 2 + math.pi / 3 * i + math.pi / 6
        cellsd[k] = (cx + SQRT3 * R * math.cos(a), cy + SQRT3 * R * math.sin(a))
    cellsd["GreenRot"] = (cx, cy)
    for k, (x, y) in cellsd.items():
        t = draw_tile(k, int(TILE_W * s * 0.55), int(TILE_H * s * 0.55))
        col = COLORS[k]
        c.paste(t, int(round(x - t.w / 2)), int(round(y - t.h / 2)), tint=col)


# ============================================================================ pictures (messages, tutorials)

PIC_W, PIC_H = 512, 384


def pic_base(seed, top=(0.10, 0.15, 0.20, 1), bottom=(0.04, 0.06, 0.09, 1)):
    c = Canvas(PIC_W, PIC_H)
    b = box(PIC_W / 2, PIC_H / 2, PIC_W / 2 - 4, PIC_H / 2 - 4, 28)
    c.fill(b, vgrad(top, bottom, 0, PIC_H))
    c.fill(subtract(b, box(PIC_W / 2, PIC_H / 2, PIC_W / 2 - 8, PIC_H / 2 - 8, 24)), (1, 1, 1, 0.12))
    return c


def board_pic(layout, R=30, oy=None, extra=None, seed=1):
    """layout: list of strings, one per row; letters pick kinds."""
    keys = {".": "DefaultRot", "g": "GreenRot", "n": "NormalRot", "m": "Normal2Rot", "f": "FastRot",
            "d": "DevilRot", "a": "AntiNormalRot", "b": "AntiNormal2Rot", "h": "AntiFastRot", "e": "AntiDevilRot",
            "x": "AntiDevilRotDeath", "p": "AntiAntiDevilRot", "s": "StoneRot", "t": "StoneRot2", "u": "StoneRot3",
            "c": "CrystalRot", "o": "DefaultRot"}
    rows = len(layout)
    cols = max(len(r) for r in layout)
    width = SQRT3 * R * (cols + 0.5)
    height = 1.5 * R * (rows - 1) + 2 * R
    ox = (PIC_W - width) / 2 + SQRT3 * R / 2
    oy = oy if oy is not None else (PIC_H - height) / 2 + R
    c = pic_base(seed)

    def kind_at(col, row):
        if 0 <= row < rows and 0 <= col < len(layout[row]):
            ch = layout[row][col]
            return keys.get(ch)
        return None
    draw_board(c, kind_at, R, ox, oy, (8, 8, PIC_W - 8, PIC_H - 8))
    # plants drawn larger on their cells
    for row in range(rows):
        for col in range(len(layout[row])):
            if layout[row][col] == "o":
                x, y = offset_to_center(col, row, R, ox, oy)
                portal_marker(c, x, y, R, PORTAL_COLORS["1"])
    if extra:
        extra(c, lambda col, row: offset_to_center(col, row, R, ox, oy), R)
    return c


def make_pictures():
    pics = []

    def ex_drop(c, at, R):
        x, y = at(3, 1)
        big_drop(c, x, y - 70, 0.8)
        arrow(c, x + 60, y - 120, x + 20, y - 30, 6)

    pics.append(("tutorial_drop.png", "tutorial_drop", "start message: tap a rot block to drop a healing drop",
                 ["..nnn..", ".nnann.", "..nnn..", "...g..."], ex_drop))

    def ex_kinds(c, at, R):
        # one drop over each kind: each heals only the rot of its own colour
        for (cc, rr) in ((1, 1), (5, 1)):
            x, y = at(cc, rr)
            big_drop(c, x, y - 86, 0.55)
            arrow(c, x, y - 58, x, y - 22, 5)
    pics.append(("tutorial_kinds.png", "tutorial_kinds", "start message: each kind of rot has its own healing",
                 ["nnn.mmm", "nan.mbm", "nnn.mmm", "...g..."], ex_kinds))

    def ex_plant(c, at, R):
        for (cc, rr) in ((2, 1), (5, 2)):
            x, y = at(cc, rr)
            c.glow(x, y, R * 1.8, (0.5, 1.0, 0.5, 0.45), 2.0)
    pics.append(("tutorial_plant.png", "tutorial_plant", "start message: save the plants from the rot",
                 ["nn.....", ".ng.n..", "nn...g.", "..n...."], ex_plant))

    def ex_fast(c, at, R):
        x0, y0 = at(1, 1)
        x1, y1 = at(5, 1)
        arrow(c, x0, y0 - R * 1.9, x1, y1 - R * 1.9, 7, (0.96, 0.85, 0.22, 1))
    pics.append(("tutorial_fast.png", "tutorial_fast", "start message: fast rot (yellow chevrons) overruns the others",
                 [".......", "ffffnnn", "fffnnn.", "...h..."], ex_fast))

    def ex_devil(c, at, R):
        x, y = at(3, 1)
        c.glow(x, y, R * 3, (1.0, 0.2, 0.2, 0.35), 2.0)
    pics.append(("tutorial_devil.png", "tutorial_devil", "start message: devil rot eats everything, slowly",
                 ["nn.g.ff", "ndddddf", ".ddedd.", "g.xxx.g"], ex_devil))
    pics.append(("tutorial_stone.png", "tutorial_stone", "start message: stones block the rot and refuse drops",
                 ["nn.s...", "nns.g..", "nnt.g..", "nnu...."], None))

    def ex_wave(c, at, R):
        x, y = at(5, 1)
        c.fill(ring(x, y, R * 0.9, 5), (0.93, 0.56, 0.16, 1))
        draw_text(c, "3", x + R * 1.6, y - R * 0.55, R * 1.1, 5, CREAM)
        x, y = at(1, 2)
        c.fill(ring(x, y, R * 0.9, 5), (0.36, 0.8, 0.36, 1))
        draw_text(c, "1", x + R * 1.6, y - R * 0.55, R * 1.1, 5, CREAM)
    pics.append(("tutorial_wave.png", "tutorial_wave", "start message: new rot and plants arrive in timed waves",
                 ["nn.....", "n......", ".......", "...g..."], ex_wave))

    def ex_portal(c, at, R):
        x0, y0 = at(1, 1)
        x1, y1 = at(5, 2)
        dashed_arc(c, x0, y0, x1, y1, -70, 5, PORTAL_COLORS["1"])
    pics.append(("tutorial_portal.png", "tutorial_portal", "start message: portals join distant blocks",
                 ["nn.....", "no.....", ".....o.", "....g.g"], ex_portal))

    def ex_crystal(c, at, R):
        x, y = at(3, 0)
        arrow(c, x + 70, y - 10, x + 12, y + 40, 6)
    pics.append(("tutorial_crystal.png", "tutorial_crystal", "start message: drag crystals to wall the rot off",
                 ["nn.c.g.", "nn.c..g", "nnc.g..", "nn.c..."], ex_crystal))

    def ex_hint(c, at, R):
        x, y = at(3, 1)
        c.fill(ring(x, y, R * 0.95, 6), (1, 0.9, 0.3, 1))
        bc = Canvas(128, 128)
        draw_bulb(bc)
        c.paste(bc, PIC_W - 140, 16, scale=1.0)
    pics.append(("msg_too_many_starts.png", "TooManyTimesLoseMassageSprite",
                 "message: press the hint button if you need help", ["nnnnn..", ".nnann.", "..n..g.", "g......"], ex_hint))

    def ex_hidden(c, at, R):
        x, y = at(3, 1)
        c.glow(x, y, R * 2.2, (1, 0.9, 0.4, 0.6), 1.8)
        hc = Canvas(128, 128)
        draw_hidden_block(hc)
        c.paste(hc, int(x - 40), int(y - 46), tint=(1, 0.85, 0.35, 1), scale=0.62)
    pics.append(("msg_hidden_block.png", "HiddenBlockFirstTimeMassageGeneralDescription",
                 "message: a hidden block found by healing", ["..aaa..", ".aa.aa.", "..aaa..", "g.....g"], ex_hidden))

    for (name, logical, purpose, layout, ex) in pics:
        c = board_pic(layout, extra=ex)
        save(c, name, "pictures", logical, purpose)

    # level button with its hidden-block icon
    c = pic_base(5)
    lb = Canvas(256, 296)
    hexbtn = hexagon(128, 148, 140)
    lb.fill(hexbtn, vgrad((0.40, 0.78, 0.70, 1), (0.12, 0.40, 0.42, 1), 10, 286))
    lb.fill(hex_ring(128, 148, 128, 8), (0.75, 1.0, 0.85, 1))
    draw_text(lb, "12", 128, 100, 80, 14, CREAM)
    pc = Canvas(128, 128)
    draw_plant_icon(True)(pc)
    for i in range(3):
        lb.paste(pc, 58 + i * 50 - 24, 196, scale=0.4)
    c.paste(lb, 120, 40, scale=1.0)
    hc = Canvas(128, 128)
    draw_hidden_block(hc)
    c.paste(hc, 300, 40, tint=(1, 0.85, 0.35, 1), scale=0.5)
    arrow(c, 420, 60, 370, 64, 6)
    save(c, "msg_hidden_block_button.png", "pictures", "HiddenBlockFirstTimeMassageLevelSelectButtonDescription",
         "message: the small icon on a level button shows a hidden block")

    c = pic_base(6)
    c.glow(PIC_W / 2, PIC_H / 2, 220, (1, 0.85, 0.3, 0.45), 2.0)
    for i in range(16):
        a = 2 * math.pi * i / 16
        c.fill(segment(PIC_W / 2 + 110 * math.cos(a), PIC_H / 2 + 110 * math.sin(a), PIC_W / 2 + 170 * math.cos(a),
                       PIC_H / 2 + 170 * math.sin(a), 8), (1, 0.9, 0.5, 0.6))
    tc = Canvas(128, 128)
    draw_trophy(tc)
    c.paste(tc, int(PIC_W / 2 - 96), int(PIC_H / 2 - 96), scale=1.5)
    save(c, "msg_achievement.png", "pictures", "AchievementAchievevedMassageSprite", "message: an achievement completed")

    worlds = [("World2Sprite", "2"), ("World3Sprite", "3"), ("World4Sprite", "4"), ("Worldc1Sprite", "C1"),
              ("Worldc2Sprite", "C2"), ("Worldc3Sprite", "C3"), ("Worldc4Sprite", "C4"), ("Worlds1Sprite", "S1"),
              ("Worlds2Sprite", "S2"), ("Worlds3Sprite", "S3")]
    accents = {"": (0.4, 0.9, 0.55), "C": (0.6, 0.9, 1.0), "S": (0.8, 0.45, 0.95)}
    for i, (logical, label) in enumerate(worlds):
        acc = accents[label[0] if label[0] in "CS" else ""]
        c = pic_base(20 + i, top=tuple(v * 0.25 for v in acc) + (1,))
        c.glow(PIC_W / 2, PIC_H / 2, 230, acc + (0.4,), 2.0)
        # an opening gate of hexagons
        for k in range(6):
            a = -math.pi / 2 + math.pi / 3 * k
            x, y = PIC_W / 2 + 118 * math.cos(a), PIC_H / 2 + 118 * math.sin(a)
            c.fill(hexagon(x, y, 44), acc + (0.35,))
            c.fill(hex_ring(x, y, 44, 5), acc + (0.9,))
        c.fill(hexagon(PIC_W / 2, PIC_H / 2, 80), (0.05, 0.07, 0.1, 0.9))
        c.fill(hex_ring(PIC_W / 2, PIC_H / 2, 80, 7), acc + (1,))
        draw_text(c, label, PIC_W / 2, PIC_H / 2 - 36, 72, 13, CREAM)
        save(c, "msg_world_%s.png" % label.lower(), "pictures", logical,
             "message: world %s opened" % label.lower())


# ============================================================================ story pages

def story_page(idx):
    c = Canvas(BG_W, BG_H, (0, 0, 0, 1))
    R = 34
    ox, oy = 0, 560
    H = lambda col, row, s=0: hash2(col, row, idx * 31 + s)

    def board(fn, light_top=0.55):
        draw_board(c, fn, R, ox, oy, (0, oy - R, BG_W, BG_H),
                   light=lambda x, y: light_top + (1 - light_top) * clamp01((y - oy) / 260.0))

    def dist(col, row, c0, r0):
        x, y = offset_to_center(col, row, 1, 0, 0)
        x0, y0 = offset_to_center(c0, r0, 1, 0, 0)
        return math.hypot(x - x0, y - y0)

    if idx == 0:   # a calm green land at dawn
        paint_sky(c, (0.30, 0.45, 0.70, 1), (1.0, 0.78, 0.55, 1), 0, oy)
        sun(c, 380, 420, 48)
        paint_hills(c, 520, 40, 0.012, 0.5, (0.18, 0.30, 0.28, 1))
        board(lambda col, row: "GreenRot" if H(col, row) < 0.35 else "DefaultRot")
    elif idx == 1:  # the rot arrives
        paint_sky(c, (0.25, 0.28, 0.45, 1), (0.85, 0.55, 0.40, 1), 0, oy)
        sun(c, 400, 440, 40, (1, 0.75, 0.45, 1))
        paint_hills(c, 520, 40, 0.012, 0.5, (0.16, 0.22, 0.24, 1))
        board(lambda col, row: "NormalRot" if dist(col, row, -1, 3) < 4.5 + H(col, row) * 1.5 else
              ("GreenRot" if H(col, row) < 0.35 else "DefaultRot"))
    elif idx == 2:  # rot everywhere
        paint_sky(c, (0.12, 0.08, 0.20, 1), (0.45, 0.22, 0.30, 1), 0, oy, stars=30)
        paint_hills(c, 520, 50, 0.015, 1.5, (0.12, 0.10, 0.16, 1))
        board(lambda col, row: "GreenRot" if H(col, row) < 0.08 else
              ("Normal2Rot" if dist(col, row, 7, 7) < 4 else "NormalRot" if H(col, row, 2) < 0.85 else "DefaultRot"))
    elif idx == 3:  # a healing drop falls
        paint_sky(c, (0.10, 0.10, 0.22, 1), (0.30, 0.25, 0.40, 1), 0, oy, stars=40)
        board(lambda col, row: "AntiNormalRot" if dist(col, row, 4, 2) < 1.2 else
              ("GreenRot" if H(col, row) < 0.1 else "NormalRot"))
        x, y = offset_to_center(4, 2, R, ox, oy)
        big_drop(c, x, 330, 2.2)
        for i in range(5):
            c.fill(segment(x - 40 + i * 20, 160 - i * 12, x - 40 + i * 20, 210 - i * 12, 4), (0.6, 0.85, 1, 0.5))
    elif idx == 4:  # the healing spreads
        paint_sky(c, (0.12, 0.16, 0.30, 1), (0.40, 0.45, 0.60, 1), 0, oy, stars=20)
        c.glow(BG_W / 2, 620, 320, (0.4, 0.7, 1.0, 0.35), 2.0)

        def f(col, row):
            d = dist(col, row, 4, 4)
            if d < 2.4:
                return "GreenRot" if H(col, row) < 0.3 else "DefaultRot"
            if d < 4.0:
                return "AntiNormalRot"
            return "NormalRot"
        board(f)
    elif idx == 5:  # the plants come back
        paint_sky(c, (0.35, 0.60, 0.85, 1), (0.85, 0.92, 0.85, 1), 0, oy)
        sun(c, 140, 300, 56, (1, 0.95, 0.7, 1))
        paint_hills(c, 530, 36, 0.010, 2.0, (0.25, 0.45, 0.35, 1))
        board(lambda col, row: "GreenRot" if H(col, row) < 0.55 else
              ("AntiNormalRot" if H(col, row, 3) < 0.08 else "DefaultRot"), 0.75)
    elif idx == 6:  # fast rot streaks in
        paint_sky(c, (0.20, 0.18, 0.10, 1), (0.70, 0.55, 0.20, 1), 0, oy)
        for i in range(7):
            y = 140 + i * 52
            c.fill(polyline([(40 + i * 30, y), (90 + i * 30, y + 26), (40 + i * 30, y + 52)], 10),
                   (0.96, 0.85, 0.22, 0.5))
        board(lambda col, row: "FastRot" if abs(row - (col * 0.55 - 1)) < 2.0 else
              ("NormalRot" if H(col, row) < 0.3 else ("GreenRot" if H(col, row) > 0.85 else "DefaultRot")))
    elif idx == 7:  # a crystal wall
        paint_sky(c, (0.08, 0.15, 0.25, 1), (0.45, 0.65, 0.75, 1), 0, oy)
        for i in range(6):
            x = 60 + i * 85
            s = 0.8 + 0.6 * hash2(i, 1, 7)
            gem = [(x, 480 - 160 * s), (x + 30 * s, 480 - 110 * s), (x + 22 * s, 500), (x - 22 * s, 500),
                   (x - 30 * s, 480 - 110 * s)]
            c.fill(polygon(gem), (0.75, 0.95, 1.0, 0.55))
            c.fill(polygon([gem[0], gem[1], (x, 500)]), (0.55, 0.85, 0.98, 0.5))
        board(lambda col, row: "CrystalRot" if col == 4 else
              ("NormalRot" if col < 4 else ("GreenRot" if H(col, row) < 0.4 else "DefaultRot")))
    elif idx == 8:  # the devil rot rises
        paint_sky(c, (0.10, 0.02, 0.03, 1), (0.45, 0.08, 0.08, 1), 0, oy)
        c.glow(BG_W / 2, 300, 280, (1.0, 0.2, 0.15, 0.5), 2.0)
        c.fill(ring(BG_W / 2, 300, 110, 14), (0.5, 0.05, 0.06, 1))
        c.fill(union(segment(BG_W / 2 - 60, 240, BG_W / 2 + 60, 360, 18), segment(BG_W / 2 - 60, 360, BG_W / 2 + 60, 240, 18)),
               (0.5, 0.05, 0.06, 1))
        board(lambda col, row: "DevilRot" if row < 3 + H(col, row) * 3 else
              ("NormalRot" if H(col, row) < 0.4 else "GreenRot" if H(col, row) > 0.8 else "DefaultRot"))
    elif idx == 9:  # golden light answers
        paint_sky(c, (0.20, 0.12, 0.08, 1), (0.80, 0.60, 0.30, 1), 0, oy)
        cx, cy = BG_W / 2, 330
        for i in range(16):
            a = 2 * math.pi * i / 16
            c.fill(segment(cx + 70 * math.cos(a), cy + 70 * math.sin(a), cx + 160 * math.cos(a), cy + 160 * math.sin(a), 10),
                   (1, 0.95, 0.7, 0.7))
        sun(c, cx, cy, 55, (1, 0.97, 0.8, 1))

        def f(col, row):
            d = dist(col, row, 4, 4)
            if d < 2.0:
                return "AntiDevilRot"
            if d < 3.2:
                return "AntiDevilRotDeath"
            return "DevilRot" if H(col, row) < 0.7 else "DefaultRot"
        board(f)
    elif idx == 10:  # portals
        paint_sky(c, (0.05, 0.06, 0.16, 1), (0.20, 0.18, 0.40, 1), 0, oy, stars=60)
        portal_set = {(1, 1), (7, 7)}

        board(lambda col, row: "DefaultRot" if (col, row) in portal_set else
              ("NormalRot" if col < 4 and row < 4 and H(col, row) < 0.8 else
               "GreenRot" if H(col, row) < 0.25 else "DefaultRot"))
        pts = [offset_to_center(cc, rr, R, ox, oy) for cc, rr in sorted(portal_set)]
        for (x, y) in pts:
            portal_marker(c, x, y, R * 1.4, PORTAL_COLORS["1"])
        dashed_arc(c, pts[0][0], pts[0][1], pts[1][0], pts[1][1], -160, 6, PORTAL_COLORS["1"][:3] + (0.8,), 18)
        for (x, y) in ((120, 200), (420, 160)):
            portal_marker(c, x, y, 70, PORTAL_COLORS["3"])
    elif idx == 11:  # stones under the moon
        paint_sky(c, (0.02, 0.03, 0.08, 1), (0.12, 0.15, 0.25, 1), 0, oy, stars=90)
        c.glow(400, 200, 160, (0.8, 0.85, 1.0, 0.3), 2.0)
        c.fill(subtract(circle(400, 200, 50), circle(420, 185, 44)), (0.95, 0.95, 0.85, 1))
        board(lambda col, row: ["StoneRot", "StoneRot2", "StoneRot3"][int(H(col, row, 4) * 3)]
              if H(col, row) < 0.35 else ("GreenRot" if H(col, row) > 0.85 else "DefaultRot"), 0.4)
    elif idx == 12:  # the great garden
        paint_sky(c, (0.40, 0.65, 0.90, 1), (1.0, 0.90, 0.70, 1), 0, oy)
        sun(c, BG_W / 2, 470, 70, (1, 0.9, 0.6, 1))
        paint_hills(c, 520, 50, 0.009, 0.2, (0.30, 0.55, 0.35, 1))
        paint_hills(c, 545, 30, 0.016, 1.2, (0.22, 0.45, 0.30, 1))
        board(lambda col, row: "GreenRot" if H(col, row) < 0.8 else "CrystalRot", 0.8)
    else:  # the ending: an emblem in a calm sky
        paint_sky(c, (0.05, 0.12, 0.18, 1), (0.35, 0.55, 0.55, 1), 0, oy, stars=30)
        emblem(c, BG_W / 2, 290, 1.3)
        board(lambda col, row: "GreenRot" if H(col, row) < 0.5 else "DefaultRot", 0.5)
    vignette(c, 0.5)
    return c


STORY = ["a calm green land at dawn", "the rot arrives", "rot everywhere", "a healing drop falls",
         "the healing spreads", "the plants come back", "fast rot streaks in", "a wall of crystals",
         "the devil rot rises", "a golden light answers", "portals join far places", "stones under the moon",
         "the great garden", "a quiet ending"]


def make_story():
    for i, what in enumerate(STORY):
        c = story_page(i)
        save(c, "story_%02d.png" % i, "story", "page%d" % i, "story page %d: %s" % (i, what))
        # thumbnail for the story page select
        t = Canvas(135, 240)
        t.paste(c, 0, 0, scale=0.25)
        save(t, "story_%02d_thumb.png" % i, "story", "thumb%d" % i, "story page %d thumbnail" % i)


# ============================================================================ contact sheet, manifest, readme

def contact_sheet(path):
    kinds = TILE_KINDS
    cols = 6
    rows = (len(kinds) + cols - 1) // cols
    c = Canvas(cols * 150 + 20, rows * 170 + 20, (0.1, 0.1, 0.12, 1))
    for i, k in enumerate(kinds):
        t = draw_tile(k)
        c.paste(t, 20 + (i % cols) * 150, 20 + (i // cols) * 170, tint=COLORS[k])
    c.save(path)


def write_manifest():
    path = os.path.join(ROOT, "content", "manifest.json")
    data = {}
    if os.path.exists(path):
        with open(path) as f:
            data = json.load(f)
    # one entry per tile name: its own tile (the cell's sprite, used by previews), the picture
    # the map shows (some tiles show a shared plant, stone or crystal picture), colour, preview
    mobile = {"GreenRot": "GreenRotMobileSprite", "StoneRot": "StoneRotMobileSprite",
              "StoneRot2": "StoneRotMobileSprite", "StoneRot3": "StoneRotMobileSprite",
              "AntiDevilRotDeath": "StoneRotMobileSprite", "CrystalRot": "CrystalMobileSprite",
              "DropPossibleTile": "CrystalMobileSprite", "DropNotPossibleTile": "CrystalMobileSprite"}
    cellmap = {}
    for k in TILE_KINDS:
        e = {"tile": MANIFEST["tiles"][k]["file"], "color": list(COLORS[k]), "pattern": cells.PATTERNS[k]}
        e["map_sprite"] = MANIFEST["sprites"][mobile[k]]["file"] if k in mobile else e["tile"]
        if k in MANIFEST.get("previews", {}):
            e["preview"] = MANIFEST["previews"][k]["file"]
        cellmap[k] = e
    MANIFEST["cells"] = cellmap
    data["art"] = MANIFEST
    data["art_note"] = ("Pictures marked tint are light grey or white and are drawn multiplied by the given colour "
                        "(tile colour, preview tint, portal group colour). Sizes are in pixels; tiles are pointy-top "
                        "hexagons 128x148 (circumradius 74). slice = 9-slice insets left, top, right, bottom.")
    with open(path, "w") as f:
        json.dump(data, f, indent=1, sort_keys=True)
        f.write("\n")


def write_readme():
    lines = ["# Art", "", "Every picture here is drawn by `%s` (procedural, standard-library Python; "
             "helpers in `tools/art/raster.py` and `tools/art/cells.py`). Regenerate with" % SCRIPT, "",
             "    python3 tools/art/make_art.py", "",
             "The script is deterministic: running it twice gives the same bytes. `content/manifest.json` "
             "(section `art`) maps the logical names the code uses to these files.", "",
             "## Cell colours and patterns", "",
             "Tiles are tint-ready: light grey with dark marks (rot kinds) or white marks and a white plus "
             "(healing kinds), multiplied by the kind colour when drawn. Each rot kind and its healing kind "
             "differ in pattern as well as colour.", "",
             "| Kind | Colour (RGB) | Pattern |", "|---|---|---|"]
    for k in TILE_KINDS:
        col = COLORS[k]
        lines.append("| %s | %.2f, %.2f, %.2f | %s |" % (k, col[0], col[1], col[2], cells.PATTERNS[k]))
    lines += ["", "## Files", "", "| File | Manifest name (art section.name) | What it is for | Made by |",
              "|---|---|---|---|"]
    for name, section, logical, purpose in README:
        lines.append("| %s | %s.%s | %s | %s |" % (name, section, logical, purpose, SCRIPT))
    with open(os.path.join(OUT, "README.md"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--sheet", help="also write a contact sheet of all tiles (tinted) to this path")
    ap.add_argument("--only", help="comma-separated groups to draw (tiles,sprites,portals,particles,icons,"
                                   "frames,backgrounds,pictures,story); manifest and README are then not written")
    ap.add_argument("--root", help="write into ROOT/content instead of the repository (for comparing runs)")
    args = ap.parse_args()
    global ROOT, OUT
    if args.root:
        ROOT = os.path.abspath(args.root)
        OUT = os.path.join(ROOT, "content", "art")
    os.makedirs(OUT, exist_ok=True)
    groups = [("tiles", make_tiles), ("sprites", make_mobile_sprites), ("portals", make_portals),
              ("particles", make_particles), ("icons", make_icons), ("frames", make_frames),
              ("backgrounds", make_backgrounds), ("pictures", make_pictures), ("story", make_story)]
    only = set(args.only.split(",")) if args.only else None
    for name, fn in groups:
        if only and name not in only:
            continue
        fn()
        print("drew", name, flush=True)
    if not only:
        write_manifest()
        write_readme()
    if args.sheet:
        contact_sheet(args.sheet)


if __name__ == "__main__":
    main()

"""Looks of the cell kinds: colour and pattern of every kind.

Tiles are drawn tint-ready: light grey with dark or white marks, meant to be multiplied
by the kind's colour (the tile map draws each tile's sprite tinted with its colour, and
growth and death previews tint the same sprite).  Rot kinds carry dark marks; healing kinds
carry white marks and a white plus in the centre.  Every kind also has its own pattern, so
no two kinds that meet in play depend on colour alone:

  NormalRot      dots                    AntiNormalRot   rings + plus
  Normal2Rot     diagonal stripes        AntiNormal2Rot  wavy lines + plus
  FastRot        double chevron          AntiFastRot     bars + plus
  DevilRot       cross in a circle       AntiDevilRot    sun rays + plus
  (spent)        AntiDevilRotDeath: dark broken sun ring
  AntiAntiDevilRot  diamonds + plus      AntiStoneRot    cross-hatch + plus
  StoneRot 1/2/3 cut stone with 1/2/3 pips   CrystalRot  faceted gem
  GreenRot       sprout                  DefaultRot      plain ground
"""

import math

from raster import sd_hex, sd_segment, sd_box, rot, clamp01, hash2, sd_polygon

# Colours (linear-ish sRGB floats, alpha).  Hues chosen from a colour-blind friendly set:
# orange / blue, yellow / lavender, purple / teal, dark red / cream.
COLORS = {
    "DefaultRot": (0.16, 0.19, 0.23, 1.0),
    "GreenRot": (0.36, 0.80, 0.36, 1.0),
    "NormalRot": (0.93, 0.56, 0.16, 1.0),
    "Normal2Rot": (0.78, 0.34, 0.82, 1.0),
    "FastRot": (0.96, 0.85, 0.22, 1.0),
    "DevilRot": (0.80, 0.13, 0.15, 1.0),
    "AntiNormalRot": (0.28, 0.62, 1.00, 1.0),
    "AntiNormal2Rot": (0.30, 0.88, 0.78, 1.0),
    "AntiFastRot": (0.72, 0.70, 1.00, 1.0),
    "AntiDevilRot": (1.00, 0.96, 0.72, 1.0),
    "AntiDevilRotDeath": (0.58, 0.55, 0.48, 1.0),
    "AntiAntiDevilRot": (1.00, 0.55, 0.72, 1.0),
    "AntiStoneRot": (0.78, 0.86, 0.92, 1.0),
    "StoneRot": (0.62, 0.62, 0.64, 1.0),
    "StoneRot2": (0.49, 0.49, 0.52, 1.0),
    "StoneRot3": (0.37, 0.37, 0.41, 1.0),
    "CrystalRot": (0.70, 0.95, 1.00, 1.0),
    "DropPossibleTile": (0.40, 1.00, 0.55, 0.60),
    "DropNotPossibleTile": (1.00, 0.30, 0.30, 0.60),
}

PATTERNS = {
    "DefaultRot": "plain ground, faint speckle",
    "GreenRot": "white sprout (stem and two leaves)",
    "NormalRot": "seven dark dots",
    "Normal2Rot": "dark diagonal stripes",
    "FastRot": "dark double chevron",
    "DevilRot": "dark cross inside a dark circle",
    "AntiNormalRot": "six white rings and a white plus",
    "AntiNormal2Rot": "two white wavy lines and a white plus",
    "AntiFastRot": "four white bars and a white plus",
    "AntiDevilRot": "white sun rays around a white plus",
    "AntiDevilRotDeath": "dark broken ring with stubs (spent sun)",
    "AntiAntiDevilRot": "six white diamonds and a white plus",
    "AntiStoneRot": "white cross-hatch and a white plus",
    "StoneRot": "cut stone with one dark pip",
    "StoneRot2": "cut stone with two dark pips",
    "StoneRot3": "cut stone with three dark pips",
    "CrystalRot": "bright faceted gem",
    "DropPossibleTile": "hex outline with a check mark",
    "DropNotPossibleTile": "hex outline with a cross",
}

# every kind that has a tile (cell kinds, the spent AntiDevilRot, the drop previews)
TILE_KINDS = ["DefaultRot", "GreenRot", "FastRot", "NormalRot", "StoneRot", "StoneRot2", "StoneRot3",
              "DevilRot", "Normal2Rot", "AntiNormalRot", "AntiFastRot", "AntiStoneRot", "AntiDevilRot",
              "AntiAntiDevilRot", "AntiNormal2Rot", "CrystalRot", "AntiDevilRotDeath",
              "DropPossibleTile", "DropNotPossibleTile"]

DARK = 0.40
BRIGHT = 1.0
INNER = 0.80  # marks stay inside this hexagon (circumradius units)


def _circles(u, v, centres, r):
    return min(math.hypot(u - cx, v - cy) for cx, cy in centres) - r


def _ring_pts(n, rad, ang0):
    return [(rad * math.cos(ang0 + 2 * math.pi * i / n), rad * math.sin(ang0 + 2 * math.pi * i / n)) for i in range(n)]


DOTS = [(0.0, 0.0)] + _ring_pts(6, 0.47, math.pi / 6)
RINGS = _ring_pts(6, 0.50, math.pi / 6)
DIAMONDS = _ring_pts(6, 0.52, 0.0)
RAYS = _ring_pts(8, 1.0, math.pi / 8)


def _plus(u, v, arm=0.27, w=0.085):
    return min(sd_box(u, v, arm, w, w * 0.6), sd_box(u, v, w, arm, w * 0.6))


def _inner(u, v):
    return sd_hex(u, v, INNER)


def marks(kind, u, v):
    """Return (dark distance, bright distance) in circumradius units; None when absent."""
    if kind == "NormalRot":
        return _circles(u, v, DOTS, 0.14), None
    if kind == "Normal2Rot":
        s = (u - v) * 0.70710678
        P = 0.30
        d = abs((s % P) - P / 2) - 0.055
        return max(d, _inner(u, v)), None
    if kind == "FastRot":
        d = 9.0
        for x0 in (-0.22, 0.18):
            d = min(d, sd_segment(u, v, x0 - 0.16, -0.34, x0 + 0.14, 0.0),
                    sd_segment(u, v, x0 + 0.14, 0.0, x0 - 0.16, 0.34))
        return d - 0.075, None
    if kind == "DevilRot":
        d = min(sd_segment(u, v, -0.30, -0.30, 0.30, 0.30), sd_segment(u, v, -0.30, 0.30, 0.30, -0.30)) - 0.075
        d = min(d, abs(math.hypot(u, v) - 0.58) - 0.05)
        return d, None
    if kind == "AntiNormalRot":
        d = min(abs(math.hypot(u - cx, v - cy) - 0.11) - 0.035 for cx, cy in RINGS)
        return None, min(d, _plus(u, v))
    if kind == "AntiNormal2Rot":
        d = 9.0
        for vc in (-0.47, 0.47):
            d = min(d, abs(v - vc - 0.06 * math.sin(u * 14.0)) - 0.04)
        d = max(d, sd_hex(u, v, 0.74))
        return None, min(d, _plus(u, v))
    if kind == "AntiFastRot":
        d = min(sd_box(u, v - vc, 0.24, 0.035, 0.03) for vc in (-0.56, -0.42, 0.42, 0.56))
        return None, min(d, _plus(u, v))
    if kind == "AntiDevilRot":
        d = min(sd_segment(u, v, rx * 0.40, ry * 0.40, rx * 0.64, ry * 0.64) for rx, ry in RAYS) - 0.045
        return None, min(d, _plus(u, v, 0.24))
    if kind == "AntiDevilRotDeath":
        a = math.atan2(v, u)
        ringd = abs(math.hypot(u, v) - 0.34) - 0.045
        gap = abs(((a / (2 * math.pi) * 6.0) % 1.0) - 0.5) * 2.0 - 0.22  # six breaks
        ringd = max(ringd, -gap * 0.34)
        stubs = min(sd_segment(u, v, rx * 0.46, ry * 0.46, rx * 0.56, ry * 0.56) for rx, ry in RAYS) - 0.04
        return min(ringd, stubs), None
    if kind == "AntiAntiDevilRot":
        d = min((abs(u - cx) + abs(v - cy)) * 0.7071 - 0.075 for cx, cy in DIAMONDS)
        return None, min(d, _plus(u, v))
    if kind == "AntiStoneRot":
        P = 0.26
        a = abs(((u + v) * 0.7071 % P) - P / 2) - 0.022
        b = abs(((u - v) * 0.7071 % P) - P / 2) - 0.022
        d = max(min(a, b), _inner(u, v))
        return None, min(d, _plus(u, v))
    if kind in ("StoneRot", "StoneRot2", "StoneRot3"):
        n = {"StoneRot": 1, "StoneRot2": 2, "StoneRot3": 3}[kind]
        # facet lines from the plateau's corners to the outer corners
        d = 9.0
        for i in range(6):
            a = -math.pi / 2 + math.pi / 3 * i
            ca, sa = math.cos(a), math.sin(a)
            d = min(d, sd_segment(u, v, ca * 0.52, sa * 0.52, ca * 0.95, sa * 0.95))
        d = min(d - 0.02, abs(sd_hex(u, v, 0.52)) - 0.025)
        xs = {1: [0.0], 2: [-0.15, 0.15], 3: [-0.24, 0.0, 0.24]}[n]
        d = min(d, _circles(u, v, [(x, 0.0) for x in xs], 0.085))
        return d, None
    if kind == "CrystalRot":
        gem = [(0.0, -0.58), (0.36, -0.22), (0.24, 0.52), (-0.24, 0.52), (-0.36, -0.22)]
        outline = abs(sd_polygon(u, v, gem)) - 0.04
        facets = min(sd_segment(u, v, 0.0, -0.58, 0.0, 0.52), sd_segment(u, v, -0.36, -0.22, 0.36, -0.22),
                     sd_segment(u, v, -0.36, -0.22, 0.0, 0.52), sd_segment(u, v, 0.36, -0.22, 0.0, 0.52)) - 0.02
        return facets if sd_polygon(u, v, gem) < 0 else None, outline
    if kind == "GreenRot":
        return None, sprout(u, v)
    if kind == "DropPossibleTile":
        d = min(sd_segment(u, v, -0.30, 0.02, -0.08, 0.26), sd_segment(u, v, -0.08, 0.26, 0.34, -0.24)) - 0.08
        return None, min(d, abs(sd_hex(u, v, 0.86)) - 0.05)
    if kind == "DropNotPossibleTile":
        d = min(sd_segment(u, v, -0.28, -0.28, 0.28, 0.28), sd_segment(u, v, -0.28, 0.28, 0.28, -0.28)) - 0.08
        return None, min(d, abs(sd_hex(u, v, 0.86)) - 0.05)
    return None, None


def _leaf(u, v, bx, by, tx, ty, width):
    L = math.hypot(tx - bx, ty - by)
    ang = math.atan2(ty - by, tx - bx)
    hw = width / 2.0
    R = (L * L / 4.0 + hw * hw) / (2.0 * hw)
    off = R - hw
    px, py = rot(u - bx, v - by, ang)
    px -= L / 2.0
    return max(math.hypot(px, py - off) - R, math.hypot(px, py + off) - R)


def sprout(u, v):
    stem = sd_segment(u, v, 0.0, 0.50, 0.0, -0.05) - 0.055
    l1 = _leaf(u, v, 0.0, 0.02, -0.46, -0.30, 0.26)
    l2 = _leaf(u, v, 0.0, -0.08, 0.42, -0.44, 0.24)
    return min(stem, l1, l2)


def tile_value(kind, u, v, pw):
    """Grey value and alpha of a tile at local point (u, v); pw = one pixel in local units."""
    d_out = sd_hex(u, v, 1.0)
    alpha = clamp01(0.5 - d_out / pw)
    if alpha <= 0.0:
        return 0.0, 0.0
    if kind in ("DropPossibleTile", "DropNotPossibleTile"):
        val, alpha2 = 1.0, 0.28
        dk, br = marks(kind, u, v)
        c = clamp01(0.5 - br / pw)
        return 1.0, alpha * (alpha2 + (1 - alpha2) * c)
    r2 = u * u + v * v
    val = 0.80 + 0.12 * (1.0 - r2)
    if kind == "DefaultRot":
        n = hash2(int((u + 2) * 14), int((v + 2) * 14), 7)
        val += (n - 0.5) * 0.06
    if kind in ("StoneRot", "StoneRot2", "StoneRot3"):
        # plateau lighter, lower-right facets darker: a cut stone lit from the top left
        if sd_hex(u, v, 0.52) > 0:
            val -= 0.10 * clamp01(0.5 + (u + v) * 0.8)
        else:
            val += 0.06
    if kind == "CrystalRot":
        val = 0.88 + 0.10 * (1.0 - r2)
    # bevel: darker rim, lighter top-left edge
    e = -d_out
    rim = clamp01(1.0 - e / 0.10)
    shade = 0.72 if (u + v) > 0 else 0.88
    val = val * (1.0 - rim) + val * shade * rim
    dk, br = marks(kind, u, v)
    if dk is not None:
        c = clamp01(0.5 - dk / pw)
        val = val + (DARK - val) * c
    if br is not None:
        c = clamp01(0.5 - br / pw)
        # a soft dark halo keeps white marks readable on light tints
        h = clamp01(0.5 - (br - 0.035) / (pw * 2.5)) * 0.5
        val = val * (1 - h) + 0.55 * h
        val = val + (BRIGHT - val) * c
    # thin dark seam at the very edge
    seam = clamp01(1.0 - e / (pw * 2.0))
    val *= 1.0 - 0.35 * seam
    return val, alpha


def mark_value(kind, u, v, pw):
    """Marks only (for previews): white where either mark is, alpha from coverage."""
    dk, br = marks(kind, u, v)
    best = 9.0
    if dk is not None:
        best = min(best, dk)
    if br is not None:
        best = min(best, br)
    return clamp01(0.5 - best / pw)

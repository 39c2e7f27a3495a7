"""Tiny software rasteriser for the game's procedural art (standard library only).

Shapes are signed distance functions in pixel units (negative inside).  Coverage of a
pixel is taken from the distance at its centre over a one-pixel ramp, which gives clean
antialiased edges without supersampling; gradients and textures are evaluated per pixel.
Pixels are kept premultiplied in floats and written as 8-bit RGBA PNG.
"""

import math
import struct
import zlib

SQRT3 = math.sqrt(3.0)
K1, K2, K3 = -0.8660254037844386, 0.5, 0.5773502691896258


# --------------------------------------------------------------------------- PNG

def write_png(path, w, h, rgba_bytes):
    """Write 8-bit RGBA pixels (bytes, row-major, top row first) as a PNG file."""
    raw = bytearray()
    stride = w * 4
    for y in range(h):
        raw.append(0)  # filter type: none
        raw += rgba_bytes[y * stride:(y + 1) * stride]

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def read_png(path):
    """Read back a PNG written by write_png (8-bit RGBA, filter 0 or any standard filter)."""
    with open(path, "rb") as f:
        data = f.read()
    pos = 8
    idat = b""
    w = h = 0
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        tag = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]
        if tag == b"IHDR":
            w, h = struct.unpack(">II", body[:8])
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    out = bytearray(w * h * 4)
    stride = w * 4
    prev = bytearray(stride)
    for y in range(h):
        ft = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if ft == 1:
                line[i] = (line[i] + a) & 255
            elif ft == 2:
                line[i] = (line[i] + b) & 255
            elif ft == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ft == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return w, h, out


# --------------------------------------------------------------------------- maths

def clamp01(x):
    return 0.0 if x < 0.0 else (1.0 if x > 1.0 else x)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def smoothstep(e0, e1, x):
    t = clamp01((x - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def hash2(ix, iy, seed=0):
    """Deterministic integer hash of a lattice point, in [0, 1)."""
    n = (ix * 374761393 + iy * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    n ^= n >> 16
    return (n & 0xFFFFFF) / float(0x1000000)


def value_noise(x, y, seed=0):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = hash2(ix, iy, seed)
    b = hash2(ix + 1, iy, seed)
    c = hash2(ix, iy + 1, seed)
    d = hash2(ix + 1, iy + 1, seed)
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy


def fbm(x, y, seed=0, octaves=4):
    s, amp, tot = 0.0, 0.5, 0.0
    for o in range(octaves):
        s += amp * value_noise(x, y, seed + o * 17)
        tot += amp
        x, y, amp = x * 2.03, y * 2.03, amp * 0.5
    return s / tot


# --------------------------------------------------------------------------- distances

def sd_hex_flat(x, y, r):
    """Hexagon with inradius r, flat edges at y = +-r."""
    x, y = abs(x), abs(y)
    d = K1 * x + K2 * y
    if d < 0.0:
        x -= 2.0 * d * K1
        y -= 2.0 * d * K2
    cx = K3 * r
    x -= -cx if x < -cx else (cx if x > cx else x)
    y -= r
    l = math.hypot(x, y)
    return l if y > 0.0 else -l


def sd_hex(u, v, R):
    """Pointy-top hexagon with circumradius R (vertices up and down)."""
    return sd_hex_flat(v, u, R * 0.8660254037844386)


def sd_segment(px, py, ax, ay, bx, by):
    pax, pay, bax, bay = px - ax, py - ay, bx - ax, by - ay
    bb = bax * bax + bay * bay
    h = 0.0 if bb == 0.0 else clamp01((pax * bax + pay * bay) / bb)
    return math.hypot(pax - bax * h, pay - bay * h)


def sd_box(px, py, hw, hh, r=0.0):
    qx, qy = abs(px) - hw + r, abs(py) - hh + r
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def sd_polygon(px, py, pts):
    n = len(pts)
    d = (px - pts[0][0]) ** 2 + (py - pts[0][1]) ** 2
    s = 1.0
    j = n - 1
    for i in range(n):
        ex, ey = pts[j][0] - pts[i][0], pts[j][1] - pts[i][1]
        wx, wy = px - pts[i][0], py - pts[i][1]
        ee = ex * ex + ey * ey
        h = clamp01((wx * ex + wy * ey) / ee) if ee else 0.0
        bx, by = wx - ex * h, wy - ey * h
        dd = bx * bx + by * by
        if dd < d:
            d = dd
        c1 = py >= pts[i][1]
        c2 = py < pts[j][1]
        c3 = ex * wy > ey * wx
        if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
            s = -s
        j = i
    return s * math.sqrt(d)


def sd_ellipse(px, py, a, b):
    """Cheap ellipse distance (exact on the axes, good enough for antialiasing)."""
    k = math.hypot(px / a, py / b)
    if k == 0.0:
        return -min(a, b)
    k1 = math.hypot(px / (a * a), py / (b * b))
    return k * (k - 1.0) / k1 if k1 else -min(a, b)


def rot(px, py, ang):
    c, s = math.cos(ang), math.sin(ang)
    return c * px + s * py, -s * px + c * py


def star_points(cx, cy, ro, ri, n, ang0=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = ang0 + math.pi * i / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def hex_points(cx, cy, R, pointy=True):
    off = -math.pi / 2 if pointy else 0.0
    return [(cx + R * math.cos(off + math.pi / 3 * i), cy + R * math.sin(off + math.pi / 3 * i)) for i in range(6)]


# --------------------------------------------------------------------------- canvas

class Shape:
    """A distance function with a pixel bounding box (x0, y0, x1, y1)."""

    def __init__(self, fn, bb):
        self.fn = fn
        self.bb = bb

    def __call__(self, x, y):
        return self.fn(x, y)


def _bb(cx, cy, rx, ry, pad=2):
    return (cx - rx - pad, cy - ry - pad, cx + rx + pad, cy + ry + pad)


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, _bb(cx, cy, r, r))


def ring(cx, cy, r, w):
    return Shape(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2, _bb(cx, cy, r + w, r + w))


def hexagon(cx, cy, R):
    return Shape(lambda x, y: sd_hex(x - cx, y - cy, R), _bb(cx, cy, R, R))


def hex_ring(cx, cy, R, w):
    return Shape(lambda x, y: abs(sd_hex(x - cx, y - cy, R)) - w / 2, _bb(cx, cy, R + w, R + w))


def box(cx, cy, hw, hh, r=0.0):
    return Shape(lambda x, y: sd_box(x - cx, y - cy, hw, hh, r), _bb(cx, cy, hw, hh))


def segment(ax, ay, bx, by, w):
    return Shape(lambda x, y: sd_segment(x, y, ax, ay, bx, by) - w / 2,
                 (min(ax, bx) - w - 2, min(ay, by) - w - 2, max(ax, bx) + w + 2, max(ay, by) + w + 2))


def polyline(pts, w):
    segs = list(zip(pts[:-1], pts[1:]))

    def f(x, y):
        return min(sd_segment(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - w / 2
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return Shape(f, (min(xs) - w - 2, min(ys) - w - 2, max(xs) + w + 2, max(ys) + w + 2))


def polygon(pts):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return Shape(lambda x, y: sd_polygon(x, y, pts), (min(xs) - 2, min(ys) - 2, max(xs) + 2, max(ys) + 2))


def ellipse(cx, cy, a, b, ang=0.0):
    def f(x, y):
        px, py = rot(x - cx, y - cy, ang)
        return sd_ellipse(px, py, a, b)
    m = max(a, b)
    return Shape(f, _bb(cx, cy, m, m))


def union(*shapes):
    xs0 = min(s.bb[0] for s in shapes)
    ys0 = min(s.bb[1] for s in shapes)
    xs1 = max(s.bb[2] for s in shapes)
    ys1 = max(s.bb[3] for s in shapes)
    return Shape(lambda x, y: min(s(x, y) for s in shapes), (xs0, ys0, xs1, ys1))


def subtract(a, b):
    return Shape(lambda x, y: max(a(x, y), -b(x, y)), a.bb)


def intersect(a, b):
    bb = (max(a.bb[0], b.bb[0]), max(a.bb[1], b.bb[1]), min(a.bb[2], b.bb[2]), min(a.bb[3], b.bb[3]))
    return Shape(lambda x, y: max(a(x, y), b(x, y)), bb)


def grow(a, d):
    return Shape(lambda x, y: a(x, y) - d, (a.bb[0] - d, a.bb[1] - d, a.bb[2] + d, a.bb[3] + d))


def leaf(bx, by, tx, ty, width):
    """A pointed leaf from base (bx, by) to tip (tx, ty): the lens of two circles."""
    L = math.hypot(tx - bx, ty - by)
    ang = math.atan2(ty - by, tx - bx)
    hw = width / 2.0
    # circles through base and tip whose lens has half-width hw
    R = (L * L / 4.0 + hw * hw) / (2.0 * hw)
    off = R - hw

    def f(x, y):
        px, py = rot(x - bx, y - by, ang)
        px -= L / 2.0
        d1 = math.hypot(px, py - off) - R
        d2 = math.hypot(px, py + off) - R
        return max(d1, d2)
    m = L + width
    return Shape(f, (min(bx, tx) - width - 2, min(by, ty) - width - 2, max(bx, tx) + width + 2, max(by, ty) + width + 2))


class Canvas:
    def __init__(self, w, h, bg=(0.0, 0.0, 0.0, 0.0)):
        self.w, self.h = w, h
        r, g, b, a = bg
        self.px = [r * a, g * a, b * a, a] * (w * h)

    # -- compositing -------------------------------------------------------
    def blend(self, i, r, g, b, a):
        if a <= 0.0:
            return
        p = self.px
        k = 4 * i
        ia = 1.0 - a
        p[k] = r * a + p[k] * ia
        p[k + 1] = g * a + p[k + 1] * ia
        p[k + 2] = b * a + p[k + 2] * ia
        p[k + 3] = a + p[k + 3] * ia

    def add(self, i, r, g, b, a):
        """Additive light (keeps alpha at least a)."""
        p = self.px
        k = 4 * i
        p[k] = min(1.0, p[k] + r * a)
        p[k + 1] = min(1.0, p[k + 1] + g * a)
        p[k + 2] = min(1.0, p[k + 2] + b * a)
        p[k + 3] = min(1.0, max(p[k + 3], a))

    def _range(self, bb):
        x0 = max(0, int(math.floor(bb[0])))
        y0 = max(0, int(math.floor(bb[1])))
        x1 = min(self.w, int(math.ceil(bb[2])) + 1)
        y1 = min(self.h, int(math.ceil(bb[3])) + 1)
        return x0, y0, x1, y1

    def fill(self, shape, color, bb=None, soft=1.0, additive=False):
        """Fill a shape. color is an (r, g, b, a) tuple or a function (x, y) -> tuple.
        soft widens the edge ramp (pixels) for glows."""
        x0, y0, x1, y1 = self._range(bb or shape.bb)
        fn = shape.fn
        const = not callable(color)
        w = self.w
        op = self.add if additive else self.blend
        for y in range(y0, y1):
            fy = y + 0.5
            row = y * w
            for x in range(x0, x1):
                d = fn(x + 0.5, fy)
                c = 0.5 - d / soft
                if c <= 0.0:
                    continue
                if c > 1.0:
                    c = 1.0
                col = color if const else color(x + 0.5, fy)
                op(row + x, col[0], col[1], col[2], col[3] * c)

    def shade(self, fn, bb=None):
        """Composite fn(x, y) -> (r, g, b, a) over every pixel of the box."""
        x0, y0, x1, y1 = self._range(bb or (0, 0, self.w, self.h))
        w = self.w
        for y in range(y0, y1):
            fy = y + 0.5
            row = y * w
            for x in range(x0, x1):
                col = fn(x + 0.5, fy)
                if col is not None:
                    self.blend(row + x, col[0], col[1], col[2], col[3])

    def glow(self, cx, cy, r, color, power=2.0):
        """Soft radial light, additive."""
        x0, y0, x1, y1 = self._range(_bb(cx, cy, r, r))
        w = self.w
        for y in range(y0, y1):
            row = y * w
            for x in range(x0, x1):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / r
                if d >= 1.0:
                    continue
                self.add(row + x, color[0], color[1], color[2], color[3] * (1.0 - d) ** power)

    def shadow(self, shape, offset=(0, 3), blur=6.0, alpha=0.35):
        s = Shape(lambda x, y: shape(x - offset[0], y - offset[1]),
                  (shape.bb[0] + offset[0] - blur, shape.bb[1] + offset[1] - blur,
                   shape.bb[2] + offset[0] + blur, shape.bb[3] + offset[1] + blur))
        self.fill(grow(s, blur * 0.3), (0, 0, 0, alpha), soft=blur)

    def paste(self, other, ox, oy, tint=(1, 1, 1, 1), scale=1.0):
        """Composite another canvas at (ox, oy), bilinear when scaled."""
        tw, th = int(round(other.w * scale)), int(round(other.h * scale))
        op = other.px
        for y in range(max(0, oy), min(self.h, oy + th)):
            sy = (y - oy + 0.5) / scale - 0.5
            for x in range(max(0, ox), min(self.w, ox + tw)):
                sx = (x - ox + 0.5) / scale - 0.5
                ix, iy = int(math.floor(sx)), int(math.floor(sy))
                fx, fy = sx - ix, sy - iy
                acc = [0.0, 0.0, 0.0, 0.0]
                for (xx, yy, wt) in ((ix, iy, (1 - fx) * (1 - fy)), (ix + 1, iy, fx * (1 - fy)),
                                     (ix, iy + 1, (1 - fx) * fy), (ix + 1, iy + 1, fx * fy)):
                    if 0 <= xx < other.w and 0 <= yy < other.h and wt > 0:
                        k = 4 * (yy * other.w + xx)
                        for c in range(4):
                            acc[c] += op[k + c] * wt
                a = acc[3] * tint[3]
                if a <= 0.0:
                    continue
                # premultiplied source: un-premultiply for blend
                inv = 1.0 / acc[3] if acc[3] > 0 else 0.0
                self.blend(y * self.w + x, acc[0] * inv * tint[0], acc[1] * inv * tint[1], acc[2] * inv * tint[2], a)

    # -- output ------------------------------------------------------------
    def to_bytes(self):
        out = bytearray(self.w * self.h * 4)
        p = self.px
        for i in range(self.w * self.h):
            k = 4 * i
            a = p[k + 3]
            if a <= 0.0:
                continue  # fully transparent: keep 0,0,0,0
            inv = 1.0 / a
            out[k] = int(clamp01(p[k] * inv) * 255.0 + 0.5)
            out[k + 1] = int(clamp01(p[k + 1] * inv) * 255.0 + 0.5)
            out[k + 2] = int(clamp01(p[k + 2] * inv) * 255.0 + 0.5)
            out[k + 3] = int(clamp01(a) * 255.0 + 0.5)
        return out

    def save(self, path):
        write_png(path, self.w, self.h, self.to_bytes())

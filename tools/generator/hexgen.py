"""Puzzle layouts on hexagons, built from symmetric pieces, and the puzzle-file writer.

Cells are handled in doubled coordinates (X, Y): Y is the row, X is twice the horizontal position of the
cell's centre (so X and Y always have the same parity). Symmetries act on these, and `to_puzzle` turns the
cells into the game's offset rows (odd rows shifted half a cell toward +x) with row 0 at the bottom.
"""
import json
import random

ROT60 = None  # defined below


def cube(X, Y):
    q = (X - Y) // 2
    r = Y
    return q, r, -q - r


def doubled(q, r):
    return 2 * q + r, r


def dist(a, b):
    qa, ra, _ = cube(*a)
    qb, rb, _ = cube(*b)
    dq, dr = qa - qb, ra - rb
    return (abs(dq) + abs(dr) + abs(dq + dr)) // 2


def rot60(c):
    q, r, s = cube(*c)
    return doubled(-r, -s)


def mirror_x(c):
    return (-c[0], c[1])


def mirror_y(c):
    return (c[0], -c[1])


def group(name):
    """The symmetry group as a list of maps from a cell to its images."""
    ident = lambda c: c
    def rots(k):
        maps = [ident]
        for _ in range(5):
            f = maps[-1]
            maps.append(lambda c, f=f: rot60(f(c)))
        return maps[::6 // k]
    if name == "C6":
        return rots(6)
    if name == "C3":
        return rots(3)
    if name == "C2":
        return [ident, lambda c: (-c[0], -c[1])]
    if name == "D1":
        return [ident, mirror_x]
    if name == "D2":
        return [ident, mirror_x, mirror_y, lambda c: (-c[0], -c[1])]
    if name == "D3":
        return rots(3) + [lambda c, f=f: mirror_x(f(c)) for f in rots(3)]
    if name == "D6":
        return rots(6) + [lambda c, f=f: mirror_x(f(c)) for f in rots(6)]
    raise ValueError(name)


def orbit(c, sym):
    out = []
    for g in group(sym):
        d = g(c)
        if d not in out:
            out.append(d)
    return out


NEIGHBOUR_STEPS = [(2, 0), (-2, 0), (1, 1), (-1, 1), (1, -1), (-1, -1)]


def board(shape, R, W=None, hole=0):
    """Cells of a board: 'hex' (radius R), 'rect' (half-width W cells, half-height R rows)."""
    cells = set()
    for Y in range(-R, R + 1):
        for X in range(-4 * R - 4 * (W or 0) - 2, 4 * R + 4 * (W or 0) + 3):
            if (X - Y) % 2:
                continue
            c = (X, Y)
            if shape == "hex":
                if dist(c, (0, 0)) <= R and dist(c, (0, 0)) >= hole:
                    cells.add(c)
            elif shape == "rect":
                if abs(X) <= 2 * W - (Y % 2) and dist(c, (0, 0)) >= hole:
                    cells.add(c)
    return cells


TOKENS = {"DefaultRot": "_", "GreenRot": "G", "NormalRot": "N", "Normal2Rot": "M", "FastRot": "F",
          "DevilRot": "V", "StoneRot": "S", "StoneRot2": "S2", "StoneRot3": "S3", "CrystalRot": "C"}


def to_rows(cells, tiles):
    """Offset rows (top first) for a set of doubled cells and a map cell -> token."""
    Ys = [c[1] for c in cells]
    ymin = min(Ys)
    shift = 0 if ymin % 2 == 0 else 1  # keep row parity: X must match the offset rule of the game rows
    conv = {}
    for (X, Y) in cells:
        y = Y - ymin
        Xs = X + shift
        # centre x of game cell (col, y) is col + 0.5 * (y & 1); doubled: 2 * col + (y & 1)
        if (Xs - (y & 1)) % 2:
            raise AssertionError("parity")
        conv[(X, Y)] = ((Xs - (y & 1)) // 2, y)
    xmin = min(v[0] for v in conv.values())
    conv = {k: (v[0] - xmin, v[1]) for k, v in conv.items()}
    cols = max(v[0] for v in conv.values()) + 1
    rows = max(v[1] for v in conv.values()) + 1
    grid = [["." for _ in range(cols)] for _ in range(rows)]
    for c, (x, y) in conv.items():
        grid[y][x] = tiles.get(c, "_")
    lines = []
    for y in range(rows - 1, -1, -1):
        row = grid[y]
        while row and row[-1] == ".":
            row = row[:-1]
        lines.append((" " if y % 2 else "") + " ".join(row))
    return lines, conv


def dump_puzzle(doc):
    """The one layout of the campaign files (the solver writes the same)."""
    out = ["{"]
    items = list(doc.items())
    for i, (k, v) in enumerate(items):
        tail = "," if i + 1 < len(items) else ""
        if isinstance(v, list) and v:
            out.append("  %s: [" % json.dumps(k))
            for j, e in enumerate(v):
                out.append("    " + json.dumps(e, ensure_ascii=False, separators=(",", ":")).replace(",", ",")
                           + ("," if j + 1 < len(v) else ""))
            out.append("  ]" + tail)
        else:
            out.append("  %s: %s%s" % (json.dumps(k), json.dumps(v, ensure_ascii=False), tail))
    out.append("}")
    return "\n".join(out) + "\n"


class Layout:
    """A puzzle being put together: board cells, painted tokens, wave times and portal groups."""

    def __init__(self, cells, sym):
        self.cells = set(cells)
        self.sym = sym
        self.tiles = {}
        self.times = {}

    def free(self, c):
        return c in self.cells and c not in self.tiles

    def put(self, c, token, t=0.0, use_orbit=True):
        cs = orbit(c, self.sym) if use_orbit else [c]
        for d in cs:
            if d in self.cells:
                self.tiles[d] = token
                if t:
                    self.times[d] = t
        return cs

    def remove(self, c):
        for d in orbit(c, self.sym):
            self.cells.discard(d)
            self.tiles.pop(d, None)

    def build(self, number, world, brush, extra=None):
        rows, conv = to_rows(self.cells, self.tiles)
        waves = [[conv[c][0], conv[c][1], t] for c, t in sorted(self.times.items(), key=lambda kv: conv[kv[0]])]
        doc = {"number": number, "world": world}
        doc.update(extra or {})
        doc["brushCount"] = brush
        doc["rows"] = rows
        if waves:
            doc["waves"] = waves
        return doc, conv


def propose(rng, mix, size, sym=None, shape=None):
    """A random symmetric layout for a mechanic mix (letters N M F V S W P C) and a board radius."""
    shape = shape or rng.choice(["hex", "hex", "rect"])
    if shape == "hex":
        sym = sym or rng.choice(["C6", "D3", "C3", "D2", "C2", "D1"])
        cells = board("hex", size, hole=rng.choice([0, 0, 0, 1]) if size >= 4 else 0)
    else:
        sym = sym if sym in ("C2", "D1", "D2") else rng.choice(["D2", "C2", "D1"])
        cells = board("rect", size, W=size + rng.choice([0, 1, 2]), hole=rng.choice([0, 0, 1]) if size >= 4 else 0)
    L = Layout(cells, sym)
    cells_list = sorted(L.cells)

    def pick(pred, tries=200):
        for _ in range(tries):
            c = rng.choice(cells_list)
            if L.free(c) and all(L.free(d) or d not in L.cells for d in orbit(c, sym)) and pred(c):
                return c
        return None

    if "S" in mix:
        for _ in range(rng.choice([1, 2, 2, 3])):
            c = pick(lambda c: 1 <= dist(c, (0, 0)) <= size - 1)
            if c is None:
                break
            step = rng.choice(NEIGHBOUR_STEPS)
            tok = rng.choice(["S", "S", "S2", "S3"])
            for k in range(rng.choice([1, 2, 3])):
                d = (c[0] + step[0] * k, c[1] + step[1] * k)
                if L.free(d):
                    L.put(d, tok)
    plants = []
    for _ in range(rng.choice([1, 1, 2])):
        c = pick(lambda c: dist(c, (0, 0)) >= size - 1)
        if c is None:
            c = pick(lambda c: True)
        if c is not None:
            plants += L.put(c, "G")
    kinds = [k for k in "NMFV" if k in mix] or ["N"]
    rot_cells = []
    for k in kinds:
        for _ in range(rng.choice([1, 1, 2]) if k in "NM" else 1):
            c = pick(lambda c: all(dist(c, p) >= 3 for p in plants))
            if c is None:
                continue
            t = 0.0
            if "W" in mix and rot_cells and rng.random() < 0.5:
                t = float(rng.choice([3, 4, 5, 6, 8]))
            rot_cells += L.put(c, k, t)
    if "W" in mix and not L.times:
        c = pick(lambda c: all(dist(c, p) >= 3 for p in plants))
        if c is not None:
            L.put(c, rng.choice(kinds), float(rng.choice([4, 5, 6])))
    if "P" in mix:
        for g in range(1, rng.choice([2, 2, 3])):
            c = pick(lambda c: dist(c, (0, 0)) >= 2 and all(dist(c, p) >= 2 for p in plants))
            if c is None:
                break
            L.put(c, "P%d" % g)
    return L


def load(path):
    with open(path) as f:
        return json.load(f)

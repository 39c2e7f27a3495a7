#!/usr/bin/env python3
"""Proposes puzzles whose first drop is a decision: boards of many shapes (tall corridors, bays, islands joined
by a bridge, asymmetric walls of stone), proven and made fair by the solver, kept only when at most half of the
rot blocks on the board at the first drop's hint time win when the drop lands there instead.

    tools/generator/choice.py --mix NS --seeds 1-40 [--world 1] [--max-drops 3] [--jobs 6] [--out DIR]

Every kept file is proven (hint table replayed at 30, 60 and 144 fps), fair (tools/solver/fairness.h) and
measured (`hexheal-solve --rules`); one line per kept proposal gives its share, answer shape and difficulty.
"""
import argparse
import concurrent.futures as cf
import json
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hexgen  # noqa: E402
import generate  # noqa: E402


def neighbours(x, y):
    l = x if y & 1 else x - 1
    return [(x - 1, y), (x + 1, y), (l, y - 1), (l + 1, y - 1), (l, y + 1), (l + 1, y + 1)]


def cube(x, y):
    return x - (y - (y & 1)) // 2, y


def dist(a, b):
    (q1, r1), (q2, r2) = cube(*a), cube(*b)
    dq, dr = q1 - q2, r1 - r2
    return (abs(dq) + abs(dr) + abs(dq + dr)) // 2


def shape_cells(rng, shape):
    """The painted cells of a board of the given shape, in offset coordinates (odd rows half a cell right)."""
    if shape == "tall":
        W, H = rng.choice([7, 8, 9]), rng.choice([11, 13, 15])
        cells = {(x, y) for x in range(W) for y in range(H)}
        # notches bitten out of the long sides
        for _ in range(rng.choice([1, 2, 3])):
            side = rng.choice([0, W - 1])
            y0 = rng.randrange(1, H - 3)
            for y in range(y0, y0 + rng.choice([2, 3])):
                cells.discard((side, y))
                if rng.random() < 0.5:
                    cells.discard((side + (1 if side == 0 else -1), y))
    elif shape == "bay":
        W, H = rng.choice([11, 12, 13]), rng.choice([9, 11])
        cells = {(x, y) for x in range(W) for y in range(H)}
        cx, cy = rng.choice([0, W - 1]), rng.choice([0, H - 1, H // 2])
        r = rng.choice([2, 3, 4])
        cells = {c for c in cells if dist(c, (cx, cy)) > r}
    elif shape == "islands":
        W, H = rng.choice([12, 13, 14]), rng.choice([9, 11])
        a, b = (2 + rng.randrange(2), H // 2), (W - 3 - rng.randrange(2), H // 2 + rng.choice([-2, 0, 2]))
        ra, rb = rng.choice([2, 3]), rng.choice([2, 3])
        cells = {(x, y) for x in range(W) for y in range(H) if dist((x, y), a) <= ra or dist((x, y), b) <= rb}
        # a bridge one or two cells wide
        y = a[1]
        for x in range(a[0], b[0] + 1):
            yy = round(a[1] + (b[1] - a[1]) * (x - a[0]) / max(1, b[0] - a[0]))
            cells.add((x, yy))
            if rng.random() < 0.4:
                cells.add((x, yy + 1))
    else:  # "corridor": an L of two wide arms
        W, H = rng.choice([10, 11, 12]), rng.choice([11, 13])
        t = rng.choice([3, 4])
        cells = {(x, y) for x in range(W) for y in range(H) if x < t or y < t}
        if rng.random() < 0.5:
            cells = {(W - 1 - x, y) for x, y in cells}
    return cells


def propose(rng, mix):
    """A board of a random shape with the mix's pieces placed without symmetry (letters N M F V S W P C)."""
    shape = rng.choice(["tall", "tall", "bay", "islands", "corridor"])
    cells = shape_cells(rng, shape)
    tiles = {}
    free = sorted(cells)

    def pick(pred, tries=300):
        for _ in range(tries):
            c = rng.choice(free)
            if c not in tiles and pred(c):
                return c
        return None

    if "S" in mix:
        # asymmetric walls: a few runs of stone in random directions
        for _ in range(rng.choice([2, 3, 4])):
            c = pick(lambda c: True)
            if c is None:
                break
            d = rng.randrange(6)
            for _ in range(rng.choice([2, 3, 4, 5])):
                if c not in cells:
                    break
                tiles[c] = "S"
                c = neighbours(*c)[d]
    plants = []
    for _ in range(rng.choice([2, 3, 3, 4])):
        c = pick(lambda c: all(dist(c, p) >= 3 for p in plants))
        if c:
            tiles[c] = "G"
            plants.append(c)
    kinds = ["N"] * rng.choice([2, 2, 3]) + (["M"] * rng.choice([1, 2]) if "M" in mix else [])
    kinds += [k for k in "FV" if k in mix]
    late = {}
    for k in kinds:
        c = pick(lambda c: all(dist(c, p) >= 3 for p in plants))
        if c:
            tiles[c] = k
            # rot that comes later, with its countdown
            if "W" in mix and len(tiles) > 1 and (not late or rng.random() < 0.3):
                late[c] = float(rng.choice([3, 4, 5, 6]))
    if "P" in mix:
        for g in range(1, rng.choice([2, 2, 3])):
            for _ in range(2):
                c = pick(lambda c: all(dist(c, p) >= 2 for p in plants))
                if c:
                    tiles[c] = "P%d" % g
    return shape, cells, tiles, late


def build(mix, seed, number, world, max_drops):
    rng = random.Random("choice/%s/%d" % (mix, seed))
    shape, cells, tiles, late = propose(rng, mix)
    W = max(x for x, _ in cells) + 1
    H = max(y for _, y in cells) + 1
    rows = []
    for y in range(H - 1, -1, -1):
        toks = [tiles.get((x, y), "_") if (x, y) in cells else "." for x in range(W)]
        while toks and toks[-1] == ".":
            toks.pop()
        rows.append((" " if y % 2 else "") + " ".join(toks))
    # The painted cells must reach column 0 and row 0.
    if not any((0, y) in cells for y in range(H)) or not any((x, 0) in cells for x in range(W)):
        return None
    # Crystal brushes (drawn last, so that the proposals of mixes without them stay as they were)
    crystals = {}
    if "C" in mix:
        crystals = {"crystalCount": rng.choice([1, 1, 2]), "crystalBrush": rng.choice(generate.BRUSHES)}
    return {"number": number, "world": world,
            "description": "generated: tools/generator/choice.py --mix %s --seed %d (%s)" % (mix, seed, shape),
            "difficulty": 0, "brushCount": max_drops, **crystals, "rows": rows,
            **({"waves": [[x, y, t] for (x, y), t in sorted(late.items())]} if late else {}), "hints": []}


def run(solver, args, path):
    out = subprocess.run([solver, *args, path], capture_output=True, text=True).stdout.strip().splitlines()
    return json.loads(out[-1]) if out else {}


def attempt(solver, mix, seed, number, world, max_drops, out_dir):
    doc = build(mix, seed, number, world, max_drops)
    if not doc:
        return None
    with tempfile.TemporaryDirectory() as tmp:
        got = generate.prove_min(solver, doc, max_drops, tmp)
        if not got:
            return None
        drops, _, path = got
        with open(path) as f:
            if not generate.has_mix(json.load(f), mix):  # a crystal mix keeps only answers that brush crystals
                return None
        r = run(solver, ["--fair", "--write"], path)
        if not (r.get("fair") and r.get("written")):
            return None
        rules = run(solver, ["--rules"], path)
        if rules.get("rating") != 3 or rules.get("share", 1) > 0.5:
            return None
        final = os.path.join(out_dir, "%s-%d.json" % (mix, seed))
        with open(path) as f, open(final, "w") as g:
            g.write(f.read())
        return {"file": final, "seed": seed, "mix": mix, "drops": drops, "difficulty": r.get("difficulty"),
                "share": rules["share"], "rot": rules["rotCells"], "kinds": rules["shapeKinds"],
                "times": rules["shapeTimes"], "narrowest": r.get("narrowest"), "design": doc["description"]}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mix", default="NS")
    ap.add_argument("--seeds", default="1-40")
    ap.add_argument("--world", default="1")
    ap.add_argument("--number", type=int, default=9)
    ap.add_argument("--max-drops", type=int, default=3)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--solver")
    ap.add_argument("--out", default="/tmp/hexheal-choice")
    a = ap.parse_args()
    solver = generate.solver_path(a.solver)
    lo, hi = (int(v) for v in a.seeds.split("-"))
    os.makedirs(a.out, exist_ok=True)
    with cf.ThreadPoolExecutor(a.jobs) as pool:
        futs = [pool.submit(attempt, solver, a.mix, s, a.number, a.world, a.max_drops, a.out) for s in range(lo, hi + 1)]
        for f in futs:
            r = f.result()
            if r:
                print(json.dumps(r), flush=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Proposes puzzles for a mechanic mix and a board size and keeps the ones the solver proves.

    tools/generator/generate.py --mix NS --size 4 --count 5 [--seed 1] [--world 1] [--out DIR]
                                [--solver build/hexheal-solve] [--jobs N]

Mix letters: N NormalRot, M Normal2Rot, F FastRot, V DevilRot, S stones, W waves (rot arriving later),
P portals, C crystals. Each proposal is a symmetric layout; the solver is asked for the fewest drops that
win it perfectly (1, 2, ... up to --max-drops), and a proposal is kept when it is proven and asks the player
to think (fewer drops than rot seeds, or a mechanic that needs timing). Kept puzzles are written with their
proven hint table and the parameters that made them in "description".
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

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BRUSHES = ["GridPreviewCircle1", "GridPreview6BlockPath", "GridPreview3RowRight", "GridPreview3Pyramid",
           "GridPreview4Daimond", "GridPreview6LineRight", "GridPreviewBigCover", "GridPreview4X"]


def solver_path(given=None):
    for p in [given, os.path.join(ROOT, "build-content", "hexheal-solve"), os.path.join(ROOT, "build", "hexheal-solve")]:
        if p and os.path.exists(p):
            return p
    sys.exit("generate.py: hexheal-solve not found; build it first (cmake --build build)")


def solve(solver, path, extra=()):
    out = subprocess.run([solver, *extra, path], capture_output=True, text=True)
    line = out.stdout.strip().splitlines()[-1] if out.stdout.strip() else "{}"
    return json.loads(line)


def seed_components(doc):
    """Rot seeds present at time 0, counted as connected groups of one kind."""
    rows = doc["rows"][::-1]
    grid = {}
    for y, r in enumerate(rows):
        for x, t in enumerate(r.split()):
            grid[(x, y)] = t
    later = {(w[0], w[1]) for w in doc.get("waves", [])}
    rot = {c for c, t in grid.items() if t in ("N", "M", "F", "V") and c not in later}
    seen, n = set(), 0
    for c in rot:
        if c in seen:
            continue
        n += 1
        stack = [c]
        seen.add(c)
        while stack:
            x, y = stack.pop()
            odd = y & 1
            for dx, dy in [(1, 0), (-1, 0), (0, 1), (0, -1), (1 if odd else -1, 1), (1 if odd else -1, -1)]:
                d = (x + dx, y + dy)
                if d in rot and d not in seen and grid[d] == grid[(x, y)]:
                    seen.add(d)
                    stack.append(d)
    return n


def make(mix, size, seed, number=1, world="1", max_drops=4):
    rng = random.Random("%s/%d/%d" % (mix, size, seed))
    L = hexgen.propose(rng, mix, size)
    extra = {"description": "generated: tools/generator/generate.py --mix %s --size %d --seed %d" % (mix, size, seed)}
    if "C" in mix:
        extra["crystalCount"] = rng.choice([1, 1, 2])
        extra["crystalBrush"] = rng.choice(BRUSHES[:6] + ["GridPreview4X"])
    doc, _ = L.build(number, world, max_drops, extra)
    return doc


def prove_min(solver, doc, max_drops, workdir, extra=(), mix=""):
    """The fewest drops that win perfectly: one search with every drop allowed, then fewer while that proves.
    Returns (drops, report, path) of the last proof, or None."""
    if mix and not has_mix(doc, mix, proposal=True):
        return None
    path = os.path.join(workdir, "%d.json" % doc["number"])
    best = None
    b = max_drops
    while b >= 1:
        doc["brushCount"] = b
        with open(path, "w") as f:
            f.write(hexgen.dump_puzzle(doc))
        rep = solve(solver, path, ["--write", "--budget", "1000", *extra])
        if not (rep.get("solved") and rep.get("written")):
            break
        with open(path) as f:
            best = (b, rep, f.read())
        # An answer with fewer drops than allowed: prove it again with exactly that many, then try one less.
        b = rep["drops"] if rep["drops"] < b else b - 1
    if not best:
        return None
    drops, rep, text = best
    with open(path, "w") as f:
        f.write(text)
    doc["brushCount"] = drops
    return drops, rep, path


def has_mix(doc, mix, proposal=False):
    """Every mechanic of the mix is really in the puzzle."""
    tokens = {t for r in doc["rows"] for t in r.split()}
    need = {"N": {"N"}, "M": {"M"}, "F": {"F"}, "V": {"V"}, "S": {"S", "S2", "S3"}, "P": {"P1", "P2", "P3"}}
    for k, toks in need.items():
        if k in mix and not tokens & toks:
            return False
    if "W" in mix and not any(w[2] > 0 for w in doc.get("waves", [])):
        return False
    if "C" in mix and not (doc.get("crystalCount", 0) > 0 and (proposal or any(h[3] >= 1 for h in doc.get("hints", [])))):
        return False
    return True


def interesting(doc, drops, mix):
    if not has_mix(doc, mix):
        return False
    comps = seed_components(doc)
    timed = any(k in mix for k in "WCFVP")
    return drops >= 1 and (comps > drops or (timed and comps >= drops))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mix", required=True)
    ap.add_argument("--size", type=int, default=4)
    ap.add_argument("--count", type=int, default=3)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--tries", type=int, default=60)
    ap.add_argument("--world", default="1")
    ap.add_argument("--max-drops", type=int, default=3)
    ap.add_argument("--out", default=".")
    ap.add_argument("--solver")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    a = ap.parse_args()
    solver = solver_path(a.solver)
    os.makedirs(a.out, exist_ok=True)
    kept = []

    def attempt(seed):
        doc = make(a.mix, a.size, seed, 9000 + seed, a.world, a.max_drops)
        with tempfile.TemporaryDirectory() as tmp:
            got = prove_min(solver, doc, a.max_drops, tmp, mix=a.mix)
            if not got:
                return None
            drops, rep, path = got
            if not interesting(hexgen.load(path), drops, a.mix):
                return None
            with open(path) as f:
                return seed, rep, f.read()

    with cf.ThreadPoolExecutor(a.jobs) as pool:
        for res in pool.map(attempt, range(a.seed, a.seed + a.tries)):
            if res and len(kept) < a.count:
                seed, rep, text = res
                out = os.path.join(a.out, "gen_%s_%d_%d.json" % (a.mix, a.size, seed))
                with open(out, "w") as f:
                    f.write(text)
                kept.append(out)
                print("kept %s: drops %d difficulty %d" % (out, rep["drops"], rep["difficulty"]))
    print("%d kept" % len(kept))


if __name__ == "__main__":
    main()

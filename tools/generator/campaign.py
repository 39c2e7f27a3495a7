#!/usr/bin/env python3
"""Builds the campaigns into content/Levels/: the hand-made first puzzles, and for every other slot the
proven proposals of generate.py chosen to make difficulty rise within each world.

    tools/generator/campaign.py [--solver build-content/hexheal-solve] [--jobs N] [--worlds 1,2,...]

Every puzzle written is proven by the solver (hint table replayed at 30, 60 and 144 fps). Puzzles that
cannot be proven are left out and listed at the end.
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

ROOT = generate.ROOT
LEVELS = os.path.join(ROOT, "content", "Levels")


def msg(text, sprite, again=False):
    return {"text": text, "sprite": sprite, "showAfterRestart": again}


# ---- the hand-made first puzzles ---------------------------------------------------------------------

def tut_drop():
    L = hexgen.Layout(hexgen.board("hex", 5), "C6")
    L.put((0, 0), "N")
    L.put((2, 0), "N")
    L.put((10, 0), "G")
    return L, 1, "hand-written: the first drop; a rot flower in the middle, plants in the corners", [
        msg("Rot spreads from block to block. Tap the rot: one healing drop heals all the rot joined to it.",
            "tutorial_drop", True)]


def tut_plants():
    L = hexgen.Layout(hexgen.board("hex", 4), "C6")
    L.put((0, 0), "N")
    L.put((8, 0), "G")
    L.put((4, 2), "G")
    return L, 1, "hand-written: plants close to the rot", [
        msg("Rot takes every plant it reaches. Heal it before it gets there: save all plants for a perfect puzzle.",
            "tutorial_plant", True)]


def tut_few():
    L = hexgen.Layout(hexgen.board("rect", 2, W=7), "D2")
    L.put((4, 0), "N")
    L.put((14, 2), "G")
    return L, 1, "hand-written: two rots, one drop; wait until they meet", [
        msg("Drops are few: here you have one. Wait until the two rots meet, then heal both with one drop.",
            "tutorial_drop", True)]


def tut_kinds():
    L = hexgen.Layout(hexgen.board("rect", 2, W=6), "D2")
    L.put((-6, 0), "N", use_orbit=False)
    L.put((6, 0), "M", use_orbit=False)
    L.put((12, 2), "G")
    L.put((0, 2), "G")
    return L, 2, "hand-written: one rot of each normal kind", [
        msg("Each kind of rot has its own healing. A drop heals only the kind it falls on.", "tutorial_drop", True)]


def tut_stones():
    L = hexgen.Layout(hexgen.board("hex", 4), "C2")
    L.put((0, 0), "N")
    for c in sorted(hexgen.board("hex", 2, hole=2)):
        if c not in ((4, 0), (-4, 0)):
            L.put(c, "S", use_orbit=False)
    L.put((4, 4), "G")
    L.put((-4, 4), "G")
    return L, 1, "hand-written: a stone ring with two gates", [
        msg("Stones never rot. They shape the way the rot can take.", "tutorial_stone", True)]


HAND = {1: tut_drop, 2: tut_plants, 3: tut_stones, 4: tut_few, 5: tut_kinds}

# First puzzles taken from the proven proposals of one mix, with the lesson's message.
LESSONS = {
    16: ("NF", msg("Fast rot runs almost twice as fast as normal rot and eats it on its way. It needs a drop of its own.",
                   "tutorial_fast", True)),
    17: ("NW", msg("More rot is on its way: the countdown shows when it lands. Keep a drop for it.",
                   "tutorial_wave", True)),
    28: ("NV", msg("Devil rot eats every other rot, slowly. Its healing is spent on the map and stays there as a wall.",
                   "tutorial_devil", True)),
    29: ("NP", msg("Portals join blocks far apart: rot that reaches one comes out of the others.",
                   "tutorial_portal", True)),
    101: ("NC", msg("Before the clock starts, drag the crystal brush onto empty ground and let go. Crystals wall the rot off.",
                    "tutorial_crystal", True)),
}

# World name, numbers, component, mixes with board sizes, most drops tried.
WORLDS = [
    ("1", range(1, 16), "LevelEmptyCls", [("N", 3), ("N", 4), ("NS", 4), ("NM", 4), ("NMS", 4), ("NS", 5)], 3),
    ("2", range(16, 28), "LevelEmptyCls", [("NF", 4), ("NW", 4), ("NFS", 4), ("NMW", 4), ("NFW", 5), ("NMF", 5)], 3),
    ("3", range(28, 37), "LevelEmptyCls", [("NV", 4), ("NP", 4), ("NVS", 5), ("NPS", 5), ("NFV", 5), ("NMP", 5)], 3),
    ("4", range(37, 49), "LevelEmptyCls", [("NMFS", 5), ("NFVW", 5), ("NPW", 5), ("NMVP", 5), ("NFSW", 6), ("NMFV", 6)], 4),
    ("c1", range(101, 111), "LevelEmptyCls", [("NC", 4), ("NSC", 4), ("NMC", 4), ("NC", 5)], 3),
    ("c2", range(111, 119), "LevelEmptyCls", [("NFC", 4), ("NMSC", 5), ("NWC", 5)], 3),
    ("c3", range(119, 126), "LevelEmptyCls", [("NVC", 5), ("NPC", 5), ("NFWC", 5)], 3),
    ("c4", range(126, 136), "LevelEmptyCls", [("NMFC", 5), ("NVWC", 5), ("NPSC", 6), ("NFVC", 6)], 4),
    ("s1", range(201, 211), "LevelEmptyCls", [("NMFS", 5), ("NFW", 6), ("NVP", 6)], 4),
    ("s2", range(211, 221), "LevelEmptyCls", [("NMFW", 6), ("NFVS", 6), ("NMPW", 6)], 4),
    ("s3", range(221, 231), "LevelEmptyCls", [("NMFVS", 6), ("NFPW", 6), ("NMVW", 7)], 4),
    ("b1", range(301, 311), "Level300Cls", [("NMFVSW", 6), ("NFVPS", 6), ("NMFWP", 7)], 4),
]


# Lowest difficulty of the puzzles after a world's lessons: each world starts harder than the one before.
FLOORS = {"1": 0, "2": 30, "3": 40, "4": 55, "c1": 25, "c2": 40, "c3": 50, "c4": 55, "s1": 60, "s2": 65,
          "s3": 70, "b1": 70}


def pool_for(world, mixes, need, max_drops, solver, jobs, floor=0, lesson_mixes=(), seeds_per_mix=60):
    """Proven, interesting proposals for a world: (difficulty, drops, text of the file, mix)."""
    jobs_list = [(mix, size, seed) for mix, size in mixes for seed in range(1, seeds_per_mix + 1)]
    random.Random(world).shuffle(jobs_list)
    found = []

    def attempt(job):
        mix, size, seed = job
        doc = generate.make(mix, size, seed, 9000, world, max_drops)
        with tempfile.TemporaryDirectory() as tmp:
            got = generate.prove_min(solver, doc, max_drops, tmp, mix=mix)
            if not got:
                return None
            drops, rep, path = got
            if not generate.interesting(hexgen.load(path), drops, mix):
                return None
            return rep["difficulty"], drops, hexgen.load(path), mix

    with cf.ThreadPoolExecutor(jobs) as pool:
        futures = [pool.submit(attempt, j) for j in jobs_list]
        for fut in cf.as_completed(futures):
            r = fut.result()
            if r:
                found.append(r)
            hard = sum(1 for f in found if f[0] >= floor)
            if hard >= need and all(any(f[3] == m for f in found) for m in lesson_mixes):
                for f in futures:
                    f.cancel()
                break
    return found


def order_doc(doc):
    keys = ["number", "component", "world", "uniqueName", "description", "difficulty", "brushCount",
            "crystalCount", "crystalBrush", "hiddenBlock", "hintEnableByDefault", "rows", "waves", "hints",
            "startMessages"]
    return {k: doc[k] for k in keys if k in doc}


def write_level(doc):
    path = os.path.join(LEVELS, "%d.json" % doc["number"])
    with open(path, "w") as f:
        f.write(hexgen.dump_puzzle(order_doc(doc)))
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--solver")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--worlds", default="")
    ap.add_argument("--finalize", action="store_true", help="renumber by difficulty, add spare drops and hidden blocks")
    ap.add_argument("--table", action="store_true", help="print the difficulty table")
    a = ap.parse_args()
    if a.table:
        print(table())
        return
    solver = generate.solver_path(a.solver)
    if a.finalize:
        finalize(solver, set(a.worlds.split(",")) if a.worlds else None)
        return
    os.makedirs(LEVELS, exist_ok=True)
    only = set(a.worlds.split(",")) if a.worlds else None
    missing = []
    for world, numbers, component, mixes, max_drops in WORLDS:
        if only and world not in only:
            continue
        numbers = list(numbers)
        docs = {}
        # Hand-made first puzzles.
        for n in numbers:
            if n in HAND:
                L, brush, desc, messages = HAND[n]()
                doc, _ = L.build(n, world, brush, {"description": desc})
                doc["startMessages"] = messages
                with tempfile.TemporaryDirectory() as tmp:
                    p = os.path.join(tmp, "x.json")
                    with open(p, "w") as f:
                        f.write(hexgen.dump_puzzle(doc))
                    rep = generate.solve(solver, p, ["--write"])
                    if rep.get("solved") and rep.get("written"):
                        docs[n] = hexgen.load(p)
                    else:
                        print("hand-made puzzle %d not proven: %s" % (n, rep.get("failure")), flush=True)
        lessons = [n for n in numbers if n in LESSONS]
        free = [n for n in numbers if n not in docs and n not in LESSONS]
        pool = pool_for(world, mixes + [(LESSONS[n][0], 4) for n in lessons], int(len(free) * 1.25) + 1,
                        max_drops, solver, a.jobs, FLOORS.get(world, 0), [LESSONS[n][0] for n in lessons])
        pool.sort(key=lambda r: r[0])
        used = set()
        for n in lessons:
            mix, message = LESSONS[n]
            pick = next((i for i, r in enumerate(pool) if i not in used and r[3] == mix), None)
            if pick is None:
                missing.append(n)
                continue
            used.add(pick)
            doc = pool[pick][2]
            doc["startMessages"] = [message]
            docs[n] = doc
        rest = [i for i in range(len(pool)) if i not in used]
        floor = max([docs[n].get("difficulty", 0) for n in docs] + [FLOORS.get(world, 0)])
        above = [i for i in rest if pool[i][0] >= floor] or rest
        k = len(free)
        if world[0] in "sb" and len(above) >= k:
            # The secret and bonus worlds take the hardest proposals of their pools.
            chosen = sorted(above, key=lambda i: pool[i][0])[-k:]
        elif len(above) >= k:
            chosen = [above[round(j * (len(above) - 1) / max(1, k - 1))] for j in range(k)] if k > 1 else above[-1:]
            chosen = sorted(set(chosen), key=lambda i: pool[i][0])
            extra = [i for i in above if i not in chosen]
            while len(chosen) < k and extra:
                chosen.append(extra.pop())
        else:
            chosen = (above + [i for i in rest if i not in above])[:k]
        chosen = sorted(chosen, key=lambda i: pool[i][0])
        for n, i in zip(free, chosen):
            docs[n] = pool[i][2]
        for n in free[len(chosen):]:
            missing.append(n)
        for n, doc in sorted(docs.items()):
            doc["number"] = n
            doc["world"] = world
            if component != "LevelEmptyCls":
                doc["component"] = component
            path = write_level(doc)
            print("%s: %s difficulty %s drops %s" % (world, path, doc.get("difficulty"), doc["brushCount"]), flush=True)
    if missing:
        print("not proven, left out: %s" % ", ".join(map(str, sorted(missing))))



# ---- finishing touches over the written campaign ----------------------------------------------------

LESSON_NUMBERS = set(HAND) | set(LESSONS)
SPARE_WORLDS = ["1", "2", "3", "4", "c1", "c2"]


def sim_path(solver):
    return os.path.join(os.path.dirname(solver), "hexheal-sim")


def healed_cells(sim, path, fps):
    out = subprocess.run([sim, "--puzzle", path, "--hint-run", "--fps", str(fps)], capture_output=True, text=True)
    cells, won = set(), False
    for line in out.stdout.splitlines():
        j = json.loads(line)
        if j["ev"] == "cell" and j["to"].startswith("Anti"):
            cells.add((j["x"], j["y"]))
        if j["ev"] == "won" and j["rating"] == 3:
            won = True
    return cells if won else None


def finalize(solver, only=None):
    """Numbers each world's puzzles by rising difficulty (lessons first), gives 12 puzzles a drop to spare and
    24 puzzles a hidden block on a cell their perfect answer heals."""
    sim = sim_path(solver)
    docs = {}
    for name in os.listdir(LEVELS):
        if name.endswith(".json"):
            d = hexgen.load(os.path.join(LEVELS, name))
            docs[d["number"]] = d
    for world, numbers, component, mixes, max_drops in WORLDS:
        if only and world not in only:
            continue
        numbers = [n for n in numbers if n in docs]
        # Lessons taken from proposals (not the hand-made ones) may swap places so that difficulty rises.
        picked = [n for n in numbers if n in LESSONS]
        for n, d in zip(picked, sorted([docs[n] for n in picked], key=lambda d: d.get("difficulty", 0))):
            d["number"] = n
            docs[n] = d
        rest = [docs[n] for n in numbers if n not in LESSON_NUMBERS]
        rest_sorted = sorted(rest, key=lambda d: d.get("difficulty", 0))
        if world in SPARE_WORLDS:
            for d in rest_sorted[-2:]:
                rot = sum(1 for h in d.get("hints", []) if h[3] < 1)
                if d["brushCount"] == rot:
                    d["brushCount"] += 1
                    d["difficulty"] = max(0, d["difficulty"] - 15)
            rest_sorted = sorted(rest, key=lambda d: d.get("difficulty", 0))
        free = [n for n in numbers if n not in LESSON_NUMBERS]
        for n, d in zip(free, rest_sorted):
            d["number"] = n
            docs[n] = d
        # Hidden blocks: the third and the last puzzle after the lessons.
        targets = [free[2], free[-1]] if len(free) >= 3 else free[-2:]
        for n in targets:
            d = docs[n]
            d.pop("hiddenBlock", None)
            path = os.path.join(tempfile.gettempdir(), "hexheal-hidden-%d.json" % n)
            with open(path, "w") as f:
                f.write(hexgen.dump_puzzle(order_doc(d)))
            common = None
            for fps in (30, 60, 144):
                c = healed_cells(sim, path, fps)
                common = c if common is None else (common & c if c is not None else set())
            os.remove(path)
            common = (common or set()) - {(0, 0)}
            if not common:
                print("puzzle %d: no healed cell for a hidden block" % n)
                continue
            drops = [(h[0], h[1]) for h in d["hints"] if h[3] < 1]

            def far(c):
                return min(hexgen.dist(off_to_doubled(c), off_to_doubled(p)) for p in drops), -c[0], -c[1]
            best = max(sorted(common), key=far)
            d["hiddenBlock"] = [best[0], best[1]]
        for n in numbers:
            write_level(docs[n])


def off_to_doubled(c):
    x, y = c
    return 2 * x + (y & 1), y


def table():
    """The difficulty table of docs/content.md."""
    rows = ["| puzzle | world | difficulty | drops (spare) | crystals | cells | hidden | design |",
            "|---|---|---|---|---|---|---|---|"]
    for world, numbers, *_ in WORLDS:
        for n in numbers:
            path = os.path.join(LEVELS, "%d.json" % n)
            if not os.path.exists(path):
                continue
            d = hexgen.load(path)
            rot = sum(1 for h in d.get("hints", []) if h[3] < 1)
            cells = sum(1 for r in d["rows"] for t in r.split() if t != ".")
            spare = d["brushCount"] - rot
            desc = d.get("description", "").replace("generated: tools/generator/generate.py ", "generated ")
            hb = d.get("hiddenBlock", [0, 0])
            rows.append("| %d | %s | %d | %d%s | %d | %d | %s | %s |" % (
                n, world, d.get("difficulty", 0), rot, " (+%d)" % spare if spare else "", d.get("crystalCount", 0),
                cells, "(%d, %d)" % tuple(hb) if hb != [0, 0] else "", desc))
    return "\n".join(rows)


if __name__ == "__main__":
    main()

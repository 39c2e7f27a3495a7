#!/usr/bin/env python3
"""Makes the campaigns playable by hand (see tools/solver/fairness.h for the three rules) and keeps them in
order.

    tools/generator/fair_campaign.py retime  [--worlds 1,2] [--solver build-rel/hexheal-solve] [--jobs 6]
    tools/generator/fair_campaign.py replace [--worlds ...] [--tries 40]
    tools/generator/fair_campaign.py order   [--worlds ...]
    tools/generator/fair_campaign.py table

retime   runs `hexheal-solve --fair --write` on every puzzle: its answer (or another one the search finds) is
         moved into the middle of its windows and the rot arrives late enough for a two-second look.
replace  swaps every puzzle that still breaks a rule for a new proposal of its world that keeps them, of the
         same mix when one is found (else another mix of the world); the slot keeps its start messages, its drop
         to spare and its hidden block (moved to a cell the new answer heals).
order    numbers each world's puzzles after its lessons by rising difficulty; spare drops, hidden blocks and
         start messages go with their puzzle.
table    prints the difficulty table of docs/content.md with each puzzle's narrowest window, the win rate
         of the several-hands replays, the share of rot blocks where its first drop would win as well, and the
         parts of "a decision, not a reflex" it breaks.
"""
import argparse
import concurrent.futures as cf
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hexgen  # noqa: E402
import generate  # noqa: E402
import campaign  # noqa: E402

LEVELS = campaign.LEVELS


def level_path(n):
    return os.path.join(LEVELS, "%d.json" % n)


def run_solver(solver, args, files, jobs):
    out = subprocess.run([solver, *args, "--jobs", str(jobs), *files], capture_output=True, text=True)
    reps = {}
    for line in out.stdout.splitlines():
        if line.strip():
            r = json.loads(line)
            reps[r["file"]] = r
    return reps


def worlds_of(only):
    for world, numbers, component, mixes, max_drops in campaign.WORLDS:
        if only and world not in only:
            continue
        yield world, [n for n in numbers if os.path.exists(level_path(n))], component, mixes, max_drops


def retime(solver, only, jobs):
    files = [level_path(n) for _, numbers, *_ in worlds_of(only) for n in numbers]
    reps = run_solver(solver, ["--fair", "--write"], files, jobs)
    bad = []
    for f in files:
        r = reps.get(f, {})
        if not (r.get("fair") and r.get("written")):
            bad.append(f)
            print("%s: %s" % (f, r.get("failure", "no report")), flush=True)
    print("%d of %d puzzles made fair" % (len(files) - len(bad), len(files)))


def unfair(solver, files, jobs):
    reps = run_solver(solver, ["--fairness"], files, jobs)
    return [f for f in files if not reps.get(f, {}).get("fair")]


def mix_of(doc):
    m = re.search(r"--mix (\S+) --size (\d+)", doc.get("description", ""))
    return (m.group(1), int(m.group(2))) if m else None


def replace(solver, only, jobs, tries, forced=(), first_seed=61):
    # Proposals already in the campaign are not taken twice.
    used = set()
    for name in os.listdir(LEVELS):
        if name.endswith(".json"):
            m = re.search(r"--mix (\S+) --size (\d+) --seed (\d+)", hexgen.load(os.path.join(LEVELS, name)).get("description", ""))
            if m:
                used.add((m.group(1), int(m.group(2)), int(m.group(3))))
    for world, numbers, component, mixes, max_drops in worlds_of(only):
        files = [level_path(n) for n in numbers]
        bad = [hexgen.load(f) for f in files if int(os.path.basename(f)[:-5]) in forced] if forced else \
            [hexgen.load(f) for f in unfair(solver, files, jobs)]
        if not bad:
            continue
        print("world %s: replacing %s" % (world, ", ".join(str(d["number"]) for d in bad)), flush=True)
        for old in bad:
            n = old["number"]
            rot = sum(1 for h in old.get("hints", []) if h[3] < 1)
            spare = old["brushCount"] - rot
            hidden = old.get("hiddenBlock", [0, 0]) != [0, 0]
            own = mix_of(old)
            order = ([own] if own else []) + [m for m in mixes if m != own]
            jobs_list = [(mix, size, seed) for mix, size in order for seed in range(first_seed, first_seed + tries)
                         if (mix, size, seed) not in used]

            def attempt(job):
                mix, size, seed = job
                doc = generate.make(mix, size, seed, n, world, max_drops)
                with tempfile.TemporaryDirectory() as tmp:
                    got = generate.prove_min(solver, doc, max_drops, tmp, mix=mix)
                    if not got:
                        return None
                    drops, rep, path = got
                    d = hexgen.load(path)
                    if not generate.interesting(d, drops, mix):
                        return None
                    d["brushCount"] = drops + max(0, spare)
                    if "startMessages" in old:
                        d["startMessages"] = old["startMessages"]
                    if component != "LevelEmptyCls":
                        d["component"] = component
                    d["number"], d["world"] = n, world
                    with open(path, "w") as f:
                        f.write(hexgen.dump_puzzle(campaign.order_doc(d)))
                    args = ["--fair", "--write"] + (["--hidden"] if hidden else [])
                    r = run_solver(solver, args, [path], 1).get(path, {})
                    if not (r.get("fair") and r.get("written")):
                        return None
                    with open(path) as f:
                        return mix, size, seed, f.read()

            found = None
            with cf.ThreadPoolExecutor(jobs) as pool:
                futures = [pool.submit(attempt, j) for j in jobs_list]
                for fut in futures:  # in order: the puzzle's own mix first
                    res = fut.result()
                    if res:
                        found = res
                        break
                for f in futures:
                    f.cancel()
            if not found:
                print("puzzle %d: no fair replacement found" % n, flush=True)
                continue
            used.add((found[0], found[1], found[2]))
            with open(level_path(n), "w") as f:
                f.write(found[3])
            print("puzzle %d: replaced by --mix %s --size %d --seed %d" % (n, found[0], found[1], found[2]), flush=True)


def order(only):
    for world, numbers, component, mixes, max_drops in worlds_of(only):
        docs = {n: hexgen.load(level_path(n)) for n in numbers}
        free = [n for n in numbers if n not in campaign.LESSON_NUMBERS]
        # A lesson taken from a proposal may trade places (and its message) with an easier puzzle that has its
        # mechanics,
        # so that difficulty still rises after the lessons.
        teaches = {"tutorial_fast": "F", "tutorial_wave": "W", "tutorial_devil": "V", "tutorial_portal": "P",
                   "tutorial_crystal": "C"}
        for n in [n for n in numbers if n in campaign.LESSONS]:
            # What the lesson teaches is read from its message's picture (lessons have traded slots before).
            pictures = [m.get("sprite", "") for m in docs[n].get("startMessages", [])]
            mechanic = next((teaches[p] for p in pictures if p in teaches), None)
            if mechanic is None:
                continue
            same = [m for m in free if mechanic in (mix_of(docs[m]) or ("",))[0]]
            easiest = min(same, key=lambda m: docs[m].get("difficulty", 0), default=None)
            if easiest is not None and docs[easiest].get("difficulty", 0) < docs[n].get("difficulty", 0):
                lesson, other = docs[n], docs[easiest]
                other["startMessages"], lesson["startMessages"] = lesson.get("startMessages", []), []
                lesson.pop("startMessages")
                docs[n], docs[easiest] = other, lesson
                other["number"], lesson["number"] = n, easiest
        ranked = sorted((docs[n] for n in free), key=lambda d: (d.get("difficulty", 0), d["number"]))
        for n, d in zip(free, ranked):
            d["number"] = n
            docs[n] = d
        for n in numbers:
            campaign.write_level(docs[n])


def same_shape(a, b):
    """Same number of drops, same kinds in the same order, each drop within 0.3 s of the other's."""
    return (a.get("shapeKinds") == b.get("shapeKinds") and len(a.get("shapeTimes", [])) == len(b.get("shapeTimes", []))
            and all(abs(x - y) <= 0.3 + 1e-4 for x, y in zip(a["shapeTimes"], b["shapeTimes"])))


def decision_breaks(rules):
    """Per puzzle number, the parts of "a decision, not a reflex" it breaks: its first drop's share of winning
    rot blocks above one half (outside the first three lessons), or an answer shape it shares with another
    puzzle of its world (worlds after the first)."""
    by_number = {r["number"]: r for r in rules.values() if "number" in r}
    out = {}
    for n, r in by_number.items():
        if n > 3 and r.get("share", 0) > 0.5:
            out.setdefault(n, []).append("share %.2f" % r["share"])
    for n, r in by_number.items():
        for m, q in by_number.items():
            if m != n and r["world"] == q["world"] and r["world"] != "1" and same_shape(r, q):
                out.setdefault(n, []).append("shape of %d" % m)
    return out


def table(solver, jobs):
    files = [level_path(n) for _, numbers, *_ in worlds_of(None) for n in numbers]
    reps = run_solver(solver, ["--fairness"], files, jobs)
    rules = run_solver(solver, ["--rules"], files, jobs)
    breaks = decision_breaks(rules)
    rows = ["| puzzle | world | difficulty | narrowest window (s) | several hands | drops (spare) | crystals | cells | hidden | first drop: winning rot blocks | decision | design |",
            "|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for f in files:
        d = hexgen.load(f)
        r = reps.get(f, {})
        rot = sum(1 for h in d.get("hints", []) if h[3] < 1)
        cells = sum(1 for row in d["rows"] for t in row.split() if t != ".")
        spare = d["brushCount"] - rot
        desc = d.get("description", "").replace("generated: tools/generator/generate.py ", "generated ")
        hb = d.get("hiddenBlock", [0, 0])
        q = rules.get(f, {})
        n = d["number"]
        decision = "lesson, not measured" if n <= 3 else ("breaks: " + ", ".join(breaks[n]) if n in breaks else "keeps")
        rows.append("| %d | %s | %d | %.2f | %d/%d | %d%s | %d | %d | %s | %d/%d = %.2f | %s | %s |" % (
            n, d["world"], d.get("difficulty", 0), r.get("narrowest", 0), r.get("handsWon", 0),
            r.get("handsRun", 0), rot, " (+%d)" % spare if spare else "", d.get("crystalCount", 0), cells,
            "(%d, %d)" % tuple(hb) if hb != [0, 0] else "", q.get("winningCells", 0), q.get("rotCells", 0),
            q.get("share", 0), decision, desc))
    summary = ["| world | puzzles | difficulty | narrowest window (s) | several hands (least won of 100) | rule 2 needs | first-drop share (highest) | break a decision, not a reflex |",
               "|---|---|---|---|---|---|---|---|"]
    for world, numbers, *_ in worlds_of(None):
        reps_w = [reps.get(level_path(n), {}) for n in numbers]
        diffs = [hexgen.load(level_path(n)).get("difficulty", 0) for n in numbers]
        widths = [r.get("narrowest", 0) for r in reps_w]
        hands = [r.get("handsWon", 0) for r in reps_w]
        if not numbers:
            continue
        shares = [rules.get(level_path(n), {}).get("share", 0) for n in numbers if n > 3]
        broken = [n for n in numbers if n in breaks]
        summary.append("| %s | %d-%d | %d-%d | %.2f-%.2f | %d | %.1f s | %.2f | %s |" % (
            world, numbers[0], numbers[-1], min(diffs), max(diffs), min(widths), max(widths), min(hands),
            1.2 if world in ("1", "c1", "s1", "b1") else 0.6, max(shares) if shares else 0,
            "%d: %s" % (len(broken), ", ".join(map(str, broken))) if broken else "none"))
    still = sorted(hexgen.load(f)["number"] for f in files if not reps.get(f, {}).get("fair"))
    print("not yet fair: %s" % (", ".join(map(str, still)) or "none"), file=sys.stderr)
    return "\n".join(summary) + "\n\n" + "\n".join(rows)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("step", choices=["retime", "replace", "order", "table"])
    ap.add_argument("--solver")
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--worlds", default="")
    ap.add_argument("--tries", type=int, default=40)
    ap.add_argument("--numbers", default="", help="replace: these puzzles, fair or not")
    ap.add_argument("--first-seed", type=int, default=61,
                    help="replace: first proposal seed tried (runs side by side on one world take ranges apart)")
    a = ap.parse_args()
    solver = generate.solver_path(a.solver)
    only = set(a.worlds.split(",")) if a.worlds else None
    if a.step == "retime":
        retime(solver, only, a.jobs)
    elif a.step == "replace":
        replace(solver, only, a.jobs, a.tries, {int(n) for n in a.numbers.split(",") if n}, a.first_seed)
    elif a.step == "order":
        order(only)
    else:
        print(table(solver, a.jobs))


if __name__ == "__main__":
    main()

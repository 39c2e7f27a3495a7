#!/usr/bin/env bash
# Start-to-end time of a headless run of one puzzle (hexheal-sim, trace written, saves in its scratch
# folder), for two builds measured in one run, alternating, so the machine's load falls on both alike.
#   bench/headless_start.sh OLD_SIM NEW_SIM [PUZZLE] [RUNS]
# Prints the median wall time and the mean CPU time (user + system) of each, and the ratio old/new, for
# a plain run (the puzzle plays out and is lost; saves written) and a hint run (won). Needs hyperfine.
set -euo pipefail
old=$1 new=$2 puzzle=${3:-content/Levels/1.json} runs=${4:-200}
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for mode in plain hint; do
  extra=""
  if [ $mode = hint ]; then extra="--hint-run"; fi
  hyperfine -N -w 20 -r "$runs" --export-json "$out/$mode.json" \
    -n old "$old --puzzle $puzzle $extra --trace $out/old.jsonl" \
    -n new "$new --puzzle $puzzle $extra --trace $out/new.jsonl" >/dev/null 2>&1
  cmp -s "$out/old.jsonl" "$out/new.jsonl" || echo "headless_start: the two traces of the $mode run differ" >&2
  python3 - "$out/$mode.json" "$mode" <<'PY'
import json, statistics, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
def figs(x):
    return statistics.median(x["times"]) * 1e3, (x["user"] + x["system"]) * 1e3
(ow, oc), (nw, nc) = figs(r["old"]), figs(r["new"])
print(f"{sys.argv[2]:5} run: wall median old {ow:6.2f} ms new {nw:6.2f} ms ({ow / nw:4.2f}x);"
      f" cpu mean old {oc:6.2f} ms new {nc:6.2f} ms ({oc / nc:4.2f}x); {len(r['old']['times'])} runs each")
PY
done

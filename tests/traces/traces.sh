#!/usr/bin/env bash
# Replays every puzzle of content/Levels and the busy 40 x 40 board through hexheal-sim --trace at 30, 60
# and 144 frames per second, plainly and as a hint run, and compares one SHA-256 per trace with the
# digests kept in digests.txt. A faster tick or engine must leave every trace byte for byte as it was.
#
#   tests/traces/traces.sh check  SIM [FPS [MODE]]   compare (all rows, or those of one rate / mode)
#   tests/traces/traces.sh update SIM                write digests.txt anew from this build's traces
#
# SIM is a built hexheal-sim. MODE is "plain" or "hint". After a deliberate change of the content or of
# the rules, `tests/traces/traces.sh update build/hexheal-sim` is the one command that makes the new
# baseline; review the changed rows in the diff.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
digests="$here/digests.txt"

action="${1:-}"
sim="${2:-}"
only_fps="${3:-}"
only_mode="${4:-}"
if [[ "$action" != check && "$action" != update ]] || [[ -z "$sim" ]]; then
  echo "usage: $0 check|update SIM [FPS [MODE]]" >&2
  exit 2
fi
if [[ ! -x "$sim" ]]; then
  echo "$0: $sim is not an executable" >&2
  exit 2
fi
sim="$(cd "$(dirname "$sim")" && pwd)/$(basename "$sim")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One row per trace: "<puzzle> <fps> <mode>", the puzzle named relative to the repository.
{
  for f in "$root"/content/Levels/*.json; do echo "content/Levels/$(basename "$f")"; done | sort -V
  echo "tests/traces/busy40x40.json"
} > "$work/puzzles"
: > "$work/jobs"
for fps in 30 60 144; do
  [[ -n "$only_fps" && "$only_fps" != "$fps" ]] && continue
  for mode in plain hint; do
    [[ -n "$only_mode" && "$only_mode" != "$mode" ]] && continue
    while read -r p; do echo "$p $fps $mode" >> "$work/jobs"; done < "$work/puzzles"
  done
done

# Runs one row and prints it with its digest; a run that fails prints its exit code instead.
one() {
  local puzzle="$1" fps="$2" mode="$3" key out data rc=0
  key="$(echo "$puzzle-$fps-$mode" | tr '/.' '__')"
  out="$work/$key.jsonl"
  data="$work/$key.data"
  mkdir -p "$data"
  # A crystal puzzle left alone stays frozen at game time 0 forever; a minute's worth of frames is
  # plenty to show it still waiting, and every other run ends long before.
  local args=(--puzzle "$root/$puzzle" --fps "$fps" --max-frames $((fps * 60)) --data-dir "$data" --trace "$out")
  [[ "$mode" == hint ]] && args+=(--hint-run)
  "$sim" "${args[@]}" > /dev/null 2> "$work/$key.err" || rc=$?
  if [[ $rc -ne 0 ]]; then
    echo "$puzzle $fps $mode failed-with-exit-code-$rc"
    sed 's/^/    /' "$work/$key.err" | head -n 5 >&2
  else
    echo "$puzzle $fps $mode $(sha256sum < "$out" | cut -d' ' -f1)"
  fi
}
export -f one
export root sim work

jobs="${HEXHEAL_TRACE_JOBS:-$(nproc 2>/dev/null || echo 2)}"
xargs -P "$jobs" -L 1 bash -c 'one "$0" "$1" "$2"' < "$work/jobs" | sort -V > "$work/now"

if [[ "$action" == update ]]; then
  if grep -q failed-with-exit-code "$work/now"; then
    echo "$0: some runs failed, digests.txt left as it was:" >&2
    grep failed-with-exit-code "$work/now" >&2
    exit 1
  fi
  {
    echo "# SHA-256 of hexheal-sim --trace per puzzle, frame rate and mode; made by: tests/traces/traces.sh update SIM"
    cat "$work/now"
  } > "$digests"
  echo "wrote $(wc -l < "$work/now") digests to $digests"
  exit 0
fi

# Compare only the rows this call ran.
grep -v '^#' "$digests" | sort -V > "$work/all"
awk 'NR == FNR { want[$1 " " $2 " " $3] = 1; next } ($1 " " $2 " " $3) in want' "$work/jobs" "$work/all" > "$work/expected"
if diff -u "$work/expected" "$work/now" > "$work/diff"; then
  echo "$(wc -l < "$work/now") traces identical to the baseline"
  exit 0
fi
echo "traces differ from the baseline (- baseline, + this build); after a deliberate change run: tests/traces/traces.sh update SIM" >&2
grep '^[-+][^-+]' "$work/diff" >&2 || true
exit 1

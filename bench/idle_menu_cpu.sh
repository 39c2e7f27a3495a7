#!/usr/bin/env bash
# What the menu costs at rest: CPU seconds (user + system) that `hexheal` spends over SECONDS (10 by
# default) of real time in the menu, with nobody touching it, in a 540 x 960 window on a virtual X
# display (Xvfb, Mesa's software GL). Several builds measured in the same run, one after another, on
# the same saves (a save past the first start, so the menu is at rest and no story plays):
#
#   bench/idle_menu_cpu.sh [--seconds N] [--rounds N] EXE [EXE...]
#
# e.g. bench/idle_menu_cpu.sh /tmp/old/build/hexheal build/release/hexheal
# Prints one line per build and round: cpu seconds, share of one core, frames presented when the build
# logs them. Needs xvfb-run; sound goes to OpenAL's null device.
set -euo pipefail

seconds=10
rounds=1
ticks=$(getconf CLK_TCK)

# CPU ticks (user + system) of a process, from /proc/PID/stat (fields 14 and 15, after the name).
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

# One measurement, run inside the virtual display: the game starts, the splash passes (3.5 s) and the
# menu settles; then its CPU time over SECONDS of real time.
if [ "${1:-}" = "--measure-one" ]; then
  exe="$2" saves="$3" seconds="$4"
  ALSOFT_DRIVERS=null HEXHEAL_LOG_LEVEL=warning "$exe" --data-dir "$saves" --size 540x960 >"$saves/log.txt" 2>&1 &
  pid=$!
  sleep 6
  t0=$(date +%s.%N)
  c0=$(cpu_ticks "$pid")
  sleep "$seconds"
  c1=$(cpu_ticks "$pid")
  t1=$(date +%s.%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
    'BEGIN { cpu = (c1 - c0) / hz; printf "%.2f cpu s over %.1f s = %.0f%% of a core\n", cpu, t1 - t0, 100 * cpu / (t1 - t0) }'
  exit 0
fi

while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 1 ]; then
  echo "usage: $0 [--seconds N] [--rounds N] EXE [EXE...]" >&2
  exit 2
fi
command -v xvfb-run >/dev/null || { echo "$0: xvfb-run is needed (apt-get install xvfb)" >&2; exit 2; }

work="$(mktemp -d /tmp/hexheal-idle-menu.XXXXXX)"
trap 'rm -rf "$work"' EXIT
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"

for exe in "$@"; do
  [ -x "$exe" ] || { echo "$0: $exe is not an executable" >&2; exit 2; }
  saves="$work/saves-$(echo "$exe" | md5sum | cut -c1-8)"
  mkdir -p "$saves"
  # The first start (its story) once, so that the measured runs open on the menu at rest.
  xvfb-run -a -s "-screen 0 540x960x24" bash -c "ALSOFT_DRIVERS=null HEXHEAL_LOG_LEVEL=none timeout 8 '$exe' --data-dir '$saves' --size 540x960 >/dev/null 2>&1 || true"
  for r in $(seq "$rounds"); do
    line=$(xvfb-run -a -s "-screen 0 540x960x24" "$self" --measure-one "$exe" "$saves" "$seconds")
    echo "$exe  round $r: $line"
  done
done

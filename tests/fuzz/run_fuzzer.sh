#!/usr/bin/env bash
# Builds one libFuzzer target with clang in a build folder of its own (the project in this folder)
# and runs it for a while.
#   run_fuzzer.sh FUZZ_BUILD_DIR TARGET SEED_CORPUS SECONDS MAX_LEN [DICTIONARY]
#   run_fuzzer.sh FUZZ_BUILD_DIR --build      (only builds every target)
# The working corpus lives in the fuzz build folder (it grows from run to run); the seeds in the
# tree are never written. Exit status: the fuzzer's (0 when nothing was found). Crashing inputs are
# kept in the fuzz build folder as crash-*, leak-*, timeout-*. The last line gives the rate:
# "fuzz: TARGET ran N inputs in S s, R per second, peak M MB".
set -euo pipefail
build=$1 target=$2
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed; the fuzz target cannot be built" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
fi
if [ "$target" = "--build" ]; then
  jobs=()
  if [ -n "${HEXHEAL_FUZZ_JOBS:-}" ]; then jobs=(-j "$HEXHEAL_FUZZ_JOBS"); fi
  cmake --build "$build" "${jobs[@]}"
  exit
fi
seeds=$3 seconds=$4 maxlen=$5 dict=${6:-}
cmake --build "$build" --target "$target" >/dev/null

corpus="$build/$target-corpus"
mkdir -p "$corpus"
extra=()
if [ -n "$dict" ]; then extra=(-dict="$dict"); fi
"$build/$target" "${extra[@]}" -max_total_time="$seconds" -max_len="$maxlen" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/" "$corpus" "$seeds" 2>"$build/$target.log" || {
  rc=$?
  tail -n 60 "$build/$target.log" >&2
  exit $rc
}
# The figures worth keeping: runs, runs per second, peak memory.
grep -E "^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)" "$build/$target.log"
stat() { grep -E "^stat::$1:" "$build/$target.log" | awk '{print $2}'; }
echo "fuzz: $target ran $(stat number_of_executed_units) inputs in ${seconds} s, $(stat average_exec_per_sec) per second, peak $(stat peak_rss_mb) MB"

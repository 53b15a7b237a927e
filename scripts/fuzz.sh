#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ (clang 14, ASan + UBSan); each
# target replays its regression fixtures, then fuzzes on its program's corpus,
# several targets at once; prints each target's execution count. Exits
# non-zero when a target finds an input that breaks it: the input is kept in
# build-fuzz/findings/ (add it to fuzz/regressions/PROGRAM/, with a line in
# fuzz/regressions/README.md, once understood).
#
# usage: scripts/fuzz.sh [SECONDS] [WORKERS_PER_TARGET]   explore for SECONDS (default 60)
#        scripts/fuzz.sh --runs N                        N mutations with a fixed seed, from
#                                                        the committed corpus alone: the same
#                                                        runs, and so the same verdict, every time
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --runs ]; then
  runs=${2:?--runs needs a count}
  # Nothing that depends on the clock or on where memory lies: no
  # memory-watching thread, no alarm per input, no rereading of the corpus each
  # second, and no learning from the operands of comparisons (pointers among
  # them, which move with the load of the machine); with any of them the
  # mutations came out different from run to run. A run that hangs is ended
  # from outside. Exploration keeps them all.
  limit=(-runs="$runs" -seed=1 -rss_limit_mb=0 -timeout=0 -reload=0 -use_cmp=0)
  outer_limit=(timeout 900)
  workers=1
else
  limit=(-max_total_time="${1:-60}")
  workers=${2:-1}
  outer_limit=()
fi
# So that a counted run does the same in any checkout and for any user, the
# targets run without address randomisation, in an empty environment, from the
# checkout's root with relative paths only.
same_addresses=()
setarch "$(uname -m)" -R true 2>/dev/null && same_addresses=(setarch "$(uname -m)" -R)
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -DFUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_targets >/dev/null
rm -rf "$build/logs"
mkdir -p "$build/findings" "$build/logs"

targets=()
for binary in "$build"/fuzz/fuzz_*_*; do
  [ -x "$binary" ] && targets+=("$(basename "$binary")")
done

# Each target first replays its regression fixtures, then fuzzes.
run_target() {
  local target=$1 worker=$2
  local program=${target#fuzz_}
  program=${program%_*}
  local options=(-dict="fuzz/dict/$program.dict" -max_len=16384 -timeout=10 -rss_limit_mb=2048
                 -artifact_prefix="build-fuzz/findings/$target-" -print_final_stats=1)
  # What exploration finds is kept for the next exploration; a counted run
  # starts from the committed corpus alone.
  local scratch="build-fuzz/corpus/$target"
  cd "$root"
  [ -n "${runs:-}" ] && rm -rf "$scratch"
  mkdir -p "$scratch" "fuzz/regressions/$program"
  # The thread check's coverage follows thread timing: counted mutations go without it.
  local environment=(env -i ASAN_OPTIONS="$ASAN_OPTIONS")
  local fuzzer=("${same_addresses[@]}" "build-fuzz/fuzz/$target" "${options[@]}")
  local thread_check=(FUZZ_THREAD_CHECK=1)
  [ -n "${runs:-}" ] && thread_check=()
  local log="$build/logs/$target.$worker.log"
  if [ "$worker" = 0 ] && [ -n "$(ls -A "fuzz/regressions/$program")" ]; then
    "${outer_limit[@]}" "${environment[@]}" FUZZ_THREAD_CHECK=1 "${fuzzer[@]}" "fuzz/regressions/$program"/* \
      >"$log.replay" 2>&1 || return 1
  fi
  "${outer_limit[@]}" "${environment[@]}" "${thread_check[@]}" "${fuzzer[@]}" "${limit[@]}" "$scratch" \
    "fuzz/corpus/$program" "fuzz/regressions/$program" >"$log" 2>&1
}

# No allocation above 256 MiB: streamcircle's two arrays for a huge count take
# its out-of-memory path (the sanitizer would touch their shadow, which takes
# seconds), and a reader that reserved memory for a count alone is caught.
export ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=256${ASAN_OPTIONS:+:$ASAN_OPTIONS}

pids=()
for target in "${targets[@]}"; do
  for ((worker = 0; worker < workers; ++worker)); do
    run_target "$target" "$worker" &
    pids+=("$!:$target:$worker")
    # Never more runs at once than cores.
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do sleep 1; done
  done
done

status=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  wait "$pid" || { status=1; echo "FINDING: ${entry#*:} (see $build/logs, $build/findings)" >&2; }
done

# The units added to the corpus show whether two counted runs explored alike.
final_stat() {
  local value
  value=$(sed -n "s/^stat::$1: *\([0-9][0-9]*\).*/\1/p" "$2" | head -n 1)
  echo "${value:-0}"
}
total=0
printf '%-28s %14s %10s\n' target executions 'new units'
for target in "${targets[@]}"; do
  runs=0 added=0
  for log in "$build/logs/$target".*.log; do
    runs=$((runs + $(final_stat number_of_executed_units "$log")))
    added=$((added + $(final_stat new_units_added "$log")))
  done
  total=$((total + runs))
  printf '%-28s %14d %10d\n' "$target" "$runs" "$added"
done
printf '%-28s %14d\n' total "$total"
exit $status

#!/usr/bin/env bash
# Median wall time and peak memory of each program on generated point files,
# beside the floor (reading and parsing the file, nothing else) and CGAL's exact
# smallest circle, measured in the same run.
# Usage: bench/run.sh [COUNT] [--count N] [--runs N] [--timeout S] [--shapes A,B]
#                     [--json OUT] [--plot OUT.svg] [--sizes N,N,...] [--quick] [--build DIR]
#                     [--threads N] [--thread-plot OUT.svg]
# --threads N runs every program with CIRCLES_THREADS=N; --thread-plot also
# times each program at 1, 2, 4, 8 and all threads at COUNT points on the disk,
# beside the floor and the time to read the file.
# Builds into build/ first, or into DIR with --build DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(realpath -m "$2"); shift 2 ;;
    --build=*) build=$(realpath -m "${1#--build=}"); shift ;;
    *) args+=("$1"); shift ;;
  esac
done
if [ -z "$build" ]; then
  build=$root/build
  "$root/scripts/build.sh"
else
  "$root/scripts/deps.sh"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  mapfile -t programs < <(awk -F'\t' 'NR > 1 && $1 != "" { print $1 }' "$root/programs.tsv")
  cmake --build "$build" -j "$(nproc)" --target "${programs[@]}" circles \
    bench_points bench_floor bench_cgal_circle >/dev/null
fi
command -v /usr/bin/time >/dev/null || { echo "bench: needs GNU time (apt-get install time)" >&2; exit 1; }
exec python3 "$root/bench/measure.py" --build "$build" "${args[@]}"

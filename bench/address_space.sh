#!/usr/bin/env bash
# The smallest address-space limit (ulimit -v, KB) at which each program's default
# run and its one-thread run (CIRCLES_THREADS=1) succeed on a point file, bisected
# to 10 %, with the peak resident memory (KB) of each run without a limit.
# Usage: bench/address_space.sh BUILD_DIR POINT_FILE [PROGRAM...]
# The programs default to every program of programs.tsv that reads integers.
# Prints one row per program: name, default limit, one-thread limit, default
# resident, one-thread resident.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
file=$(realpath "$2")
shift 2
if [ $# -gt 0 ]; then programs=("$@")
else mapfile -t programs < <(awk -F'\t' 'NR > 1 && $4 == "integers" { print $1 }' "$root/programs.tsv"); fi

# run DIR EXE THREADS LIMIT: status 0 when the run succeeds under the limit.
run() {
  (cd "$1" && ulimit -v "$4" && rm -f out.txt && CIRCLES_THREADS=$3 "$2" >/dev/null 2>&1)
}

echo -e "program\tdefault_kb\tone_thread_kb\tdefault_rss_kb\tone_thread_rss_kb"
for name in "${programs[@]}"; do
  row=$(awk -F'\t' -v n="$name" '$1 == n { print $2 "\t" $3 }' "$root/programs.tsv")
  input=${row%%$'\t'*}
  exe=$build/$name/$name
  d=$(mktemp -d)
  ln -s "$file" "$d/$input"
  results=()
  rss=()
  for threads in default 1; do
    setting=$threads
    [ "$threads" = default ] && setting=
    low=16000 high=4000000
    run "$d" "$exe" "$setting" "$high" || { echo "$name: fails at $high KB" >&2; exit 1; }
    while [ $((high * 10)) -gt $((low * 11)) ]; do
      mid=$(((low + high) / 2))
      if run "$d" "$exe" "$setting" "$mid"; then high=$mid; else low=$mid; fi
    done
    results+=("$high")
    rss+=("$(cd "$d" && CIRCLES_THREADS=$setting /usr/bin/time -f '%M' "$exe" 2>&1 >/dev/null | tail -n 1)")
  done
  echo -e "$name\t${results[0]}\t${results[1]}\t${rss[0]}\t${rss[1]}"
  rm -rf "$d"
done

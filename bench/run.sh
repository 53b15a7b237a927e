#!/usr/bin/env bash
# Time and peak memory of each program on generated point files, beside the
# cost of just reading the file. Usage: bench/run.sh [COUNT] (default 500000).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-500000}
"$root/scripts/build.sh"
command -v /usr/bin/time >/dev/null || { echo "bench: needs GNU time (apt-get install time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {  # label, command...; prints seconds and peak KiB
  /usr/bin/time -f '%e %M' -o "$work/time" "${@:2}" >/dev/null 2>&1 || true
  read -r seconds kib < "$work/time"
  printf '%-13s %-9s %8s s %8s KiB\n' "$1" "$shape" "$seconds" "$kib"
}

for shape in square disk circle duplicates; do
  "$root/build/tools/circles/circles" gen --count "$count" --shape "$shape" --range 40000 --seed 7 \
    --out "$work/points.txt"
  measure "read (cat)" cat "$work/points.txt"
  for entry in streamcircle:CIRCLE.INP program:Circle.Inp wrapcircle:CIRCLE.INP farcircle:circle.inp; do
    name=${entry%%:*}
    mkdir -p "$work/$name"
    cp "$work/points.txt" "$work/$name/${entry#*:}"
    (cd "$work/$name" && measure "$name" "$root/build/$name/$name")
  done
done

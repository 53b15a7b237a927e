#!/usr/bin/env bash
# Builds, then runs each deliverable on the bundled example and shows its circle file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
example="$root/examples/points.txt"
run() {  # deliverable, point file name, circle file name
  local bin="$root/build/$1/$1"
  [ -x "$bin" ] || return 0
  local dir
  dir=$(mktemp -d)
  cp "$example" "$dir/$2"
  if (cd "$dir" && "$bin"); then
    printf '%-13s %s\n' "$1" "$(cat "$dir/$3")"
  else
    printf '%-13s failed (exit %d)\n' "$1" "$?"
  fi
  rm -rf "$dir"
}
echo "example: $example"
run streamcircle CIRCLE.INP CIRCLE.OUT
run program Circle.Inp Circle.out
run wrapcircle CIRCLE.INP CIRCLE.OUT
run farcircle circle.inp circle.out

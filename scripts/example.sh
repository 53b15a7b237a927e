#!/usr/bin/env bash
# Builds, then runs all four programs on the bundled example: the table of
# their circles, judged against the smallest one, and a picture of them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
picture="$root/build/example.svg"
"$root/build/circles/circles" "$root/examples/points.txt" --svg "$picture"

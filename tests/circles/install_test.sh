#!/usr/bin/env bash
# Installs the build into a temporary prefix, and builds the Debian package and unpacks it
# into a temporary root (never onto this machine); from each, the installed circles runs the
# installed programs on the installed example, and circles check judges one of their circles.
# Usage: install_test.sh BUILD_DIR PROGRAM...
set -euo pipefail
build=$1
shift
programs=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "install test: $*" >&2; exit 1; }

# farcircle's point and circle files, as programs.tsv names them
program_table="$(cd "$(dirname "$0")/../.." && pwd)/programs.tsv"
read -r far_points far_circle < <(awk -F'\t' '$1 == "farcircle" { print $2, $3 }' "$program_table") || true
[ -n "${far_circle:-}" ] || fail "no farcircle in $program_table"

# PREFIX: the installed tree (bin, share) to try.
try_tree() {
  local prefix=$1 bin=$1/bin doc=$1/share/doc/circles
  [ -x "$bin/circles" ] || fail "$bin/circles is missing"
  for page in circles "${programs[@]}"; do
    [ -f "$prefix/share/man/man1/$page.1" ] || fail "no manual page $page.1 in $prefix"
  done
  [ -f "$doc/README.md" ] || fail "no README in $doc"
  [ -f "$doc/examples/points.txt" ] || fail "no example in $doc"
  local table
  # from another directory, so that nothing is found by a relative path
  table=$(cd "$work" && "$bin/circles" "$doc/examples/points.txt") || fail "circles failed in $prefix"
  for program in "${programs[@]}"; do
    [ -x "$bin/$program" ] || fail "$bin/$program is missing"
    local fields
    fields=$(echo "$table" | awk -v name="$program" '$1 == name { print NF }')
    # a circle, its verdict and a time
    [ "$fields" = 9 ] || fail "$program did not run from $bin:"$'\n'"$table"
  done
  # one program run by hand in a fresh directory, its circle judged by circles check
  if [ -x "$bin/farcircle" ]; then
    mkdir "$work/run" && cp "$doc/examples/points.txt" "$work/run/$far_points"
    (cd "$work/run" && "$bin/farcircle") || fail "farcircle failed in $prefix"
    set +e
    (cd "$work/run" && "$bin/circles" check "$far_points" "$far_circle" >/dev/null)
    local status=$?
    set -e
    [ $status -le 1 ] || fail "circles check failed with status $status"
    rm -rf "$work/run"
  fi
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
try_tree "$work/prefix"

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libgmp10; do
  [[ $depends == *"$library"* ]] || fail "the package does not depend on $library: $depends"
done
dpkg -x "$deb" "$work/root"
try_tree "$work/root/usr"
echo "installed and packaged: circles ${programs[*]}; Depends: $depends"

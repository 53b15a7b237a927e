#!/usr/bin/env bash
# Installs the build into a temporary prefix, and packages it and unpacks the packages into a
# temporary root (never onto this machine); against each tree, builds the README's C++ example
# as a CMake project (shared and static) and with pkg-config, and runs it and the README's
# Python example, each of which must print "2.7 2.7 1.83848". Every package passes lintian.
# Usage: consumer_test.sh BUILD_DIR README CXXFLAGS LDFLAGS PYTHON
set -euo pipefail
build=$1 readme=$2 cxxflags=$3 ldflags=$4 python=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
lintian_tmp=$work/lintian
trap 'rm -rf "$work" "$lintian_tmp"' EXIT
fail() {
  echo "consumer test: $*" >&2
  exit 1
}
expected="2.7 2.7 1.83848"

# The fenced block after a heading of the README.
example() {
  awk -v heading="$1" '$0 == heading { found = 1; next } found && /^```/ { if (inside) exit; inside = 1; next }
                       inside { print }' "$readme"
}
example "## Use from C++" >"$work/consumer.cpp"
example "## Use from Python" >"$work/consumer.py"
grep -q smallest_circle "$work/consumer.cpp" || fail "no C++ example under '## Use from C++' in $readme"
grep -q smallest_circle "$work/consumer.py" || fail "no Python example under '## Use from Python' in $readme"
cp "$here/consumer/CMakeLists.txt" "$work/"

try_tree() {
  local prefix=$1 libdir out
  libdir=$(dirname "$(find "$prefix" -name circles.pc)")/..
  for kind in shared static; do
    local dir=$work/cmake-$kind
    rm -rf "$dir"
    cmake -S "$work" -B "$dir" -DCMAKE_PREFIX_PATH="$prefix" -DSTATIC=$([ $kind = static ] && echo ON || echo OFF) \
      -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >"$work/log" 2>&1 ||
      fail "cmake against $prefix:"$'\n'"$(cat "$work/log")"
    cmake --build "$dir" >"$work/log" 2>&1 || fail "the $kind consumer does not build:"$'\n'"$(cat "$work/log")"
    out=$(LD_LIBRARY_PATH=$libdir "$dir/consumer") || fail "the $kind consumer failed"
    [ "$out" = "$expected" ] || fail "the $kind consumer against $prefix printed '$out'"
  done
  # pkg-config escapes the blanks and other bytes of its paths with backslashes, as a shell
  # reads them: the flags are read so, for a prefix in a path with blanks.
  local pc_flags
  pc_flags=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs circles) ||
    fail "pkg-config finds no circles under $libdir"
  eval "pc_flags=($pc_flags)"
  # shellcheck disable=SC2086
  g++ -std=c++20 $cxxflags "$work/consumer.cpp" -o "$work/pc-consumer" $ldflags "${pc_flags[@]}" ||
    fail "the pkg-config build against $prefix failed"
  out=$(LD_LIBRARY_PATH=$libdir "$work/pc-consumer")
  [ "$out" = "$expected" ] || fail "the pkg-config consumer against $prefix printed '$out'"
  if [ -n "$python" ]; then
    out=$(cd "$work" && PYTHONPATH=$prefix/lib/python3/dist-packages "$python" consumer.py) ||
      fail "the Python example failed against $prefix"
    out=${out%%$'\n'*}
    [ "$out" = "$expected" ] || fail "the Python example against $prefix printed '$out'"
  fi
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
try_tree "$work/prefix"

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
# lintian garbles a non-ASCII temporary directory: give it one in /tmp then.
if printf %s "$work" | LC_ALL=C grep -q '[^ -~]'; then
  lintian_tmp=$(mktemp -d /tmp/circles-lintian-XXXXXX)
else
  mkdir "$lintian_tmp"
fi
for deb in "$work"/package/*.deb; do
  dpkg -x "$deb" "$work/root"
  name=$(dpkg-deb -f "$deb" Package)
  report=$(TMPDIR=$lintian_tmp lintian --fail-on error,warning "$deb" 2>/dev/null) || fail "lintian on $name:"$'\n'"$report"
done
for name in libcircles1 libcircles-dev; do
  [ -f "$work"/package/${name}_*.deb ] || fail "no package $name"
done
[ -z "$python" ] || [ -f "$work"/package/python3-circles_*.deb ] || fail "no package python3-circles"
try_tree "$work/root/usr"
echo "consumers built and run from the install and the packages: $(cd "$work/package" && echo *.deb)"

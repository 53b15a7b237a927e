#!/usr/bin/env bash
# Installs the build into a temporary prefix, and builds the Debian package, has lintian check it
# and unpacks it into a temporary root (never onto this machine). In each tree: only circles is in
# bin, the programs are in libexec/circles, the manual pages are compressed; the installed circles
# prints its table on the installed example, and runs every program through `circles run` exactly
# as the program runs when started there itself. The package: built twice (another umask, another
# time) it is the same bytes; its binaries pass hardening-check (unless HARDENING is 0); and the
# EXAMPLES of each manual page run on it.
# Usage: install_test.sh BUILD_DIR HARDENING PROGRAM...
set -euo pipefail
shopt -s nullglob
build=$1
hardening=$2
shift 2
programs=("$@")
work=$(mktemp -d)
lintian_tmp=$work/lintian
trap 'rm -rf "$work" "$lintian_tmp"' EXIT

fail() {
  echo "install test: $*" >&2
  exit 1
}

# Each program's point file, as programs.tsv names it
program_table="$(cd "$(dirname "$0")/../.." && pwd)/programs.tsv"
declare -A point_file
while IFS=$'\t' read -r name points _; do
  point_file[$name]=$points
done < <(tail -n +2 "$program_table")

# The status, standard output and error of the command $3... run in the directory $1, and the
# files it leaves in the directory $2: what `circles run` must not change.
outcome() {
  local here=$1 dir=$2 status=0
  shift 2
  (cd "$here" && "$@" <"$work/stdin" >"$work/out" 2>"$work/err") || status=$?
  echo "status $status"
  echo "out:" && cat "$work/out"
  echo "err:" && cat "$work/err"
  for file in "$dir"/*; do
    echo "file ${file##*/}:" && cat "$file"
  done
}

# A well-formed point file (CR LF integers, which every program reads) and a malformed one.
printf '3\r\n0 0\r\n4 0\r\n2 3\r\n' >"$work/good"
printf '3\r\n0 0\r\nfour 0\r\n2 3\r\n' >"$work/bad"
echo "standard input, which no program reads" >"$work/stdin"

# PREFIX: the installed tree (bin, libexec, share) to try.
try_tree() {
  local prefix=$1 doc=$1/share/doc/circles
  local circles=$prefix/bin/circles
  [ "$(ls "$prefix/bin")" = circles ] || fail "$prefix/bin holds more than circles: $(ls "$prefix/bin")"
  for page in circles "${programs[@]}"; do
    [ -f "$prefix/share/man/man1/$page.1.gz" ] || fail "no compressed manual page $page.1.gz in $prefix"
    gzip -t "$prefix/share/man/man1/$page.1.gz" || fail "$page.1.gz is not gzip"
  done
  [ -f "$prefix/share/bash-completion/completions/circles" ] || fail "no bash completion of circles in $prefix"
  for file in README copyright changelog.gz examples/points.txt; do
    [ -f "$doc/$file" ] || fail "no $file in $doc"
  done
  local table
  # from another directory, so that nothing is found by a relative path
  table=$(cd "$work" && "$circles" "$doc/examples/points.txt") || fail "circles failed in $prefix"
  for program in "${programs[@]}"; do
    [ -x "$prefix/libexec/circles/$program" ] || fail "$prefix/libexec/circles/$program is missing"
    local fields
    fields=$(echo "$table" | awk -v name="$program" '$1 == name { print NF }')
    # a circle, its verdict and a time
    [ "$fields" = 9 ] || fail "$program did not run from $prefix:"$'\n'"$table"
    for input in good bad; do
      local direct=$work/direct via=$work/via
      mkdir "$direct" "$via"
      cp "$work/$input" "$direct/${point_file[$program]}"
      cp "$work/$input" "$via/${point_file[$program]}"
      local expected actual
      expected=$(outcome "$direct" "$direct" "$prefix/libexec/circles/$program")
      # DIR given, from elsewhere; and DIR left out, in it
      for how in given left-out; do
        if [ $how = given ]; then
          actual=$(outcome "$work" "$via" "$circles" run "$program" "$via")
        else
          actual=$(outcome "$via" "$via" "$circles" run "$program")
        fi
        [ "$actual" = "$expected" ] ||
          fail "circles run $program ($input file, DIR $how) in $prefix:"$'\n'"$actual"$'\n'"started there itself:"$'\n'"$expected"
        rm -f "$via"/* && cp "$work/$input" "$via/${point_file[$program]}"
      done
      [[ $input = bad || $expected == "status 0"* ]] || fail "$program failed on a good file: $expected"
      [[ $input = good || $expected != "status 0"* ]] || fail "$program took a malformed file: $expected"
      rm -rf "$direct" "$via"
    done
  done
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
try_tree "$work/prefix"

# Under the strictest umask, so that the package's directories are checked to be 0755 anyway.
(umask 077 && cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/circles_*.deb)  # the library's packages have a test of their own
# A second time under another umask, a second later: its time stamps are the last commit's.
sleep 1
(umask 022 && cd "$build" && cpack -G DEB -B "$work/again" >/dev/null)
for built in "$work"/package/*.deb; do
  cmp "$built" "$work/again/$(basename "$built")" || fail "two builds of $(basename "$built") differ"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libgmp10; do
  [[ $depends == *"$library"* ]] || fail "the package does not depend on $library: $depends"
done
command -v lintian >/dev/null || fail "lintian is not installed (scripts/packages.txt lists it)"
# lintian garbles a non-ASCII temporary directory (it then cannot open what it unpacked there):
# give it one in /tmp when the usual one is not all ASCII.
if printf %s "$work" | LC_ALL=C grep -q '[^ -~]'; then
  lintian_tmp=$(mktemp -d /tmp/circles-lintian-XXXXXX)
else
  mkdir "$lintian_tmp"
fi
# Its tags on standard output; on standard error, as root, a word that it should not run as root.
# spare-manual-page: the programs' pages are for commands off the PATH, in libexec/circles, on
# purpose (their names are generic); the pages document them and `circles run`. A build without
# the hardening flags (the sanitizers') lacks what their tags look for.
expected_tags=spare-manual-page
[ "$hardening" = 1 ] || expected_tags+=,hardening-no-bindnow,hardening-no-fortify-functions
report=$(TMPDIR=$lintian_tmp lintian --pedantic --display-info --fail-on error,warning,info,pedantic \
  --suppress-tags "$expected_tags" "$deb" 2>"$work/lintian.err") ||
  fail "lintian on the package:"$'\n'"$report"$'\n'"$(cat "$work/lintian.err")"
dpkg -x "$deb" "$work/root"
try_tree "$work/root/usr"

if [ "$hardening" = 1 ]; then
  command -v hardening-check >/dev/null || fail "hardening-check is not installed (scripts/packages.txt lists devscripts)"
  for binary in "$work/root/usr/bin/circles" "${programs[@]/#/$work/root/usr/libexec/circles/}"; do
    hardening-check --nocfprotection "$binary" >"$work/hardening" || fail "hardening-check:"$'\n'"$(cat "$work/hardening")"
  done
fi

# The lines of an installed page's EXAMPLES, as a shell reads them: its .nf block with groff's
# escapes undone.
examples() {
  zcat "$1" | sed -n '/^\.SH EXAMPLES$/,/^\.SH /p' | sed -n '/^\.nf$/,/^\.fi$/p' | sed '1d;$d' |
    sed -e 's/\\-/-/g' -e 's/\\(aq/'\''/g' -e 's/\\e/\\/g'
}
# Each runs in a directory of its own, with the package's bin on the PATH and its /usr for /usr.
# A program's page says what its example writes (".B text" or '.BR "text" ,' after "writes").
for page in circles "${programs[@]}"; do
  installed_page=$work/root/usr/share/man/man1/$page.1.gz
  mkdir "$work/example-$page"
  cp "$work/root/usr/share/doc/circles/examples/points.txt" "$work/example-$page/points.txt"
  script=$(examples "$installed_page")
  [ -n "$script" ] || fail "$page.1 has no EXAMPLES block"
  script=${script//\/usr\//\"\$root\"/usr/}
  output=$(cd "$work/example-$page" &&
    root=$work/root PATH="$work/root/usr/bin:$PATH" bash -euo pipefail -c "$script" 2>&1) ||
    fail "the EXAMPLES of $page.1 fail on the package:"$'\n'"$script"$'\n'"$output"
  if [ "$page" != circles ]; then
    expected=$(zcat "$installed_page" | sed -n '/^writes$/{n;p;q}' |
      sed -e 's/^\.BR\? //' -e 's/^"\(.*\)".*/\1/' -e 's/\\-/-/g')
    [ "${output%$'\r'}" = "$expected" ] || fail "the example of $page.1 writes \"$output\", not \"$expected\""
  fi
done
echo "installed and packaged: circles ${programs[*]}; Depends: $depends; lintian: ${report:-no tag}"

#!/usr/bin/env bash
# Runs an earlier and a later wrapcircle binary on the same point files and
# compares everything a user sees: the circle file's bytes (or its absence),
# standard output, standard error and the exit status.
#
#   compare_with_baseline.sh OLD_BINARY NEW_BINARY CIRCLES_TOOL [ROUNDS]
#
# ROUNDS (default 1) sets how many generated files: about 20,000 per round,
# plus the malformed ones. Prints the counts and every difference; exits 1
# when there was one.
set -euo pipefail

if [[ "${1:-}" == --one ]]; then
  # One case in two fresh directories: --one OLD NEW FILE (FILE "-": no point file).
  old=$2 new=$3 file=$4
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  for side in old new; do
    mkdir "$work/$side"
    [[ "$file" != - ]] && cp "$file" "$work/$side/CIRCLE.INP"
    binary=$old
    [[ $side == new ]] && binary=$new
    status=0
    (cd "$work/$side" && timeout 300 "$binary" >"$work/$side.out" 2>"$work/$side.err" </dev/null) || status=$?
    echo "$status" >"$work/$side.status"
    [[ -e "$work/$side/CIRCLE.OUT" ]] && mv "$work/$side/CIRCLE.OUT" "$work/$side.circle"
  done
  for part in out err status circle; do
    if [[ -e "$work/old.$part" || -e "$work/new.$part" ]]; then
      if ! cmp -s "$work/old.$part" "$work/new.$part" 2>/dev/null; then
        echo "DIFFERENT $part: $file"
        exit 0
      fi
    fi
  done
  echo "same $(cat "$work/old.status") $file"
  exit 0
fi

old=$(realpath "$1") new=$(realpath "$2") circles=$(realpath "$3") rounds=${4:-1}
cases=$(mktemp -d)
trap 'rm -rf "$cases"' EXIT

# Generated point sets: every shape, sizes 1 to 100,000, decimals 0 to 6,
# ranges below 50,000, CR LF and LF. Points on a circle are all hull vertices,
# which the gift wrap pays for with points times vertices: those stay small.
shapes=(square disk gauss cluster circle duplicates line)
sizes=(1 2 3 4 5 7 10 20 50 100 300 1000 3000 10000 30000 100000)
ranges=(1 10 1000 49999)
generated=0
for ((round = 0; round < rounds; ++round)); do
  for shape in "${shapes[@]}"; do
    for size in "${sizes[@]}"; do
      [[ $shape == circle && $size -gt 3000 ]] && continue
      seeds=32
      ((size > 1000)) && seeds=6
      ((size >= 10000)) && seeds=2
      for ((s = 0; s < seeds; ++s)); do
        for decimals in 0 1 2 3 4 5 6; do
          seed=$((round * 1000 + s * 10 + decimals + 1))
          range=${ranges[$(((s + decimals) % 4))]}
          lf=()
          (((s + decimals) % 5 == 4)) && lf=(--lf)
          file=$cases/gen-$shape-$size-$seed-$decimals${lf:+-lf}.inp
          "$circles" gen --count "$size" --shape "$shape" --range "$range" --decimals "$decimals" \
            --seed "$seed" "${lf[@]}" --out "$file"
          generated=$((generated + 1))
        done
      done
    done
  done
done

# Malformed files: every class of the end-to-end tables, then random damage
# to small generated files.
python3 - "$cases" "$rounds" <<'EOF'
import os, random, sys
out, rounds = sys.argv[1], int(sys.argv[2])
def put(name, data):
    with open(os.path.join(out, "bad-" + name + ".inp"), "wb") as f:
        f.write(data)
fixed = {
    "empty": b"", "blank": b"\r\n\r\n", "count-only": b"3\r\n", "count-0": b"0\r\n1 1\r\n",
    "count-negative": b"\r\n-3\r\n", "count-real": b"3.0\r\n0 0\r\n", "count-big": b"2147483648\r\n",
    "count-huge": b"99999999999999999999\r\n", "count-word": b"three\r\n", "count-sign": b"+\r\n1 1\r\n",
    "short": b"4\r\n0 0\r\n1 0\r\n0 1\r\n", "y-missing": b"2\r\n0 0\r\n3", "lf-only": b"2\n0 0\n3 4\n",
    "comma": b"1\r\n1,5 2\r\n", "bad-y": b"2\r\n0 0\r\n3 4x\r\n", "bad-x-eof": b"1\r\n1x",
    "exp-range": b"1\r\n1e4933 0\r\n", "exp-small": b"2\r\n1e-5000 0\r\n0 1\r\n", "exp-ok": b"2\r\n1e3 -2.5e-2\r\n.5 5.\r\n",
    "exp-bare": b"1\r\n1e 0\r\n", "exp-sign": b"1\r\n1e+ 0\r\n", "exp-28": b"2\r\n1e28 1e-28\r\n-1.5e-30 0\r\n",
    "exp-40": b"1\r\n1e40 0\r\n", "overflow-run": b"2\r\n0 0\r\n1e2500 0\r\n", "underflow-run": b"2\r\n0 0\r\n0 1e-3000\r\n",
    "underflow-206": b"2\r\n0 0\r\n-1e-2470 1e-2480\r\n", "neg-zero": b"1\r\n-0 -0.0\r\n",
    "nul": b"1\r\n1\0x 2\r\n", "nul-sep": b"2\r\n1\x002\r\n3\x004\r\n", "ctrl-z-after": b"2\r\n0 0\r\n3 4\x1a9 9\r\n",
    "ctrl-z-before": b"2\r\n0 0\r\n\x1a3 4\r\n", "ctrl-z-first": b"\x1a2\r\n0 0\r\n", "high": b"1\r\n1 \xff\r\n",
    "high-word": b"2 \xe9\xe8\r\n0 0\r\n3 4 \x80\r\n", "lone-cr": b"2\r1 2 8\r3 4", "lone-lf": b"1\r\n\n\n1 2,5\r\n",
    "tabs": b"2\r\n\t1\v2\r\n\f3 4\r\n", "words": b"2 points\r\n0 0 first\r\n3 4 second\r\n",
    "big-values": b"2\r\n1e15 0\r\n-1e15 0.25\r\n", "big-fraction": b"1\r\n100000000000000.0625 -100000000000000.0625\r\n",
    "long-digits": b"1\r\n" + b"1" * 5000 + b" 0\r\n", "long-fraction": b"1\r\n0." + b"7" * 20000 + b" 0\r\n",
    "step-back": b"4\r\n0 0\r\n1 1\r\n-1000 1.000000000000001\r\n0 1\r\n", "cos-minus-1": b"2\r\n0 0\r\n-1 1e-15\r\n",
    "tie-miss": b"5\r\n0 0\r\n2 5e-12\r\n1 1e-11\r\n1 1\r\n0 1\r\n",
}
for name, data in fixed.items():
    put(name, data)
# Tokens across the block boundaries of both readers (64 KiB and 256 KiB),
# and CR LF split by them.
for block in (65536, 262144):
    for shift in range(-6, 7):
        pad = block + shift - len(b"2\r\n")
        put("boundary-%d-%d" % (block, shift), b"2\r\n" + b" " * pad + b"12345.678e-1 -9\r\n1 2\r\n")
        put("boundary-crlf-%d-%d" % (block, shift), b"2\r\n" + b"\r\n" * (pad // 2) + b" " * (pad % 2) + b"1.5 2\r\n3 4\r\n")
        put("boundary-bad-%d-%d" % (block, shift), b"2\r\n" + b"\r\n" * (pad // 2) + b" " * (pad % 2) + b"1.5x 2\r\n3 4\r\n")
rng = random.Random(20261221)
junk = [b"\0", b"\x1a", b"\xff", b"\x80", b"\r", b"\n", b"\r\n", b" ", b"\t", b",", b".", b"-", b"+", b"e", b"E", b"x", b"9", b"0",
        b"1e9999", b"1e-9999", b"--", b"..", b"5e"]
for i in range(2500 * rounds):
    n = rng.randint(1, 8)
    lines = [str(n).encode()] + [("%.*f %.*f" % (d, rng.uniform(-50, 50), d, rng.uniform(-50, 50))).encode()
                                 for d in [rng.randint(0, 4)] for _ in range(n)]
    data = bytearray(b"\r\n".join(lines) + b"\r\n")
    for _ in range(rng.randint(1, 3)):
        what = rng.randrange(4)
        at = rng.randrange(len(data) + 1)
        if what == 0:
            data[at:at] = rng.choice(junk)
        elif what == 1 and at < len(data):
            data[at] = rng.randrange(256)
        elif what == 2:
            del data[at:]
        else:
            del data[at:at + rng.randint(1, 3)]
    put("damaged-%d" % i, bytes(data))
EOF

list=$cases/list
{ echo -; ls "$cases"/*.inp; } >"$list"
results=$cases/results
xargs -a "$list" -P "$(nproc)" -n 1 "$0" --one "$old" "$new" >"$results"
total=$(wc -l <"$results")
malformed=$((total - generated))
errors=$(grep -c '^same [^0]' "$results" || true)
different=$(grep -c '^DIFFERENT' "$results" || true)
echo "compared $total cases: $generated generated, $malformed malformed or missing; $errors of them end with an error"
echo "differences: $different"
grep '^DIFFERENT' "$results" || true
[[ $different -eq 0 ]]

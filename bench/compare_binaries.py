#!/usr/bin/env python3
"""Runs two builds of the four programs on the same point files and compares
everything a user sees: the circle file's bytes, standard output, standard
error, the exit status and the files left behind.

    bench/compare_binaries.py OLD_DIR NEW_DIR [--files N] [--malformed N] [--all-hull N] [--large N]
                              [--threads N] [--programs a,b] [--gen CIRCLES]

OLD_DIR and NEW_DIR hold the binaries as DIR/NAME or DIR/NAME/NAME (a build
tree). Message wordings that were changed on purpose are mapped from the old
form to the new one before comparing, and a message that differs only in how
its bad token is quoted counts as reworded; every other difference is printed.
"""
import argparse
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import program_table

# program -> (point file, circle file, integer coordinates)
FILES = {row["name"]: (row["point_file"], row["circle_file"], row["numbers"] == "integers")
         for row in program_table.programs()}
SHAPES = ["square", "disk", "gauss", "cluster", "circle", "duplicates", "line"]

# Old wording -> new wording, one table for the three programs that share it.
RENAMES = [
    (r"the point count (-?\d+) is below 1", r"the point count is \1; at least one point is needed"),
    (r"the count is (-?\d+); at least one point is needed", r"the point count is \1; at least one point is needed"),
    (r"is outside the 32-bit integer range", r"does not fit in 32 bits"),
    (r"the file holds no point count", r"the file ends before the point count"),
    (r"the file ends where the point count is expected", r"the file ends before the point count"),
]


def documented(old_err):
    text = old_err
    for pattern, replacement in RENAMES:
        text = re.sub(pattern, replacement, text)
    text = re.sub(r"the file ends where point (\d+) of (\d+) is expected",
                  lambda m: f"the file ends after {int(m.group(1)) - 1} of {m.group(2)} points", text)
    return text


QUOTED = re.compile(rb'^(.*: line \d+: )"(.*)" (is not an integer|does not fit in 32 bits)\n$', re.S)


def requoted(expected, actual):
    """The same message but for the quoting of its token, which now escapes '"' and '\\' and cuts at 40 bytes."""
    old, new = QUOTED.match(expected), QUOTED.match(actual)
    return bool(old and new and old.group(1) == new.group(1) and old.group(3) == new.group(3))


def binary(directory, name):
    for path in (os.path.join(directory, name), os.path.join(directory, name, name)):
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return os.path.abspath(path)
    sys.exit(f"compare_binaries: no {name} in {directory}")


def run(program_path, point_name, data, environment=None):
    with tempfile.TemporaryDirectory(prefix="compare-") as work:
        if data is not None:
            with open(os.path.join(work, point_name), "wb") as f:
                f.write(data)
        try:
            done = subprocess.run([program_path], cwd=work, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=120, env=environment)
            status = done.returncode
            out, err = done.stdout, done.stderr
        except subprocess.TimeoutExpired:
            status, out, err = "timeout", b"", b""
        left = {}
        for name in sorted(os.listdir(work)):
            if name != point_name or data is None:
                with open(os.path.join(work, name), "rb") as f:
                    left[name] = f.read()
        return status, out, err, left


def generated(gen, rng, integers, large=False):
    shape = rng.choice(SHAPES)
    count = max(1, int(math.exp(rng.uniform(0, math.log(100000))))) if rng.random() < 0.97 else rng.randint(1, 3)
    if large:  # files of 17 to 45 MB, which the programs read on several threads
        shape = rng.choice([s for s in SHAPES if s != "circle"])
        count = rng.randint(800000, 2000000)
    if shape == "circle":
        count = min(count, 5000)  # every point a hull vertex: the slow case of two of the methods
    if integers:
        ranges = [10, 1000, 40000, 10**6, 10**9, 2**30 - 1, 2**31 - 1]
        decimals = 0
    else:
        ranges = [1, 10, 1000, 40000, 49999]
        decimals = rng.randint(0, 6)
    args = [gen, "gen", "--count", str(count), "--shape", shape, "--range", str(rng.choice(ranges)),
            "--decimals", str(decimals), "--seed", str(rng.randint(1, 10**9))]
    if rng.random() < 0.3:
        args.append("--lf")
    return subprocess.run(args, capture_output=True, check=True).stdout


def lattice_circle(r2):
    """Every integer point of x^2 + y^2 = r2: all of them hull vertices, none three in line."""
    points, r = [], math.isqrt(r2)
    for x in range(-r, r + 1):
        y = math.isqrt(r2 - x * x)
        if y * y == r2 - x * x:
            points += [(x, y), (x, -y)] if y else [(x, 0)]
    return points


def all_hull(rng, integers):
    """A file whose points are all hull vertices (some of them repeated): the
    lattice points of a circle, points of a parabola, or a regular polygon of
    many corners, shifted, in any file order."""
    kind = rng.choice(["lattice", "parabola"] if integers else ["lattice", "parabola", "polygon"])
    decimals = 0 if integers else rng.randint(0, 6)
    scale = 10 ** decimals
    if kind == "lattice":
        # Products of primes 1 mod 4 have many representations as sums of two squares.
        r2 = 1
        for prime in rng.sample([5, 13, 17, 29, 37, 41, 53, 61], rng.randint(2, 6)):
            if r2 * prime * (scale * scale if integers else 1) < 49000 ** 2:
                r2 *= prime
        units = lattice_circle(r2)  # in units of 1, or of 1 / scale for reals
        step = 1 if integers else rng.choice([1, scale])
        points = [(x * step, y * step) for x, y in units]
    elif kind == "parabola":
        half = rng.randint(1, 2200)
        width = 10 if decimals >= 2 and rng.random() < 0.5 else 1  # x in tenths: y = x^2 has two decimals
        points = [(i * scale // width, i * i * scale // (width * width)) for i in range(-half, half + 1)
                  if i * i // (width * width) < 49000 and abs(i) // width < 49000]
        if rng.random() < 0.5:
            points = [(y, x) for x, y in points]
        if rng.random() < 0.5:
            points = [(x, -y) for x, y in points]
    else:
        radius = rng.uniform(1000, 49000)
        # Neighbours bulge out by about 2 pi^2 radius / count^2, which must stay far above the rounding.
        count = rng.randint(3, max(3, min(5000, int(math.pi * math.sqrt(radius * scale / 5)))))
        phase = rng.uniform(0, 2 * math.pi)
        points = [(round(radius * math.cos(phase + 2 * math.pi * k / count) * scale),
                   round(radius * math.sin(phase + 2 * math.pi * k / count) * scale)) for k in range(count)]
    limit = 49999 * scale - max(max(abs(x), abs(y)) for x, y in points)
    shift_x, shift_y = (rng.randint(-limit, limit) if limit > 0 and rng.random() < 0.5 else 0 for _ in range(2))
    points = [(x + shift_x, y + shift_y) for x, y in points]
    points += [rng.choice(points) for _ in range(rng.choice([0, 1, len(points) // 4, len(points)]))]
    rng.shuffle(points)

    def text(v):
        if decimals == 0:
            return str(v)
        sign, v = ("-", -v) if v < 0 else ("", v)
        return f"{sign}{v // scale}.{v % scale:0{decimals}d}"

    end = "\n" if rng.random() < 0.3 else "\r\n"
    return (f"{len(points)}{end}" + "".join(f"{text(x)} {text(y)}{end}" for x, y in points)).encode()


def large_fault(rng, data):
    """A large file as it is, or broken at a random place: cut short, a bad
    token, a Ctrl-Z, a lone LF, or a count that ends the points earlier."""
    kind = rng.randrange(6)
    at = rng.randrange(len(data) + 1)
    if kind == 1:
        return data[:at]
    if kind == 2:
        return data[:at] + b" 1.5 " + data[at:]
    if kind == 3:
        return data[:at] + b"\x1a" + data[at:]
    if kind == 4:
        return data[:at] + b"\n" + data[at:]
    if kind == 5:
        first = data.find(b"\n")
        count = int(data[:first].split()[0]) if first > 0 else 1
        return str(rng.randint(1, max(1, count))).encode() + data[first:]
    return data


def malformed(rng, integers):
    """Files of every class the end-to-end tables know, and mutations of small valid ones."""
    number = (lambda: str(rng.randint(-2**31, 2**31 - 1))) if integers else \
        (lambda: f"{rng.uniform(-49999, 49999):.{rng.randint(0, 6)}f}")
    count = rng.randint(1, 6)
    end = rng.choice(["\r\n", "\n", "\r", " "])
    text = f"{count}{end}" + "".join(f"{number()} {number()}{end}" for _ in range(count))
    data = bytearray(text.encode())
    kind = rng.randrange(12)
    if kind == 0:
        return b""
    if kind == 1:
        return bytes(data[: rng.randrange(len(data))])
    if kind == 2:  # a 64 KiB boundary inside a token
        pad = 65536 - rng.randint(1, 6) - len(f"{count}{end}")
        return f"{count}{end}".encode() + b" " * pad + bytes(data[len(f"{count}{end}"):])
    if kind == 3:
        return rng.choice([b"0\r\n", b"-3\r\n1 2\r\n", b"abc\r\n", b"2147483648\r\n", b"1\r\n.5 1\r\n",
                           b"1\r\n1.5 2\r\n", b"1\r\n1e3 2\r\n", b"2\r\n0x1F 010\r\n08 -0\r\n",
                           b"1\r\n" + b"9" * 70000 + b" 1\r\n", b"1\r\n-2147483649 0\r\n",
                           b"1\r\n\x1a1 2\r\n", b"2\r\n1 2\r\n\x1a3 4\r\n", b"+1\r\n+5 -5\r\n",
                           b"1\r\n\"q\\ 1\r\n", b"1\r\n" + b"7" * 40 + b"x 1\r\n", b"1\r\n" + b"y" * 40 + b" 1\r\n"])
    for _ in range(rng.randint(1, 4)):
        position = rng.randrange(len(data) + 1)
        byte = rng.choice([0, 13, 10, 26, 255, 0x80, ord("-"), ord("+"), ord("."), ord("e"), ord("x"),
                           ord("0"), ord(" "), ord("\t"), ord('"'), ord("\\"), rng.randrange(256)])
        if rng.random() < 0.5 and position < len(data):
            data[position] = byte
        else:
            data.insert(position, byte)
    return bytes(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--files", type=int, default=20000, help="generated files per program")
    parser.add_argument("--malformed", type=int, default=3000, help="malformed files per program")
    parser.add_argument("--all-hull", type=int, default=0,
                        help="files per program whose points are all hull vertices (the slow case of the wraps)")
    parser.add_argument("--large", type=int, default=0, help="large files (17 to 45 MB) per program, some broken")
    parser.add_argument("--threads", type=int, help="CIRCLES_THREADS for both builds (default: unset)")
    parser.add_argument("--programs", default=",".join(FILES))
    parser.add_argument("--gen", help="the circles tool that generates point files (default: NEW_DIR's)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    options = parser.parse_args()
    gen = options.gen
    for folder in ("circles", "tools/circles"):  # the build's layout, now and before
        if not gen and os.path.isfile(os.path.join(options.new, folder, "circles")):
            gen = binary(os.path.join(options.new, folder), "circles")
    if not gen:
        sys.exit("compare_binaries: give --gen CIRCLES")

    failures = 0
    for name in options.programs.split(","):
        point_name, circle_name, integers = FILES[name]
        old, new = binary(options.old, name), binary(options.new, name)
        rng = random.Random(f"{options.seed}-{name}")
        jobs = [("generated", random.Random(rng.random())) for _ in range(options.files)]
        jobs += [("malformed", random.Random(rng.random())) for _ in range(options.malformed)]
        jobs += [("all-hull", random.Random(rng.random())) for _ in range(options.all_hull)]
        jobs += [("large", random.Random(rng.random())) for _ in range(options.large)]
        environment = dict(os.environ)
        if options.threads:
            environment["CIRCLES_THREADS"] = str(options.threads)

        def one(job):
            kind, job_rng = job
            if kind == "generated":
                data = generated(gen, job_rng, integers)
            elif kind == "all-hull":
                data = all_hull(job_rng, integers)
            elif kind == "large":
                data = large_fault(job_rng, generated(gen, job_rng, integers, large=True))
            else:
                data = malformed(job_rng, integers)
            before, after = run(old, point_name, data, environment), run(new, point_name, data, environment)
            expected = (before[0], before[1], documented(before[2].decode("latin-1")).encode("latin-1"), before[3])
            reworded = expected[2] != before[2]
            if expected != after and expected[:2] == after[:2] and expected[3] == after[3] \
                    and requoted(expected[2], after[2]):
                return kind, data, before, after, True, True
            return kind, data, before, after, expected == after, reworded

        counts = {"generated": 0, "malformed": 0, "all-hull": 0, "large": 0, "same": 0, "reworded": 0, "different": 0}
        with ThreadPoolExecutor(options.jobs) as pool:
            for kind, data, before, after, same, reworded in pool.map(one, jobs):
                counts[kind] += 1
                if same:
                    counts["same"] += 1
                    counts["reworded"] += reworded
                    continue
                counts["different"] += 1
                failures += 1
                if counts["different"] <= 5:
                    print(f"{name}: {kind} file of {len(data)} bytes differs: {data[:120]!r}")
                    print(f"  old: {before[0]} out={before[1][:200]!r} err={before[2][:200]!r} files={ {k: v[:80] for k, v in before[3].items()} }")
                    print(f"  new: {after[0]} out={after[1][:200]!r} err={after[2][:200]!r} files={ {k: v[:80] for k, v in after[3].items()} }")
        print(f"{name}: {counts['generated']} generated + {counts['malformed']} malformed + {counts['all-hull']} all-hull + {counts['large']} large files: "
              f"{counts['same']} the same ({counts['reworded']} of them after the documented rewording), "
              f"{counts['different']} different")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Runs two builds of the circles tool on the same point files and compares what
each prints: `circles FILE` (table and --json) and `circles check` (table and
--json) with each program's circle and with circles moved off it, all but the
times. Both builds run the same programs (--bin).

    bench/compare_circles.py OLD_CIRCLES NEW_CIRCLES --bin BUILD [--files N] [--jobs J]
                             [--max-points N] [--seed S] [--keep DIR]

The files are `circles gen` files of every shape, integers and reals, from one
point to --max-points (log-uniform, a few at the top), plus hand-made ones at
the magnitudes where doubles fail (±2^31, 2^53, 1e300, 1e-300, mixed).
"""
import argparse
import json
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

SHAPES = ["square", "disk", "gauss", "cluster", "circle", "duplicates", "line"]
TIME = re.compile(r"\s+(\d+ ms|\d+\.\d\d s|time)$")

MAGNITUDES = {
    "int32-corners": "3\r\n2147483647 -2147483648\r\n-2147483648 2147483647\r\n0 0\r\n",
    "int32-square": "4\r\n2147483647 2147483647\r\n-2147483648 2147483647\r\n-2147483648 -2147483648\r\n"
                    "2147483647 -2147483648\r\n",
    "beyond-int32": "3\r\n2147483648 0\r\n0 0\r\n-5 7\r\n",
    "2-to-53": "3\r\n9007199254740992 0\r\n-9007199254740992 1\r\n0 9007199254740991\r\n",
    "2-to-53-plus-one": "3\r\n9007199254740993 0\r\n-9007199254740993 1\r\n0 3\r\n",
    "1e300": "3\r\n1e300 0\r\n0 0\r\n-1 0\r\n",
    "1e300-both": "4\r\n1e300 1e300\r\n-1e300 1e300\r\n0 -1e300\r\n3 4\r\n",
    "1e-300": "3\r\n1e-300 0\r\n0 1e-300\r\n0 0\r\n",
    "1e-300-mixed": "4\r\n1e-300 0\r\n0 1\r\n-1e-300 -1e-300\r\n0.5 0.5\r\n",
    "mixed-millionth": "2\r\n0.000001 0\r\n1000000000000 0\r\n",
    "mixed-decimals": "5\r\n0.1234567 1\r\n-12345678.9 2.5\r\n3 -4.00000001\r\n1e5 1e-5\r\n0 0\r\n",
    "one-point": "1\r\n3 3\r\n",
    "one-point-real": "1\r\n-0.0005 12.25\r\n",
    "equal-points": "3\r\n5 5\r\n5 5\r\n5 5\r\n",
    "collinear": "4\r\n0 0\r\n2 2\r\n1 1\r\n3 3\r\n",
    "lf-plus-zeros": "3\n+1.500 -0\n00002 3.0\n-0.250 1e1\n",
    "wide-reals": "3\n123456789012.123456 -1\n-98765432109.87654 7.5\n0 123456789.000001\n",
    "huge-integers": "3\r\n123456789012345678901234567890 -1\r\n-5 98765432109876543210\r\n0 0\r\n",
}


def run(command):
    result = subprocess.run(command, capture_output=True)
    return result.returncode, result.stdout.decode(errors="replace")


def table_view(text):
    return "\n".join(TIME.sub("", line) for line in text.split("\n"))


def json_view(text):
    try:
        data = json.loads(text)
    except ValueError:
        return text
    for entry in data.get("methods", []):
        entry.pop("seconds", None)
    return json.dumps(data, indent=1, sort_keys=False)


def moved(circle):
    """Circles near the written one: shrunk a little, shrunk by half, moved sideways."""
    x, y, r = circle["x_text"], circle["y_text"], circle["r_text"]
    rv = float(circle["r"]) if circle["r"] else 0.0
    step = max(abs(rv) * 1e-7, 0.001)
    return [f"{x} {y} {r}\n", f"{x} {y} {max(rv - step, 0):.3f}\n", f"{x} {y} {rv / 2:.4f}\n",
            f"{float(x) + step:.3f} {y} {r}\r\n"]


def compare_file(args, path, work):
    differences = []
    outputs = {}
    for label, tool in (("old", args.old), ("new", args.new)):
        for form in ("table", "json"):
            command = [tool, path, "--bin", args.bin] + (["--json"] if form == "json" else [])
            status, out = run(command)
            outputs[(label, form)] = (status, table_view(out) if form == "table" else json_view(out))
    for form in ("table", "json"):
        if outputs[("old", form)] != outputs[("new", form)]:
            differences.append((path, form, outputs[("old", form)], outputs[("new", form)]))
    circles = []
    try:
        for entry in json.loads(outputs[("new", "json")][1])["methods"]:
            if entry["status"] == "ok":  # the circle's numbers in the entry, or in an object of their own
                circles += moved(entry["circle"] if isinstance(entry.get("circle"), dict) else entry)
    except (ValueError, KeyError):
        pass
    for k, circle in enumerate(circles):
        circle_path = os.path.join(work, f"{os.path.basename(path)}.{k}.circle")
        with open(circle_path, "w", newline="") as file:
            file.write(circle)
        for form in ("table", "json"):
            extra = ["--json"] if form == "json" else []
            old = run([args.old, "check", path, circle_path] + extra)
            new = run([args.new, "check", path, circle_path] + extra)
            if old != new:
                differences.append((f"{path} check {circle.strip()}", form, old, new))
    return differences, 1 + len(circles)


def generated(args, work, index, rng):
    shape = SHAPES[index % len(SHAPES)]
    decimals = rng.choice([0, 0, 0, 1, 2, 3, 3, 4, 6])
    ranges = [10, 1000, 49999, 10 ** 6] + ([10 ** 9, 2 ** 31 - 1] if decimals == 0 else [10 ** 9 // 10 ** decimals])
    top = index % 200 == 0
    count = args.max_points if top else max(1, int(math.exp(rng.uniform(0, math.log(args.max_points)))))
    path = os.path.join(work, f"{index:05d}-{shape}-{count}-{decimals}.txt")
    command = [args.new, "gen", "--count", str(count), "--shape", shape, "--range", str(rng.choice(ranges)),
               "--decimals", str(decimals), "--seed", str(rng.randrange(1, 10 ** 9)), "--out", path]
    if rng.random() < 0.2:
        command.append("--lf")
    subprocess.run(command, check=True)
    return path


def main():
    parser = argparse.ArgumentParser(prog="bench/compare_circles.py")
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--bin", required=True, help="the programs both builds run")
    parser.add_argument("--files", type=int, default=3000)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--max-points", type=int, default=1000000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep", help="write the differing files here")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="circles-compare-")
    try:
        paths = []
        for name, text in MAGNITUDES.items():
            paths.append(os.path.join(work, name + ".txt"))
            with open(paths[-1], "w", newline="") as file:
                file.write(text)
        rng = random.Random(args.seed)
        seeds = [rng.randrange(1 << 30) for _ in range(args.files)]

        def one(index):
            path = generated(args, work, index, random.Random(seeds[index]))
            result = compare_file(args, path, work)
            if not result[0]:
                os.remove(path)
            return result

        differences, runs = [], 0
        with ThreadPoolExecutor(args.jobs) as pool:
            for found, count in pool.map(lambda p: compare_file(args, p, work), paths):
                differences += found
                runs += count
            for k, (found, count) in enumerate(pool.map(one, range(args.files))):
                differences += found
                runs += count
                if (k + 1) % 250 == 0:
                    print(f"{k + 1} files, {len(differences)} different", file=sys.stderr, flush=True)
        for path, form, old, new in differences[:20]:
            print(f"--- {path} ({form})\nold: {old}\nnew: {new}")
        if args.keep and differences:
            os.makedirs(args.keep, exist_ok=True)
            for path in {d[0].split(" ")[0] for d in differences}:
                shutil.copy(path, args.keep)
        print(f"{len(paths)} hand-made and {args.files} generated files, {runs} point files or circles, "
              f"each as table and JSON: {len(differences)} different")
        sys.exit(1 if differences else 0)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

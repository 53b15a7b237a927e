#!/usr/bin/python3
"""bench/library.py [--count N] [--build DIR] [--sets N]: the library against the tool.

Times circles.smallest_circle on N points (default 20 million, integers on a disk of radius
10^9) from a NumPy array, beside bench_library_circle (the C++ library and CGAL's Min_circle_2
on the same points in memory) and `circles check` reading the points from the file; then
compares the figures of circles.check with `circles check --json` on generated sets.
Needs PYTHONPATH=DIR/python."""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy

import circles


def timed(runs, work):
    seconds, result = [], None
    for _ in range(runs):
        start = time.perf_counter()
        result = work()
        seconds.append(time.perf_counter() - start)
    return statistics.median(seconds), result


def peak_rss_of(command):
    """Wall seconds and peak memory (bytes) of a command, by GNU time."""
    start = time.perf_counter()
    run = subprocess.run(["/usr/bin/time", "-f", "%M", *command], capture_output=True, text=True)
    seconds = time.perf_counter() - start
    return seconds, int(run.stderr.strip().splitlines()[-1]) * 1024, run


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, default=20_000_000)
    parser.add_argument("--build", default="build")
    parser.add_argument("--sets", type=int, default=3000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    tool = os.path.join(args.build, "circles", "circles")
    with tempfile.TemporaryDirectory() as work:
        points = os.path.join(work, "points.txt")
        subprocess.run([tool, "gen", "--count", str(args.count), "--shape", "disk", "--range", "1000000000",
                        "--out", points], check=True)
        xy = numpy.fromfile(points, dtype=numpy.int64, sep=" ")[1:].reshape(-1, 2)
        seconds, c = timed(args.runs, lambda: circles.smallest_circle(xy))
        print(f"circles.smallest_circle (Python, NumPy int64, {len(xy)} points): {seconds:.3f} s  "
              f"{c.x_text} {c.y_text} {c.r_text}")
        run = subprocess.run([os.path.join(args.build, "bench", "bench_library_circle"), points, str(args.runs)],
                             capture_output=True, text=True, check=True)
        print(run.stdout, end="")
        circle = os.path.join(work, "circle.txt")
        with open(circle, "w") as f:
            f.write(f"{c.x_text} {c.y_text} {c.r_text}")
        checks = [peak_rss_of([tool, "check", points, circle]) for _ in range(args.runs)]
        seconds, peak, _ = sorted(checks)[len(checks) // 2]
        print(f"circles check FILE (read and judge): {seconds:.3f} s, peak {peak / 2**20:.0f} MiB")

        # The same figures as the tool on generated sets: integers as int64, and as float64.
        mismatches = 0
        shapes = ["square", "disk", "gauss", "cluster", "circle", "duplicates", "line"]
        start = time.perf_counter()
        for seed in range(1, args.sets + 1):
            subprocess.run([tool, "gen", "--count", str(5 + seed % 400), "--shape", shapes[seed % 7], "--range",
                            str(10 ** (1 + seed % 9)), "--seed", str(seed), "--out", points], check=True)
            dtype = numpy.int64 if seed % 2 else numpy.float64
            xy = numpy.fromfile(points, dtype=numpy.int64, sep=" ")[1:].reshape(-1, 2).astype(dtype)
            s = circles.smallest_circle(xy)
            # the smallest circle as three decimals show it, and circles a little inside it
            text = f"{s.x_text} {s.y_text} {max(0.0, s.r * (1 - 0.001 * (seed % 5))):.3f}"
            with open(circle, "w") as f:
                f.write(text)
            tool_run = subprocess.run([tool, "check", "--json", points, circle], capture_output=True, text=True)
            expected = json.loads(tool_run.stdout)
            got = circles.check(xy, text)
            same = (got.outside == expected["outside"] and got.max_excess_text == expected["max_excess_text"] and
                    (got.ratio_text or None) == expected["ratio_text"] and
                    got.hull_vertices == expected["hull_vertices"] and
                    (s.x_text, s.y_text, s.r_text) == tuple(expected["smallest"][k + "_text"] for k in "xyr") and
                    [p + 1 for p in got.outside_points[:10]] == [p["point"] for p in expected["outside_points"]])
            if not same:
                mismatches += 1
                print(f"set {seed}: {text}: library {got}, tool {expected}", file=sys.stderr)
        print(f"circles.check against circles check --json: {args.sets} sets, {mismatches} differ "
              f"({time.perf_counter() - start:.0f} s)")
        return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Times the four programs, the floor reader and the CGAL reference on the
benchmark's point files; called by bench/run.sh, which builds them first."""

import argparse
import json
import math
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import program_table

COORDINATES = {"integers": "integer", "reals": "real"}
# name, point file, circle file, coordinates
PROGRAMS = [(row["name"], row["point_file"], row["circle_file"], COORDINATES[row["numbers"]])
            for row in program_table.programs()]
GENERATOR_SHAPES = ["square", "disk", "gauss", "cluster", "circle", "line"]
ADVERSARIAL_SHAPES = ["sorted", "reversed", "equal", "far-clusters", "rows", "lattice"]
RANGES = {"integer": ["--range", "1000000000"], "real": ["--range", "49999", "--decimals", "3"]}


class Bench:
    def __init__(self, build, work, timeout):
        self.build, self.work, self.timeout = build, work, timeout

    def binary(self, *parts):
        return os.path.join(self.build, *parts)

    def tool(self):
        """The circles tool of the build, in its layout now or before."""
        path = self.binary("circles", "circles")
        return path if os.path.isfile(path) else self.tool()

    def generate(self, shape, count, coordinates):
        path = os.path.join(self.work, f"{shape}-{count}-{coordinates}.txt")
        if shape in GENERATOR_SHAPES:
            command = [self.tool(), "gen", "--count", str(count), "--shape", shape,
                       "--seed", "7", "--out", path] + RANGES[coordinates]
        else:
            command = [self.binary("bench", "bench_points"), shape, str(count), coordinates, path]
        subprocess.run(command, check=True, stderr=subprocess.DEVNULL)
        return path

    def circle_file(self, shape, count, point_file):
        """farcircle's circle of the integer points, for `circles check` to judge."""
        out = subprocess.run([self.tool(), point_file, "--only", "farcircle", "--json",
                              "--bin", self.build], check=True, capture_output=True).stdout
        path = os.path.join(self.work, f"{shape}-{count}-farcircle.circle")
        circle = json.loads(out)["methods"][0]["circle"]
        with open(path, "w") as file:
            file.write((circle["text"] if isinstance(circle, dict) else circle) + "\n")
        return path

    def circles_entries(self, shape, count, files):
        """The judge: with farcircle alone on the integers, `circles check` of farcircle's circle
        (status 1 when a point lies outside it), and all four programs on the reals."""
        tool = self.tool()
        circle = self.circle_file(shape, count, files["integer"])
        return [Entry("circles farc", "circles", "integer", count, None,
                      [tool, files["integer"], "--only", "farcircle", "--bin", self.build]),
                Entry("circles check", "circles", "integer", count, None, [tool, "check", files["integer"], circle],
                      statuses=(0, 1)),
                Entry("circles", "circles", "real", count, None, [tool, files["real"], "--bin", self.build])]

    def entries(self, shape, count, files, with_cgal=True, with_circles=True, threads=None):
        """The commands of one shape, each in a fresh directory of its own;
        the programs with CIRCLES_THREADS=threads when it is given."""
        result = []
        for coordinates in ("integer", "real"):
            flag = ["--real"] if coordinates == "real" else []
            result.append(Entry(f"floor {coordinates}", "floor", coordinates, count, None,
                                [self.binary("bench", "bench_floor"), files[coordinates]] + flag))
            if with_cgal:
                result.append(Entry(f"CGAL {coordinates}", "cgal", coordinates, count, None,
                                    [self.binary("bench", "bench_cgal_circle"), files[coordinates]] + flag))
        for name, point_file, circle_file, coordinates in PROGRAMS:
            directory = tempfile.mkdtemp(prefix=f"{shape}-{count}-{name}-", dir=self.work)
            os.link(files[coordinates], os.path.join(directory, point_file))  # its own name, no copy
            environment = {"CIRCLES_THREADS": str(threads)} if threads else {}
            result.append(Entry(name, "program", coordinates, count, directory,
                                [self.binary(name, name)], os.path.join(directory, circle_file), environment))
        if with_circles:
            result += self.circles_entries(shape, count, files)
        return result

    def run(self, entry):
        """One run: wall seconds, or None past the time limit; the peak memory from GNU time."""
        if entry.circle_file and os.path.exists(entry.circle_file):
            os.remove(entry.circle_file)  # every run creates it afresh
        time_file = os.path.join(self.work, "time.txt")
        start = time.perf_counter()
        environment = dict(os.environ, **entry.environment)
        process = subprocess.Popen(["/usr/bin/time", "-v", "-o", time_file] + entry.command, cwd=entry.directory,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True,
                                   env=environment)
        try:
            out, err = process.communicate(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            return None
        seconds = time.perf_counter() - start
        with open(time_file) as report:
            for line in report:
                if "Maximum resident set size" in line:
                    entry.peak_kib = max(entry.peak_kib or 0, int(line.split(":")[1]))
        if process.returncode not in entry.statuses:
            entry.failure = f"status {process.returncode}: {(err or out).decode(errors='replace').strip()[:200]}"
        elif entry.circle_file:
            with open(entry.circle_file, "rb") as circle:
                entry.circle = circle.read().decode(errors="replace")
        return seconds


class Entry:
    def __init__(self, label, kind, coordinates, count, directory, command, circle_file=None, environment=None,
                 statuses=(0,)):
        self.label, self.kind, self.coordinates, self.count = label, kind, coordinates, count
        self.statuses = statuses
        self.directory, self.command, self.circle_file = directory, command, circle_file
        self.environment = environment or {}
        self.times, self.timed_out, self.peak_kib, self.failure, self.circle = [], False, None, None, None

    def median(self):
        return statistics.median(self.times) if self.times and not self.timed_out else None


def measure(bench, entries, runs):
    """A warm-up, then `runs` rounds over all entries in turn, so that a change
    of load on the machine falls on every entry of a shape alike."""
    for round_number in range(runs + 1):
        for entry in entries:
            if entry.timed_out or entry.failure:
                continue
            seconds = bench.run(entry)
            if seconds is None:
                entry.timed_out = True
            elif round_number > 0:
                entry.times.append(seconds)


def describe(entries, shape, timeout):
    references = {(e.kind, e.coordinates): e for e in entries if e.kind in ("floor", "cgal")}
    rows = []
    for entry in entries:
        floor, cgal = references[("floor", entry.coordinates)], references.get(("cgal", entry.coordinates))
        median = entry.median()
        row = {"shape": shape, "program": entry.label, "coordinates": entry.coordinates, "points": entry.count,
               "times_s": entry.times, "median_s": median, "timed_out": entry.timed_out, "failure": entry.failure,
               "peak_kib": entry.peak_kib, "circle": entry.circle}
        row["bytes_per_point"] = entry.peak_kib * 1024 / entry.count if entry.peak_kib and not entry.timed_out else None
        seconds = median if median is not None else (timeout if entry.timed_out else None)
        for key, reference in (("ratio_floor", floor), ("ratio_cgal", cgal)):
            base = reference.median() if reference else None
            row[key] = seconds / base if seconds is not None and base else None
        if entry.label == "circles" and seconds is not None and floor.median():
            # the judge's own time: less the programs that ran, those that read these coordinates
            programs = [e.median() for e in entries if e.kind == "program" and e.coordinates == entry.coordinates]
            if all(t is not None for t in programs):
                row["own_ratio_floor"] = (seconds - sum(programs)) / floor.median()
        rows.append(row)
    return rows


def cell(row, timeout):
    if row["failure"]:
        return "failed"
    if row["timed_out"]:
        return f"> {timeout:g} s"
    return f"{row['median_s']:.3f} s"


def ratio(row, key):
    value = row[key]
    if value is None:
        return "-"
    return ("> " if row["timed_out"] else "") + f"{value:.1f}"


def print_table(rows, timeout, out, header=True):
    if header:
        out.write(f"{'shape':<13}{'program':<14}{'median':>10}{'x floor':>10}{'x CGAL':>9}{'peak MiB':>10}{'B/point':>9}\n")
    last_shape = None
    for row in rows:
        shape = row["shape"] if row["shape"] != last_shape else ""
        last_shape = row["shape"]
        peak = f"{row['peak_kib'] / 1024:.1f}" if row["peak_kib"] and not row["timed_out"] else "-"
        per_point = f"{row['bytes_per_point']:.1f}" if row["bytes_per_point"] else "-"
        out.write(f"{shape:<13}{row['program']:<14}{cell(row, timeout):>10}{ratio(row, 'ratio_floor'):>10}"
                  f"{ratio(row, 'ratio_cgal'):>9}{peak:>10}{per_point:>9}\n")
        if row["failure"]:
            out.write(f"{'':<27}{row['failure']}\n")


def print_summary(rows, shapes, timeout, out):
    """Ratios to the floor, one line per program: the view the targets are stated in."""
    names = [p[0] for p in PROGRAMS] + [n for n in ("CGAL integer", "CGAL real") if any(r["program"] == n for r in rows)]
    names += ["circles farc", "circles check", "circles"]
    width = max(9, max(len(s) for s in shapes) + 2)
    out.write(f"\n{'x floor':<14}" + "".join(f"{s:>{width}}" for s in shapes) + "\n")
    for name in names:
        cells = []
        for shape in shapes:
            row = next((r for r in rows if r["shape"] == shape and r["program"] == name), None)
            cells.append("-" if row is None else "failed" if row["failure"] else ratio(row, "ratio_floor"))
        out.write(f"{name:<14}" + "".join(f"{c:>{width}}" for c in cells) + "\n")
    own = [next((r for r in rows if r["shape"] == s and r["program"] == "circles"), None) for s in shapes]
    if any(r and r.get("own_ratio_floor") is not None for r in own):
        cells = [f"{r['own_ratio_floor']:.1f}" if r and r.get("own_ratio_floor") is not None else "-" for r in own]
        out.write(f"{'  own time':<14}" + "".join(f"{c:>{width}}" for c in cells) + "\n")
    out.write("circles farc: circles FILE --only farcircle (integers); circles check: farcircle's circle judged;\n"
              "circles: all four on the reals; own time: less the programs' medians, over the floor\n")


def svg_time_grid(width, height, left, right, low, high, py):
    """The SVG's start and its lines at 1, 2 and 5 times a power of ten seconds."""
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" font-family="sans-serif" '
             f'font-size="12"><rect width="100%" height="100%" fill="white"/>']
    for exponent in range(math.floor(low), math.ceil(high) + 1):
        for mantissa in (1, 2, 5):
            t = mantissa * 10 ** exponent
            if low <= math.log10(t) <= high:
                parts.append(f'<line x1="{left}" x2="{width - right}" y1="{py(t):.1f}" y2="{py(t):.1f}" stroke="#eee"/>'
                             f'<text x="{left - 6}" y="{py(t) + 4:.1f}" text-anchor="end">{t:g} s</text>')
    return parts


def plot_svg(series, sizes, timeout):
    """Log-log time against points: one line per program, the floors dashed."""
    width, height, left, right, top, bottom = 760, 500, 70, 170, 20, 50
    times = [t for points in series.values() for _, t in points if t]
    low, high = math.log10(min(times)), math.log10(max(times + [timeout]))
    x_low, x_high = math.log10(min(sizes)), math.log10(max(sizes))

    def px(n):
        return left + (math.log10(n) - x_low) / max(x_high - x_low, 1e-9) * (width - left - right)

    def py(t):
        return top + (high - math.log10(t)) / max(high - low, 1e-9) * (height - top - bottom)

    colours = {row["name"]: row["colour"] for row in program_table.programs()}
    colours.update({"floor integer": "#444", "floor real": "#888"})
    parts = svg_time_grid(width, height, left, right, low, high, py)
    for n in sizes:
        parts.append(f'<line x1="{px(n):.1f}" x2="{px(n):.1f}" y1="{top}" y2="{height - bottom}" stroke="#eee"/>'
                     f'<text x="{px(n):.1f}" y="{height - bottom + 16}" text-anchor="middle">{n:,}</text>')
    parts.append(f'<text x="{(left + width - right) / 2}" y="{height - 10}" text-anchor="middle">points (disk)</text>')
    for index, (name, points) in enumerate(series.items()):
        colour = colours.get(name, "black")
        dash = ' stroke-dasharray="6 4"' if name.startswith("floor") else ""
        done = [(n, t) for n, t in points if t]
        path = " ".join(f"{px(n):.1f},{py(t):.1f}" for n, t in done)
        parts.append(f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="2"{dash}/>')
        parts += [f'<circle cx="{px(n):.1f}" cy="{py(t):.1f}" r="3" fill="{colour}"/>' for n, t in done]
        over = [n for n, t in points if t is None]
        if over:  # the first size past the time limit
            parts.append(f'<text x="{px(over[0]):.1f}" y="{py(timeout) - 6:.1f}" fill="{colour}" '
                         f'text-anchor="middle">&gt; {timeout:g} s</text>')
        y = top + 18 * index + 10
        parts.append(f'<line x1="{width - right + 12}" x2="{width - right + 36}" y1="{y}" y2="{y}" stroke="{colour}" '
                     f'stroke-width="2"{dash}/><text x="{width - right + 42}" y="{y + 4}">{name}</text>')
    parts.append("</svg>\n")
    return "".join(parts)


def thread_counts():
    """1, 2, 4, 8 and all the processors the process may use."""
    available = len(os.sched_getaffinity(0))
    return sorted({t for t in (1, 2, 4, 8) if t <= available} | {available})


def measure_threads(bench, count, runs, out):
    """Each program at every thread count on the disk, beside the floor and
    the time to read the file, all in the same rounds."""
    files = {c: bench.generate("disk", count, c) for c in ("integer", "real")}
    base = bench.entries("disk", count, files, with_cgal=False, with_circles=False)
    entries = [e for e in base if e.kind == "floor"]
    for coordinates, path in files.items():
        entries.append(Entry(f"read {coordinates}", "read", coordinates, count, None,
                             ["sh", "-c", 'cat "$1" >/dev/null', "sh", path]))
    counts = thread_counts()
    for threads in counts:
        for e in base:
            if e.kind == "program":
                entries.append(Entry(e.label, "program", e.coordinates, count, e.directory, e.command, e.circle_file,
                                     {"CIRCLES_THREADS": str(threads)}))
    measure(bench, entries, runs)
    for path in files.values():
        os.remove(path)
    reference = {e.label: e.median() for e in entries if e.kind != "program"}
    out.write(f"\n{count:,} points on the disk, time against threads ({runs} runs, medians):\n")
    out.write(f"{'program':<14}" + "".join(f"{t:>10}" for t in counts) + f"{'1 to 8':>9}{'/ floor':>9}\n")
    series = {}
    for name, _, _, coordinates in PROGRAMS:
        times = [e.median() for e in entries if e.kind == "program" and e.label == name]
        series[name] = list(zip(counts, times))
        by_threads = dict(series[name])
        floor = reference[f"floor {coordinates}"]
        speedup = by_threads[1] / by_threads[8] if by_threads.get(1) and by_threads.get(8) else None
        best = by_threads.get(8) or times[-1]
        out.write(f"{name:<14}" + "".join(f"{t:>9.3f}s" if t else f"{'-':>10}" for t in times) +
                  (f"{speedup:>8.2f}x" if speedup else f"{'-':>9}") + (f"{best / floor:>9.2f}" if best else "") + "\n")
    for label in ("floor integer", "floor real", "read integer", "read real"):
        out.write(f"{label:<14}{reference[label]:>9.3f}s\n")
    return {"counts": counts, "series": series, "reference": reference}


def plot_threads_svg(result):
    """Time against threads, log-log, with the floors and the reading as dashed lines."""
    width, height, left, right, top, bottom = 760, 420, 70, 170, 20, 50
    counts, series, reference = result["counts"], result["series"], result["reference"]
    times = [t for points in series.values() for _, t in points if t] + [t for t in reference.values() if t]
    low, high = math.log10(min(times)) - 0.1, math.log10(max(times)) + 0.1
    x_low, x_high = math.log2(counts[0]), math.log2(counts[-1])

    def px(n):
        return left + (math.log2(n) - x_low) / max(x_high - x_low, 1e-9) * (width - left - right)

    def py(t):
        return top + (high - math.log10(t)) / max(high - low, 1e-9) * (height - top - bottom)

    colours = {row["name"]: row["colour"] for row in program_table.programs()}
    colours.update({"floor integer": "#444", "floor real": "#888", "read integer": "#bbb", "read real": "#ddd"})
    parts = svg_time_grid(width, height, left, right, low, high, py)
    for n in counts:
        parts.append(f'<line x1="{px(n):.1f}" x2="{px(n):.1f}" y1="{top}" y2="{height - bottom}" stroke="#eee"/>'
                     f'<text x="{px(n):.1f}" y="{height - bottom + 16}" text-anchor="middle">{n}</text>')
    parts.append(f'<text x="{(left + width - right) / 2}" y="{height - 10}" text-anchor="middle">threads</text>')
    lines = list(series.items()) + [(label, [(counts[0], t), (counts[-1], t)]) for label, t in reference.items() if t]
    for index, (name, points) in enumerate(lines):
        colour = colours.get(name, "black")
        dash = "" if name in series else ' stroke-dasharray="6 4"'
        done = [(n, t) for n, t in points if t]
        path = " ".join(f"{px(n):.1f},{py(t):.1f}" for n, t in done)
        parts.append(f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="2"{dash}/>')
        if name in series:
            parts += [f'<circle cx="{px(n):.1f}" cy="{py(t):.1f}" r="3" fill="{colour}"/>' for n, t in done]
        y = top + 18 * index + 10
        parts.append(f'<line x1="{width - right + 12}" x2="{width - right + 36}" y1="{y}" y2="{y}" stroke="{colour}" '
                     f'stroke-width="2"{dash}/><text x="{width - right + 42}" y="{y + 4}">{name}</text>')
    parts.append("</svg>\n")
    return "".join(parts)


def main():
    parser = argparse.ArgumentParser(prog="bench/run.sh")
    parser.add_argument("count_arg", nargs="?", type=int, help="the number of points (as --count)")
    parser.add_argument("--count", type=int)
    parser.add_argument("--runs", type=int, help="timed runs after the warm-up (default 5)")
    parser.add_argument("--timeout", type=float, default=60, help="seconds a run may take (default 60)")
    parser.add_argument("--shapes", help="comma-separated subset of the shapes")
    parser.add_argument("--json", help="write the results as JSON to this file")
    parser.add_argument("--plot", help="write an SVG plot of time against points on the disk")
    parser.add_argument("--sizes", help="comma-separated point counts of the plot (default 10^4 to 10^7)")
    parser.add_argument("--quick", action="store_true", help="50,000 points, 3 runs, plot sizes up to 10^6")
    parser.add_argument("--no-cgal", action="store_true", help="leave CGAL out (it takes 40 s at 20 million points)")
    parser.add_argument("--threads", type=int, help="CIRCLES_THREADS for every program (default: unset)")
    parser.add_argument("--thread-plot", help="also time each program at 1, 2, 4, 8 and all threads at COUNT "
                                              "points on the disk, and write an SVG plot of it")
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    count = args.count or args.count_arg or (50000 if args.quick else 500000)
    runs = args.runs or (3 if args.quick else 5)
    shapes = args.shapes.split(",") if args.shapes else GENERATOR_SHAPES + ADVERSARIAL_SHAPES
    if args.sizes:
        sizes = [int(float(s)) for s in args.sizes.split(",")]
    else:
        sizes = [10 ** 4, 3 * 10 ** 4, 10 ** 5, 3 * 10 ** 5, 10 ** 6] + ([] if args.quick else [3 * 10 ** 6, 10 ** 7])

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # still remove the work directory
    work = tempfile.mkdtemp(prefix="circle-bench-")
    try:
        bench = Bench(os.path.abspath(args.build), work, args.timeout)
        started, load_before = time.time(), os.getloadavg()
        out = sys.stdout
        out.write(f"{count:,} points; a warm-up and {runs} timed runs each; time limit {args.timeout:g} s; "
                  f"{os.cpu_count()} CPUs, load {load_before[0]:.2f} {load_before[1]:.2f} {load_before[2]:.2f}\n")
        out.flush()
        rows = []
        for shape in shapes:
            files = {c: bench.generate(shape, count, c) for c in ("integer", "real")}
            entries = bench.entries(shape, count, files, with_cgal=not args.no_cgal, threads=args.threads)
            measure(bench, entries, runs)
            shape_rows = describe(entries, shape, args.timeout)
            print_table(shape_rows, args.timeout, out, header=not rows)
            out.flush()
            rows += shape_rows
            for path in files.values():
                os.remove(path)
        print_summary(rows, shapes, args.timeout, out)
        result = {"points": count, "runs": runs, "timeout_s": args.timeout, "cpus": os.cpu_count(),
                  "load_before": load_before, "results": rows}

        if args.plot:
            series = {name: [] for name in ["floor integer", "floor real"] + [p[0] for p in PROGRAMS]}
            over = set()
            for n in sizes:
                files = {c: bench.generate("disk", n, c) for c in ("integer", "real")}
                entries = bench.entries("disk", n, files, with_cgal=False, with_circles=False, threads=args.threads)
                for entry in entries:
                    entry.timed_out = entry.label in over  # past the limit once: past it at every larger size
                measure(bench, entries, max(1, min(runs, 3)))
                for entry in entries:
                    series[entry.label].append((n, entry.median()))
                    if entry.timed_out:
                        over.add(entry.label)
                for path in files.values():
                    os.remove(path)
                out.write(f"plot: {n:,} points: " + ", ".join(
                    f"{e.label} {e.median():.3f} s" if e.median() else f"{e.label} > {args.timeout:g} s"
                    for e in entries) + "\n")
                out.flush()
            with open(args.plot, "w") as svg:
                svg.write(plot_svg(series, sizes, args.timeout))
            result["plot"] = {name: [{"points": n, "median_s": t} for n, t in points] for name, points in series.items()}

        if args.thread_plot:
            threads_result = measure_threads(bench, count, runs, out)
            with open(args.thread_plot, "w") as svg:
                svg.write(plot_threads_svg(threads_result))
            result["threads"] = threads_result

        elapsed = time.time() - started
        load_after = os.getloadavg()
        result["load_after"], result["elapsed_s"] = load_after, elapsed
        out.write(f"\ntook {elapsed:.0f} s; load afterwards {load_after[0]:.2f} {load_after[1]:.2f} {load_after[2]:.2f}\n")
        if args.json:
            with open(args.json, "w") as file:
                json.dump(result, file, indent=1)
                file.write("\n")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

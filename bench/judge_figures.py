#!/usr/bin/env python3
"""Times two builds of the circles tool side by side, in one run, on the files where the judge
used to go wrong: hostile files (NULs, blank runs, one long token), large point files (with the
one-thread parse floor of the same file), memory and thread limits, and circles gen at its
largest count. Each row gives, per build, the wall time, the peak memory (GNU time's maximum
resident set size) and the exit status with the first line of standard error.

    bench/judge_figures.py OLD_BUILD NEW_BUILD [--points N] [--work DIR] [--only NAME,...]

The files (several GB) are made in --work (default: a fresh temporary directory) and removed.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def tool(build):
    for path in (os.path.join(build, "circles", "circles"), os.path.join(build, "tools", "circles", "circles")):
        if os.path.isfile(path):
            return path
    sys.exit(f"judge_figures: no circles tool in {build}")


def timed(command, prefix="", env=None):
    """(seconds, MiB, status, first line of stderr) of a shell command line."""
    script = f"{prefix} /usr/bin/time -f '@@ %e %M' {command} > /dev/null"
    done = subprocess.run(["bash", "-c", script], capture_output=True, text=True, errors="replace", env=env)
    lines = done.stderr.splitlines()
    seconds = rss = None
    said = ""
    for line in lines:
        if line.startswith("@@ "):
            seconds, rss = float(line.split()[1]), int(line.split()[2]) / 1024
        elif not said and not line.startswith("Command "):
            said = line[:90]
    return seconds, rss, done.returncode, said


def write_repeated(path, head, byte, size):
    with open(path, "wb") as file:
        file.write(head)
        block = byte * (1 << 20)
        left = size
        while left > 0:
            file.write(block[:min(left, len(block))])
            left -= len(block)


def main():
    parser = argparse.ArgumentParser(prog="bench/judge_figures.py")
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--points", type=int, default=20000000)
    parser.add_argument("--work")
    parser.add_argument("--only", help="the rows to run, by name")
    args = parser.parse_args()
    old, new = tool(args.old), tool(args.new)
    floor = os.path.join(args.new, "bench", "bench_floor")
    work = args.work or tempfile.mkdtemp(prefix="judge-figures-")
    os.makedirs(work, exist_ok=True)
    path = lambda name: os.path.join(work, name)
    three = b"3\r\n0 0\r\n4 0\r\n0 3\r\n"
    with open(path("c.txt"), "w") as file:
        file.write("0 0 1000000000\n")
    with open(path("cr.txt"), "w") as file:
        file.write("0 0 50000\n")
    n = args.points
    files = {
        "nul": lambda p: subprocess.run(["truncate", "-s", "2G", p], check=True),
        "three-nul": lambda p: write_repeated(p, three, b"\0", 2 << 30),
        "three-blanks": lambda p: write_repeated(p, three, b" ", 600 << 20),
        "digits": lambda p: write_repeated(p, b"1\r\n", b"7", 500 << 20),
        "minus-zero": lambda p: write_repeated(p, b"10000000\r\n", b"-0 -0\r\n", 7 * 10000000),
        "integers": lambda p: subprocess.run([new, "gen", "--count", str(n), "--shape", "disk", "--range", "1000000000",
                                              "--out", p], check=True),
        "reals": lambda p: subprocess.run([new, "gen", "--count", str(n), "--shape", "disk", "--range", "49999",
                                           "--decimals", "3", "--out", p], check=True),
    }
    bin_dir = args.new
    rows = [
        ("check 2 GB NULs", "nul", "{tool} check {file} {c}", "", None),
        ("check 3 points + 2 GB NULs", "three-nul", "{tool} check {file} {c}", "", None),
        ("check 3 points + 600 MB blanks", "three-blanks", "{tool} check {file} {c}", "", None),
        ("--only program, 3 points + 600 MB blanks", "three-blanks", "{tool} {file} --only program --bin {bin}", "", None),
        ("cat 600 MB blanks", "three-blanks", "cat {file}", "", None),
        ("check 500 MB line of digits", "digits", "{tool} check {file} {c}", "", None),
        ("check 10M '-0 -0' points", "minus-zero", "{tool} check {file} {c}", "", None),
        (f"floor, {n} integers", "integers", f"{floor} {{file}}", "", None),
        (f"check, {n} integers", "integers", "{tool} check {file} {c}", "", None),
        (f"check, {n} integers, 1 thread", "integers", "{tool} check {file} {c}", "CIRCLES_THREADS=1", None),
        (f"check, {n} integers, taskset -c 0", "integers", "taskset -c 0 {tool} check {file} {c}", "", None),
        (f"check, {n} integers, ulimit -v 1000000", "integers", "{tool} check {file} {c}", "ulimit -v 1000000;", None),
        (f"--only farcircle, {n} integers", "integers", "{tool} {file} --only farcircle --bin {bin}", "", None),
        (f"floor, {n} reals", "reals", f"{floor} {{file}} --real", "", None),
        (f"check, {n} reals", "reals", "{tool} check {file} {cr}", "", None),
        (f"--only wrapcircle, {n} reals", "reals", "{tool} {file} --only wrapcircle --bin {bin}", "", None),
        ("gen --count 2147483647, first GB", None, "{tool} gen --count 2147483647 | head -c 1000000000", "", None),
    ]
    wanted = set(args.only.split(",")) if args.only else None
    print(f"| row | old s | old MiB | old status | new s | new MiB | new status |")
    print(f"|---|---|---|---|---|---|---|")
    made = set()
    try:
        for name, file, command, prefix, _ in rows:
            if wanted and file not in wanted and name not in wanted:
                continue
            if file and file not in made:
                files[file](path(file + ".txt"))
                made.add(file)
            cells = []
            for build in (old, new):
                line = command.format(tool=build, file=path(f"{file}.txt") if file else "", c=path("c.txt"),
                                      cr=path("cr.txt"), bin=bin_dir)
                seconds, rss, status, said = timed(line, prefix)
                shown = f"{status}" + (f": {said}" if said else "")
                cells += [f"{seconds:.2f}" if seconds is not None else "-", f"{rss:.0f}" if rss is not None else "-",
                          shown.replace("|", "/")]
            print(f"| {name} | " + " | ".join(cells) + " |", flush=True)
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)
        else:
            for file in made:
                os.remove(path(file + ".txt"))


if __name__ == "__main__":
    main()

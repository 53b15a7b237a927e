#!/usr/bin/python3
"""The exact smallest circle of a point set split over many files, with Dask.

Each partition (a .npy file of an (n, 2) int64 or float64 array, or a CSV file of x,y lines)
is reduced to its hull vertices by circles.convex_hull in a task of its own; the hulls are
merged and the exact smallest circle taken on their union (the smallest circle of a union is
that of the union's hull vertices); then every partition is checked against that circle in a
second map. Only hull vertices travel between the workers and the client.

    dask_smallest_circle.py PART...                       # a local cluster on this machine
    dask_smallest_circle.py --scheduler tcp://HOST:8786 PART...   # a running cluster
    dask_smallest_circle.py --generate N PARTS DIR        # N random points in PARTS .npy files

On a cluster every worker must reach the files by the same path (a shared file system) and
import circles (python3-circles on each machine).
"""
import argparse
import os
import resource
import sys
import time

import numpy

import circles


def load(path):
    """The points of one partition: a .npy array as it is, or a CSV file of x,y lines, int64
    when every value is a whole number, else float64 (the doubles nearest the decimals)."""
    if path.endswith(".npy"):
        return numpy.load(path, mmap_mode="r")
    text = numpy.loadtxt(path, delimiter=",", dtype=str, ndmin=2)
    whole = not any(c in value for value in text.flat for c in ".eE")
    return text.astype(numpy.int64 if whole else numpy.float64)


def peak_memory():
    """This process's peak resident memory in bytes."""
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024


def hull_of(path):
    points = numpy.ascontiguousarray(load(path))
    return points[circles.convex_hull(points)], len(points), peak_memory()


def check_of(path, circle):
    verdict = circles.check(numpy.ascontiguousarray(load(path)), circle)
    return verdict.points, verdict.outside, peak_memory()


def merged(hulls):
    """The hull vertices of every partition in one array; int64 unless some are float64."""
    if all(h.dtype == numpy.int64 for h in hulls):
        return numpy.concatenate(hulls)
    return numpy.concatenate([h.astype(numpy.float64) for h in hulls])


def smallest_circle(client, paths):
    """The exact smallest circle of every point of the files, and the check of each file."""
    hulls = client.gather(client.map(hull_of, paths))
    circle = circles.smallest_circle(merged([h for h, _, _ in hulls]))
    text = f"{circle.x_text} {circle.y_text} {circle.r_text}"
    checks = client.gather(client.map(check_of, paths, circle=text))
    return circle, hulls, checks


def generate(count, parts, directory, seed=1):
    """count random integer points in a disk of radius 10^9, in parts files."""
    os.makedirs(directory, exist_ok=True)
    rng = numpy.random.default_rng(seed)
    paths = []
    for k in range(parts):
        n = count // parts + (1 if k < count % parts else 0)
        angle = rng.uniform(0, 2 * numpy.pi, n)
        radius = 1e9 * numpy.sqrt(rng.uniform(0, 1, n))
        xy = numpy.column_stack([radius * numpy.cos(angle), radius * numpy.sin(angle)]).astype(numpy.int64)
        paths.append(os.path.join(directory, f"part-{k:04d}.npy"))
        numpy.save(paths[-1], xy)
    return paths


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("parts", nargs="*", help=".npy or CSV files, one partition each")
    parser.add_argument("--scheduler", help="the address of a running Dask scheduler (default: a local cluster)")
    parser.add_argument("--workers", type=int, default=os.cpu_count(), help="workers of the local cluster")
    parser.add_argument("--generate", nargs=3, metavar=("N", "PARTS", "DIR"), help="write N random points first")
    args = parser.parse_args()
    paths = list(args.parts)
    if args.generate:
        paths += generate(int(args.generate[0]), int(args.generate[1]), args.generate[2])
    if not paths:
        parser.error("no partitions")

    from dask.distributed import Client, LocalCluster

    start = time.monotonic()
    if args.scheduler:
        client = Client(args.scheduler)
    else:
        # One thread per worker process: the library uses threads of its own for large partitions.
        client = Client(LocalCluster(n_workers=args.workers, threads_per_worker=1, dashboard_address=None))
    with client:
        circle, hulls, checks = smallest_circle(client, paths)
    seconds = time.monotonic() - start
    points = sum(n for _, n, _ in hulls)
    outside = sum(o for _, o, _ in checks)
    print(f"{points} points in {len(paths)} partitions, {sum(len(h) for h, _, _ in hulls)} hull vertices")
    print(f"smallest circle: centre ({circle.x_text}, {circle.y_text}), radius {circle.r_text}")
    print(f"exact: x = {circle.x_exact}, y = {circle.y_exact}, r^2 = {circle.r2_exact}")
    print(f"outside: {outside}")
    peak = max(m for _, _, m in hulls + checks)
    print(f"time: {seconds:.1f} s; peak memory of a worker: {peak / 2**20:.0f} MiB")
    return 0 if outside == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

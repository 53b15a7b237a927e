"""The Dask example on a local cluster: generated .npy partitions and CSV ones of reals give
the exact circle that circles.smallest_circle gives on all the points at once, and no
partition has a point outside it. Usage: dask_test.py EXAMPLE"""
import os
import subprocess
import sys
import tempfile

import numpy

import circles

example = sys.argv[1]


def run(*args):
    result = subprocess.run([sys.executable, example, "--workers", "3", *args], capture_output=True, text=True,
                            check=False)
    assert result.returncode == 0, result.stderr + result.stdout
    return dict(line.split(": ", 1) for line in result.stdout.splitlines() if ": " in line)


def expect(report, points):
    whole = circles.smallest_circle(points)
    assert report["exact"] == f"x = {whole.x_exact}, y = {whole.y_exact}, r^2 = {whole.r2_exact}", report
    assert report["outside"] == "0", report


with tempfile.TemporaryDirectory() as work:
    report = run("--generate", "30000", "7", os.path.join(work, "npy"))
    parts = sorted(os.listdir(os.path.join(work, "npy")))
    assert len(parts) == 7, parts
    expect(report, numpy.concatenate([numpy.load(os.path.join(work, "npy", p)) for p in parts]))

    rng = numpy.random.default_rng(5)
    paths, all_points = [], []
    for k in range(4):
        xy = numpy.round(rng.normal(0, 100, (500, 2)), 3)
        paths.append(os.path.join(work, f"part-{k}.csv"))
        numpy.savetxt(paths[-1], xy, delimiter=",", fmt="%.3f")
        all_points.append(numpy.loadtxt(paths[-1], delimiter=","))
    expect(run(*paths), numpy.concatenate(all_points))
print("dask example: npy and csv partitions, exact circle as on all points")

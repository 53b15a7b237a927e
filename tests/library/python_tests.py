"""The Python module circles: the example, the dtypes it takes and refuses, arrays read in
place or converted, the circle forms of check, run_method against the C++ results, errors,
and the figures of `circles check` (CIRCLES_BIN) on generated sets."""
import json
import os
import subprocess
import tempfile
import threading

import numpy

import circles

example = numpy.array([[1, 2], [2, 3], [2, 2], [2, 1], [3, 4], [3, 3], [3, 1], [4, 4]], dtype=numpy.int64)

c = circles.smallest_circle(example)
assert (c.x, c.y, c.r) == (2.7, 2.7, 1.8384776310850235), c
assert (c.x_exact, c.y_exact, c.r2_exact, c.r_text) == ("27/10", "27/10", "169/50", "1.838"), c
assert all(isinstance(v, float) for v in (c.x, c.y, c.r))

# Every dtype that int64 or float64 holds exactly, in any layout; the same circle each time.
for xy in [example.astype(numpy.int32), example.astype(numpy.uint8), example.astype(numpy.float64),
           example.astype(numpy.float32), numpy.asfortranarray(example), example.tolist(),
           numpy.repeat(example, 2, axis=0)[::2]]:
    assert circles.smallest_circle(xy).r2_exact == "169/50", xy
for bad, error in [(example.astype(numpy.uint64), TypeError), (example.astype(complex), TypeError),
                   (example.reshape(-1), ValueError), (numpy.zeros((3, 3)), ValueError),
                   (numpy.zeros((0, 2)), circles.Error), (numpy.array([[0.0, numpy.inf]]), circles.Error)]:
    try:
        circles.smallest_circle(bad)
        raise AssertionError(f"no {error.__name__} for {bad!r}")
    except error:
        pass

# check takes the text of a circle file, a Circle or three numbers (floats exactly).
v = circles.check(example, "2.642857 2.785714 1.821078")
assert (v.outside, list(v.outside_points), v.max_excess_text, v.ratio_text) == (1, [3], "0.076826", "0.990536"), v
assert circles.check(example, c).outside == 0
assert circles.check(example, (2.7, 2.7, 1.8385)).outside == 0  # just above 1.838478
assert circles.check(example, (2.7, 2.7, 1.83)).outside_points.tolist() == [0, 3, 7]
assert circles.check(example, (0.1, 0, 1)).outside == 8
assert list(circles.convex_hull(example)) == [0, 3, 6, 7, 4]

assert circles.methods() == ["streamcircle", "program", "wrapcircle", "farcircle"]
texts = {name: circles.run_method(name, example) for name in circles.methods()}
assert texts == {"streamcircle": "2.700 2.700 1.838", "program": "2.700 2.700 1.838",
                 "wrapcircle": "2.700 2.700 1.838\r\n", "farcircle": "2.7 2.7 1.838"}, texts
try:
    circles.run_method("program", example * 0.5)
    raise AssertionError("program read halves")
except circles.MethodError as error:
    assert str(error) == "program: it reads integers, and the points are not all integers", error
assert issubclass(circles.MethodError, circles.Error) and issubclass(circles.Error, ValueError)
for function in (circles.smallest_circle, circles.check, circles.convex_hull, circles.run_method):
    assert function.__doc__ and function.__name__ in function.__doc__, function

# Threads at once: the GIL is released while the library works, and the results do not change.
rng = numpy.random.default_rng(7)
sets = [rng.integers(-10**9, 10**9, (200000, 2)) for _ in range(4)]
alone = [circles.smallest_circle(s).r2_exact for s in sets]
together = [None] * len(sets)
threads = [threading.Thread(target=lambda i=i: together.__setitem__(i, circles.smallest_circle(sets[i]).r2_exact))
           for i in range(len(sets))]
for t in threads:
    t.start()
for t in threads:
    t.join()
assert together == alone

# The same figures as `circles check --json` on generated sets, as int64 and as float64.
tool = os.environ["CIRCLES_BIN"]
with tempfile.TemporaryDirectory() as work:
    for seed in range(1, 41):
        points_path, circle_path = os.path.join(work, "p.txt"), os.path.join(work, "c.txt")
        shape = ["square", "disk", "gauss", "cluster", "circle", "duplicates", "line"][seed % 7]
        subprocess.run([tool, "gen", "--count", str(10 * seed), "--shape", shape, "--seed", str(seed),
                        "--out", points_path], check=True)
        xy = numpy.loadtxt(points_path, skiprows=1, ndmin=2, dtype=numpy.int64 if seed % 2 else numpy.float64)
        smallest = circles.smallest_circle(xy)
        circle = f"{smallest.x_text} {smallest.y_text} {max(0.0, smallest.r - 0.002 * (seed % 4)):.3f}"
        with open(circle_path, "w") as f:
            f.write(circle)
        run = subprocess.run([tool, "check", "--json", points_path, circle_path], capture_output=True, text=True)
        expected = json.loads(run.stdout)
        got = circles.check(xy, circle)
        assert (got.outside, got.max_excess_text, got.ratio_text or None, got.hull_vertices) == (
            expected["outside"], expected["max_excess_text"], expected["ratio_text"], expected["hull_vertices"]), seed
        assert [p + 1 for p in got.outside_points[:10]] == [p["point"] for p in expected["outside_points"]], seed
print("python module: all checks passed")

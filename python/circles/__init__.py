"""Exact smallest enclosing circles of point sets, exact verdicts on circles, hulls, and the
four programs' methods, on (n, 2) NumPy arrays of int64 or float64.

    >>> import numpy, circles
    >>> c = circles.smallest_circle(numpy.array([[0, 0], [4, 0], [2, 3]]))
    >>> c.x, c.y, c.r
    (2.0, 0.8333333333333334, 2.1666666666666665)
"""
import decimal
import numbers

from ._circles import Circle, Error, MethodError, Verdict, __version__, convex_hull, methods, run_method, smallest_circle
from ._circles import check as _check

__all__ = ["Circle", "Error", "MethodError", "Verdict", "check", "convex_hull", "methods", "run_method",
           "smallest_circle"]


def check(xy, circle):
    """check(xy, circle) -> Verdict

    Judges a circle against the points as `circles check` does, in exact arithmetic. circle is
    the text "x y r" of a circle file, a Circle (judged by its three-decimal text, as a program
    would write it) or three numbers (floats read as the exact values they hold).
    """
    if isinstance(circle, Circle):
        circle = f"{circle.x_text} {circle.y_text} {circle.r_text}"
    elif not isinstance(circle, str):
        values = list(circle)
        if len(values) != 3 or not all(isinstance(v, numbers.Real) for v in values):
            raise TypeError("circle must be a str 'x y r', a Circle or three numbers (x, y, r)")
        circle = " ".join(str(v if isinstance(v, numbers.Integral) else decimal.Decimal(float(v))) for v in values)
    return _check(xy, circle)

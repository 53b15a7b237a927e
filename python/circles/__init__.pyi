from typing import Sequence, Union

import numpy
import numpy.typing

__version__: str

class Error(ValueError): ...
class MethodError(Error): ...

class Circle:
    x: float
    y: float
    r: float
    x_exact: str
    y_exact: str
    r2_exact: str
    x_text: str
    y_text: str
    r_text: str

class Verdict:
    points: int
    hull_vertices: int
    smallest: Circle
    outside: int
    outside_points: numpy.typing.NDArray[numpy.int64]
    max_excess: float
    max_excess_text: str
    ratio: float
    ratio_text: str

Points = numpy.typing.ArrayLike

def smallest_circle(xy: Points) -> Circle: ...
def check(xy: Points, circle: Union[str, Circle, Sequence[float]]) -> Verdict: ...
def convex_hull(xy: Points) -> numpy.typing.NDArray[numpy.int64]: ...
def run_method(name: str, xy: Points) -> str: ...
def methods() -> list[str]: ...

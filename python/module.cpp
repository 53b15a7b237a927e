// The extension _circles of the Python package circles: the library's four functions on
// (n, 2) NumPy arrays of int64 or float64, read in place when C-contiguous, with the GIL
// released while they work.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <circles/circles.h>

#include <span>
#include <variant>

namespace py = pybind11;

namespace {

using Integers = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;
using Reals = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The points of an (n, 2) array, and the array that holds them alive.
struct Points {
  // Owns a reference to the buffer that the span points into. When the input had to be converted,
  // this is the only thing keeping the converted copy alive, so it must outlast every use of the
  // span.
  py::array array;
  // Which alternative is held follows the dtype: integer points for whatever casts safely to
  // int64, real points for the rest.
  std::variant<std::span<const circles::Point>, std::span<const circles::RealPoint>> span;
};

// int64 as it is; any other integer or boolean dtype that int64 holds exactly is converted to
// it, and any floating dtype that float64 holds exactly to float64. No other.
Points points_of(const py::handle& xy) {
  // asarray hands back an existing array unchanged and turns a nested list into one, so callers
  // may pass either.
  const py::module_ numpy = py::module_::import("numpy");
  const py::array array = numpy.attr("asarray")(xy);
  const py::dtype type = array.dtype();
  // can_cast applies NumPy's "safe" rule by default: bool, int32 and uint32 pass here, while
  // uint64 and every float dtype do not.
  const bool integers = numpy.attr("can_cast")(type, numpy.attr("int64")).cast<bool>();
  // NumPy counts uint64 to float64 as safe, which rounds beyond 2^53: refused too.
  const bool whole = type.kind() == 'i' || type.kind() == 'u' || type.kind() == 'b';
  // float32 gets through: not integers, not whole, and castable to float64. uint64 stops at whole,
  // and a long double wider than float64 stops at the second can_cast.
  if (!integers && (whole || !numpy.attr("can_cast")(type, numpy.attr("float64")).cast<bool>())) {
    throw py::type_error("xy must hold int64 or float64 values (or ones they hold exactly), not " +
                         py::str(py::handle(type)).cast<std::string>());
  }
  // ndim is tested first because shape(1) itself throws on a one-dimensional array. An empty list
  // arrives as shape (0,) and is refused, while shape (0, 2) passes with n = 0 and gives an empty
  // span.
  if (array.ndim() != 2 || array.shape(1) != 2) {
    throw py::value_error("xy must be an (n, 2) array: one row of x and y per point");
  }
  const auto n = static_cast<std::size_t>(array.shape(0));
  // A circles::Point and a row of a C-contiguous int64 array are laid out alike, as are a
  // circles::RealPoint and a float64 row.
  static_assert(sizeof(circles::Point) == 2 * sizeof(std::int64_t));
  // The casts below step through the buffer one point per row; a field added to either type would
  // shift every row after the first, so the build stops instead.
  static_assert(sizeof(circles::RealPoint) == 2 * sizeof(double));
  if (integers) {
    // ensure returns the same array when dtype and layout already fit. Otherwise, as for int32
    // values, a Fortran-ordered array or a slice with steps, it makes a row-major int64 copy.
    Integers rows = Integers::ensure(array);
    const auto* data = reinterpret_cast<const circles::Point*>(rows.data());
    // Putting rows into the result copies only the reference, not the buffer, so the pointer taken
    // from it stays valid.
    return {rows, std::span<const circles::Point>(data, n)};
  }
  Reals rows = Reals::ensure(array);
  const auto* data = reinterpret_cast<const circles::RealPoint*>(rows.data());
  return {rows, std::span<const circles::RealPoint>(data, n)};
}

// f(span) without the GIL.
template <typename F>
auto released(const Points& points, F f) {
  // f is instantiated for both span types and must return the same type for each, as std::visit
  // requires. Callers pass the temporary from points_of, which lives until the whole call ends, so
  // its array is released with the GIL held again.
  return std::visit(
      [&](auto span) {
        // The destructor takes the GIL back on return and on an exception alike, before pybind11
        // turns either into a Python object. Until then f must not touch any Python object.
        py::gil_scoped_release release;
        return f(span);
      },
      points.span);
}

}  // namespace

PYBIND11_MODULE(_circles, m) {
  m.doc() = "Exact smallest enclosing circles, exact verdicts on circles, hulls, and the four methods.";
  // Error is a ValueError; MethodError, an Error, is tried first.
  const auto& error = py::register_exception<circles::Error>(m, "Error", PyExc_ValueError);
  // pybind11 tries the translator registered last first, hence this order. Passing error as the
  // base lets Python's "except Error" catch a MethodError too.
  py::register_exception<circles::MethodError>(m, "MethodError", error.ptr());

  // No constructor is bound, so Python code receives circles only as results.
  py::class_<circles::Circle>(m, "Circle", "A circle: doubles nearest the exact values, the exact values, the text.")
      .def_readonly("x", &circles::Circle::x, "centre x, the float nearest the exact value")
      .def_readonly("y", &circles::Circle::y, "centre y, the float nearest the exact value")
      .def_readonly("r", &circles::Circle::r, "radius, the float nearest the exact value")
      .def_readonly("x_exact", &circles::Circle::x_exact, "centre x as an exact fraction, \"27/10\"")
      .def_readonly("y_exact", &circles::Circle::y_exact, "centre y as an exact fraction")
      .def_readonly("r2_exact", &circles::Circle::r2_exact, "the squared radius as an exact fraction")
      .def_readonly("x_text", &circles::Circle::x_text, "centre x to three decimals, halves away from zero, plain: 2.7")
      .def_readonly("y_text", &circles::Circle::y_text, "centre y to three decimals")
      .def_readonly("r_text", &circles::Circle::r_text, "radius to three decimals")
      .def("__repr__", [](const circles::Circle& c) {
        // Built from the three-decimal texts, so two different circles can print alike.
        return "Circle(x=" + c.x_text + ", y=" + c.y_text + ", r=" + c.r_text + ")";
      });

  py::class_<circles::Verdict>(m, "Verdict", "What `circles check` says of a circle against the points.")
      .def_readonly("points", &circles::Verdict::points)
      .def_readonly("hull_vertices", &circles::Verdict::hull_vertices)
      .def_readonly("smallest", &circles::Verdict::smallest, "the smallest enclosing circle")
      .def_readonly("outside", &circles::Verdict::outside,
                    "how many points lie farther than radius + what its digits explain")
      .def_property_readonly(
          "outside_points",
          [](const circles::Verdict& v) {
            // With no base object given, array_t copies the data: the array may outlive the
            // verdict, and each access builds a new one.
            return py::array_t<std::int64_t>(static_cast<py::ssize_t>(v.outside_points.size()),
                                             reinterpret_cast<const std::int64_t*>(v.outside_points.data()));
          },
          "their row indices, in order (int64 array)")
      .def_readonly("max_excess", &circles::Verdict::max_excess, "the largest distance beyond the radius")
      .def_readonly("max_excess_text", &circles::Verdict::max_excess_text, "the same to six decimals")
      .def_readonly("ratio", &circles::Verdict::ratio, "the radius over the smallest radius; nan when that is 0")
      .def_readonly("ratio_text", &circles::Verdict::ratio_text, "the same to six decimals; '' when that is 0")
      .def("__repr__", [](const circles::Verdict& v) {
        // An empty ratio_text marks a smallest radius of 0 and prints as None, although the ratio
        // attribute itself is nan.
        return "Verdict(outside=" + std::to_string(v.outside) + ", max_excess=" + v.max_excess_text +
               ", ratio=" + (v.ratio_text.empty() ? "None" : v.ratio_text) + ")";
      });

  m.def(
      "smallest_circle",
      [](const py::handle& xy) { return released(points_of(xy), [](auto p) { return circles::smallest_circle(p); }); },
      py::arg("xy"),
      "smallest_circle(xy) -> Circle\n\nThe exact smallest circle enclosing the points, xy an (n, 2) array of int64\n"
      "or float64 (each float read as the exact value it holds).");
  m.def(
      "check",
      [](const py::handle& xy, const std::string& circle) {
        // circle is already a C++ string here, so reading it by reference without the GIL is fine.
        return released(points_of(xy), [&](auto p) { return circles::check(p, circle); });
      },
      py::arg("xy"), py::arg("circle"),
      "check(xy, circle) -> Verdict\n\nJudges a circle as `circles check` does; circle is the text \"x y r\" of a\n"
      "circle file.");
  m.def(
      "convex_hull",
      [](const py::handle& xy) {
        // Only the hull computation runs without the GIL; the NumPy array is created after
        // released has returned, because that needs the GIL.
        const std::vector<std::size_t> hull = released(points_of(xy), [](auto p) { return circles::convex_hull(p); });
        return py::array_t<std::int64_t>(static_cast<py::ssize_t>(hull.size()),
                                         reinterpret_cast<const std::int64_t*>(hull.data()));
      },
      py::arg("xy"),
      "convex_hull(xy) -> numpy.ndarray\n\nThe row indices of the hull vertices, counter-clockwise, without repeated\n"
      "or collinear vertices (int64 array).");
  m.def(
      "run_method",
      [](const std::string& name, const py::handle& xy) {
        return released(points_of(xy), [&](auto p) { return circles::run_method(name, p); });
      },
      py::arg("name"), py::arg("xy"),
      "run_method(name, xy) -> str\n\nThe circle file the program `name` writes for the points, computed by its own\n"
      "code in this process; raises MethodError with the program's message when it stops with one.");
  m.def("methods", &circles::methods, "The programs' names, in the order circles lists them.");
  m.attr("__version__") = circles::version();
}

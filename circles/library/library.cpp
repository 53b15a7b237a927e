// The public functions of include/circles/circles.h over the bridge to the judge's layers.
#include <circles/circles.h>

#include "bridge.h"

namespace circles {

namespace {

// The type of p.x and p.y picks the overload of add: integer, double or decimal text. The last two
// throw Refused for a bad coordinate, so this must run inside translated.
template <typename P>
void add_all(bridge::Points& set, std::span<const P> points) {
  for (const P& p : points) set.add(p.x, p.y);
}

// The fields are matched by position, so their order must follow Circle's. The exact text of r is
// the squared radius: a radius of 1.5 comes with "9/4".
Circle circle_of(const bridge::CircleFigures& f) {
  return {f.x.value, f.y.value, f.r.value, f.x.exact, f.y.exact, f.r.exact, f.x.text, f.y.text, f.r.text};
}

// The bridge's failures as the header documents them.
template <typename F>
auto translated(F work) {
  // The two bridge types derive from different standard exceptions, so neither handler can hide
  // the other. Other exceptions, such as std::bad_alloc, pass through unchanged.
  try {
    return work();
  } catch (const bridge::MethodFailed& failure) {
    throw MethodError(failure.what());
  } catch (const bridge::Refused& refusal) {
    throw Error(refusal.what());
  }
}

template <typename P>
Circle smallest_of(std::span<const P> points) {
  // The set is built inside the work so that a coordinate refused by add is translated too.
  return translated([&] {
    bridge::Points set(points.size());
    add_all(set, points);
    return circle_of(bridge::smallest(set));
  });
}

template <typename P>
Verdict check_of(std::span<const P> points, std::string_view circle) {
  return translated([&] {
    bridge::Points set(points.size());
    add_all(set, points);
    // The circle is parsed before the set is finished: with a bad circle and no points, the
    // circle's error is the one thrown.
    bridge::VerdictFigures f = bridge::check(set, circle);
    // Braced initialisers run left to right, so outside.size() is read before the vector is moved
    // from.
    return Verdict{
        f.points,          f.hull_vertices, circle_of(f.smallest), f.outside.size(), std::move(f.outside), f.max_excess,
        f.max_excess_text, f.ratio,         f.ratio_text};
  });
}

template <typename P>
std::vector<std::size_t> hull_of(std::span<const P> points) {
  // No points is an Error here, not an empty hull, because the bridge finishes the set first.
  return translated([&] {
    bridge::Points set(points.size());
    add_all(set, points);
    return bridge::hull(set);
  });
}

template <typename P>
std::string method_of(std::string_view name, std::span<const P> points) {
  // An unknown name becomes Error, but only after the points are added, so a bad coordinate is
  // reported first. A program's own failure becomes MethodError.
  return translated([&] {
    bridge::Points set(points.size());
    add_all(set, points);
    return bridge::run_method(name, set);
  });
}

}  // namespace

// Plain overloads let a std::vector convert to a span, which template deduction on P would not.
Circle smallest_circle(std::span<const Point> points) { return smallest_of(points); }
Circle smallest_circle(std::span<const RealPoint> points) { return smallest_of(points); }
Circle smallest_circle(std::span<const DecimalPoint> points) { return smallest_of(points); }

Verdict check(std::span<const Point> points, std::string_view circle) { return check_of(points, circle); }
Verdict check(std::span<const RealPoint> points, std::string_view circle) { return check_of(points, circle); }
Verdict check(std::span<const DecimalPoint> points, std::string_view circle) { return check_of(points, circle); }

std::vector<std::size_t> convex_hull(std::span<const Point> points) { return hull_of(points); }
std::vector<std::size_t> convex_hull(std::span<const RealPoint> points) { return hull_of(points); }
std::vector<std::size_t> convex_hull(std::span<const DecimalPoint> points) { return hull_of(points); }

std::string run_method(std::string_view name, std::span<const Point> points) { return method_of(name, points); }
std::string run_method(std::string_view name, std::span<const RealPoint> points) { return method_of(name, points); }
std::string run_method(std::string_view name, std::span<const DecimalPoint> points) { return method_of(name, points); }

std::vector<std::string> methods() { return bridge::method_names(); }

const char* version() { return CIRCLES_VERSION; }

}  // namespace circles

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "threads.h"
#include "wrapcircle.h"

namespace wrapcircle {

namespace {

long double squared_distance(const ExtPoint& a, const ExtPoint& b) {
  const long double dx = a.x - b.x;
  const long double dy = a.y - b.y;
  const long double dx2 = dx * dx;
  const long double dy2 = dy * dy;
  return dx2 + dy2;
}

// The radius is measured from the first point, from the centre just computed.
void set_radius_from(WrapState& st, const ExtPoint& a) {
  const long double dx = st.circle_x - a.x;
  const long double dy = st.circle_y - a.y;
  const long double dx2 = dx * dx;
  const long double dy2 = dy * dy;
  st.circle_r = std::sqrt(dx2 + dy2);
}

void diameter_circle(WrapState& st, const ExtPoint& p, const ExtPoint& q) {
  const long double sum_x = p.x + q.x;
  const long double sum_y = p.y + q.y;
  st.circle_x = sum_x / 2;
  st.circle_y = sum_y / 2;
  set_radius_from(st, p);
}

}  // namespace

// Law of cosines; the root is taken of the product of the squared lengths.
long double cos_at(const ExtPoint& a, const ExtPoint& b, const ExtPoint& c) {
  const long double ab2 = squared_distance(a, b);
  const long double bc2 = squared_distance(b, c);
  const long double ac2 = squared_distance(a, c);
  const long double sum = ab2 + bc2;
  const long double numerator = sum - ac2;
  const long double product = ab2 * bc2;
  const long double root = std::sqrt(product);
  const long double denominator = root * 2;
  return numerator / denominator;
}

// Cramer's rule on the two perpendicular bisectors a1 X + b1 Y = -e1 and
// a2 X + b2 Y = -e2, with e1, e2 from factored differences of squares.
void circumcircle(WrapState& st, const ExtPoint& a, const ExtPoint& b, const ExtPoint& c) {
  const long double a1 = a.x - b.x;
  const long double b1 = a.y - b.y;
  const long double e1_x = (b.x - a.x) * (a.x + b.x);
  const long double e1_y = (b.y - a.y) * (b.y + a.y);
  const long double e1 = (e1_x + e1_y) / 2;
  const long double a2 = a.x - c.x;
  const long double b2 = a.y - c.y;
  const long double e2_x = (c.x - a.x) * (a.x + c.x);
  const long double e2_y = (c.y - a.y) * (c.y + a.y);
  const long double e2 = (e2_x + e2_y) / 2;
  const long double den_1 = a1 * b2;
  const long double den_2 = a2 * b1;
  const long double den = den_1 - den_2;
  const long double x_1 = e2 * b1;
  const long double x_2 = e1 * b2;
  st.circle_x = (x_1 - x_2) / den;
  const long double y_1 = a2 * e1;
  const long double y_2 = a1 * e2;
  st.circle_y = (y_1 - y_2) / den;
  set_radius_from(st, a);
}

namespace {

bool usual_size(long double v) {
  const long double size = std::fabs(v);
  return size == 0 || (size >= 0x1p-4000L && size <= 0x1p200L);
}

// Squared distances in doubles from one end of the side to every hull entry,
// each difference taken in 80 bits and then rounded once: within 4.02 u
// (u = 2^-53) of the exact squared distance of the 80-bit points, for every
// distance the search uses (at least 2^-400, so that no rounding below the
// normal range counts).
// Each entry on its own, so `parts` threads take a range of them each.
void measure_from(const PointTable& hull, const ExtPoint& end, std::vector<double>& distances, unsigned parts) {
  distances.resize(hull.size());
  common::for_each_range(parts, 1, static_cast<std::int64_t>(hull.size()),
                         [&](unsigned, std::int64_t from, std::int64_t to) {
                           for (auto k = static_cast<std::size_t>(from); k < static_cast<std::size_t>(to); ++k) {
                             const ExtPoint h = hull[k];
                             const double dx = static_cast<double>(h.x - end.x);
                             const double dy = static_cast<double>(h.y - end.y);
                             distances[k] = dx * dx + dy * dy;
                           }
                         });
}

constexpr double smallest_measured = 0x1p-400;

// Bounds of the 80-bit cos_at(P, h, Q) from the squared distances p, q of h to
// P and Q and s of P to Q. With w = (p + q)^2 / (4 p q) >= 1 and s <= 2 (p + q):
// the double estimate (p + q - s) / (2 sqrt(p q)) is within 15.1 u sqrt(w) +
// 6.7 u of the exact cosine (numerator off by 15.1 u (p + q), denominator by
// 5.6 u), and the 80-bit cosine within 30 * 2^-64 sqrt(w) of it, so the two are
// less than 23 u sqrt(w) apart. The margin 64 u sqrt(w), less the roundings of
// its own sum, still exceeds that: the bounds are strict. Outside the measured
// range the bounds are left open.
struct CosineBounds {
  double lower, upper;
};
CosineBounds cosine_bounds(double p, double q, double s) {
  if (!(p >= smallest_measured && q >= smallest_measured))
    return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  const double sum = p + q;
  const double denominator = 2 * std::sqrt(p * q);
  const double estimate = (sum - s) / denominator;
  const double margin = 0x1p-47 * (sum / denominator);
  return {estimate - margin, estimate + margin};
}

// One entry in this many gives the first lower bound; the best of them rules
// out all but the entries that come close to it.
constexpr std::int32_t sample_step = 64;

}  // namespace

namespace {

// The points of the hull entries in list order (entry 0 unused), gathered
// once from the file's order so that every search reads them in order.
PointTable hull_points(const WrapState& st) {
  PointTable hull;
  hull.resize(static_cast<std::size_t>(st.hull_count) + 1);
  hull.set(0, {0, 0});
  common::for_each_range(threads_for(st, static_cast<std::size_t>(st.hull_count)), 1, std::int64_t{st.hull_count} + 1,
                         [&](unsigned, std::int64_t from, std::int64_t to) {
                           for (auto k = static_cast<std::size_t>(from); k < static_cast<std::size_t>(to); ++k)
                             hull.set(k, st.points[static_cast<std::size_t>(st.hull[k])]);
                         });
  return hull;
}

bool all_usual(const PointTable& hull) {
  for (std::size_t k = 1; k < hull.size(); ++k)
    if (!usual_size(hull[k].x) || !usual_size(hull[k].y)) return false;
  return true;
}

}  // namespace

bool pruned_search_applies(const WrapState& st) { return all_usual(hull_points(st)); }

namespace {

// One entry h of the search: its cosine replaces the best only when strictly
// greater, so the first greatest in list order wins.
void consider_vertex(const ExtPoint& h, const ExtPoint& p, const ExtPoint& q, VertexChoice& best) {
  if (same_point(h, p) || same_point(h, q)) return;
  const long double c = cos_at(p, h, q);
  if (c > best.max_cos) {
    best.max_cos = c;
    best.r = h;
  }
}

}  // namespace

// The literal search: every hull entry's cosine.
VertexChoice search_vertices_literal(const WrapState& st, const ExtPoint& p, const ExtPoint& q) {
  VertexChoice best;
  for (std::int32_t k = 1; k <= st.hull_count; ++k) consider_vertex(st.points[st.hull[k]], p, q, best);
  return best;
}

// An entry whose upper bound lies below another candidate's lower bound can
// neither have the greatest 80-bit cosine nor tie with it; the others are
// tested as search_vertices_literal tests them, in the same order, so the same
// entry wins. Within pruned_search_applies no cos_at of a skipped entry could have
// raised a flag (no square overflows, no product of squared lengths
// underflows to 0), so skipping it changes no fault either.
VertexChoice search_vertices(const WrapState& st, const ExtPoint& p, const ExtPoint& q, SideDistances& d) {
  PointTable& hull = d.hull;
  if (hull.size() != static_cast<std::size_t>(st.hull_count) + 1) {
    hull = hull_points(st);
    d.measured_p = d.measured_q = false;
  }
  const unsigned parts = threads_for(st, static_cast<std::size_t>(st.hull_count));
  if (!d.measured_p || !same_point(d.p, p)) measure_from(hull, p, d.to_p, parts);
  if (!d.measured_q || !same_point(d.q, q)) measure_from(hull, q, d.to_q, parts);
  d.p = p, d.q = q, d.measured_p = d.measured_q = true;
  const double* to_p = d.to_p.data();
  const double* to_q = d.to_q.data();
  const double sx = static_cast<double>(p.x - q.x), sy = static_cast<double>(p.y - q.y);
  const double s = sx * sx + sy * sy;
  auto candidate = [&](std::int32_t k) {
    const ExtPoint h = hull[static_cast<std::size_t>(k)];
    return !same_point(h, p) && !same_point(h, q);
  };
  double best_lower = -std::numeric_limits<double>::infinity();
  for (std::int32_t k = 1; k <= st.hull_count; k += sample_step)
    if (candidate(k)) best_lower = std::max(best_lower, cosine_bounds(to_p[k], to_q[k], s).lower);
  std::vector<std::int32_t>& survivors = d.survivors;
  survivors = positions_where(parts, 1, std::int64_t{st.hull_count} + 1,
                              [&](std::int64_t k) { return !(cosine_bounds(to_p[k], to_q[k], s).upper < best_lower); });
  for (const std::int32_t k : survivors)
    if (candidate(k)) best_lower = std::max(best_lower, cosine_bounds(to_p[k], to_q[k], s).lower);
  VertexChoice best;
  for (const std::int32_t k : survivors)
    if (!(cosine_bounds(to_p[k], to_q[k], s).upper < best_lower))
      consider_vertex(hull[static_cast<std::size_t>(k)], p, q, best);
  return best;
}

void find_circle(WrapState& st, VertexSearch search) {
  ExtPoint p = st.points[st.hull[1]];
  if (st.hull_count == 1) {
    // One distinct point: the point itself, radius 0.
    st.circle_x = p.x;
    st.circle_y = p.y;
    st.circle_r = 0;
    return;
  }
  ExtPoint q = st.points[st.hull[2]];
  SideDistances distances;
  if (search == VertexSearch::pruned) distances.hull = hull_points(st);
  const bool pruned = search == VertexSearch::pruned && all_usual(distances.hull);
  for (;;) {
    // The hull point that sees P and Q under the smallest angle; the first
    // in list order among equals.
    const auto [max_cos, r] = pruned ? search_vertices(st, p, q, distances) : search_vertices_literal(st, p, q);
    check_arithmetic();
    if (max_cos <= 0) {
      diameter_circle(st, p, q);
      break;
    }
    const long double cos_p = cos_at(r, p, q);
    const long double cos_q = cos_at(p, q, r);
    check_arithmetic();
    if (cos_p > 0 && cos_q > 0) {
      circumcircle(st, p, q, r);
      break;
    }
    // Drop the vertex whose angle is not acute; a right angle counts as not acute.
    if (cos_p <= 0) p = r;
    else q = r;
  }
  check_arithmetic();
}

std::string write_circle(const WrapState& st) {
  return number_text(st.circle_x) + " " + number_text(st.circle_y) + " " + number_text(st.circle_r) + "\r\n";
}

}  // namespace wrapcircle

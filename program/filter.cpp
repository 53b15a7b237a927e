// Most points of a large set lie well inside its hull. The extreme points in
// eight directions span a polygon inside the hull; a point strictly inside it
// is strictly inside the hull, so the chain would only push and pop it again.
//
// Any closed polygon of input points will do, even a degenerate one: a point
// strictly to the left of every edge sees the polygon wind around it, so it
// lies strictly inside the points' hull. With no area (all points equal or on
// one line) no point is strictly left of every edge, and none is dropped.
#include <algorithm>
#include <array>
#include <cmath>

#include "int128.h"
#include "program.h"
#include "threads.h"

namespace program {

namespace {

struct Edge {
  std::int64_t dx, dy;    // from its start (ax, ay) to its end
  common::int128 offset;  // dx * ay - dy * ax
  // The same in doubles, and how far the double test can be off. dx, dy and
  // the coordinates are exact; the two products (each at most (|dx| + |dy|)
  // 2^31), the rounded offset (as large) and the two differences are each off
  // by at most u = 2^-53 of their size: below 5u (|dx| + |dy|) 2^31 in all.
  // 2^-48 (|dx| + |dy|) 2^31 leaves room to spare.
  double realDx, realDy, realOffset, margin;
};

Edge MakeEdge(std::int64_t dx, std::int64_t dy, common::int128 offset) {
  const double realDx = static_cast<double>(dx), realDy = static_cast<double>(dy);
  return {
      dx, dy, offset, realDx, realDy, static_cast<double>(offset), (std::fabs(realDx) + std::fabs(realDy)) * 0x1p-17};
}

// Strictly left: dx * (y - ay) - dy * (x - ax) > 0, exact in 128 bits.
bool StrictlyLeft(const Edge& e, const PointRec& p) {
  return static_cast<common::int128>(e.dx) * p.y - static_cast<common::int128>(e.dy) * p.x > e.offset;
}

// Extreme points in directions counterclockwise: 0, 45, ..., 315 degrees at
// the even places, and between them the directions of (2, 1), (1, 2), ...
// One thread takes the eight; several take all sixteen, whose polygon leaves
// about a quarter of the points the eight leave for the sort and the hull, at
// twice the cost per point of the filter, which they share.
constexpr int Directions = 16;
constexpr std::array<std::array<int, 2>, Directions> Direction = {{{1, 0},
                                                                   {2, 1},
                                                                   {1, 1},
                                                                   {1, 2},
                                                                   {0, 1},
                                                                   {-1, 2},
                                                                   {-1, 1},
                                                                   {-2, 1},
                                                                   {-1, 0},
                                                                   {-2, -1},
                                                                   {-1, -1},
                                                                   {-1, -2},
                                                                   {0, -1},
                                                                   {1, -2},
                                                                   {1, -1},
                                                                   {2, -1}}};

// The first point, in file order, of the greatest reach in each direction.
struct Extremes {
  std::array<PointRec, Directions> Point;
  std::array<std::int64_t, Directions> Reach;
};

std::int64_t ReachOf(const PointRec& p, int d) {
  return Direction[d][0] * std::int64_t{p.x} + Direction[d][1] * std::int64_t{p.y};
}

// Over Points[from, to), which holds at least one point; every `step`-th direction.
template <int step>
Extremes FindExtremes(const ProgramState& S, std::int64_t from, std::int64_t to) {
  Extremes e;
  e.Point.fill(S.Points[static_cast<std::size_t>(from)]);
  for (int d = 0; d < Directions; ++d) e.Reach[d] = ReachOf(e.Point[d], d);
  for (std::int64_t i = from + 1; i < to; ++i) {
    const PointRec p = S.Points[static_cast<std::size_t>(i)];
    for (int d = 0; d < Directions; d += step) {
      const std::int64_t reach = ReachOf(p, d);
      if (reach > e.Reach[d]) {
        e.Reach[d] = reach;
        e.Point[d] = p;
      }
    }
  }
  return e;
}

// Keeps the points of Points[from, to) that are not surely inside, in their
// order, at the front of that range; returns how many.
template <std::size_t EdgeCount>
std::int64_t KeepOutside(ProgramState& S, const std::array<Edge, EdgeCount>& edges, std::int64_t from,
                         std::int64_t to) {
  std::int64_t kept = from;
  for (std::int64_t i = from; i < to; ++i) {
    const PointRec p = S.Points[static_cast<std::size_t>(i)];
    const double x = p.x, y = p.y;
    bool surelyInside = true, maybeInside = true;
    for (const Edge& e : edges) {
      const double left = (e.realDx * y - e.realDy * x) - e.realOffset;
      surelyInside &= left > e.margin;
      maybeInside &= left >= -e.margin;
    }
    if (!surelyInside && maybeInside) {  // too close to an edge for the doubles to tell
      surelyInside = true;
      for (const Edge& e : edges) surelyInside &= StrictlyLeft(e, p);
    }
    if (!surelyInside) S.Points[static_cast<std::size_t>(kept++)] = p;
  }
  return kept - from;
}

// With several threads each takes a range: the extremes of the ranges, taken
// in file order with a later one replacing only when it reaches strictly
// farther, are those of one scan; each range keeps its points in place and
// the ranges close up in order, so the kept points stand as one scan leaves them.
template <int step>
void DropInteriorPoints(ProgramState& S, unsigned threads) {
  constexpr int Corners = Directions / step;
  const std::int64_t end = std::int64_t{S.Count} + 1;
  std::vector<Extremes> parts(threads);
  std::vector<std::uint8_t> filled(threads, 0);  // one byte each: the parts write at once
  common::for_each_range(threads, 1, end, [&](unsigned index, std::int64_t from, std::int64_t to) {
    if (from < to) parts[index] = FindExtremes<step>(S, from, to), filled[index] = 1;
  });
  Extremes all = parts[0];
  for (unsigned index = 1; index < threads; ++index) {
    if (!filled[index]) continue;
    for (int d = 0; d < Directions; d += step) {
      if (parts[index].Reach[d] > all.Reach[d]) {
        all.Reach[d] = parts[index].Reach[d];
        all.Point[d] = parts[index].Point[d];
      }
    }
  }

  // Repeated corners would make edges of no length, which nothing is strictly left of.
  // Unused edges stay ones that every point is strictly left of.
  std::array<Edge, Corners> edges;
  edges.fill(MakeEdge(0, 0, -1));
  int edgeCount = 0;
  for (int d = 0; d < Directions; d += step) {
    const PointRec& a = all.Point[d];
    const PointRec& b = all.Point[(d + step) % Directions];
    if (a.x == b.x && a.y == b.y) continue;
    const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
    edges[edgeCount++] =
        MakeEdge(dx, dy, static_cast<common::int128>(dx) * a.y - static_cast<common::int128>(dy) * a.x);
  }
  if (edgeCount < 3) return;

  std::vector<std::pair<std::int64_t, std::int64_t>> kept(threads);  // where each range starts, how many it kept
  common::for_each_range(threads, 1, end, [&](unsigned index, std::int64_t from, std::int64_t to) {
    kept[index] = {from, KeepOutside(S, edges, from, to)};
  });
  std::int64_t count = 0;
  for (const auto& [from, size] : kept) {
    std::copy_n(S.Points.begin() + from, size, S.Points.begin() + 1 + count);  // to the left: copy_n allows the overlap
    count += size;
  }
  S.Count = static_cast<std::int32_t>(count);
  S.Points.resize(static_cast<std::size_t>(count) + 1);
}

}  // namespace

// With several threads each takes a range: the extremes of the ranges, taken
// in file order with a later one replacing only when it reaches strictly
// farther, are those of one scan; each range keeps its points in place and
// the ranges close up in order, so the kept points stand as one scan leaves them.
void DropInteriorPoints(ProgramState& S) {
  if (S.Count < 3) return;
  if (S.Options.threads > 1 && S.Count >= common::fewest_points_for_threads(S.Options))
    DropInteriorPoints<1>(S, S.Options.threads);
  else DropInteriorPoints<2>(S, 1);
}

}  // namespace program

// Most points of a large set lie well inside its hull. The extreme points in
// eight directions span a polygon inside the hull; a point strictly inside it
// is strictly inside the hull, so the chain would only push and pop it again.
//
// Any closed polygon of input points will do, even a degenerate one: a point
// strictly to the left of every edge sees the polygon wind around it, so it
// lies strictly inside the points' hull. With no area (all points equal or on
// one line) no point is strictly left of every edge, and none is dropped.
#include <array>
#include <cmath>

#include "int128.h"
#include "program.h"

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

}  // namespace

void DropInteriorPoints(ProgramState& S) {
  if (S.Count < 3) return;
  // The extremes in the directions 0, 45, ..., 315 degrees, counterclockwise.
  constexpr int Directions = 8;
  const std::array<std::array<int, 2>, Directions> direction = {
      {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
  std::array<PointRec, Directions> extreme;
  std::array<std::int64_t, Directions> best;
  extreme.fill(S.Points[1]);
  for (int d = 0; d < Directions; ++d)
    best[d] = direction[d][0] * std::int64_t{S.Points[1].x} + direction[d][1] * std::int64_t{S.Points[1].y};
  for (std::int32_t i = 2; i <= S.Count; ++i) {
    const PointRec p = S.Points[i];
    for (int d = 0; d < Directions; ++d) {
      const std::int64_t reach = direction[d][0] * std::int64_t{p.x} + direction[d][1] * std::int64_t{p.y};
      if (reach > best[d]) {
        best[d] = reach;
        extreme[d] = p;
      }
    }
  }

  // Repeated corners would make edges of no length, which nothing is strictly left of.
  // Unused edges stay ones that every point is strictly left of.
  std::array<Edge, Directions> edges;
  edges.fill(MakeEdge(0, 0, -1));
  int edgeCount = 0;
  for (int d = 0; d < Directions; ++d) {
    const PointRec& a = extreme[d];
    const PointRec& b = extreme[(d + 1) % Directions];
    if (a.x == b.x && a.y == b.y) continue;
    const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
    edges[edgeCount++] =
        MakeEdge(dx, dy, static_cast<common::int128>(dx) * a.y - static_cast<common::int128>(dy) * a.x);
  }
  if (edgeCount < 3) return;

  std::int32_t kept = 0;
  for (std::int32_t i = 1; i <= S.Count; ++i) {
    const PointRec p = S.Points[i];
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
    if (!surelyInside) S.Points[++kept] = p;
  }
  S.Count = kept;
  S.Points.resize(static_cast<std::size_t>(kept) + 1);
}

}  // namespace program

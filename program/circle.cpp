// The angle method over the hull: keep a side, find the vertex that sees it
// under the smallest angle, and end with the side as diameter or with the
// circumcircle of an acute triangle; otherwise move an end of the side.
#include <algorithm>
#include <cmath>
#include <limits>

#include "program.h"
#include "program_testing.h"

namespace program {

namespace {

struct RealPoint {
  long double x;
  long double y;
};

RealPoint Real(const HullPointRec& p) { return {static_cast<long double>(p.x), static_cast<long double>(p.y)}; }

}  // namespace

long double Dist2(const ProgramState& S, std::int32_t i, std::int32_t j) {
  const RealPoint p = Real(S.HullPoints[i]);
  const RealPoint q = Real(S.HullPoints[j]);
  const long double t = (p.x - q.x) * (p.x - q.x);
  return ((p.y - q.y) * (p.y - q.y)) + t;
}

// Law of cosines: the cosine of the angle opposite the side with squared length p1.
long double CosAngle(long double p1, long double p2, long double p3) {
  const long double numerator = (p2 + p3) - p1;
  const long double denominator = std::sqrt(p3) * (std::sqrt(p2) * 2.0L);
  return numerator / denominator;
}

namespace {

// Measured from the centre to vertex A, never from a stored squared length.
long double RadiusTo(long double cx, long double cy, const RealPoint& a) {
  const long double dy2 = (cy - a.y) * (cy - a.y);
  const long double dx2 = (cx - a.x) * (cx - a.x);
  return std::sqrt(dy2 + dx2);
}

}  // namespace

VertexChoice ScanVerticesLiteral(const ProgramState& S, std::int32_t A, std::int32_t B, long double DAB) {
  VertexChoice best{-1.0L, 0};
  for (std::int32_t K = 1; K <= S.HullCount; ++K) {
    if (K == A || K == B) continue;
    const long double c = CosAngle(DAB, Dist2(S, A, K), Dist2(S, B, K));
    if (best.BestCos < c) best = {c, K};
  }
  return best;
}

namespace {

double Dist2Double(const HullPointRec& p, const HullPointRec& q) {
  const double dx = static_cast<double>(std::int64_t{p.x} - q.x);
  const double dy = static_cast<double>(std::int64_t{p.y} - q.y);
  return dx * dx + dy * dy;
}

// The estimate is of g = c |c|, which orders the vertices as the cosine c
// does and needs no square root: g = n |n| / (4 p q), with n = p + q - s the
// numerator of c and p, q the squared sides at K, s the side AB. Let
// w = (p + q)^2 / (4 p q) >= 1 and u = 2^-53. In doubles the squared lengths
// are within 2.01u (the differences are exact integers), n within 10.1u (p + q)
// (s is at most 2 (p + q)), 4 p q within 5u, so the estimate is within
// 20.2u sqrt(w) + 102u^2 w + 6u of the exact g, below 64u w while w <= 2^40.
// The 80-bit cosine is within 16 * 2^-64 sqrt(w) of the exact c, which moves g
// by less than 2^-59 w. 2^-46 w leaves room for the roundings of the bound
// itself; beyond w = 2^40 (K almost on A or B) the vertex is simply tested.
constexpr double EstimateMargin = 0x1p-46;
constexpr double WidestEstimate = 0x1p40;

struct Bounds {
  double lower, upper;  // of g, for the vertex at squared distances ak, bk from A and B
};

Bounds EstimateBounds(double ak, double bk, double ab) {
  const double sum = ak + bk;
  const double numerator = sum - ab;
  const double inverse = 1.0 / (4.0 * (ak * bk));
  const double estimate = numerator * std::fabs(numerator) * inverse;
  const double w = sum * sum * inverse;
  const double margin = w <= WidestEstimate ? w * EstimateMargin : std::numeric_limits<double>::infinity();
  return {estimate - margin, estimate + margin};
}

// True only when the vertex's g, and so its 80-bit cosine, is below that of a
// vertex whose lower bound is `lower`: the test upper < lower multiplied out by
// 4 p q, to spare the division. With S = p + q, the rounded n |n| is within
// 21.4u S^2 of the exact one (|n| <= S), the margin term is at least
// 2^-46 S^2 (1 - 9u), the rounded 4 p q within 5.1u, and |lower| <= 1.03
// (|g| <= 1, w <= 2^40), so with the last two roundings the test holds only
// when g + (2^-46 - 2^-48) w < lower, and 2^-59 w covers the 80-bit cosine.
// At A or B (4 p q = 0) and with no lower bound yet it never holds.
bool BelowLower(double ak, double bk, double ab, double lower) {
  const double sum = ak + bk;
  const double numerator = sum - ab;
  return numerator * std::fabs(numerator) + sum * sum * EstimateMargin < lower * (4.0 * (ak * bk));
}

void MeasureFrom(const ProgramState& S, std::int32_t end, std::vector<double>& distances) {
  distances.resize(static_cast<std::size_t>(S.HullCount) + 1);
  const HullPointRec& e = S.HullPoints[end];
  for (std::int32_t K = 1; K <= S.HullCount; ++K) distances[K] = Dist2Double(e, S.HullPoints[K]);
}

// One vertex in this many gives the first lower bound; the bound of the best of
// them rules out all but the few vertices that come close to it.
constexpr std::int32_t SampleStep = 64;

}  // namespace

// A vertex that lies below another vertex's lower bound cannot have the
// greatest 80-bit cosine, nor tie with it; the rest are tested as
// ScanVerticesLiteral tests them, in the same order, so the same vertex wins.
VertexChoice ScanVertices(const ProgramState& S, std::int32_t A, std::int32_t B, long double DAB,
                          SideDistances& distances) {
  if (distances.A != A) MeasureFrom(S, A, distances.toA);
  if (distances.B != B) MeasureFrom(S, B, distances.toB);
  distances.A = A;
  distances.B = B;
  const double* toA = distances.toA.data();
  const double* toB = distances.toB.data();
  const double ab = Dist2Double(S.HullPoints[A], S.HullPoints[B]);
  double bestLower = -std::numeric_limits<double>::infinity();
  for (std::int32_t K = 1; K <= S.HullCount; K += SampleStep) {
    if (K != A && K != B) bestLower = std::max(bestLower, EstimateBounds(toA[K], toB[K], ab).lower);
  }
  std::vector<std::int32_t>& candidates = distances.candidates;
  candidates.clear();
  for (std::int32_t K = 1; K <= S.HullCount; ++K) {
    if (!BelowLower(toA[K], toB[K], ab, bestLower)) candidates.push_back(K);
  }
  for (const std::int32_t K : candidates) {
    if (K != A && K != B) bestLower = std::max(bestLower, EstimateBounds(toA[K], toB[K], ab).lower);
  }
  VertexChoice best{-1.0L, 0};
  for (const std::int32_t K : candidates) {
    if (K == A || K == B || EstimateBounds(toA[K], toB[K], ab).upper < bestLower) continue;  // a NaN bound is tested
    const long double c = CosAngle(DAB, Dist2(S, A, K), Dist2(S, B, K));
    if (best.BestCos < c) best = {c, K};
  }
  return best;
}

CircleRec FindCircle(const ProgramState& S, VertexSearch search) {
  std::int32_t A = 1;
  std::int32_t B = S.HullCount >= 2 ? 2 : 1;  // a lone point is its own circle
  long double DAB = Dist2(S, A, B);
  SideDistances distances;
  // No cycle guard is needed: each move makes the side strictly longer.
  for (;;) {
    const auto [BestCos, BestK] =
        search == VertexSearch::pruned ? ScanVertices(S, A, B, DAB, distances) : ScanVerticesLiteral(S, A, B, DAB);
    const RealPoint a = Real(S.HullPoints[A]);
    const RealPoint b = Real(S.HullPoints[B]);
    if (!(BestCos > 0)) {
      const long double cx = (a.x + b.x) * 0.5L;
      const long double cy = (a.y + b.y) * 0.5L;
      return {cx, cy, RadiusTo(cx, cy, a)};
    }
    const std::int32_t K = BestK;
    const long double DAK = Dist2(S, A, K);
    const long double DBK = Dist2(S, B, K);
    const long double CosB = CosAngle(DAK, DAB, DBK);
    const long double CosA = CosAngle(DBK, DAB, DAK);
    if (CosB < 0 || CosA < 0) {
      if (CosB < 0) B = K;
      else A = K;
      DAB = Dist2(S, A, B);
      continue;
    }
    const RealPoint k = Real(S.HullPoints[K]);
    LineRec L1{}, L2{}, P1{}, P2{};
    MakeLine(L1, a.x, a.y, b.x, b.y);
    MakeLine(L2, a.x, a.y, k.x, k.y);
    Bisector(L1, P1, a.x, a.y, b.x, b.y);
    Bisector(L2, P2, a.x, a.y, k.x, k.y);
    long double cx, cy;
    Intersect(P1, P2, cx, cy);
    return {cx, cy, RadiusTo(cx, cy, a)};
  }
}

std::string WriteCircle(long double x, long double y, long double r) {
  return FormatReal(x) + " " + FormatReal(y) + " " + FormatReal(r);
}

}  // namespace program

// The angle method over the hull: keep a side, find the vertex that sees it
// under the smallest angle, and end with the side as diameter or with the
// circumcircle of an acute triangle; otherwise move an end of the side.
#include <cmath>
#include <cstring>
#include <new>

#include "program.h"

namespace {

struct RealPoint {
  long double x;
  long double y;
};

template <class T>
void Release(std::vector<T>& table) {
  std::vector<T>().swap(table);
}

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

CircleRec FindCircle(const ProgramState& S) {
  std::int32_t A = 1;
  std::int32_t B = S.HullCount >= 2 ? 2 : 1;  // a lone point is its own circle
  long double DAB = Dist2(S, A, B);
  // No cycle guard is needed: each move makes the side strictly longer.
  for (;;) {
    long double BestCos = -1.0L;
    std::int32_t BestK = 0;
    for (std::int32_t K = 1; K <= S.HullCount; ++K) {
      if (K == A || K == B) continue;
      const long double c = CosAngle(DAB, Dist2(S, A, K), Dist2(S, B, K));
      if (BestCos < c) {
        BestCos = c;
        BestK = K;
      }
    }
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

common::RunOutcome run_program(common::ByteSource& input) {
  try {
    ProgramState S;
    ReadPoints(S, input);
    DropInteriorPoints(S);
    RadixSortPoints(S, 1, S.Count);
    S.HullCount = BuildHull(S);
    Release(S.Used);  // each table goes as soon as it is done with, to keep the peak low
    ConvertHull(S);
    Release(S.Points);
    Release(S.HullStack);
    const CircleRec circle = FindCircle(S);
    return {WriteCircle(circle.x, circle.y, circle.r), {}};
  } catch (const common::RunError& error) {
    return {{}, error};
  } catch (const common::ReadFailure& failure) {
    return {{}, FileError(PointFileName, std::string("cannot read: ") + std::strerror(failure.error))};
  } catch (const std::bad_alloc&) {
    return {{}, FileError(PointFileName, "not enough memory for the points")};
  }
}

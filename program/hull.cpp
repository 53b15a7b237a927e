// Two-pass monotone chain over the sorted points: the first pass leaves the
// upper chain on the stack, the second appends the lower chain and closes the
// ring with point 1 once more. Turns are exact in 128-bit integers.
#include <algorithm>

#include "int128.h"
#include "program.h"
#include "self_check.h"

namespace program {

// The three-term form of twice the signed area, rewritten with two products:
// the same exact value.
common::int128 Cross(const ProgramState& S, std::int32_t a, std::int32_t b, std::int32_t c) {
  const PointRec& pa = S.Points[a];
  const PointRec& pb = S.Points[b];
  const PointRec& pc = S.Points[c];
  const std::int64_t abx = std::int64_t{pb.x} - pa.x, aby = std::int64_t{pb.y} - pa.y;
  const std::int64_t acx = std::int64_t{pc.x} - pa.x, acy = std::int64_t{pc.y} - pa.y;
  return static_cast<common::int128>(abx) * acy - static_cast<common::int128>(aby) * acx;
}

void PushPoint(ProgramState& S, std::int32_t p) {
  ++S.Top;
  S.HullStack[S.Top] = p;
  S.Used[p] = 1;
}

common::int128 LastTurn(const ProgramState& S) {
  if (S.Top < 3) return -1;
  return Cross(S, S.HullStack[S.Top - 2], S.HullStack[S.Top - 1], S.HullStack[S.Top]);
}

namespace {

void RemoveMiddle(ProgramState& S) {
  S.Used[S.HullStack[S.Top - 1]] = 0;
  S.HullStack[S.Top - 1] = S.HullStack[S.Top];
  --S.Top;
}

// Removes middle entries until the top three turn strictly clockwise, but never
// one at or below Floor.
void OfferPoint(ProgramState& S, std::int32_t i, std::int32_t Floor) {
  if (S.Used[i]) return;
  PushPoint(S, i);
  while (LastTurn(S) >= 0 && S.Top - 1 > Floor) RemoveMiddle(S);
}

// The ring on the stack runs from point 1 up the sorted order to point Count
// and back down to point 1. Every point lies on or to the right of each edge
// that spans its index, and the vertices turn strictly clockwise.
void CheckHull(const ProgramState& S, std::int32_t HullCount) {
  SELF_CHECK(S.HullStack[1] == 1 && S.HullStack[S.Top] == 1);
  std::int32_t k = 1;
  while (k < S.Top && S.HullStack[k] < S.HullStack[k + 1]) ++k;
  SELF_CHECK(S.HullStack[k] == S.Count);
  while (k < S.Top && S.HullStack[k] > S.HullStack[k + 1]) ++k;
  SELF_CHECK(k == S.Top);
  for (k = 1; k < S.Top; ++k) {
    const std::int32_t u = S.HullStack[k], v = S.HullStack[k + 1];
    for (std::int32_t i = std::min(u, v); i <= std::max(u, v); ++i) SELF_CHECK(Cross(S, u, v, i) <= 0);
  }
  if (HullCount >= 3) {
    for (k = 0; k < HullCount; ++k) {
      const std::int32_t a = S.HullStack[k + 1];
      const std::int32_t b = S.HullStack[(k + 1) % HullCount + 1];
      const std::int32_t c = S.HullStack[(k + 2) % HullCount + 1];
      SELF_CHECK(Cross(S, a, b, c) < 0);
    }
  }
}

}  // namespace

std::int32_t BuildHull(ProgramState& S) {
  S.Used.assign(static_cast<std::size_t>(S.Count) + 1, 0);
  S.HullStack.assign(static_cast<std::size_t>(S.Count) + 2, 0);  // point 1 stands on it twice
  S.Top = 0;
  PushPoint(S, 1);
  // Each pass runs once: its last point is offered last and is never removed by its own offering.
  for (std::int64_t i = S.HullStack[S.Top] + 1; i <= S.Count; ++i) OfferPoint(S, static_cast<std::int32_t>(i), 0);
  // A point on the last upper edge, pushed right onto point Count, makes a zero
  // turn there; point Count must stay, or the hull would lose that vertex.
  const std::int32_t UpperTop = S.Top;
  S.Used[1] = 0;
  for (std::int64_t i = S.HullStack[S.Top] - 1; i >= 1; --i) OfferPoint(S, static_cast<std::int32_t>(i), UpperTop);
  // A lone point stands on the stack once, without the closing repeat.
  const std::int32_t HullCount = S.Top > 1 ? S.Top - 1 : 1;
  if (common::self_checks) CheckHull(S, HullCount);
  return HullCount;
}

void ConvertHull(ProgramState& S) {
  S.HullPoints.assign(static_cast<std::size_t>(S.HullCount) + 1, HullPointRec{0, 0});
  for (std::int32_t k = 1; k <= S.HullCount; ++k) {
    const PointRec& p = S.Points[S.HullStack[k]];
    S.HullPoints[k] = HullPointRec{p.x, p.y};
  }
}

}  // namespace program

// Two-pass monotone chain over the sorted points: the first pass leaves the
// upper chain on the stack, the second appends the lower chain and closes the
// ring with point 1 once more. Turns are exact in 128-bit integers.
#include "program.h"

std::vector<std::int32_t> HullStack;
std::int32_t Top = 0;
std::vector<std::uint8_t> Used;
std::int32_t HullCount = 0;
std::vector<HullPointRec> HullPoints;

__int128 Cross(std::int32_t a, std::int32_t b, std::int32_t c) {
  const __int128 xa = Points[a].x, ya = Points[a].y;
  const __int128 xb = Points[b].x, yb = Points[b].y;
  const __int128 xc = Points[c].x, yc = Points[c].y;
  return (xa - xb) * (ya + yb) + (xb - xc) * (yb + yc) + (xc - xa) * (yc + ya);
}

void PushPoint(std::int32_t p) {
  ++Top;
  HullStack[Top] = p;
  Used[p] = 1;
}

__int128 LastTurn() {
  if (Top < 3) return -1;
  return Cross(HullStack[Top - 2], HullStack[Top - 1], HullStack[Top]);
}

namespace {

void RemoveMiddle() {
  Used[HullStack[Top - 1]] = 0;
  HullStack[Top - 1] = HullStack[Top];
  --Top;
}

// Removes middle entries until the top three turn strictly clockwise, but never
// one at or below Floor.
void OfferPoint(std::int32_t i, std::int32_t Floor) {
  if (Used[i]) return;
  PushPoint(i);
  while (LastTurn() >= 0 && Top - 1 > Floor) RemoveMiddle();
}

}  // namespace

std::int32_t BuildHull() {
  Used.assign(static_cast<std::size_t>(Count) + 1, 0);
  HullStack.assign(static_cast<std::size_t>(Count) + 2, 0);  // point 1 stands on it twice
  Top = 0;
  PushPoint(1);
  // Each pass runs once: its last point is offered last and is never removed by its own offering.
  for (std::int64_t i = HullStack[Top] + 1; i <= Count; ++i) OfferPoint(static_cast<std::int32_t>(i), 0);
  // A point on the last upper edge, pushed right onto point Count, makes a zero
  // turn there; point Count must stay, or the hull would lose that vertex.
  const std::int32_t UpperTop = Top;
  Used[1] = 0;
  for (std::int64_t i = HullStack[Top] - 1; i >= 1; --i) OfferPoint(static_cast<std::int32_t>(i), UpperTop);
  // A lone point stands on the stack once, without the closing repeat.
  return Top > 1 ? Top - 1 : 1;
}

void ConvertHull() {
  HullPoints.assign(static_cast<std::size_t>(Count) + 1, HullPointRec{0, 0});
  for (std::int32_t k = 1; k <= HullCount; ++k) {
    const PointRec& p = Points[HullStack[k]];
    HullPoints[k].x = static_cast<long double>(p.x);
    HullPoints[k].y = static_cast<long double>(p.y);
  }
}

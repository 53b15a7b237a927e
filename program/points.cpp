// Reading the point table and ordering it by x, then y.
#include <algorithm>

#include "program.h"

namespace {
// Enough for ordinary files without trusting a huge announced count.
constexpr std::int64_t InitialRoom = 1 << 16;
}

void ReadPoints(ProgramState& S, common::ByteSource& input) {
  PointReader In(input);
  if (!In.ReadInteger(S.Count)) In.FailAtEnd("before the point count");
  if (S.Count < 1) In.FailAtLine("the point count is " + std::to_string(S.Count) + "; at least one point is needed");
  In.SkipLine();  // whatever follows the count on its line is ignored
  S.Points.assign(1, PointRec{0, 0});
  S.Points.reserve(static_cast<std::size_t>(std::min<std::int64_t>(S.Count, InitialRoom) + 1));
  for (std::int64_t i = 1; i <= S.Count; ++i) {
    std::int32_t x, y;
    if (!In.ReadInteger(x) || !In.ReadInteger(y))
      In.FailAtEnd("after " + std::to_string(i - 1) + " of " + std::to_string(S.Count) + " points");
    In.SkipLine();  // and so is whatever follows y
    S.Points.push_back(PointRec{x, y});
  }
}

int ComparePoints(const PointRec& a, const PointRec& b) {
  if (a.x < b.x) return -1;
  if (a.x > b.x) return 1;
  if (a.y < b.y) return -1;
  if (a.y > b.y) return 1;
  return 0;
}

// Equal points cannot be told apart, so any sort that yields this order does.
void SortPoints(ProgramState& S, std::int32_t l, std::int32_t r) {
  if (l >= r) return;
  std::sort(S.Points.begin() + l, S.Points.begin() + r + 1,
            [](const PointRec& a, const PointRec& b) { return ComparePoints(a, b) < 0; });
}

// Reading the point table and ordering it by x, then y.
#include <algorithm>

#include "program.h"

std::vector<PointRec> Points;
std::int32_t Count = 0;

namespace {
// Enough for ordinary files without trusting a huge announced count.
constexpr std::int64_t InitialRoom = 1 << 16;
}

void ReadPoints() {
  OpenPointFile();
  if (!ReadInteger(Count)) FailAtEnd("the point count");
  if (Count < 1) FailAtLine("the point count is " + std::to_string(Count) + "; at least one point is needed");
  SkipLine();  // whatever follows the count on its line is ignored
  Points.assign(1, PointRec{0, 0});
  Points.reserve(static_cast<std::size_t>(std::min<std::int64_t>(Count, InitialRoom) + 1));
  for (std::int64_t i = 1; i <= Count; ++i) {
    std::int32_t x, y;
    if (!ReadInteger(x) || !ReadInteger(y))
      FailAtEnd("point " + std::to_string(i) + " of " + std::to_string(Count));
    SkipLine();  // and so is whatever follows y
    Points.push_back(PointRec{x, y});
  }
  ClosePointFile();
}

int ComparePoints(const PointRec& a, const PointRec& b) {
  if (a.x < b.x) return -1;
  if (a.x > b.x) return 1;
  if (a.y < b.y) return -1;
  if (a.y > b.y) return 1;
  return 0;
}

// Equal points cannot be told apart, so any sort that yields this order does.
void SortPoints(std::int32_t l, std::int32_t r) {
  if (l >= r) return;
  std::sort(Points.begin() + l, Points.begin() + r + 1,
            [](const PointRec& a, const PointRec& b) { return ComparePoints(a, b) < 0; });
}

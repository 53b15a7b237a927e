// Reading the point table and ordering it by x, then y.
#include <algorithm>
#include <array>
#include <utility>

#include "program.h"

namespace program {

namespace {
// Without the file's size: enough for ordinary files without trusting a huge announced count.
constexpr std::int64_t InitialRoom = 1 << 16;
// Every point but the last takes at least "0 0" and a CR.
constexpr std::uint64_t FewestBytesPerPoint = 4;
}  // namespace

void ReadPoints(ProgramState& S, common::ByteSource& input) {
  PointReader In(input);
  if (!In.ReadInteger(S.Count)) In.FailAtEnd("before the point count");
  if (S.Count < 1) In.FailAtLine("the point count is " + std::to_string(S.Count) + "; at least one point is needed");
  In.SkipLine();  // whatever follows the count on its line is ignored
  S.Points.assign(1, PointRec{0, 0});
  // Room for what the file can hold, whatever count it claims.
  const std::uint64_t size = In.SizeHint();
  const std::int64_t room =
      size > 0 ? static_cast<std::int64_t>(std::min<std::uint64_t>(size / FewestBytesPerPoint + 1, S.Count))
               : std::min<std::int64_t>(S.Count, InitialRoom);
  S.Points.reserve(static_cast<std::size_t>(room) + 1);
  for (std::int64_t i = 1; i <= S.Count; ++i) {
    std::int32_t x, y;
    if (!In.ReadPointLine(x, y)) {
      if (!In.ReadInteger(x) || !In.ReadInteger(y))
        In.FailAtEnd("after " + std::to_string(i - 1) + " of " + std::to_string(S.Count) + " points");
      In.SkipLine();  // and so is whatever follows y
    }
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
void SortPointsLiteral(ProgramState& S, std::int32_t l, std::int32_t r) {
  if (l >= r) return;
  std::sort(S.Points.begin() + l, S.Points.begin() + r + 1,
            [](const PointRec& a, const PointRec& b) { return ComparePoints(a, b) < 0; });
}

namespace {

// Ascending keys give the ComparePoints order: x in the high half, y in the
// low, each with its sign bit flipped so that unsigned order is signed order.
std::uint64_t SortKey(const PointRec& p) {
  const std::uint64_t x = static_cast<std::uint32_t>(p.x) ^ 0x80000000u;
  const std::uint64_t y = static_cast<std::uint32_t>(p.y) ^ 0x80000000u;
  return x << 32 | y;
}

constexpr int DigitBits = 11;
constexpr int Digits = (64 + DigitBits - 1) / DigitBits;
constexpr std::size_t Buckets = std::size_t{1} << DigitBits;
// Below this a comparison sort is cheaper than the counting passes.
constexpr std::int32_t FewPoints = 256;

}  // namespace

// Least significant digit first; a pass whose digit is the same in every key is skipped.
void SortPoints(ProgramState& S, std::int32_t l, std::int32_t r) {
  if (r - l + 1 < FewPoints) {
    SortPointsLiteral(S, l, r);
    return;
  }
  const std::size_t n = static_cast<std::size_t>(r - l + 1);
  std::vector<std::array<std::uint32_t, Buckets>> counts(Digits);
  PointRec* from = S.Points.data() + l;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t key = SortKey(from[i]);
    for (int d = 0; d < Digits; ++d) ++counts[d][(key >> (d * DigitBits)) & (Buckets - 1)];
  }
  std::vector<PointRec> spare(n);
  PointRec* to = spare.data();
  for (int d = 0; d < Digits; ++d) {
    std::array<std::uint32_t, Buckets>& count = counts[d];
    const int shift = d * DigitBits;
    if (count[(SortKey(from[0]) >> shift) & (Buckets - 1)] == n) continue;
    std::uint32_t start = 0;
    for (std::uint32_t& c : count) start += std::exchange(c, start);
    for (std::size_t i = 0; i < n; ++i) to[count[(SortKey(from[i]) >> shift) & (Buckets - 1)]++] = from[i];
    std::swap(from, to);
  }
  if (from != S.Points.data() + l) std::copy(from, from + n, S.Points.data() + l);
}

}  // namespace program

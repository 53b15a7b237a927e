// Reading the point table and ordering it by x, then y.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "chunk_reader.h"
#include "program.h"
#include "threads.h"

namespace program {

namespace {
// Without the file's size: enough for ordinary files without trusting a huge announced count.
constexpr std::int64_t InitialRoom = 1 << 16;
// Every point but the last takes at least "0 0" and a CR.
constexpr std::uint64_t FewestBytesPerPoint = 4;
}  // namespace

namespace {

// Room for what the file can hold, whatever count it claims.
void MakeRoom(ProgramState& S, std::uint64_t size) {
  S.Points.assign(1, PointRec{0, 0});
  const std::int64_t room =
      size > 0 ? static_cast<std::int64_t>(std::min<std::uint64_t>(size / FewestBytesPerPoint + 1, S.Count))
               : std::min<std::int64_t>(S.Count, InitialRoom);
  S.Points.reserve(static_cast<std::size_t>(room) + 1);
}

std::string CountMessage(std::int32_t count) {
  return "the point count is " + std::to_string(count) + "; at least one point is needed";
}

std::string PointsMessage(std::size_t read, std::int32_t count) {
  return "after " + std::to_string(read) + " of " + std::to_string(count) + " points";
}

}  // namespace

void ReadPoints(ProgramState& S, common::ByteSource& input) {
  PointReader In(input);
  if (!In.ReadInteger(S.Count)) In.FailAtEnd("before the point count");
  if (S.Count < 1) In.FailAtLine(CountMessage(S.Count));
  In.SkipLine();  // whatever follows the count on its line is ignored
  MakeRoom(S, In.SizeHint());
  for (std::int64_t i = 1; i <= S.Count; ++i) {
    std::int32_t x, y;
    if (!In.ReadPointLine(x, y)) {
      if (!In.ReadInteger(x) || !In.ReadInteger(y))
        In.FailAtEnd(PointsMessage(static_cast<std::size_t>(i - 1), S.Count));
      In.SkipLine();  // and so is whatever follows y
    }
    S.Points.push_back(PointRec{x, y});
  }
}

namespace {

// Where the reading stands between two lines: before the count, before a
// point's x, or after its x (a point whose y stands on a later line).
enum class ReadState { Count, X, Y };

// What one chunk holds, read from a given state; lines counted from 1 at its start.
struct ChunkLines {
  ReadState Start = ReadState::X;
  std::vector<PointRec> Points;
  bool CountRead = false;
  std::int32_t Count = 0;
  ReadState End = ReadState::X;
  std::int32_t PendingX = 0;              // the x read when End is Y
  std::int64_t Lines = 0;                 // line ends in the chunk, when it has no bad token
  bool LoneLF = false;                    // an LF alone was passed over
  std::optional<common::RunError> Error;  // the chunk's first bad token or count, after its points
};

// The loop of ReadPoints on one chunk, from `start` on, until the chunk ends.
void ReadChunk(std::string_view chunk, ReadState start, std::int32_t pendingX, ChunkLines& out) {
  out.Start = start;
  out.Points.clear();
  out.CountRead = false;
  out.Error.reset();
  PointReader In(chunk);
  ReadState state = start;
  std::int32_t x = pendingX, y = 0;
  try {
    if (state == ReadState::Count && In.ReadInteger(out.Count)) {
      out.CountRead = true;
      if (out.Count < 1) In.FailAtLine(CountMessage(out.Count));
      In.SkipLine();
      state = ReadState::X;
    }
    while (state != ReadState::Count) {
      if (state == ReadState::X) {
        if (In.ReadPointLine(x, y)) {
          out.Points.push_back(PointRec{x, y});
          continue;
        }
        if (!In.ReadInteger(x)) break;
        state = ReadState::Y;
      }
      if (!In.ReadInteger(y)) break;
      In.SkipLine();
      out.Points.push_back(PointRec{x, y});
      state = ReadState::X;
    }
  } catch (const common::RunError& error) {
    out.Error = error;
  }
  out.End = state;
  out.PendingX = x;
  out.Lines = In.Line() - 1;
  out.LoneLF = In.LoneLF();
}

// The chunks read in parallel as if each began before a point's x, joined in
// file order; a chunk that in fact begins elsewhere (before the count, or
// after an x) is read again from there when its turn comes.
class PointLinesJob final : public common::ChunkJob {
 public:
  PointLinesJob(ProgramState& S, std::uint64_t fileSize) : S_(S), FileSize_(fileSize) {}

  void prepare(std::size_t slots) override {
    Chunks_.resize(slots);
    Bytes_.resize(slots);
  }

  void parse(std::size_t slot, std::uint64_t index, std::string_view chunk) override {
    Bytes_[slot] = chunk;
    ReadChunk(chunk, index == 0 ? ReadState::Count : ReadState::X, 0, Chunks_[slot]);
  }

  bool take(std::size_t slot) override {
    ChunkLines& chunk = Chunks_[slot];
    if (chunk.Start != State_ || State_ == ReadState::Y) ReadChunk(Bytes_[slot], State_, PendingX_, chunk);
    if (chunk.CountRead) {
      S_.Count = chunk.Count;
      if (S_.Count > 0) MakeRoom(S_, FileSize_);
    }
    if (S_.Count > 0) {
      const std::size_t wanted = static_cast<std::size_t>(S_.Count) + 1 - S_.Points.size();
      const std::size_t count = std::min(wanted, chunk.Points.size());
      S_.Points.insert(S_.Points.end(), chunk.Points.begin(),
                       chunk.Points.begin() + static_cast<std::ptrdiff_t>(count));
      if (count == wanted) return false;
    }
    State_ = chunk.End;
    PendingX_ = chunk.PendingX;
    LoneLF_ = LoneLF_ || chunk.LoneLF;
    if (chunk.Error) {
      common::RunError error = *chunk.Error;
      error.line += LinesBefore_;
      throw error;
    }
    LinesBefore_ += chunk.Lines;
    return true;
  }

  // After the last chunk, when the points are not complete.
  [[noreturn]] void FailAtEnd() const {
    const std::string after =
        State_ == ReadState::Count ? "before the point count" : PointsMessage(S_.Points.size() - 1, S_.Count);
    throw common::file_error(PointFileName, LinesBefore_ + 1, EndMessage(after, LoneLF_));
  }

 private:
  ProgramState& S_;
  std::uint64_t FileSize_;
  std::vector<ChunkLines> Chunks_;
  std::vector<std::string_view> Bytes_;  // each chunk, until it is taken
  ReadState State_ = ReadState::Count;
  std::int32_t PendingX_ = 0;
  bool LoneLF_ = false;
  std::int64_t LinesBefore_ = 0;
};

}  // namespace

void ReadPointsInChunks(ProgramState& S, common::ByteSource& input) {
  PointLinesJob job(S, input.size_hint());
  S.Points.assign(1, PointRec{0, 0});
  common::read_in_chunks(input, S.Options, true, common::cut_after_line_end, job);
  if (S.Count < 1 || S.Points.size() < static_cast<std::size_t>(S.Count) + 1) job.FailAtEnd();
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

// Least significant digit first; a pass whose digit is the same in every key
// is skipped. On several threads each pass counts and moves the points in
// ranges, each range's points of a bucket after those of the ranges before
// it, in their order: the stable pass of one thread, so the same table.
void SortPoints(ProgramState& S, std::int32_t l, std::int32_t r) {
  if (r - l + 1 < FewPoints) {
    SortPointsLiteral(S, l, r);
    return;
  }
  const std::size_t n = static_cast<std::size_t>(r - l + 1);
  const unsigned parts =
      static_cast<std::int64_t>(n) >= common::fewest_items_for_threads(S.Options) ? std::max(1u, S.Options.threads) : 1;
  using Counts = std::array<std::uint32_t, Buckets>;
  // counts[part][digit]: of the points in that part's range as they stand before the first pass.
  std::vector<std::vector<Counts>> counts(parts, std::vector<Counts>(Digits));
  PointRec* from = S.Points.data() + l;
  const auto size = static_cast<std::int64_t>(n);
  common::for_each_range(parts, 0, size, [&](unsigned index, std::int64_t first, std::int64_t end) {
    std::vector<Counts>& own = counts[index];
    for (Counts& c : own) c.fill(0);
    for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) {
      const std::uint64_t key = SortKey(from[i]);
      for (int d = 0; d < Digits; ++d) ++own[d][(key >> (d * DigitBits)) & (Buckets - 1)];
    }
  });
  std::vector<PointRec> spare(n);
  PointRec* to = spare.data();
  bool moved = false;
  for (int d = 0; d < Digits; ++d) {
    const int shift = d * DigitBits;
    const std::size_t own = (SortKey(from[0]) >> shift) & (Buckets - 1);
    std::uint64_t same = 0;
    for (const std::vector<Counts>& part : counts) same += part[d][own];
    if (same == n) continue;
    // After a pass the ranges hold other points: count them again (the whole
    // table, one range, counts the same in any order).
    if (moved && parts > 1)
      common::for_each_range(parts, 0, size, [&](unsigned index, std::int64_t first, std::int64_t end) {
        Counts& c = counts[index][d];
        c.fill(0);
        for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i)
          ++c[(SortKey(from[i]) >> shift) & (Buckets - 1)];
      });
    std::uint32_t start = 0;
    for (std::size_t b = 0; b < Buckets; ++b)
      for (std::vector<Counts>& part : counts) start += std::exchange(part[d][b], start);
    common::for_each_range(parts, 0, size, [&](unsigned index, std::int64_t first, std::int64_t end) {
      Counts& next = counts[index][d];
      for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i)
        to[next[(SortKey(from[i]) >> shift) & (Buckets - 1)]++] = from[i];
    });
    std::swap(from, to);
    moved = true;
  }
  if (from != S.Points.data() + l) std::copy(from, from + n, S.Points.data() + l);
}

}  // namespace program

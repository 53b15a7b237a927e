// program: sorts integer points, builds their convex hull with exact turn tests
// and finds the smallest enclosing circle of the hull by the angle method.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "byte_source.h"
#include "int128.h"
#include "run_error.h"
#include "threads.h"

namespace program {

static_assert(std::numeric_limits<long double>::digits == 64, "program computes in the x87 80-bit extended format");

inline constexpr const char* ProgramName = "program";
inline constexpr const char* PointFileName = "Circle.Inp";
inline constexpr const char* CircleFileName = "Circle.out";

// The values are signed 32-bit reads; every computation widens them first.
struct PointRec {
  std::int32_t x;
  std::int32_t y;
};

// A hull vertex, held as the integers it came from: a 32-bit integer converts
// to an 80-bit real exactly, so the angle iteration converts at each use.
struct HullPointRec {
  std::int32_t x;
  std::int32_t y;
};

// y = Slope * x + Intercept, or y = Intercept when Horizontal, or x = XConst when Vertical.
struct LineRec {
  long double Slope;
  long double Intercept;
  long double XConst;
  bool Horizontal;
  bool Vertical;
};

struct CircleRec {
  long double x;
  long double y;
  long double r;
};

// The state of one run. Tables are indexed from 1 (entry 0 is unused) and
// sized by what they hold: the points read (then those kept for the hull), the hull.
struct ProgramState {
  std::vector<PointRec> Points;
  std::int32_t Count = 0;
  std::vector<std::int32_t> HullStack;
  std::int32_t Top = 0;
  std::vector<std::uint8_t> Used;
  std::int32_t HullCount = 0;
  std::vector<HullPointRec> HullPoints;
  common::RunOptions Options;  // how many threads the reading, the extremes, the filter and the sort may use
};

// core.cpp: the whole run from the point file's bytes to the circle file's text, or the error that ends it.
// With more than one thread in `options`, a large regular file is read and
// filtered on that many; every byte of the outcome stays the same.
common::RunOutcome run_program(common::ByteSource& input, const common::RunOptions& options = {});

// reader.cpp: the point file's integer tokens and CR-terminated lines. A bad
// token or a short file is thrown as a common::RunError.
class PointReader {
 public:
  explicit PointReader(common::ByteSource& input) : Blocks(input, true), SourceSize(input.size_hint()) {}
  // One chunk of the file, cut after a line end and before any Ctrl-Z.
  explicit PointReader(std::string_view chunk) : Blocks(chunk), SourceSize(chunk.size()) {}
  // The literal reads, a token or a line at a time: one integer token (false
  // at the end of the file), and the rest of a line up to and with its CR.
  // The count's line is read with them, and so is every point line that
  // ReadPointLine declines.
  bool ReadInteger(std::int32_t& value);
  void SkipLine();
  // The fast form that ReadPoints tries first on each point's line: x, y and
  // the rest of their line at once, as ReadInteger twice and SkipLine would
  // take them, when all of it lies in the current block and both tokens are
  // good; otherwise false, and nothing is taken.
  bool ReadPointLine(std::int32_t& x, std::int32_t& y);
  std::uint64_t SizeHint() const { return SourceSize; }
  [[noreturn]] void FailAtLine(const std::string& what) const;
  // `after` says what the file held before it ended.
  [[noreturn]] void FailAtEnd(const std::string& after) const;
  std::int64_t Line() const { return Blocks.line; }
  bool LoneLF() const { return SawLoneLF; }

 private:
  void TakeLineEnd(unsigned char c);

  common::BlockReader Blocks;
  std::uint64_t SourceSize;
  bool SawLoneLF = false;  // explains a file that seems to end too early
};

// The message of a file that ends too early; `after` says what it held before.
std::string EndMessage(const std::string& after, bool loneLF);

// points.cpp
void ReadPoints(ProgramState& S, common::ByteSource& input);
// The same points and the same error, the file read in chunks on S.Options.threads threads.
void ReadPointsInChunks(ProgramState& S, common::ByteSource& input);
int ComparePoints(const PointRec& a, const PointRec& b);
// Points l .. r in the order of ComparePoints, by a radix sort on a 64-bit
// key, on S.Options.threads threads where they are many; a short range goes
// to SortPointsLiteral. Equal points cannot be told
// apart, so the table comes out as SortPointsLiteral leaves it.
void SortPoints(ProgramState& S, std::int32_t l, std::int32_t r);
// The same order by a comparison sort.
void SortPointsLiteral(ProgramState& S, std::int32_t l, std::int32_t r);

// filter.cpp: drops the points that lie strictly inside a polygon of extreme
// points. They can never be hull vertices nor lie on the hull's boundary, so the
// hull and everything after it are the same; Count becomes the number kept.
void DropInteriorPoints(ProgramState& S);

// hull.cpp
common::int128 Cross(const ProgramState& S, std::int32_t a, std::int32_t b, std::int32_t c);
void PushPoint(ProgramState& S, std::int32_t p);
common::int128 LastTurn(const ProgramState& S);
std::int32_t BuildHull(ProgramState& S);
void ConvertHull(ProgramState& S);

// lines.cpp
void MakeLine(LineRec& L, long double x1, long double y1, long double x2, long double y2);
void Bisector(const LineRec& L, LineRec& P, long double x1, long double y1, long double x2, long double y2);
void Intersect(const LineRec& P1, const LineRec& P2, long double& X, long double& Y);

// circle.cpp
long double Dist2(const ProgramState& S, std::int32_t i, std::int32_t j);
long double CosAngle(long double p1, long double p2, long double p3);
// The vertex that sees side AB under the smallest angle: the greatest cosine,
// the lowest index among equal ones; BestK 0 when no vertex is above -1.
struct VertexChoice {
  long double BestCos;
  std::int32_t BestK;
};
// The squared distances (in doubles) of every vertex to the ends of the side,
// kept from one side to the next of one hull: each move changes only one end. Also the
// vertices that a search could not rule out cheaply.
struct SideDistances {
  std::int32_t A = 0, B = 0;  // the ends that toA and toB belong to; 0 is no vertex
  std::vector<double> toA, toB;
  std::vector<std::int32_t> candidates;
};
// The search the run uses: most vertices are ruled out by a double-precision
// estimate of proven accuracy, and the rest are tested as the literal search
// (ScanVerticesLiteral, program_testing.h) tests every vertex, so the same one wins.
VertexChoice ScanVertices(const ProgramState& S, std::int32_t A, std::int32_t B, long double DAB,
                          SideDistances& distances);
// Which search FindCircle makes at each side: the run's is `pruned`, ScanVertices.
enum class VertexSearch { literal, pruned };
CircleRec FindCircle(const ProgramState& S, VertexSearch search = VertexSearch::pruned);
// The circle file's text: no line end.
std::string WriteCircle(long double x, long double y, long double r);

// number_text.cpp: three decimals rounded from the exact value, halves away from zero.
std::string FormatReal(long double value);

}  // namespace program

// The run's faster paths against the literal ones: reading token by token,
// the comparison sort, every point offered to the chain, every vertex's 80-bit
// cosine. The circle text and the messages must agree byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "lattice_circle.h"
#include "program.h"
#include "program_testing.h"

using namespace program;

namespace {

// ReadPoints without the line-at-a-time shortcut.
void ReadPointsLiteral(ProgramState& S, common::ByteSource& input) {
  // The Fail calls leave through the RunError that LiteralRun turns into its message, so the code
  // after them can rely on the values read.
  PointReader In(input);
  if (!In.ReadInteger(S.Count)) In.FailAtEnd("before the point count");
  // Tested before SkipLine, so that the message names the count's own line.
  if (S.Count < 1) In.FailAtLine("the point count is " + std::to_string(S.Count) + "; at least one point is needed");
  In.SkipLine();
  // Slot 0 is a filler: the points are numbered from 1 to Count.
  S.Points.assign(1, PointRec{0, 0});
  // The index has 64 bits because Count may be 2147483647, where stepping a 32-bit index past it
  // would overflow.
  for (std::int64_t i = 1; i <= S.Count; ++i) {
    std::int32_t x, y;
    if (!In.ReadInteger(x) || !In.ReadInteger(y))
      In.FailAtEnd("after " + std::to_string(i - 1) + " of " + std::to_string(S.Count) + " points");
    // The rest of the line goes only after y is read, so y may stand on the line after x and
    // further words are ignored.
    In.SkipLine();
    // The table grows with the points actually read, so a huge count in a short file costs no
    // memory.
    S.Points.push_back(PointRec{x, y});
  }
}

// Returns the circle text or the message as one string, as ProgramRun does, so that a single
// comparison covers results and errors alike.
std::string LiteralRun(const std::string& bytes, std::size_t piece) {
  common::MemoryByteSource source(bytes, piece);
  try {
    ProgramState S;
    ReadPointsLiteral(S, source);
    // The order is fixed: the chain is built from sorted points, and the search runs on the
    // converted hull.
    SortPointsLiteral(S, 1, S.Count);
    S.HullCount = BuildHull(S);
    ConvertHull(S);
    const CircleRec circle = FindCircle(S, VertexSearch::literal);
    return WriteCircle(circle.x, circle.y, circle.r);
  } catch (const common::RunError& error) {
    return error.message(ProgramName);
  }
}

std::string ProgramRun(const std::string& bytes, std::size_t piece) {
  common::MemoryByteSource source(bytes, piece);
  const common::RunOutcome outcome = run_program(source);
  return outcome.error ? outcome.error->message(ProgramName) : outcome.circle_text;
}

using Points = std::vector<std::pair<std::int64_t, std::int64_t>>;

std::string PointFile(const Points& points) {
  std::string text = std::to_string(points.size()) + "\r\n";
  for (auto [x, y] : points) text += std::to_string(x) + " " + std::to_string(y) + "\r\n";
  return text;
}

// Random and adversarial point sets, `n` points each.
Points Shape(int kind, int n, std::mt19937_64& random) {
  // Both bounds are included.
  auto uniform = [&](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
  };
  const std::int64_t lo = -2147483648, hi = 2147483647, g = 1000000000;
  Points points;
  for (int i = 0; i < n; ++i) {
    switch (kind) {
      case 0: points.emplace_back(uniform(-g, g), uniform(-g, g)); break;    // square
      case 1: points.emplace_back(uniform(lo, hi), uniform(lo, hi)); break;  // the full range
      case 2: points.emplace_back(uniform(-3, 3), uniform(-3, 3)); break;    // duplicates everywhere
      case 3: points.emplace_back(12345, -678); break;                       // all equal
      case 4: {                                                              // collinear
        // One t gives both coordinates, so all points lie on one line and the hull has no area.
        const std::int64_t t = uniform(-100000, 100000);
        points.emplace_back(3 * t + 1, -7 * t + 2);
        break;
      }
      case 5: {  // two far clusters
        // The clusters lie around (g, g/3) and its mirror image, each at most 2000 wide and high,
        // so the sides between them are very long and those within them very short.
        const std::int64_t side = i % 2 ? g : -g;
        points.emplace_back(side + uniform(-1000, 1000), side / 3 + uniform(-1000, 1000));
        break;
      }
      case 6:
        points.emplace_back(uniform(-g, g), uniform(0, 3) * 1000 + uniform(-1, 1));
        break;   // nearly horizontal rows
      case 7: {  // lattice points on a circle
        // The twelve integer points with x² + y² = 25, scaled by 65 to radius 325. Many are drawn
        // more than once, and each is a true hull vertex.
        static const std::int64_t onCircle[][2] = {{5, 0},  {4, 3},   {3, 4},   {0, 5},  {-3, 4}, {-4, 3},
                                                   {-5, 0}, {-4, -3}, {-3, -4}, {0, -5}, {3, -4}, {4, -3}};
        const auto& p = onCircle[uniform(0, 11)];
        points.emplace_back(p[0] * 65, p[1] * 65);
        break;
      }
      case 8: {  // on a large circle, rounded
        // 2^30 times 5.85e-9 is about 6.281, just under a full turn.
        const long double angle = static_cast<long double>(uniform(0, 1 << 30)) * 5.85e-9L;
        points.emplace_back(std::llround(1e9L * std::cos(angle)), std::llround(1e9L * std::sin(angle)));
        break;
      }
      default: {  // a disk
        std::int64_t x, y;
        // Draws from the square until the point lies in the disk of radius g. The squares are
        // taken in long double; the limit 1e18 is g squared.
        do {
          x = uniform(-g, g);
          y = uniform(-g, g);
        } while (static_cast<long double>(x) * x + static_cast<long double>(y) * y > 1e18L);
        points.emplace_back(x, y);
      }
    }
  }
  return points;
}

// Must match the cases of Shape, the default included as kind 9; a higher kind would only repeat
// the disk.
constexpr int Kinds = 10;

TEST(ProgramFastPaths, WholeRunsMatchTheLiteralRun) {
  // The seed is fixed, so a failing set comes back on the next run.
  std::mt19937_64 random(10);
  const int sizes[] = {1, 2, 3, 4, 5, 8, 20, 300, 3000};
  for (int kind = 0; kind < Kinds; ++kind) {
    for (const int n : sizes) {
      // Order 0 keeps the points as drawn, 1 sorts them upwards, and 2 sorts through reverse
      // iterators, which leaves them descending.
      for (int order = 0; order < 3; ++order) {
        Points points = Shape(kind, n, random);
        if (order == 1) std::sort(points.begin(), points.end());
        if (order == 2) std::sort(points.rbegin(), points.rend());
        const std::string file = PointFile(points);
        SCOPED_TRACE("kind " + std::to_string(kind) + ", " + std::to_string(n) + " points, order " +
                     std::to_string(order));
        ASSERT_EQ(ProgramRun(file, SIZE_MAX), LiteralRun(file, SIZE_MAX));
      }
    }
  }
}

TEST(ProgramFastPaths, LargeSetsMatchTheLiteralRun) {
  std::mt19937_64 random(11);
  for (int kind = 0; kind < Kinds; ++kind) {
    const std::string file = PointFile(Shape(kind, 100000, random));
    SCOPED_TRACE("kind " + std::to_string(kind));
    // EXPECT instead of ASSERT lets the remaining kinds run after a mismatch.
    EXPECT_EQ(ProgramRun(file, SIZE_MAX), LiteralRun(file, SIZE_MAX));
  }
}

// Odd layouts and bad tokens, cut into blocks of every small size, so that the
// line-at-a-time reader meets block ends at every byte of a line.
TEST(ProgramFastPaths, ReaderMatchesTokenByToken) {
  // Regular lines stand next to ones that a shortcut for whole lines must refuse: y on the next
  // line, lone CR or LF, signs, leading zeros, a token past 32 bits, Ctrl-Z inside a point.
  // Several faults come after good lines, so the line number in the message must survive the
  // change of method.
  const std::string files[] = {
      "3\r\n1 2\r\n3 4\r\n5 -6\r\n",
      "3 9 9\r\n1 2 junk\r\n  3\r\n4 rest\r5\t-6\x01\r\n",
      "2\r\n1 2\n\r\n3 4\r\n",
      "2\n1 2\n3 4\n",
      "2\r\n+1 -0\r\n00000000007 2\r\n",
      "3\r\n1 2\r\n3 4a\r\n5 6\r\n",
      "3\r\n1 2\r\n3 -\r\n5 6\r\n",
      "3\r\n1 2\r\n3 2147483648\r\n5 6\r\n",
      "3\r\n1 2\r\n-2147483648 2147483647\r\n5 6\r\n",
      "3\r\n1 2\r\n3 99999999999999999999999\r\n5 6\r\n",
      "3\r\n1 2\r\n3 4\r\n5\x1a 6\r\n",
      "3\r\n1 2\r\n3 4\r\n5 6",
      "3\r\n1 2\r\n3 4\r\n",
      "4\r\n1 2\r\n\r\n\r\n3 4\r\n\r5 6\n\r\n7 7\r\n",
  };
  for (const std::string& file : files) {
    // The last size is one more than the file, which delivers it uncut.
    for (std::size_t piece = 1; piece <= file.size() + 1; ++piece) {
      SCOPED_TRACE(testing::PrintToString(file) + " in pieces of " + std::to_string(piece));
      ASSERT_EQ(ProgramRun(file, piece), LiteralRun(file, piece));
    }
  }
}

TEST(ProgramFastPaths, RadixSortGivesTheComparisonOrder) {
  std::mt19937_64 random(12);
  for (int kind = 0; kind < Kinds; ++kind) {
    for (const int n : {300, 5000}) {
      ProgramState literal, fast;
      literal.Points.assign(1, PointRec{0, 0});
      for (auto [x, y] : Shape(kind, n, random))
        literal.Points.push_back(PointRec{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
      // Copied before the literal sort, so that the fast sort gets the same unsorted points; each
      // thread count then works on a fresh copy.
      fast = literal;
      SortPointsLiteral(literal, 1, n);
      for (const unsigned threads : {1u, 3u, 16u}) {  // in ranges however few the points
        ProgramState sorted = fast;
        sorted.Options.threads = threads;
        sorted.Options.parallel_from = 0;
        SortPoints(sorted, 1, n);
        for (int i = 1; i <= n; ++i) {
          // Comparing coordinates is enough, since equal points cannot be told apart by their
          // order.
          ASSERT_EQ(sorted.Points[i].x, literal.Points[i].x) << kind << ", " << threads << " threads";
          ASSERT_EQ(sorted.Points[i].y, literal.Points[i].y) << kind << ", " << threads << " threads";
        }
      }
    }
  }
}

// Every integer point of a circle with 972 of them: the vertices see each side
// under exactly equal angles, so their cosines differ only by rounding.
Points LatticeCircle() {
  // The radius is 4005625. Its primes all leave 1 when divided by 4, so the square has 4 * 9 * 3 *
  // 3 * 3 = 972 integer points on the circle.
  const std::int64_t radius = 5 * 5 * 5 * 5 * 13 * 17 * 29;
  return lattice_circle(radius * radius);
}

// Takes the literal path up to the converted hull, so that the search tests do not depend on the
// fast reader or sort. Count has to be set by hand before the sort and the chain use it.
ProgramState HullOf(const Points& points) {
  ProgramState S;
  S.Points.assign(1, PointRec{0, 0});
  for (auto [x, y] : points) S.Points.push_back(PointRec{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
  S.Count = static_cast<std::int32_t>(points.size());
  SortPointsLiteral(S, 1, S.Count);
  S.HullCount = BuildHull(S);
  ConvertHull(S);
  return S;
}

TEST(ProgramFastPaths, LatticeCircleMatchesTheLiteralRun) {
  const Points points = LatticeCircle();
  ASSERT_EQ(points.size(), 972u);
  const std::string file = PointFile(points);
  EXPECT_EQ(ProgramRun(file, SIZE_MAX), LiteralRun(file, SIZE_MAX));
}

// Any side, not only those that the iteration reaches, with the kept distances
// reused from side to side as the ends move one at a time, both at once, or not.
TEST(ProgramFastPaths, PrunedSearchChoosesAsTheLiteralOne) {
  std::mt19937_64 random(13);
  std::vector<Points> sets = {LatticeCircle()};
  for (const int kind : {0, 1, 7, 8, 9}) sets.push_back(Shape(kind, kind == 8 ? 20000 : 3000, random));
  for (const Points& points : sets) {
    const ProgramState S = HullOf(points);
    // With fewer than three vertices there is no vertex left to look at a side from.
    if (S.HullCount < 3) continue;
    auto vertex = [&] { return std::uniform_int_distribution<std::int32_t>(1, S.HullCount)(random); };
    // Lives across all sides of one hull, so distances kept for an earlier side would spoil a
    // later choice if they were not renewed when an end moves. A new hull gets a new one.
    SideDistances distances;
    std::int32_t A = vertex(), B = vertex();
    for (int side = 0; side < 200; ++side) {
      switch (side % 4) {
        case 0: A = vertex(); break;
        case 1: B = vertex(); break;
        case 2: A = vertex(), B = vertex(); break;
        default: break;
      }
      if (A == B) continue;
      const long double DAB = Dist2(S, A, B);
      const VertexChoice literal = ScanVerticesLiteral(S, A, B, DAB);
      const VertexChoice pruned = ScanVertices(S, A, B, DAB, distances);
      SCOPED_TRACE(std::to_string(S.HullCount) + " vertices, side " + std::to_string(A) + " " + std::to_string(B));
      ASSERT_EQ(pruned.BestK, literal.BestK);
      // Compared for equality, not nearness: the pruned search must arrive at the very same
      // rounded value.
      ASSERT_EQ(pruned.BestCos, literal.BestCos);
    }
  }
}

// A point strictly inside the polygon of extremes goes; one on its boundary stays.
TEST(ProgramFastPaths, InteriorPointsGoBoundaryPointsStay) {
  ProgramState S;
  // After the filler in slot 0 come the corners of a 10 x 10 square. (5,5), present twice, and
  // (1,9) lie strictly inside and go; (5,0) and (0,5) lie on sides and stay, so 9 points become 6.
  S.Points = {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {5, 0}, {0, 5}, {1, 9}, {5, 5}};
  S.Count = 9;
  DropInteriorPoints(S);
  // Stops the test on a wrong count, because the loop below indexes kept with it.
  ASSERT_EQ(S.Count, 6);
  // The kept points must also stay in their original order.
  const std::vector<std::pair<int, int>> kept = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 0}, {0, 5}};
  for (int i = 1; i <= S.Count; ++i) EXPECT_EQ(std::make_pair(S.Points[i].x, S.Points[i].y), kept[i - 1]);
  // No area: nothing is strictly inside.
  S.Points = {{0, 0}, {0, 0}, {4, 4}, {2, 2}, {1, 1}, {2, 2}};
  S.Count = 5;
  DropInteriorPoints(S);
  EXPECT_EQ(S.Count, 5);
}

}  // namespace

/*
 * Runs streamcircle on point files held in memory and compares the exact circle text or error
 * message. The string-based helpers repeat each input whole, in tiny pieces and at several thread
 * counts, so the result cannot depend on how the bytes arrive. Sources that fail or are too large
 * to hold in memory go through the single-source check instead. The expected circles belong to an
 * algorithm that depends on point order, so they are not always the smallest ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "failing_source.h"
#include "streamcircle.h"
#include "thread_counts.h"

using namespace streamcircle;

namespace {

// A literal's bytes, NULs included.
template <std::size_t n>
std::string bytes(const char (&text)[n]) {
  // The array length counts the closing NUL, which is left out; the explicit length keeps NULs
  // inside the text.
  return std::string(text, n - 1);
}

// Whole, and in pieces small enough that a block ends inside every token.
const std::size_t pieces[] = {SIZE_MAX, 1, 3};

// Gives the thread-count helper a plain function with exactly these two parameters to call.
common::RunOutcome run_with(common::ByteSource& input, const common::RunOptions& options) {
  return run_streamcircle(input, options);
}

// Whole, in pieces, and on several threads in small chunks.
void expect_circle(const std::string& points, const std::string& circle) {
  for (const std::size_t piece : pieces) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    // Reading uses a source up, so each piece size needs a fresh one.
    common::MemoryByteSource source(points, piece);
    const common::RunOutcome outcome = run_streamcircle(source);
    ASSERT_FALSE(outcome.error) << outcome.error->message("streamcircle");
    EXPECT_EQ(outcome.circle_text, circle);
  }
  // This compares runs with one another; the loop above is what ties the result to the expected
  // text.
  threads_test::expect_same_at_every_thread_count(run_with, points);
}

// Checks one run on a source that can be read just once. The circle text must stay empty, so an
// error never comes with a partial result.
void expect_error(common::ByteSource& source, const std::string& message, int status = 1) {
  const common::RunOutcome outcome = run_streamcircle(source);
  ASSERT_TRUE(outcome.error) << outcome.circle_text;
  EXPECT_EQ(outcome.error->message("streamcircle"), message);
  EXPECT_EQ(outcome.error->exit_status, status);
  EXPECT_EQ(outcome.error->stream, common::Stream::standard_error);
  EXPECT_EQ(outcome.circle_text, "");
}

// Errors must not depend on the split either: line numbers and quoted tokens have to match even
// when a token arrives byte by byte.
void expect_error(const std::string& points, const std::string& message) {
  for (const std::size_t piece : pieces) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    common::MemoryByteSource source(points, piece);
    expect_error(source, message);
  }
  // With several threads, the same error must be reported as with one, including its line number.
  threads_test::expect_same_at_every_thread_count(run_with, points);
}

struct RunCase {
  const char* name;
  std::string points;  // the point file's bytes
  std::string circle;  // the whole circle file written
};

TEST(StreamcircleCore, Circles) {
  // The results are those of the point order given. For (0,0), (4,0), (2,1) the circle through all
  // three is expected, radius 2.5, while (0,0), (2,1), (4,0) gives radius 2. In "a point left
  // outside" the circle passes through the other three points, and (2,-2) lies about 4.296 from
  // its centre, beyond the radius 4.269. Replacing these values with smallest circles would break
  // the tests.
  const std::vector<RunCase> cases{
      {"two points, CR LF lines", "2\r\n0 0\r\n3 4\r\n", "1.500 2.000 2.500"},
      {"two points, LF lines", "2\n0 0\n3 4\n", "1.500 2.000 2.500"},
      {"coordinates on separate lines", "2\n0\n0\n3\n4", "1.500 2.000 2.500"},
      {"one point", "1\n5 -3\n", "5.000 -3.000 0.000"},
      {"repeats of one point", "4\n5 -3\n5 -3\n5 -3\n5 -3\n", "5.000 -3.000 0.000"},
      {"collinear, between", "3\n0 0\n4 0\n2 0\n", "2.000 0.000 2.000"},
      {"collinear, beyond the second", "3\n0 0\n4 0\n8 0\n", "4.000 0.000 4.000"},
      {"collinear, beyond the first", "3\n0 0\n4 0\n-6 0\n", "-1.000 0.000 5.000"},
      {"first point off the line repairs", "3\n0 0\n4 0\n2 1\n", "2.000 -1.500 2.500"},
      {"the order matters", "3\n0 0\n2 1\n4 0\n", "2.000 0.000 2.000"},
      {"new vertex inside the circle", "4\n0 0\n4 0\n2 1\n2 -3\n", "2.000 -1.500 2.500"},
      {"a point left outside", "4\n0 -3\n-5 0\n2 -2\n1 5\n", "-0.895 1.174 4.269"},
      {"negative zero centre", "3\n-1 0\n1 0\n0 5\n", "0.000 2.400 2.600"},
      {"repeats, then a second point", "4\n0 0\n0 0\n0 0\n7 7\n", "3.500 3.500 4.950"},
      {"more points than the count", "2\n0 0\n3 4\n100 100\n-7 7\n", "1.500 2.000 2.500"},
      // number text
      {"a tie at the fourth decimal goes away from zero", "3\n-2 -2\n-1 4\n1 0\n", "-1.875 1.063 3.065"},
      {"ties away from zero, not to even", "3\n3 -5\n2 10\n0 8\n", "7.188 2.813 8.864"},
      {"negative, rounds to zero", "3\n-3060 0\n3060 -3\n3 3058\n", "-0.000 -1.999 3060.000"},
      // whole 32-bit range
      {"the four extreme corners",
       "6\n-2147483648 -2147483648\n2147483647 2147483647\n2147483646 2147483647\n"
       "-2147483648 2147483647\n2147483647 -2147483648\n0 0\n",
       "-0.500 -0.500 3037000499.269"},
      {"extremes on the axes", "4\n-2147483648 0\n2147483647 0\n0 2147483647\n0 -2147483648\n",
       "-0.500 -0.500 2147483647.500"},
      {"largest supported coordinates", "3\n-1073741823 -1073741823\n1073741823 1073741823\n1073741822 1073741823\n",
       "1073741822.500 -1073741822.500 2147483645.500"},
      // den is exactly -1 here; formed from rounded products it would be 0
      {"nearly collinear, huge", "3\n0 0\n2147483647 2147483646\n2147483646 2147483645\n",
       "-4611686007689969700.000 4611686011984937000.000 6521908900518388700.000"},
      // reading
      {"free tokens, tabs and blanks", "3 0\t0   4\r\r0\f2\v1", "2.000 -1.500 2.500"},
      {"signs and leading zeros", "+2 -0 +000 +3 -0004", "1.500 -2.000 2.500"},
      {"a number stops at the first non-digit", "2 0 0 3-4", "1.500 -2.000 2.500"},
      {"Ctrl-Z after the last point",
       "2 0 0 3 4\x1a"
       "abc",
       "1.500 2.000 2.500"},
      {"what follows the last point is never read", bytes("2 0 0 3 4 1.5 abc \0\xff 99999999999"), "1.500 2.000 2.500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_circle(c.points, c.circle);
  }
}

// The example is read in binary so that its line ends reach the parser unchanged.
TEST(StreamcircleCore, BundledExample) {
  std::ifstream example(STREAMCIRCLE_EXAMPLE, std::ios::binary);
  std::ostringstream points;
  points << example.rdbuf();
  // A wrong path leaves the text empty; stopping here shows that cause instead of a message about
  // the point count.
  ASSERT_FALSE(points.str().empty());
  expect_circle(points.str(), "-6.862 42.082 940.716");
}

TEST(StreamcircleCore, TokensAcrossReadBlocks) {
  // The file is read in 64 KiB blocks: put a number across the boundary, then
  // a Ctrl-Z just after the next one.
  std::string points = "2\n0 0\n";
  // Blanks fill up to offset 65533, so 300 takes the last three bytes of the first block. The
  // blank that ends it is the first byte of the second, so the number must be carried over.
  points += std::string(65536 - 3 - points.size(), ' ');
  points += "300 400";
  // The text is 65540 bytes long before this, so the Ctrl-Z lands at offset 131075, three bytes
  // into the third block.
  points += std::string(65536 - 1, '\n');
  // The literal is split because a hex escape would otherwise take in the digit 5 that follows.
  points +=
      "\x1a"
      "5 5";
  expect_circle(points, "150.000 200.000 250.000");
}

struct ErrorCase {
  const char* name;
  std::string points;
  std::string message;
};

TEST(StreamcircleCore, PointFileErrors) {
  // The name CIRCLE.INP is part of the message even though the bytes come from memory.
  const std::string prefix = "streamcircle: CIRCLE.INP: ";
  // Lines count from 1, and a closing line end does not open a new line until another byte
  // follows. A number ends at its first non-digit, so 1.5 is read as 1 and the complaint is about
  // ".5". Quoted tokens are cut after forty bytes, with dots to mark the cut: forty nines appear
  // whole, a hundred do not.
  const std::vector<ErrorCase> cases{
      {"empty file", "", "line 1: the file ends before the point count"},
      {"count zero", "0\n", "line 1: the point count is 0; at least one point is needed"},
      {"count negative", "\n\n-5 1 2", "line 3: the point count is -5; at least one point is needed"},
      {"not a number", "2\n0 0\nabc 4\n", "line 3: \"abc\" is not an integer"},
      {"a fraction", "2\n0 0\n1.5 4\n", "line 3: \".5\" is not an integer"},
      {"a sign alone", "2\n0 0\n- 4\n", "line 3: \"-\" is not an integer"},
      {"count not a number", "x", "line 1: \"x\" is not an integer"},
      {"bytes shown escaped", bytes("2 0 0\n\0\x01\"z 4"), "line 2: \"\\x00\\x01\\x22z\" is not an integer"},
      {"a bad token cut after forty bytes", "1 " + std::string(50, 'q'),
       "line 1: \"" + std::string(40, 'q') + "...\" is not an integer"},
      {"file ends in the first point", "2\n0", "line 2: the file ends after 0 of 2 points"},
      {"file ends between x and y", "3\n0 0\n1 1\n2\n", "line 4: the file ends after 2 of 3 points"},
      {"file ends after whole points", "3\n0 0\n1 1\n", "line 3: the file ends after 2 of 3 points"},
      {"blanks after the last line end open a line", "3\n0 0\n1 1\n ", "line 4: the file ends after 2 of 3 points"},
      {"Ctrl-Z ends the file early", "2\n0 0\n3\x1a 4\n", "line 3: the file ends after 1 of 2 points"},
      {"count too large", "2147483648\n", "line 1: \"2147483648\" does not fit in 32 bits"},
      {"coordinate too small", "2\n0 0\n-2147483649 0\n", "line 3: \"-2147483649\" does not fit in 32 bits"},
      {"forty digits, quoted whole", "1\n" + std::string(40, '9') + "\n",
       "line 2: \"" + std::string(40, '9') + "\" does not fit in 32 bits"},
      {"coordinate far too large", "2\n0 0\n" + std::string(100, '9') + "\n",
       "line 3: \"" + std::string(40, '9') + "...\" does not fit in 32 bits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_error(c.points, prefix + c.message + "\n");
  }
}

TEST(StreamcircleCore, ReadFailure) {
  // The text stops inside the second point. Treating the failure as the end of the file would
  // instead report that it ends after 1 of 3 points.
  FailingSource source("3\n0 0\n1 ", EIO);
  expect_error(source, "streamcircle: CIRCLE.INP: cannot read: Input/output error\n");
}

// `prefix`, then `line_ends` line ends made in memory, then `suffix`.
class LineEndsSource final : public common::ByteSource {
 public:
  // The count is 64-bit because it goes past 2^31. Making the line ends on demand avoids holding
  // two gigabytes in memory.
  LineEndsSource(std::string_view prefix, std::int64_t line_ends, std::string_view suffix)
      : prefix_(prefix), line_ends_(line_ends), suffix_(suffix) {}
  common::Chunk read(unsigned char* buffer, std::size_t capacity) override {
    // An empty read from the prefix means it is used up, and only then do the line ends begin.
    // Later calls ask it again and must keep getting nothing.
    if (const common::Chunk chunk = prefix_.read(buffer, capacity); chunk.size > 0) return chunk;
    if (line_ends_ == 0) return suffix_.read(buffer, capacity);
    // The minimum is taken in 64 bits before the cast, so a large remaining count is not cut
    // short. The last block may be smaller than the buffer.
    const auto size = static_cast<std::size_t>(std::min(line_ends_, static_cast<std::int64_t>(capacity)));
    std::memset(buffer, '\n', size);
    line_ends_ -= static_cast<std::int64_t>(size);
    return {size, 0};
  }

 private:
  common::MemoryByteSource prefix_;
  std::int64_t line_ends_;
  common::MemoryByteSource suffix_;
};

// Line numbers are counted in 64 bits: a bad token after 2^31 blank lines.
TEST(StreamcircleCore, LineNumberBeyond32Bits) {
  LineEndsSource source("2\n0 0\n", 2147483663, "x 1\n");
  expect_error(source, "streamcircle: CIRCLE.INP: line 2147483666: \"x\" is not an integer\n");
}

// Nothing of one run is left for the next.
TEST(StreamcircleCore, TwoRunsInOneProcess) {
  expect_circle("2\n0 0\n3 4\n", "1.500 2.000 2.500");
  expect_circle("3\n0 0\n4 0\n2 1\n", "2.000 -1.500 2.500");
  // The failing run sits between good ones, so a count, point or error kept from it would spoil
  // the last circle.
  expect_error("2\n0 0\n", "streamcircle: CIRCLE.INP: line 2: the file ends after 1 of 2 points\n");
  expect_circle("1\n5 -3\n", "5.000 -3.000 0.000");
}

}  // namespace

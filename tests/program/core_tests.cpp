// Point-file bytes in, the whole circle text or the whole message out, through
// the core in this process. Each case is also fed in small pieces, so that
// block boundaries fall inside tokens and between a CR and its LF.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "failing_source.h"
#include "program.h"
#include "thread_counts.h"

using namespace program;

namespace {

// An empty circle is what Check branches on, so an error case must leave it empty. The message of
// a success case is not looked at. The input is a std::string so that it can hold NUL bytes.
struct Case {
  const char* name;
  std::string input;
  std::string circle;   // the whole circle file; empty: an error
  std::string message;  // the whole message
};

// Pieces of 1 part each pair of neighbouring bytes, so each CR from its LF; 2, 3 and 7 move the
// cuts to other places in a token. 1 << 16 is the block size that the block tests below build
// their input for.
const std::size_t Pieces[] = {SIZE_MAX, 1, 2, 3, 7, 1 << 16};

// An ASSERT in a helper returns from the helper alone, so the caller goes on to its next case. The
// test for an error has to come first because the lines after it dereference the optional.
void Check(const Case& c, const common::RunOutcome& outcome) {
  if (c.circle.empty()) {
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->message(ProgramName), c.message);
    EXPECT_EQ(outcome.error->exit_status, 1);
    EXPECT_EQ(outcome.error->stream, common::Stream::standard_error);
    // A run that fails must hand back no part of a circle text.
    EXPECT_EQ(outcome.circle_text, "");
  } else {
    // The streamed message is evaluated only when the assertion fails, and an error is present
    // exactly then.
    ASSERT_FALSE(outcome.error.has_value()) << outcome.error->message(ProgramName);
    EXPECT_EQ(outcome.circle_text, c.circle);
  }
}

// Each call builds its own source, so a run starts at the first byte even when the same input was
// just read in other pieces.
common::RunOutcome RunCore(const std::string& input, std::size_t piece = SIZE_MAX) {
  common::MemoryByteSource source(input, piece);
  return run_program(source);
}

// Fixes the two-parameter form that the thread checks call; run_program is also called with the
// source alone.
common::RunOutcome RunWith(common::ByteSource& input, const common::RunOptions& options) {
  return run_program(input, options);
}

// In pieces, and on several threads in small chunks.
void CheckInPieces(const Case& c) {
  for (const std::size_t piece : Pieces) {
    SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
    Check(c, RunCore(c.input, piece));
  }
  // The traces set in the loop end with each turn, so the thread check needs the case's name set
  // again.
  SCOPED_TRACE(c.name);
  threads_test::expect_same_at_every_thread_count(RunWith, c.input);
}

// Ends every line with CR LF, the last one too: {"2", "0 0"} gives "2\r\n0 0\r\n". Cases about
// missing, lone or odd line ends therefore spell out their bytes.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const std::string InputError = "program: Circle.Inp: ";
// Expected where the points or the count run out and the input holds an LF with no CR before it. A
// file that is merely short, such as the blank one with CR LF ends, must not get the hint.
const std::string LfHint = "; lines must end with CR LF (an LF alone does not end a line)";

// The text is centre x, centre y and radius with three decimals. For (0,0), (4,0), (2,3) the
// centre is (2, y) with 4 + y² = (3 - y)², so y = 5/6 and the radius is 3 - 5/6, giving 0.833 and
// 2.167. With (2,1) as third point the angle there is obtuse, so the side of length 4 is the
// diameter and the radius is 2.
TEST(ProgramCore, Circles) {
  // The halves case has its centre at y = 0.9375 and radius 4.0625; rounding halves to even would
  // print 4.062, not 4.063. A centre x of exactly zero prints 0.000, but one near -0.0001 keeps
  // its sign as -0.000. The NUL case passes its length, 15, because a plain literal would end at
  // the first NUL. The literal after \x1a is split because a hex escape would take the following 8
  // as another digit.
  const Case cases[] = {
      {"two points", Lines({"2", "0 0", "3 4"}), "1.500 2.000 2.500", ""},
      {"y on the next line", Lines({"2", "0", "0 99", "3 4"}), "1.500 2.000 2.500", ""},
      {"rest of the count line ignored", Lines({"3 5 7", "0 0", "4 0", "2 3"}), "2.000 0.833 2.167", ""},
      {"third number on a point line ignored", Lines({"3", "0 0 9", "4 0 9", "2 3 -100"}), "2.000 0.833 2.167", ""},
      {"circumcircle in the first cycle", Lines({"3", "0 0", "4 0", "2 3"}), "2.000 0.833 2.167", ""},
      {"obtuse, then diameter", Lines({"3", "0 0", "4 0", "2 1"}), "2.000 0.000 2.000", ""},
      {"right angle at the vertex", Lines({"3", "-3 -4", "3 4", "5 0"}), "0.000 0.000 5.000", ""},
      {"right angle at A", Lines({"3", "0 0", "6 0", "0 8"}), "3.000 4.000 5.000", ""},
      {"A replaced, then diameter", Lines({"3", "5 -1", "3 1", "3 6"}), "4.000 2.500 3.640", ""},
      {"both bisectors oblique", Lines({"3", "-3 -5", "2 0", "-6 3"}), "-2.682 -0.318 4.693", ""},
      {"exact halves away from zero", Lines({"3", "-2 5", "-3 -3", "-1 -3"}), "-2.000 0.938 4.063", ""},
      {"negative zero centre", Lines({"3", "-1 0", "-1 2", "1 2"}), "0.000 1.000 1.414", ""},
      {"negative centre rounding to zero", Lines({"3", "55 628", "-450 -2390", "638 -2319"}),
       "-0.000 -914.048 1543.028", ""},
      {"inner and edge points", Lines({"6", "0 0", "0 5", "5 5", "5 0", "2 2", "0 2"}), "2.500 2.500 3.536", ""},
      {"point on the last upper edge", Lines({"4", "0 0", "2 2", "4 4", "1 -3"}), "2.500 0.500 3.808", ""},
      {"one point", Lines({"1", "7 -3"}), "7.000 -3.000 0.000", ""},
      {"two distinct points", Lines({"2", "5 7", "-1 -1"}), "2.000 3.000 5.000", ""},
      {"collinear", Lines({"4", "2 2", "0 0", "6 6", "4 4"}), "3.000 3.000 4.243", ""},
      {"coincident", Lines({"3", "5 5", "5 5", "5 5"}), "5.000 5.000 0.000", ""},
      // The rounded cosines of the near points, seen from the short far side, tie: the lowest index
      // wins and (5, 0) lies 5.0 outside. These are the method's bytes.
      {"short side seen from 2^30 away",
       Lines({"6", "-1073741823 56", "-1073741823 5", "5 0", "2 2", "0 26", "-1073741823 5"}),
       "-536870911.500 30.500 536870911.500", ""},
      {"extreme coordinates", Lines({"2", "-2147483648 -2147483648", "2147483647 2147483647"}),
       "-0.500 -0.500 3037000499.269", ""},
      {"signs and leading zeros", Lines({"+2", "-0 +007", "+3 -0004"}), "1.500 1.500 5.701", ""},
      {"CR alone ends a line", "2\r0 0\r3 4\r", "1.500 2.000 2.500", ""},
      {"NUL, tab and LF are blanks", std::string("2\0\r\n\t0\0\n0\r\n3 \n4", 15), "1.500 2.000 2.500", ""},
      {"no line end after the last point", "2\r\n0 0\r\n3 4", "1.500 2.000 2.500", ""},
      {"Ctrl-Z ends the file", "1\r\n5 6\x1a junk", "5.000 6.000 0.000", ""},
      {"Ctrl-Z ends a token",
       "1\r\n5 67\x1a"
       "8\r\n",
       "5.000 67.000 0.000", ""},
      {"text after the last point never read", Lines({"1", "5 6", "x y z"}), "5.000 6.000 0.000", ""},
  };
  for (const Case& c : cases) CheckInPieces(c);
}

TEST(ProgramCore, InputErrors) {
  // A quoted token shows quotes, backslashes and bytes outside printable ASCII as \x and two hex
  // digits, and is cut to 40 bytes plus "..." when longer; 40 bytes exactly stay whole. Digits
  // that form a number too large get their own message, apart from tokens that are no integer. The
  // huge count must end in the message about missing points, not in one about memory.
  const Case cases[] = {
      {"LF-only line ends", "2\n0 0\n3 4\n", "",
       InputError + "line 1: the file ends after 0 of 2 points" + LfHint + "\n"},
      {"LF after the count", "2\n0 0\r\n3 4\r\n", "",
       InputError + "line 3: the file ends after 1 of 2 points" + LfHint + "\n"},
      {"LF only, no count", "\n\n", "", InputError + "line 1: the file ends before the point count" + LfHint + "\n"},
      {"fewer points than the count", Lines({"3", "0 0", "1 1"}), "",
       InputError + "line 4: the file ends after 2 of 3 points\n"},
      {"file ends after x", "2\r\n0 0\r\n3", "", InputError + "line 3: the file ends after 1 of 2 points\n"},
      {"Ctrl-Z before the last point",
       "2\r\n0 0\r\n\x1a"
       "3 4\r\n",
       "", InputError + "line 3: the file ends after 1 of 2 points\n"},
      {"huge count, few points", Lines({"2147483647", "0 0"}), "",
       InputError + "line 3: the file ends after 1 of 2147483647 points\n"},
      {"empty file", "", "", InputError + "line 1: the file ends before the point count\n"},
      {"blank file", "  \r\n\r\n", "", InputError + "line 3: the file ends before the point count\n"},
      {"Ctrl-Z first",
       "\x1a"
       "1\r\n0 0\r\n",
       "", InputError + "line 1: the file ends before the point count\n"},
      {"count 0", Lines({"0"}), "", InputError + "line 1: the point count is 0; at least one point is needed\n"},
      {"negative count", Lines({"", "-5", "1 1"}), "",
       InputError + "line 2: the point count is -5; at least one point is needed\n"},
      {"fraction", Lines({"2", "0 0", "1.5 2"}), "", InputError + "line 3: \"1.5\" is not an integer\n"},
      {"word as count", Lines({"abc"}), "", InputError + "line 1: \"abc\" is not an integer\n"},
      {"digits then letters", Lines({"1", "12a 3"}), "", InputError + "line 2: \"12a\" is not an integer\n"},
      {"sign alone", Lines({"1", "- 3"}), "", InputError + "line 2: \"-\" is not an integer\n"},
      {"two signs", Lines({"1", "3 +-3"}), "", InputError + "line 2: \"+-3\" is not an integer\n"},
      {"sign inside", Lines({"1", "3 3-"}), "", InputError + "line 2: \"3-\" is not an integer\n"},
      {"high byte",
       Lines({"1",
              "3 \xff"
              "1"}),
       "", InputError + "line 2: \"\\xff1\" is not an integer\n"},
      {"quote and backslash escaped", Lines({"1", "3 \"\\\x7f"}), "",
       InputError + "line 2: \"\\x22\\x5c\\x7f\" is not an integer\n"},
      {"above 32 bits", Lines({"1", "2147483648 0"}), "",
       InputError + "line 2: \"2147483648\" does not fit in 32 bits\n"},
      {"below 32 bits", Lines({"1", "0 -2147483649"}), "",
       InputError + "line 2: \"-2147483649\" does not fit in 32 bits\n"},
      {"long token cut in the message", Lines({"1", "0 " + std::string(100, '9')}), "",
       InputError + "line 2: \"" + std::string(40, '9') + "...\" does not fit in 32 bits\n"},
      {"token of exactly 40 bytes shown whole", Lines({"1", "0 " + std::string(40, 'x')}), "",
       InputError + "line 2: \"" + std::string(40, 'x') + "\" is not an integer\n"},
  };
  for (const Case& c : cases) CheckInPieces(c);
}

// A token and a CR LF may straddle the end of a block.
TEST(ProgramCore, TokensAndLineEndsAcrossBlocks) {
  const std::size_t block = 1 << 16;
  // The count and the first point take 8 bytes, so after block - 10 blanks the token starts two
  // bytes before the block's end: "34" falls in the first block and "56" in the second.
  std::string tokenAcross = "2\r\n0 0\r\n" + std::string(block - 8 - 2, ' ') + "3456 7\r\n";
  // Checks the layout itself, since a changed header would move the token off the boundary and the
  // test would still pass.
  ASSERT_EQ(tokenAcross.substr(block - 2, 4), "3456");
  // Check does not read the input field, so it can stay empty. Lost digits would show: (0,0) and
  // (3456,7) put the centre at (1728, 3.5).
  Check({"token across", "", "1728.000 3.500 1728.004", ""}, RunCore(tokenAcross, block));
  std::string lineEndAcross = "3\r\n0 0" + std::string(block - 6 - 1, ' ') + "\r\n1 1\r\n";
  ASSERT_EQ(lineEndAcross.substr(block - 1, 2), "\r\n");
  Check({"CR LF across", lineEndAcross, "", InputError + "line 4: the file ends after 2 of 3 points\n"},
        RunCore(lineEndAcross, block));
}

// No fixed capacity: a grid of 1000 x 600 points, more than the old table of 550,000.
TEST(ProgramCore, MoreThanFiveHundredFiftyThousandPoints) {
  // x runs over 0 to 999 and y over 0 to 599, so the corners alone set the circle: centre (499.5,
  // 299.5) and radius half of sqrt(999² + 599²), which is 582.409.
  std::string text = "600000\r\n";
  for (int i = 0; i < 600000; ++i) text += std::to_string(i % 1000) + " " + std::to_string(i / 1000) + "\r\n";
  Check({"grid", "", "499.500 299.500 582.409", ""}, RunCore(text));
}

// Nothing of one run is left for the next.
TEST(ProgramCore, TwoRunsInOneProcess) {
  // The larger set runs first, so that points or hull vertices left over from it would change the
  // second circle. The failed run comes before a good one for the same reason.
  Check({"first", "", "2.500 2.500 3.536", ""}, RunCore(Lines({"6", "0 0", "0 5", "5 5", "5 0", "2 2", "0 2"})));
  Check({"second", "", "1.500 2.000 2.500", ""}, RunCore(Lines({"2", "0 0", "3 4"})));
  Check({"error", "", "", InputError + "line 2: \"x\" is not an integer\n"}, RunCore(Lines({"1", "x"})));
  Check({"after an error", "", "7.000 -3.000 0.000", ""}, RunCore(Lines({"1", "7 -3"})));
}

// Line ends without end, from memory: CRs by the block, then a bad token.
class ManyLineEnds final : public common::ByteSource {
 public:
  explicit ManyLineEnds(std::int64_t lineEnds) : left_(lineEnds) {}
  // Fills the whole buffer with CRs while any are left and turns to the tail only at zero, so one
  // read never mixes the two. The input is made as it is asked for; about 2 GiB of line ends never
  // exist in memory at once.
  common::Chunk read(unsigned char* buffer, std::size_t capacity) override {
    if (left_ == 0) return tail_.read(buffer, capacity);
    // The minimum is taken in 64 bits and is at most the capacity, so the cast back to size_t
    // loses nothing.
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::int64_t>(left_, static_cast<std::int64_t>(capacity)));
    std::memset(buffer, '\r', size);
    left_ -= static_cast<std::int64_t>(size);
    return {size, 0};
  }

 private:
  std::int64_t left_;
  common::MemoryByteSource tail_{"ab\r\n"};
};

TEST(ProgramCore, LineNumbersBeyondThirtyTwoBits) {
  ManyLineEnds source((std::int64_t{1} << 31) + 17);
  const common::RunOutcome outcome = run_program(source);
  ASSERT_TRUE(outcome.error.has_value());
  EXPECT_EQ(outcome.error->message(ProgramName), InputError + "line 2147483666: \"ab\" is not an integer\n");
}

TEST(ProgramCore, ReadFailureAndOutOfMemory) {
  // The count asks for 3 points and only one is there, so the reader must read again and meet the
  // failure. It has to report the system's reason, not a file that ends after 1 of 3 points.
  FailingSource failing("3\r\n1 1\r\n", EIO);
  Check({"read failure", "", "", InputError + "cannot read: Input/output error\n"}, run_program(failing));
  // Running out of memory must also come back as an outcome with its own message instead of
  // leaving run_program as an exception.
  FailingSource noMemory("3\r\n1 1\r\n", FailingSource::out_of_memory);
  Check({"out of memory", "", "", InputError + "not enough memory for the points\n"}, run_program(noMemory));
}

}  // namespace

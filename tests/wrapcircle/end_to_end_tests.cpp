// Whole point files through the core, bytes in and the whole circle file or
// message out. Every case also runs with its bytes handed out in small
// pieces, so that block boundaries fall inside tokens and between CR and LF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "failing_source.h"
#include "point_files.h"
#include "thread_counts.h"

namespace {

constexpr const char* no_file = nullptr;

// The input is a std::string so that a case can hold a NUL byte. The circle is only a pointer, so
// its text must outlive the case; null, not an empty string, marks a failure.
struct Case {
  const char* name;
  std::string input;
  const char* circle;        // the whole circle file; no_file when the run must fail
  std::string message = "";  // the whole message
};

void check_outcome(const Case& c, const common::RunOutcome& outcome) {
  if (c.circle) {
    ASSERT_FALSE(outcome.error) << outcome.error->message(program_name);
    EXPECT_EQ(outcome.circle_text, c.circle);
  } else {
    // A fatal assertion leaves only this function, so the callers go on with their next piece or
    // case; here it also keeps the lines below from reading an error that is not there.
    ASSERT_TRUE(outcome.error) << outcome.circle_text;
    EXPECT_EQ(outcome.error->message(program_name), c.message);
    EXPECT_EQ(outcome.error->exit_status, 1);
    EXPECT_EQ(outcome.error->stream, common::Stream::standard_output);
    EXPECT_EQ(outcome.circle_text, "");
  }
}

// In pieces, and on several threads in small chunks.
void check(const Case& c) {
  SCOPED_TRACE(c.name);
  // With pieces of 2, "3\r\n0 0\r\n" comes as 3 CR, LF 0, blank 0, CR LF: the first line end is
  // split and the second is whole. Pieces of 1 split them all, and SIZE_MAX sets no limit.
  for (const std::size_t piece : {SIZE_MAX, std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
    SCOPED_TRACE("piece " + std::to_string(piece));
    check_outcome(c, run_bytes(c.input, piece));
  }
  threads_test::expect_same_at_every_thread_count(
      [](common::ByteSource& input, const common::RunOptions& options) { return run_wrapcircle(input, options); },
      c.input);
}

std::string failure(const std::string& where, const std::string& text) {
  return "wrapcircle: CIRCLE.INP: " + where + "\n" + text + "\n";
}

// Each result is centre x, centre y and radius. For the acute triangle the centre (2, y) has y = 3
// - r and 4 + y^2 = r^2, so r = 13/6 and y = 5/6. The exact halves are 15/16 = 0.9375 and 65/16 =
// 4.0625, which go to 0.938 and 4.063, away from zero. Two x of -0 add up to -0 and keep the sign,
// while -1 + 1 gives a plain 0.
TEST(WrapcircleEndToEnd, Circles) {
  const Case cases[] = {
      {"acute triangle: circumcircle", "3\r\n0 0\r\n4 0\r\n2 3\r\n", "2.000 0.833 2.167\r\n"},
      {"obtuse angle: diameter", "3\r\n0 0\r\n6 0\r\n3 1\r\n", "3.000 0.000 3.000\r\n"},
      {"right angle at P", "3\r\n0 0\r\n4 0\r\n0 3\r\n", "2.000 1.500 2.500\r\n"},
      {"right angle at Q", "3\r\n0 0\r\n4 0\r\n4 3\r\n", "2.000 1.500 2.500\r\n"},
      {"obtuse at R", "3\r\n5 -1\r\n3 1\r\n3 6\r\n", "4.000 2.500 3.640\r\n"},
      {"Q replaced, then obtuse", "3\r\n2 -4\r\n5 3\r\n5 5\r\n", "3.500 0.500 4.743\r\n"},
      {"exact halves", "3\r\n-2 5\r\n-3 -3\r\n-1 -3\r\n", "-2.000 0.938 4.063\r\n"},
      {"negative centre", "3\r\n-3 -5\r\n2 0\r\n-6 3\r\n", "-2.682 -0.318 4.693\r\n"},
      {"square: first of equal angles", "4\r\n0 0\r\n2 0\r\n2 2\r\n0 2\r\n", "1.000 1.000 1.414\r\n"},
      {"two points", "2\r\n1 1\r\n5 1\r\n", "3.000 1.000 2.000\r\n"},
      {"collinear", "3\r\n0 0\r\n1 0\r\n2 0\r\n", "1.000 0.000 1.000\r\n"},
      {"P replaced", "5\r\n0 0\r\n10 0\r\n5 1\r\n5 -1\r\n3 2\r\n", "5.000 0.000 5.000\r\n"},
      {"two points of the exchange files", "2\r\n0 0\r\n3 4\r\n", "1.500 2.000 2.500\r\n"},
      {"coordinates on separate lines", "2\r\n0\r\n0\r\n3\r\n4\r\n", "1.500 2.000 2.500\r\n"},
      {"word after the count and after y", "2 points\r\n0 0 first\r\n3 4 second\r\n", "1.500 2.000 2.500\r\n"},
      {"y from the next line, its rest skipped", "3\r\n5\r\n7 9\r\n5 9\r\n5 5\r\n", "5.000 7.000 2.000\r\n"},
      {"the reals of the rules", "3\r\n-2.5 1e3\r\n.5 1e3\r\n-1 999\r\n", "-1.000 1000.000 1.500\r\n"},
      {"Ctrl-Z after the points",
       "2\r\n0 0\r\n3 4\x1a"
       "9 9\r\n",
       "1.500 2.000 2.500\r\n"},
      {"no line end at the end", "2\r\n0 0\r\n3 4", "1.500 2.000 2.500\r\n"},
      {"single point", "1\r\n3 4\r\n", "3.000 4.000 0.000\r\n"},
      {"all points equal", "3\r\n-2 2\r\n-2 2\r\n-2 2\r\n", "-2.000 2.000 0.000\r\n"},
      {"negative zeros", "1\r\n-0 -0.0\r\n", "-0.000 -0.000 0.000\r\n"},
      {"negative zero with an exponent", "2\r\n-0e5 -1\r\n-0 1\r\n", "-0.000 0.000 1.000\r\n"},
      {"first step with cosine -1", "2\r\n0 0\r\n-1 1e-15\r\n", "-0.500 0.000 0.500\r\n"},
      {"a walk that would step back", "4\r\n0 0\r\n1 1\r\n-1000 1.000000000000001\r\n0 1\r\n",
       "-499.500 1.000 500.500\r\n"},
      {"collinear, more entries than points", "3\r\n0 -5\r\n4 3\r\n3 1\r\n", "2.000 -1.000 4.472\r\n"},
      {"outside the old sentinels", "2\r\n60000 70000\r\n80000 90000\r\n", "70000.000 80000.000 14142.136\r\n"},
      {"all below the old sentinels", "2\r\n-60000 -70000\r\n-80000 -90000\r\n", "-70000.000 -80000.000 14142.136\r\n"},
      {"values of 10^14 and more", "2\r\n1e15 0\r\n-1e15 0.25\r\n", "0.000 0.125 1000000000000000.000\r\n"},
      {"large value with a fraction", "1\r\n100000000000000.0625 -100000000000000.0625\r\n",
       "100000000000000.063 -100000000000000.063 0.000\r\n"},
  };
  for (const auto& c : cases) check(c);
}

// 10^27 is the last power of ten that a 64-bit significand holds exactly, so 1e40 is stored
// rounded and its digits are not a 1 and zeros; strtold supplies the nearest value. The case keeps
// a pointer into expected, which lives until check returns.
TEST(WrapcircleEndToEnd, PowersBeyond27AreCorrectlyRounded) {
  char expected[200];
  std::snprintf(expected, sizeof expected, "%.3Lf 0.000 0.000\r\n", std::strtold("1e40", nullptr));
  check({"1e40", "1\r\n1e40 0\r\n", expected});
}

TEST(WrapcircleEndToEnd, InputFailures) {
  const std::string eof = "Read beyond end of file.";
  const std::string numeric = "Invalid numeric input.";
  const Case cases[] = {
      {"empty file", "", no_file, failure("line 1: I/O error 100", eof)},
      {"fewer points than the count", "4\r\n0 0\r\n1 0\r\n0 1\r\n", no_file, failure("line 5: I/O error 100", eof)},
      {"y missing at the end", "2\r\n0 0\r\n3", no_file, failure("line 3: I/O error 100", eof)},
      {"LF-only line ends", "2\n0 0\n3 4\n", no_file, failure("line 4: I/O error 100", eof)},
      {"Ctrl-Z before the points",
       "2\r\n0 0\r\n\x1a"
       "3 4\r\n",
       no_file, failure("line 3: I/O error 100", eof)},
      {"count 0", "0\r\n1 1\r\n", no_file, failure("line 1: count is 0", "No points.")},
      {"negative count", "\r\n-3\r\n", no_file, failure("line 2: count is -3", "No points.")},
      {"count written as a real", "3.0\r\n0 0\r\n", no_file, failure("line 1: I/O error 106", numeric)},
      {"count too large", "2147483648\r\n", no_file, failure("line 1: I/O error 106", numeric)},
      {"decimal comma", "1\r\n1,5 2\r\n", no_file, failure("line 2: I/O error 106", numeric)},
      {"malformed y", "2\r\n0 0\r\n3 4x\r\n", no_file, failure("line 3: I/O error 106", numeric)},
      {"malformed x, then the end of the file", "1\r\n1x", no_file, failure("line 2: I/O error 106", numeric)},
      {"beyond the 80-bit range", "1\r\n1e4933 0\r\n", no_file, failure("line 2: I/O error 106", numeric)},
      {"a byte above 127", "1\r\n1 \xff\r\n", no_file, failure("line 2: I/O error 106", numeric)},
      {"NUL bytes ends tokens", std::string("1\r\n1\0x 2\r\n", 10), no_file, failure("line 2: I/O error 106", numeric)},
      {"lines counted at lone LFs too", "1\r\n\n\n1 2,5\r\n", no_file, failure("line 4: I/O error 106", numeric)},
  };
  for (const auto& c : cases) check(c);
}

// Extreme magnitudes overflow a square or underflow a length to zero: the
// run stops as on an x87 fault instead of looping over NaNs.
TEST(WrapcircleEndToEnd, ArithmeticFaults) {
  // The largest 80-bit value is near 1.2e4932, so 1e2500 squared overflows. 1e-3000 squared is 0,
  // which makes the length 0 and the cosine 0/0. In the last case 1e-4940 survives as a denormal
  // with fewer bits and 1e-4960 vanishes, so the length can come out shorter than the x
  // difference.
  const Case cases[] = {
      {"overflow", "2\r\n0 0\r\n1e2500 0\r\n", no_file, failure("run-time error 205", "Floating point overflow.")},
      {"length underflows to zero", "2\r\n0 0\r\n0 1e-3000\r\n", no_file,
       failure("run-time error 207", "Invalid floating point operation.")},
      {"length underflows below its x difference", "2\r\n0 0\r\n-1e-2470 1e-2480\r\n", no_file,
       failure("run-time error 206", "Floating point underflow.")},
  };
  for (const auto& c : cases) check(c);
}

// No fixed capacity: the count may pass 500,000.
TEST(WrapcircleEndToEnd, MoreThanFiveHundredThousandPoints) {
  // The 500,000 copies of (1, 1) sit on the centre of the last two points, so a reader that
  // stopped at 500,000 would give radius 0.000 instead of 2.000.
  std::string input = "500002\r\n";
  for (int i = 0; i < 500000; ++i) input += "1 1\r\n";
  input += "3 1\r\n-1 1\r\n";
  check_outcome({"500,002 points", input, "1.000 1.000 2.000\r\n"}, run_bytes(input));
}

TEST(WrapcircleEndToEnd, ReadFailuresKeepTheirCodes) {
  const std::pair<int, std::string> cases[] = {
      {EIO, failure("line 3: I/O error 30", "I/O error 30.")},
      {EISDIR, failure("line 3: I/O error 5", "File access denied.")},
  };
  for (const auto& [error, message] : cases) {
    // Two points are announced and one is delivered, so a failed read taken for the end of the
    // file would show as I/O error 100.
    FailingSource source("2\r\n0 0\r\n", error);
    check_outcome({"read failure", "", no_file, message}, run_wrapcircle(source));
  }
}

// Nothing of a run outlives it: not the points, not the hull, not the
// floating-point flags of a faulted run.
TEST(WrapcircleEndToEnd, RunsTwiceInOneProcess) {
  const Case runs[] = {
      {"overflow first", "2\r\n0 0\r\n1e2500 0\r\n", no_file,
       failure("run-time error 205", "Floating point overflow.")},
      {"then a square", "4\r\n0 0\r\n2 0\r\n2 2\r\n0 2\r\n", "1.000 1.000 1.414\r\n"},
      {"then fewer points", "2\r\n1 1\r\n5 1\r\n", "3.000 1.000 2.000\r\n"},
      {"then an error", "2\r\n0 0\r\n3 4x\r\n", no_file, failure("line 3: I/O error 106", "Invalid numeric input.")},
      {"then a triangle", "3\r\n0 0\r\n4 0\r\n2 3\r\n", "2.000 0.833 2.167\r\n"},
  };
  // The order matters: the overflow comes before a run that must succeed, and four points come
  // before two, so that leftover flags or points would show in a later result.
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    check_outcome(run, run_bytes(run.input));
  }
}

// The count, then `blank_lines` LF bytes, then a bad token: all from memory.
class BlankLinesSource final : public common::ByteSource {
 public:
  explicit BlankLinesSource(std::uint64_t blank_lines) : blank_left_(blank_lines) {}
  // Hands out one part per call, in the order head, blank lines, tail, and makes the blank lines
  // on demand, so gigabytes of input need no memory. Once the tail is used up, take copies nothing
  // and returns {0, 0}.
  common::Chunk read(unsigned char* buffer, std::size_t capacity) override {
    if (!head_.empty()) return take(head_, buffer, capacity);
    if (blank_left_ > 0) {
      const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, blank_left_));
      std::memset(buffer, '\n', size);
      blank_left_ -= size;
      return {size, 0};
    }
    return take(tail_, buffer, capacity);
  }

 private:
  // Removes what it hands out, so when the buffer is smaller than the text the rest follows on the
  // next call.
  static common::Chunk take(std::string& text, unsigned char* buffer, std::size_t capacity) {
    const std::size_t size = std::min(capacity, text.size());
    std::memcpy(buffer, text.data(), size);
    text.erase(0, size);
    return {size, 0};
  }
  std::string head_ = "1\r\n";
  std::uint64_t blank_left_;
  std::string tail_ = "1,5 2\r\n";
};

TEST(WrapcircleEndToEnd, LineNumbersBeyondThirtyTwoBits) {
  // 2^31 + 16 + 2 = 2147483666, which is above 2147483647, the largest signed 32-bit number.
  BlankLinesSource source((std::uint64_t{1} << 31) + 16);  // the token stands on line 2 + that
  check_outcome(
      {"2^31 + 16 blank lines", "", no_file, failure("line 2147483666: I/O error 106", "Invalid numeric input.")},
      run_wrapcircle(source));
}

}  // namespace

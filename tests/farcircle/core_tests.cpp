/*
 * Drives run_farcircle in memory, with no files or process, from point text to the exact circle
 * text or the exact error. Each table row is run in several piece sizes and then handed to the
 * thread-count helper, so neither block boundaries nor the number of threads may change an
 * outcome. A run yields either a circle text or an error: the success checks demand an empty
 * message, and expect_error demands an empty circle text. Further tests cover a failing source,
 * several runs in one process and a line number beyond 31 bits.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "failing_source.h"
#include "farcircle.h"
#include "thread_counts.h"

using namespace farcircle;

namespace {

const std::size_t pieces[] = {SIZE_MAX, 1, 2, 5};  // small pieces put block boundaries inside tokens

// The thread-count helper needs a callable that takes both the source and the options; the other
// tests call run_farcircle with the source alone.
common::RunOutcome run_with(common::ByteSource& input, const common::RunOptions& options) {
  return run_farcircle(input, options);
}

// Gives "" for a run without an error, so that comparing with "" prints the actual message when a
// run that should succeed fails.
std::string message_of(const common::RunOutcome& outcome) {
  return outcome.error ? outcome.error->message(program_name) : "";
}

// The circle text is centre x, centre y and radius, with at most three decimals and no line end.
// For (0,0), (4,0), (2,3) the pair's circle has centre (2,0) and radius 2, and the third point
// lies 3 away, outside it. The circle through all three has 4 + y*y = (3 - y)*(3 - y), so y = 5/6
// and the radius is 13/6: "2 0.833 2.167".
TEST(FarcircleCore, PointFiles) {
  const struct {
    const char* name;
    // A literal with \x1a before a digit is split in two, because a hex escape takes every hex
    // digit that follows it: "\x1a1" would be one escape.
    std::string input;
    const char* circle;  // the whole circle file
  } cases[] = {
      {"two points", "2\n0 0\n3 4\n", "1.5 2 2.5"},
      {"two points, CR LF", "2\r\n0 0\r\n3 4\r\n", "1.5 2 2.5"},
      {"coordinates on separate lines", "2\n0\n0\n3\n4", "1.5 2 2.5"},
      {"free tokens on one line", "2 0 0 3 4", "1.5 2 2.5"},
      {"third point inside the pair's circle", "3\n0 0\n4 0\n2 1\n", "2 0 2"},
      {"third point exactly on the pair's circle", "3\n0 0\n4 0\n2 2\n", "2 0 2"},
      {"circle through three points", "3\n0 0\n4 0\n2 3\n", "2 0.833 2.167"},
      {"centre x exactly zero", "3\n-1 0\n1 0\n0 5\n", "0 2.4 2.6"},
      {"three-point circle", "3\n4 -3\n-4 -1\n3 4\n", "0.519 0.074 4.644"},
      {"rival pair taken", "4\n-2 2\n4 2\n3 -4\n-3 -4\n", "0.5 -1 4.61"},
      {"rival pair taken, point still outside", "4\n2 -3\n-3 -2\n-1 3\n3 3\n", "0.081 0.403 3.907"},
      {"collinear", "3\n0 0\n5 0\n10 0\n", "5 0 5"},
      {"result leaves a point outside", "4\n4 -2\n3 -4\n2 3\n-5 0\n", "-0.476 -0.89 4.611"},
      {"single point pairs with the origin", "1\n3 4\n", "1.5 2 2.5"},
      {"single point at the origin", "1\n0 0\n", "0 0 0"},
      {"two equal points", "2\n2 2\n2 2\n", "2 2 0"},
      {"pass 2 walks back and forth", "3\n0 0\n3 0\n-2 0\n", "0.5 0 2.5"},
      {"ties go to the last point", "3\n0 0\n2 0\n0 2\n", "1 1 1.414"},
      {"P2 and P3 share a y", "3\n3 0\n4 4\n1 4\n", "2.5 2.25 2.305"},
      {"exact halves round away from zero", "3\n-54 40\n-59 32\n-49 32\n", "-54 34.438 5.563"},
      {"negative exact half", "3\n-24 -19\n-18 -43\n-4 -35\n", "-16.25 -29.813 13.303"},
      {"octal and hexadecimal", "2\n010 0x10\n-0X8 -010\n", "0 4 14.422"},
      {"08 is 0 then 8", "2 08 1 1", "0.5 4.5 3.536"},
      {"points after the count are ignored", "2\n0 0\n3 4\n100 100\nrubbish", "1.5 2 2.5"},
      {"Ctrl-Z ends the file after the points",
       "2\n0 0\n3 4\n\x1a"
       "100 100",
       "1.5 2 2.5"},
      {"extreme coordinates", "2\n-2147483648 -2147483648\n2147483647 2147483647\n", "-0.5 -0.5 3037000499.269"},
  };
  for (const auto& c : cases) {
    // With pieces of 5, "2\n0 0\n3 4\n" is cut right after the second 0, before the reader can
    // know whether that number goes on.
    for (const std::size_t piece : pieces) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      common::MemoryByteSource input(c.input, piece);
      const common::RunOutcome outcome = run_farcircle(input);
      EXPECT_EQ(message_of(outcome), "");
      EXPECT_EQ(outcome.circle_text, c.circle);
    }
    SCOPED_TRACE(c.name);
    threads_test::expect_same_at_every_thread_count(run_with, c.input);
  }
}

// The file name is part of the message even though the bytes come from memory, so the name is
// supplied by the core and not by the source.
const std::string error_prefix = "farcircle: circle.inp: ";

// The ASSERT leaves this function before a missing error is dereferenced, but the calling test
// goes on with its next row. The last check makes sure that a failed run hands over no partial
// circle.
void expect_error(const common::RunOutcome& outcome, const std::string& message) {
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->message(program_name), message);
  EXPECT_EQ(outcome.error->exit_status, 1);
  EXPECT_EQ(outcome.error->stream, common::Stream::standard_error);
  EXPECT_EQ(outcome.circle_text, "");
}

// Numbers are taken greedily, so in "1.5" the 1 is already the x of the first point and the
// message quotes just ".5". When the file ends early, whole points are counted: "2\n0 0\n1\n" has
// read one point and half of another, hence "1 of 2", with the line of the last token.
TEST(FarcircleCore, MalformedPointFiles) {
  const struct {
    const char* name;
    // The row with a NUL byte passes its length, 7, because a plain C string would stop at the NUL
    // and drop the rest.
    std::string input;
    std::string message;  // the whole message
  } cases[] = {
      {"count 0", "0\n", error_prefix + "line 1: the point count is 0; at least one point is needed\n"},
      {"negative count", "-3\n1 1\n", error_prefix + "line 1: the point count is -3; at least one point is needed\n"},
      {"empty file", "", error_prefix + "line 1: the file ends before the point count\n"},
      {"only blanks", "\n\n  \n", error_prefix + "line 1: the file ends before the point count\n"},
      {"a decimal point", "2\n1.5 3\n4 4\n", error_prefix + "line 2: \".5\" is not an integer\n"},
      {"a leading point", "1\n.5 3\n", error_prefix + "line 2: \".5\" is not an integer\n"},
      {"a word", "1\n\n\nabc 3\n", error_prefix + "line 4: \"abc\" is not an integer\n"},
      {"a lone sign", "1\n- 3 4\n", error_prefix + "line 2: \"-\" is not an integer\n"},
      {"0x without a hex digit", "1\n0xz 3\n", error_prefix + "line 2: \"0xz\" is not an integer\n"},
      {"out of 32 bits", "1\n2147483648 0\n", error_prefix + "line 2: \"2147483648\" does not fit in 32 bits\n"},
      {"a long token is cut", "1\n" + std::string(70000, '9') + " 1\n",
       error_prefix + "line 2: \"" + std::string(40, '9') + "...\" does not fit in 32 bits\n"},
      {"a NUL byte", std::string("1\n3\0 4\n", 7), error_prefix + "line 2: \"\\x00\" is not an integer\n"},
      {"high bytes", "1\n3 \xe4\xb8\x80\n", error_prefix + "line 2: \"\\xe4\\xb8\\x80\" is not an integer\n"},
      {"too few points", "3\n0 0\n1 1\n", error_prefix + "line 3: the file ends after 2 of 3 points\n"},
      {"half a point", "2\n0 0\n1\n", error_prefix + "line 3: the file ends after 1 of 2 points\n"},
      {"the last token's line, not the file's end", "2\n0 0\n1\n\n\n",
       error_prefix + "line 3: the file ends after 1 of 2 points\n"},
      {"Ctrl-Z before the last point",
       "2\n0 0\n\x1a"
       "1 1\n",
       error_prefix + "line 2: the file ends after 1 of 2 points\n"},
      {"Ctrl-Z before the count",
       "\x1a"
       "1\n0 0\n",
       error_prefix + "line 1: the file ends before the point count\n"},
      // A huge count reserves nothing: it fails only when the file ends.
      {"huge count", "2147483647\n1 2\n", error_prefix + "line 2: the file ends after 1 of 2147483647 points\n"},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : pieces) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      common::MemoryByteSource input(c.input, piece);
      expect_error(run_farcircle(input), c.message);
    }
    SCOPED_TRACE(c.name);
    threads_test::expect_same_at_every_thread_count(run_with, c.input);
  }
}

// A failed read must not pass for the end of the file: the empty input would otherwise give the
// message for a missing count, and the second one that for too few points. The message carries no
// line number.
TEST(FarcircleCore, ReadFailure) {
  for (const char* bytes : {"", "2\n0 0\n3"}) {
    FailingSource input(bytes, EISDIR);
    expect_error(run_farcircle(input), error_prefix + "cannot read: Is a directory\n");
  }
}

// The runs are ordered so that leftovers would show. The single point (3,4) pairs with the origin,
// so points kept from the first run would change its circle; the run after the failed one must
// give radius 0, which a kept distance or half-read point list would upset.
TEST(FarcircleCore, EachRunStartsAfresh) {
  common::MemoryByteSource first("3\n0 0\n4 0\n2 3\n");
  common::MemoryByteSource second("1\n3 4\n");
  common::MemoryByteSource bad("2\n0 0\n");
  common::MemoryByteSource third("2\n2 2\n2 2\n");
  EXPECT_EQ(run_farcircle(first).circle_text, "2 0.833 2.167");
  EXPECT_EQ(run_farcircle(second).circle_text, "1.5 2 2.5");
  expect_error(run_farcircle(bad), error_prefix + "line 2: the file ends after 1 of 2 points\n");
  EXPECT_EQ(run_farcircle(third).circle_text, "2 2 0");
}

// The count, then more than 2^31 line ends, then a bad token: made up in
// memory block by block, never stored.
class ManyLinesSource final : public common::ByteSource {
 public:
  // 2147483665 line ends, more than a signed 32-bit line counter can hold.
  static constexpr std::uint64_t line_ends = (std::uint64_t{1} << 31) + 17;
  // Hands out its parts in a fixed order, one kind per call: the count, the line ends in blocks,
  // the bad token, then size 0 for the end. The buffer must have room for at least the four bytes
  // of the tail.
  common::Chunk read(unsigned char* buffer, std::size_t capacity) override {
    if (!head_sent_) {
      head_sent_ = true;
      buffer[0] = '1';
      return {1, 0};
    }
    if (sent_ < line_ends) {
      // The minimum is taken in 64 bits, since the remainder may not fit a narrower size; the
      // result is at most capacity, so the cast loses nothing.
      const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, line_ends - sent_));
      std::memset(buffer, '\n', size);
      sent_ += size;
      return {size, 0};
    }
    if (!tail_sent_) {
      tail_sent_ = true;
      // The blank ends the token after "0x", so the message quotes "0x" without the 1.
      std::memcpy(buffer, "0x 1", 4);
      return {4, 0};
    }
    return {0, 0};
  }

 private:
  bool head_sent_ = false, tail_sent_ = false;
  std::uint64_t sent_ = 0;
};

TEST(FarcircleCore, LineNumberBeyondTwoToThe31) {
  ManyLinesSource input;
  expect_error(run_farcircle(input), error_prefix + "line 2147483666: \"0x\" is not an integer\n");
}

}  // namespace

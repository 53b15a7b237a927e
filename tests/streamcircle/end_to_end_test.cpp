/*
 * Runs the built streamcircle program on a prepared point file and compares everything it leaves
 * behind: exit status, both output streams and the bytes of the circle file. Successful runs go
 * through expect_circle and failed ones through expect_error, so each table row only names its
 * input and the expected text. The tables cover the geometry, number text, token reading, the
 * wording of errors and file system failures. The last test lowers a resource limit of the test
 * process itself, and must restore it before it judges the results.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_in_dir.h"

namespace {

const std::string point_file = "CIRCLE.INP";
const std::string circle_file = "CIRCLE.OUT";

// A literal's bytes, NULs included.
template <std::size_t n>
std::string bytes(const char (&text)[n]) {
  // The array length counts the terminating NUL, so n - 1 drops just that one. Passing the length
  // keeps embedded NULs, where construction from a plain pointer would stop at the first.
  return std::string(text, n - 1);
}

struct RunCase {
  const char* name;
  std::string points;  // the point file's bytes
  std::string circle;  // the whole circle file written
};

void expect_circle(const RunResult& result, const std::string& circle) {
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  // This has to be an ASSERT, because at() below throws when the key is absent. It leaves only
  // this helper, so a caller's loop goes on to its next case.
  ASSERT_EQ(result.files.count(circle_file), 1u);
  EXPECT_EQ(result.files.at(circle_file), circle);
}

// Failed runs: the message, the status, and no circle file.
void expect_error(const RunResult& result, int status, const std::string& message) {
  EXPECT_EQ(result.exit_status, status);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, message);
  EXPECT_EQ(result.files.count(circle_file), 0u);
}

TEST(EndToEnd, Circles) {
  // The expected circles depend on the order of the points and need not be the smallest enclosing
  // ones. (0,0), (4,0), (2,1) gives radius 2.5, while the same points with (2,1) second give
  // radius 2. In "a point left outside", (2,-2) is about 4.296 from the final centre, beyond the
  // radius of 4.269.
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
      {"Ctrl-Z after the last point", "2 0 0 3 4\x1a" "abc", "1.500 2.000 2.500"},
      {"what follows the last point is never read", bytes("2 0 0 3 4 1.5 abc \0\xff 99999999999"),
       "1.500 2.000 2.500"},
  };
  for (const auto& c : cases) {
    // The checks fail inside expect_circle, whose line is the same for each row, so the trace is
    // what identifies the case.
    SCOPED_TRACE(c.name);
    expect_circle(run_with_file(STREAMCIRCLE_BIN, point_file, c.points), c.circle);
  }
}

TEST(EndToEnd, BundledExample) {
  std::ifstream example(STREAMCIRCLE_EXAMPLE, std::ios::binary);
  std::ostringstream points;
  points << example.rdbuf();
  // An example file that cannot be opened leaves this string empty. Stopping here keeps that apart
  // from a wrong circle.
  ASSERT_FALSE(points.str().empty());
  expect_circle(run_with_file(STREAMCIRCLE_BIN, point_file, points.str()), "-6.862 42.082 940.716");
}

TEST(EndToEnd, TokensAcrossReadBlocks) {
  // The file is read in 64 KiB blocks: put a number across the boundary, then
  // a Ctrl-Z just after the next one.
  std::string points = "2\n0 0\n";
  // The text so far has 6 bytes, so 65527 blanks bring it to 65533. "300" then fills the last
  // three bytes of the first block, and the blank that ends it is the first byte of the second, so
  // the reader has to fetch on to learn that the number is complete.
  points += std::string(65536 - 3 - points.size(), ' ');
  points += "300 400";
  // The text has 65540 bytes before this and 65535 newlines follow, so the Ctrl-Z stands at offset
  // 131075, three bytes past the second block boundary.
  points += std::string(65536 - 1, '\n');
  points += "\x1a" "5 5";
  expect_circle(run_with_file(STREAMCIRCLE_BIN, point_file, points), "150.000 200.000 250.000");
}

struct ErrorCase {
  const char* name;
  std::string points;
  std::string message;
};

TEST(EndToEnd, PointFileErrors) {
  const std::string prefix = "streamcircle: CIRCLE.INP: ";
  const std::vector<ErrorCase> cases{
      {"empty file", "", "line 1: the file ends before the point count"},
      {"count zero", "0\n", "line 1: the point count 0 is below 1"},
      {"count negative", "\n\n-5 1 2", "line 3: the point count -5 is below 1"},
      {"not a number", "2\n0 0\nabc 4\n", "line 3: \"abc\" is not an integer"},
      {"a fraction", "2\n0 0\n1.5 4\n", "line 3: \".5\" is not an integer"},
      {"a sign alone", "2\n0 0\n- 4\n", "line 3: \"-\" is not an integer"},
      {"count not a number", "x", "line 1: \"x\" is not an integer"},
      {"bytes shown escaped", bytes("2 0 0\n\0\x01\"z 4"), "line 2: \"\\x00\\x01\\x22z\" is not an integer"},
      {"file ends in the first point", "2\n0", "line 2: the file ends after 0 of 2 points"},
      {"file ends between x and y", "3\n0 0\n1 1\n2\n", "line 4: the file ends after 2 of 3 points"},
      {"file ends after whole points", "3\n0 0\n1 1\n", "line 3: the file ends after 2 of 3 points"},
      {"Ctrl-Z ends the file early", "2\n0 0\n3\x1a 4\n", "line 3: the file ends after 1 of 2 points"},
      {"count too large", "2147483648\n", "line 1: \"2147483648\" is outside the 32-bit integer range"},
      {"coordinate too small", "2\n0 0\n-2147483649 0\n", "line 3: \"-2147483649\" is outside the 32-bit integer range"},
      {"forty digits, quoted whole", "1\n" + std::string(40, '9') + "\n",
       "line 2: \"" + std::string(40, '9') + "\" is outside the 32-bit integer range"},
      {"coordinate far too large", "2\n0 0\n" + std::string(100, '9') + "\n",
       "line 3: \"" + std::string(40, '9') + "...\" is outside the 32-bit integer range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_error(run_with_file(STREAMCIRCLE_BIN, point_file, c.points), 1, prefix + c.message + "\n");
  }
}

TEST(EndToEnd, FileErrors) {
  {
    SCOPED_TRACE("point file missing");
    RunSetup setup;
    setup.files["circle.inp"] = "1 0 0";  // another case of the name is not the point file
    expect_error(run_in_dir(STREAMCIRCLE_BIN, setup), 1,
                 "streamcircle: CIRCLE.INP: cannot open: No such file or directory\n");
  }
  {
    SCOPED_TRACE("point file unreadable");
    RunSetup setup;
    // On Linux a directory can be opened for reading and fails only at the read, which is how this
    // case gets past the open error to the read error.
    setup.dirs = {"CIRCLE.INP"};
    expect_error(run_in_dir(STREAMCIRCLE_BIN, setup), 1, "streamcircle: CIRCLE.INP: cannot read: Is a directory\n");
  }
  {
    SCOPED_TRACE("circle file cannot be created");
    RunSetup setup;
    setup.files[point_file] = "1 0 0";
    setup.dirs = {"CIRCLE.OUT"};
    expect_error(run_in_dir(STREAMCIRCLE_BIN, setup), 1, "streamcircle: CIRCLE.OUT: cannot create: Is a directory\n");
  }
  {
    SCOPED_TRACE("circle file cannot be written or closed");
    RunSetup setup;
    setup.files[point_file] = "1 0 0";
    // Opening /dev/full succeeds and writing to it fails with "No space left on device", so this
    // reaches the write error without filling a disk. The expected status is 255, not the 1 of the
    // cases above.
    setup.links["CIRCLE.OUT"] = "/dev/full";
    expect_error(run_in_dir(STREAMCIRCLE_BIN, setup), 255,
                 "streamcircle: CIRCLE.OUT: cannot write: No space left on device\n");
  }
  {
    SCOPED_TRACE("an existing circle file is replaced");
    RunSetup setup;
    setup.files[point_file] = "1 0 0";
    // The old text has 36 characters and the new one 17. Without truncation the last 19 would
    // remain, and the whole-file comparison would fail.
    setup.files[circle_file] = "old text that is longer than the new";
    expect_circle(run_in_dir(STREAMCIRCLE_BIN, setup), "0.000 0.000 0.000");
  }
}

// Both hull arrays are allocated at full capacity once the count is read; a
// lowered address-space limit makes the first or only the second fail.
TEST(EndToEnd, HullArraysCannotBeAllocated) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  rlimit lowered = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process can
  // raise the soft one again afterwards. Child processes inherit the limit.
  lowered.rlim_cur = 1024ull * 1024 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
  // At four bytes a coordinate this count asks for about 8.6 GB, so the first array already
  // exceeds the limit of 1 GiB. With 200000000 points one array of 800 MB fits under it and the
  // second does not.
  RunResult first = run_with_file(STREAMCIRCLE_BIN, point_file, "2147483647\n0 0\n");
  RunResult second = run_with_file(STREAMCIRCLE_BIN, point_file, "200000000\n0 0\n");  // 800 MB each
  // The limit is restored before the results are checked, since a failing check would otherwise
  // report, and later tests run, under the lowered limit.
  ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
  expect_error(first, 3, "\nabnormal program termination\n");
  expect_error(second, 3, "\nabnormal program termination\n");
}

}  // namespace

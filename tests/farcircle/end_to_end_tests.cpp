/*
 * Starts the built farcircle program in a directory prepared for each case, then compares its exit
 * status, both output streams and circle.out. Table cases go through run_with_file, which supplies
 * circle.inp; cases that need directories, links, arguments or an old result fill a RunSetup for
 * run_in_dir. Both kinds of run end in check, which expects silence on standard output.
 */
#include <gtest/gtest.h>

#include <optional>

#include "run_in_dir.h"

namespace {

// A null circle makes check demand that circle.out is absent, which differs from expecting an
// empty file.
constexpr const char* no_file = nullptr;

struct Case {
  const char* name;
  // Not read by check: the caller passes it to the run. Cases built from a RunSetup leave it
  // empty.
  std::string input;
  const char* circle;  // whole circle file; no_file when none may be left
  int status = 0;
  std::string message = "";  // whole standard error
};

// Takes a finished run, so one set of checks serves both ways of starting the program.
void check(const Case& c, const RunResult& run) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(run.exit_status, c.status);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, c.message);
  if (c.circle) {
    // Stops here when the file is missing, because at() would throw on an absent key.
    ASSERT_TRUE(run.files.count("circle.out"));
    EXPECT_EQ(run.files.at("circle.out"), c.circle);
  } else {
    EXPECT_FALSE(run.files.count("circle.out"));
  }
}

const std::string error_prefix = "farcircle: circle.inp: ";

// The rows pin down what the method yields, not the smallest circle around the points. For (4,-2),
// (3,-4), (2,3), (-5,0) the centre (-0.476,-0.89) lies about 4.664 from (3,-4), farther than the
// radius 4.611. In the row of exact halves the centre y is 551/16 = 34.4375 and the radius 5.5625,
// written as 34.438 and 5.563.
TEST(EndToEnd, PointFiles) {
  const Case cases[] = {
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
      {"Ctrl-Z ends the file after the points", "2\n0 0\n3 4\n\x1a" "100 100", "1.5 2 2.5"},
      {"extreme coordinates", "2\n-2147483648 -2147483648\n2147483647 2147483647\n",
       "-0.5 -0.5 3037000499.269"},
  };
  for (const auto& c : cases) check(c, run_with_file(FARCIRCLE_BIN, "circle.inp", c.input));
}

// Each bad file must give status 1, one whole message on standard error and no circle.out.
TEST(EndToEnd, MalformedPointFiles) {
  const Case cases[] = {
      {"count 0", "0\n", no_file, 1, error_prefix + "line 1: the count is 0; at least one point is needed\n"},
      {"negative count", "-3\n1 1\n", no_file, 1,
       error_prefix + "line 1: the count is -3; at least one point is needed\n"},
      {"empty file", "", no_file, 1, error_prefix + "line 1: the file holds no point count\n"},
      {"a decimal point", "2\n1.5 3\n4 4\n", no_file, 1, error_prefix + "line 2: \".5\" is not an integer\n"},
      {"a leading point", "1\n.5 3\n", no_file, 1, error_prefix + "line 2: \".5\" is not an integer\n"},
      {"a word", "1\n\n\nabc 3\n", no_file, 1, error_prefix + "line 4: \"abc\" is not an integer\n"},
      {"a lone sign", "1\n- 3 4\n", no_file, 1, error_prefix + "line 2: \"-\" is not an integer\n"},
      {"0x without a hex digit", "1\n0xz 3\n", no_file, 1, error_prefix + "line 2: \"0xz\" is not an integer\n"},
      {"out of 32 bits", "1\n2147483648 0\n", no_file, 1,
       error_prefix + "line 2: \"2147483648\" does not fit in 32 bits\n"},
      {"too few points", "3\n0 0\n1 1\n", no_file, 1, error_prefix + "line 3: the file ends after 2 of 3 points\n"},
      {"half a point", "2\n0 0\n1\n", no_file, 1, error_prefix + "line 3: the file ends after 1 of 2 points\n"},
      {"Ctrl-Z before the last point", "2\n0 0\n\x1a" "1 1\n", no_file, 1,
       error_prefix + "line 2: the file ends after 1 of 2 points\n"},
  };
  for (const auto& c : cases) check(c, run_with_file(FARCIRCLE_BIN, "circle.inp", c.input));
}

// Each block builds its own RunSetup, so no file, link or argument carries over to the next case.
TEST(EndToEnd, FileProblems) {
  {
    RunSetup setup;  // no point file; a circle file of another program's name is not ours
    // File names are case-sensitive here, so this valid point file must not be picked up.
    setup.files["CIRCLE.INP"] = "2\n0 0\n3 4\n";
    check({"missing point file", "", no_file, 1, error_prefix + "cannot open: No such file or directory\n"},
          run_in_dir(FARCIRCLE_BIN, setup));
  }
  {
    RunSetup setup;
    // On Linux a directory can be opened for reading and fails at the first read, hence "cannot
    // read" and not "cannot open".
    setup.dirs = {"circle.inp"};
    check({"unreadable point file", "", no_file, 1, error_prefix + "cannot read: Is a directory\n"},
          run_in_dir(FARCIRCLE_BIN, setup));
  }
  {
    RunSetup setup;
    setup.files["circle.inp"] = "2\n0 0\n3 4\n";
    // Opening a directory for writing fails at once. It does not count as a circle file in
    // run.files, so no_file still holds.
    setup.dirs = {"circle.out"};
    check({"circle file cannot be created", "", no_file, 1,
           "farcircle: circle.out: cannot create: Is a directory\n"},
          run_in_dir(FARCIRCLE_BIN, setup));
  }
  {
    RunSetup setup;
    setup.files["circle.inp"] = "2\n0 0\n3 4\n";
    // The device /dev/full can be opened, but writes to it fail for lack of space. The error
    // therefore comes after creation has succeeded, and with buffered output possibly not before
    // the flush.
    setup.links["circle.out"] = "/dev/full";
    check({"circle file cannot be written", "", no_file, 1,
           "farcircle: circle.out: cannot write: No space left on device\n"},
          run_in_dir(FARCIRCLE_BIN, setup));
  }
  {
    RunSetup setup;  // an old result is replaced, arguments are ignored
    setup.files["circle.inp"] = "2\n0 0\n3 4\n";
    // The old text is longer than "1.5 2 2.5", so a file overwritten without being truncated would
    // keep a visible tail.
    setup.files["circle.out"] = "old result that is longer than the new one";
    setup.args = {"--help", "other.inp"};
    check({"existing circle file replaced", "", "1.5 2 2.5"}, run_in_dir(FARCIRCLE_BIN, setup));
  }
}

// Room for 2147483647 points, even at two 32-bit coordinates each, would be about 16 GiB; the
// program must get as far as the end of the file and report that instead.
TEST(EndToEnd, HugeCountWithFewPointsFailsCleanly) {
  check({"huge count", "2147483647\n1 2\n", no_file, 1,
         error_prefix + "line 2: the file ends after 1 of 2147483647 points\n"},
        run_with_file(FARCIRCLE_BIN, "circle.inp", "2147483647\n1 2\n"));
}

}  // namespace

// What only a whole process shows: the file names, the exit statuses, the
// stream a message goes to, and what is left in the directory.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>

#include "run_in_dir.h"

namespace {

const std::string point_file = "CIRCLE.INP";
const std::string circle_file = "CIRCLE.OUT";
const std::string stale_circle = "old text that is longer than the new";

// Failed runs: the message on standard error, the status, and no circle file.
void expect_error(const RunResult& result, int status, const std::string& message) {
  EXPECT_EQ(result.exit_status, status);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, message);
  EXPECT_EQ(result.files.count(circle_file), 0u);
}

TEST(StreamcircleProcess, WritesTheCircleFileAndNothingElse) {
  const RunResult result = run_with_file(STREAMCIRCLE_BIN, point_file, "2\r\n0 0\r\n3 4\r\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  const std::map<std::string, std::string> files{{point_file, "2\r\n0 0\r\n3 4\r\n"},
                                                 {circle_file, "1.500 2.000 2.500"}};
  EXPECT_EQ(result.files, files);
}

TEST(StreamcircleProcess, ReplacesAnExistingCircleFile) {
  RunSetup setup;
  setup.files[point_file] = "1 0 0";
  setup.files[circle_file] = stale_circle;
  const RunResult result = run_in_dir(STREAMCIRCLE_BIN, setup);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.files.at(circle_file), "0.000 0.000 0.000");
  EXPECT_EQ(result.files.size(), 2u);
}

TEST(StreamcircleProcess, FileErrors) {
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
    setup.dirs = {"CIRCLE.INP"};
    expect_error(run_in_dir(STREAMCIRCLE_BIN, setup), 1, "streamcircle: CIRCLE.INP: cannot read: Is a directory\n");
  }
  {
    SCOPED_TRACE("a bad point file");
    expect_error(run_with_file(STREAMCIRCLE_BIN, point_file, "2\n0 0\nabc 4\n"), 1,
                 "streamcircle: CIRCLE.INP: line 3: \"abc\" is not an integer\n");
  }
}

// An error run leaves the circle file of an earlier run exactly as it was.
TEST(StreamcircleProcess, AnErrorLeavesTheOldCircleFile) {
  RunSetup setup;
  setup.files[point_file] = "3\n0 0\n1 1\n";
  setup.files[circle_file] = stale_circle;
  const RunResult result = run_in_dir(STREAMCIRCLE_BIN, setup);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "streamcircle: CIRCLE.INP: line 3: the file ends after 2 of 3 points\n");
  EXPECT_EQ(result.files.at(circle_file), stale_circle);
}

// Both hull arrays are allocated at full capacity once the count is read; a
// lowered address-space limit makes the first or only the second fail.
TEST(StreamcircleProcess, HullArraysCannotBeAllocated) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "a sanitized binary reserves its shadow memory at start-up and cannot start under the limit";
#endif
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  rlimit lowered = saved;
  lowered.rlim_cur = 1024ull * 1024 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
  RunResult first = run_with_file(STREAMCIRCLE_BIN, point_file, "2147483647\n0 0\n");
  RunResult second = run_with_file(STREAMCIRCLE_BIN, point_file, "200000000\n0 0\n");  // 800 MB each
  ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
  expect_error(first, 3, "\nabnormal program termination\n");
  expect_error(second, 3, "\nabnormal program termination\n");
}

}  // namespace

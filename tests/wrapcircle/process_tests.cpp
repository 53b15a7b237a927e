// What only a whole process shows: the file names, the exit status, that
// messages go to standard output, and what is left of the circle file.
#include <gtest/gtest.h>

#include "run_in_dir.h"

namespace {

// Standard error must stay empty even when the run fails.
void expect_run(const RunResult& run, int status, const std::string& out) {
  EXPECT_EQ(run.exit_status, status);
  EXPECT_EQ(run.out, out);
  EXPECT_EQ(run.err, "");
}

// Its 31 bytes exceed the 19 of the new circle line, so writing over it without truncating would
// leave a visible tail.
const std::string old_circle = "a much longer old circle file\r\n";

TEST(WrapcircleProcess, NormalRun) {
  RunSetup setup;  // replaced, arguments ignored
  setup.files["CIRCLE.INP"] = "2\r\n0 0\r\n3 4\r\n";
  setup.files["CIRCLE.OUT"] = old_circle;
  setup.args = {"-h", "other.inp"};
  const RunResult run = run_in_dir(WRAPCIRCLE_BIN, setup);
  expect_run(run, 0, "");
  // Comparing the whole map also shows that the point file is unchanged and that no other file
  // appears.
  EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"CIRCLE.INP", "2\r\n0 0\r\n3 4\r\n"},
                                                           {"CIRCLE.OUT", "1.500 2.000 2.500\r\n"}}));
}

TEST(WrapcircleProcess, PointFileFailures) {
  {
    const RunResult run = run_in_dir(WRAPCIRCLE_BIN, RunSetup{});
    expect_run(run, 1, "wrapcircle: CIRCLE.INP: I/O error 2\nFile not found.\n");
    EXPECT_TRUE(run.files.empty());
  }
  {
    RunSetup setup;  // the name is matched exactly
    setup.files["circle.inp"] = "1\r\n1 1\r\n";
    const RunResult run = run_in_dir(WRAPCIRCLE_BIN, setup);
    expect_run(run, 1, "wrapcircle: CIRCLE.INP: I/O error 2\nFile not found.\n");
    EXPECT_FALSE(run.files.count("CIRCLE.OUT"));
  }
  {
    RunSetup setup;
    setup.dirs = {"CIRCLE.INP"};
    const RunResult run = run_in_dir(WRAPCIRCLE_BIN, setup);
    expect_run(run, 1, "wrapcircle: CIRCLE.INP: line 1: I/O error 5\nFile access denied.\n");
    EXPECT_TRUE(run.files.empty());
  }
}

TEST(WrapcircleProcess, ErrorLeavesTheOldCircleFile) {
  RunSetup setup;
  setup.files["CIRCLE.INP"] = "2\r\n0 0\r\n";
  setup.files["CIRCLE.OUT"] = old_circle;
  const RunResult run = run_in_dir(WRAPCIRCLE_BIN, setup);
  expect_run(run, 1, "wrapcircle: CIRCLE.INP: line 3: I/O error 100\nRead beyond end of file.\n");
  // The run fails after reading has begun, so the old text survives only if the circle file is not
  // opened for writing before the result is known.
  EXPECT_EQ(run.files.at("CIRCLE.OUT"), old_circle);
  // No temporary file may be left beside the two.
  EXPECT_EQ(run.files.size(), 2u);
}

}  // namespace

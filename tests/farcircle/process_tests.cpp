// What only a whole process shows: the exact file names, the exit status, the
// stream a message goes to, and what is left in the directory.
#include <gtest/gtest.h>

#include "run_in_dir.h"

namespace {

using Files = std::map<std::string, std::string>;

void check(const char* name, const RunResult& run, int status, const std::string& message, const Files& files) {
  SCOPED_TRACE(name);
  EXPECT_EQ(run.exit_status, status);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, message);
  EXPECT_EQ(run.files, files);  // every regular file left, by its exact name: no temporary one stays behind
}

const std::string points = "2\n0 0\n3 4\n";
const std::string error_prefix = "farcircle: circle.inp: ";

TEST(FarcircleProcess, NormalRun) {
  check("normal run", run_with_file(FARCIRCLE_BIN, "circle.inp", points), 0, "",
        {{"circle.inp", points}, {"circle.out", "1.5 2 2.5"}});
}

TEST(FarcircleProcess, FileProblems) {
  {
    RunSetup setup;  // no point file; a point file of another program's name is not ours
    setup.files["CIRCLE.INP"] = points;
    check("missing point file", run_in_dir(FARCIRCLE_BIN, setup), 1,
          error_prefix + "cannot open: No such file or directory\n", {{"CIRCLE.INP", points}});
  }
  {
    RunSetup setup;
    setup.dirs = {"circle.inp"};
    check("unreadable point file", run_in_dir(FARCIRCLE_BIN, setup), 1, error_prefix + "cannot read: Is a directory\n",
          {});
  }
  {
    RunSetup setup;  // an old result is replaced, arguments are ignored
    setup.files["circle.inp"] = points;
    setup.files["circle.out"] = "old result that is longer than the new one";
    setup.args = {"--help", "other.inp"};
    check("existing circle file replaced", run_in_dir(FARCIRCLE_BIN, setup), 0, "",
          {{"circle.inp", points}, {"circle.out", "1.5 2 2.5"}});
  }
}

const std::string stale = "7 7 7 an old result";

TEST(FarcircleProcess, AnErrorLeavesTheOldCircleFile) {
  RunSetup setup;
  setup.files["circle.inp"] = "3\n0 0\n1.5 2\n";
  setup.files["circle.out"] = stale;
  check("bad token", run_in_dir(FARCIRCLE_BIN, setup), 1, error_prefix + "line 3: \".5\" is not an integer\n",
        setup.files);
}

}  // namespace

// What only a whole process shows: the file names, the exit status, the stream
// a message goes to, and an old circle file that an error leaves as it was.
#include <gtest/gtest.h>

#include <cstdlib>

#include "run_in_dir.h"

namespace {

const std::string PointFile = "Circle.Inp";
const std::string CircleFile = "Circle.out";
const std::string Points = "2\r\n0 0\r\n3 4\r\n";
// At 102 bytes this is far longer than the 17 bytes of a new circle, so an old tail left in place
// would show.
const std::string StaleCircle = std::string(100, 'x') + "\r\n";

// Shorthand for a run without arguments. The maps are taken by value and moved, so callers can
// pass braced lists directly.
RunSetup InDir(std::map<std::string, std::string> files, std::vector<std::string> dirs = {},
               std::map<std::string, std::string> links = {}) {
  RunSetup setup;
  setup.files = std::move(files);
  setup.dirs = std::move(dirs);
  setup.links = std::move(links);
  return setup;
}

TEST(ProgramProcess, WritesCircleOutUnderItsExactName) {
  RunSetup setup;
  // The two other spellings must survive untouched, which needs a file system that tells upper
  // from lower case.
  setup.files = {{PointFile, Points}, {"circle.out", StaleCircle}, {"CIRCLE.OUT", StaleCircle}};
  // The arguments must have no effect: the run still reads Circle.Inp, prints nothing and exits
  // with 0.
  setup.args = {"Circle.Inp", "-h"};
  const RunResult result = run_in_dir(PROGRAM_BIN, setup);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  const std::map<std::string, std::string> files = {
      {PointFile, Points}, {CircleFile, "1.500 2.000 2.500"}, {"circle.out", StaleCircle}, {"CIRCLE.OUT", StaleCircle}};
  // Comparing the whole map also catches an extra file, such as a temporary one. The circle text
  // ends without a line end.
  EXPECT_EQ(result.files, files);
}

TEST(ProgramProcess, ReplacesTheCircleFile) {
  const RunResult result = run_in_dir(PROGRAM_BIN, InDir({{PointFile, Points}, {CircleFile, StaleCircle}}));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  // Just the point file and the circle file may remain after the replacement.
  EXPECT_EQ(result.files.size(), 2u);
  EXPECT_EQ(result.files.at(CircleFile), "1.500 2.000 2.500");
}

// Each error: exit status 1, the message on standard error, no circle file.
TEST(ProgramProcess, FileErrors) {
  const std::string InputError = "program: Circle.Inp: ";
  struct FileCase {
    const char* name;
    std::string message;
    RunSetup setup;
  };
  // A directory in place of a file provokes the later failures: Circle.Inp as a directory can be
  // opened but not read, and Circle.out as a directory cannot be created. The operating system's
  // reason is part of the expected message.
  const FileCase cases[] = {
      {"no point file", InputError + "cannot open: No such file or directory\n", InDir({})},
      {"name differs in case", InputError + "cannot open: No such file or directory\n",
       InDir({{"circle.inp", Points}, {"CIRCLE.INP", Points}})},
      {"point file unreadable", InputError + "cannot read: Is a directory\n", InDir({}, {PointFile})},
      {"bad token", InputError + "line 2: \"x\" is not an integer\n", InDir({{PointFile, "1\r\nx 0\r\n"}})},
      {"circle file cannot be created", "program: Circle.out: cannot create: Is a directory\n",
       InDir({{PointFile, Points}}, {CircleFile})},
  };
  for (const FileCase& c : cases) {
    const RunResult result = run_in_dir(PROGRAM_BIN, c.setup);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.files.count(CircleFile), 0u);
  }
}

TEST(ProgramProcess, ErrorsLeaveAnOldCircleFileAsItWas) {
  // The three failures come at different stages: no point file, a file that ends before its second
  // point, and a byte that cannot start a number.
  const std::map<std::string, std::string> inputs[] = {
      {{CircleFile, StaleCircle}},
      {{PointFile, "2\r\n0 0\r\n"}, {CircleFile, StaleCircle}},
      {{PointFile, "1\r\n\xff 0\r\n"}, {CircleFile, StaleCircle}},
  };
  for (const auto& files : inputs) {
    const RunResult result = run_in_dir(PROGRAM_BIN, InDir(files));
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err, "");
    EXPECT_EQ(result.files, files);  // nothing written, nothing left beside it
  }
}

// German number format uses a decimal comma, yet the circle must still be written with points. The
// setting has an effect only where that locale is installed.
TEST(ProgramProcess, CommaLocaleWritesPoints) {
  const char* old = std::getenv("LC_ALL");
  // The value is copied because setenv may invalidate the pointer from getenv; afterwards the
  // pointer serves only to tell whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  const RunResult result = run_with_file(PROGRAM_BIN, PointFile, "3\r\n-3 -5\r\n2 0\r\n-6 3\r\n");
  // The variable is put back before any check, so a failed ASSERT cannot leave the changed locale
  // to later tests.
  if (old) setenv("LC_ALL", saved.c_str(), 1);
  else unsetenv("LC_ALL");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  ASSERT_EQ(result.files.count(CircleFile), 1u);
  EXPECT_EQ(result.files.at(CircleFile), "-2.682 -0.318 4.693");
}

}  // namespace

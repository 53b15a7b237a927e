// circles run NAME [DIR]: the program runs as if it had been started in DIR itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fake_programs.h"
#include "programs.h"
#include "run_in_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path build_tree = fs::path(CIRCLES_BIN).parent_path().parent_path();

std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files[entry.path().filename().string()] = text.str();
  }
  return files;
}

// A directory of its own for one case, removed afterwards.
struct ScratchDirectory {
  fs::path path;
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "circles-run-test-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~ScratchDirectory() { fs::remove_all(path); }
};

// Each real program, on a good, a malformed and a missing point file: circles run gives the
// same status, standard output and error, and leaves the same files as the program run there.
TEST(CirclesRun, EveryProgramAsIfStartedThere) {
  const std::vector<std::pair<const char*, const char*>> inputs = {
      {"good", "3\r\n0 0\r\n4 0\r\n2 3\r\n"},
      {"malformed", "3\r\n0 0\r\nfour 0\r\n2 3\r\n"},
      {"missing", nullptr},
  };
  int programs_run = 0;
  for (const programs::Program& program : programs::all) {
    const fs::path binary = build_tree / program.name / program.name;
    if (!fs::exists(binary)) continue;
    ++programs_run;
    for (const auto& [what, points] : inputs) {
      SCOPED_TRACE(std::string(program.name) + ", " + what + " point file");
      RunSetup setup;
      if (points) setup.files[program.point_file] = points;
      const RunResult direct = run_in_dir(binary.string(), setup);

      RunSetup here = setup;  // DIR left out: the current directory
      here.args = {"run", program.name};
      const RunResult via = run_in_dir(CIRCLES_BIN, here);
      EXPECT_EQ(via.exit_status, direct.exit_status);
      EXPECT_EQ(via.out, direct.out);
      EXPECT_EQ(via.err, direct.err);
      EXPECT_EQ(via.files, direct.files);

      // DIR given, relative to where circles starts
      ScratchDirectory scratch;
      fs::create_directories(scratch.path / "from");
      fs::create_directories(scratch.path / "the dir");
      if (points) std::ofstream(scratch.path / "the dir" / program.point_file, std::ios::binary) << points;
      RunSetup elsewhere;
      elsewhere.directory = (scratch.path / "from").string();
      elsewhere.args = {"run", program.name, "../the dir"};
      const RunResult there = run_in_dir(CIRCLES_BIN, elsewhere);
      EXPECT_EQ(there.exit_status, direct.exit_status);
      EXPECT_EQ(there.err, direct.err);
      EXPECT_EQ(files_in(scratch.path / "the dir"), direct.files);
      EXPECT_TRUE(files_in(scratch.path / "from").empty());
    }
  }
  if (programs_run == 0) GTEST_SKIP() << "no program is built";
}

// A stand-in shows what a real program cannot: its arguments, its directory (and PWD as it was
// started with it, which a shell would put right itself), its standard input, and an exit
// status or a signal of its own, all as circles run got them.
TEST(CirclesRun, StreamsStatusAndSignalPassThrough) {
  FakePrograms fake(Scripts{
      {"farcircle",
       "echo \"$# arguments\"; pwd -P; tr '\\0' '\\n' </proc/$$/environ | grep '^PWD='; cat; echo said >&2; exit 7"},
      {"program", "kill -TERM $$"},
  });
  ScratchDirectory scratch;
  fs::create_directories(scratch.path / "in here");
  RunSetup setup;
  setup.directory = scratch.path.string();
  setup.input = "typed\n";
  // circles started with a PWD that names where it started
  const std::string with_pwd = "PWD=\"$(pwd -P)\" exec \"$0\" \"$@\"";
  setup.args = {"-c", with_pwd, CIRCLES_BIN, "run", "--bin", fake.dir.string(), "farcircle", "in here"};
  const RunResult result = run_in_dir("/bin/sh", setup);
  const std::string there = fs::canonical(scratch.path / "in here").string();
  EXPECT_EQ(result.exit_status, 7);
  EXPECT_EQ(result.out, "0 arguments\n" + there + "\nPWD=" + there + "\ntyped\n");
  EXPECT_EQ(result.err, "said\n");

  RunSetup killed;
  killed.args = {"run", "--bin=" + fake.dir.string(), "program"};
  const RunResult ended = run_in_dir(CIRCLES_BIN, killed);
  EXPECT_EQ(ended.signal, SIGTERM);
  EXPECT_EQ(ended.err, "");
}

// circles run's own failures take statuses that the programs do not use.
TEST(CirclesRun, ItsOwnFailures) {
  FakePrograms fake(Scripts{{"wrapcircle", "exit 0"}});
  chmod((fake.dir / "wrapcircle" / "wrapcircle").c_str(), 0644);
  const std::string bin = fake.dir.string();
  const std::string retry = "Try 'circles run --help'.\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;  // its start, when it ends with "..."
  } cases[] = {
      {{"run"}, 125, "circles: no program given; one of streamcircle, ..."},
      {{"run", "nosuch"}, 125, "circles: unknown program 'nosuch'; one of streamcircle, ..."},
      {{"run", "--", "--help"}, 125, "circles: unknown program '--help'; one of streamcircle, ..."},
      {{"run", "--bogus", "farcircle"}, 125, "circles: unknown option '--bogus'\n" + retry},
      {{"run", "farcircle", ".", "extra"},
       125,
       "circles: unexpected argument 'extra'; the programs take none\n" + retry},
      {{"run", "farcircle", "--bin"}, 125, "circles: option '--bin' needs a directory\n" + retry},
      {{"run", "farcircle", "no such dir"},
       125,
       "circles: no such dir: cannot enter the directory: No such file or directory\n"},
      {{"run", "--bin", bin, "farcircle"},
       127,
       "circles: " + bin + "/farcircle/farcircle: not found (build it first, or give --bin DIR)\n"},
      {{"run", "--bin", bin, "wrapcircle"}, 126, "circles: " + bin + "/wrapcircle/wrapcircle: Permission denied\n"},
  };
  for (const auto& c : cases) {
    RunSetup setup;
    setup.args = c.args;
    const RunResult result = run_in_dir(CIRCLES_BIN, setup);
    SCOPED_TRACE(c.err);
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_EQ(result.out, "");
    if (c.err.ends_with("...")) {
      EXPECT_EQ(result.err.substr(0, c.err.size() - 3), c.err.substr(0, c.err.size() - 3));
      EXPECT_TRUE(result.err.ends_with("\n" + retry)) << result.err;
    } else {
      EXPECT_EQ(result.err, c.err);
    }
  }

  RunSetup help;
  help.args = {"run", "--help"};
  const RunResult result = run_in_dir(CIRCLES_BIN, help);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(result.out.starts_with("usage: circles run [--bin DIR] NAME [DIR]\n")) << result.out;
  EXPECT_EQ(result.err, "");
}

}  // namespace

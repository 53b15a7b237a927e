// Whole-process faults of the circle file's writing, for each program: its
// name is a directory, the directory is read-only, it links to /dev/full, the
// file-size limit is 0 or 6 bytes. Each gives its message and status, leaves
// an old circle file byte-identical and no temporary file behind. Runs killed
// at random moments leave the old or the complete new circle file.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <vector>

#include "built_programs.h"
#include "fault_run.h"
#include "programs.h"

namespace {

using faults::ScratchDir;

struct Program {
  const char* name;
  std::string binary;
  std::string point_file, circle_file;
  bool messages_on_stdout;  // wrapcircle's messages and statuses are its own
  int write_status;         // a failed write
  // What each program says; the part after "NAME: CIRCLE_FILE: ".
  std::string cannot_create_directory, cannot_create_denied, disk_full, too_large;
};

// How a program words a failed write is its own code, so it stays here: the
// usual words unless the program is listed below.
const Program usual{"",
                    "",
                    "",
                    "",
                    false,
                    1,
                    "cannot create: Is a directory\n",
                    "cannot create: Permission denied\n",
                    "cannot write: No space left on device\n",
                    "cannot write: File too large\n"};

Program wording_of(const std::string& name) {
  Program p = usual;
  if (name == "streamcircle") p.write_status = 255;
  if (name == "wrapcircle") {
    p.messages_on_stdout = true;
    p.cannot_create_directory = p.cannot_create_denied = "I/O error 5\nFile access denied.\n";
    p.disk_full = p.too_large = "I/O error 101\nDisk full.\n";
  }
  return p;
}

// Every program of programs.tsv that this build makes, in the table's order.
std::vector<Program> each_program() {
  std::vector<Program> all;
  for (const programs::Program& row : programs::all) {
    const auto built = built_programs.find(row.name);
    if (built == built_programs.end()) continue;
    Program p = wording_of(row.name);
    p.name = row.name;
    p.binary = built->second;
    p.point_file = row.point_file;
    p.circle_file = row.circle_file;
    all.push_back(p);
  }
  return all;
}

const std::string points = "3\r\n0 0\r\n4 0\r\n2 3\r\n";
const std::string old_circle = "old circle file, left as it was\n";

void expect_message(const Program& p, const RunResult& result, int status, const std::string& what) {
  const std::string message = std::string(p.name) + ": " + p.circle_file + ": " + what;
  EXPECT_EQ(result.exit_status, status);
  EXPECT_EQ(result.out, p.messages_on_stdout ? message : "");
  EXPECT_EQ(result.err, p.messages_on_stdout ? "" : message);
}

// The directory holds exactly the point file and `others`: no temporary file.
void expect_only(const Program& p, const ScratchDir& dir, std::map<std::string, std::string> others) {
  others[p.point_file] = points;
  EXPECT_EQ(faults::listing(dir.path), others);
}

TEST(OutputFaults, CircleFileNameIsADirectory) {
  for (const Program& p : each_program()) {
    SCOPED_TRACE(p.name);
    ScratchDir dir;
    faults::spill(dir.path / p.point_file, points);
    std::filesystem::create_directory(dir.path / p.circle_file);
    expect_message(p, faults::run_fault(p.binary, dir.path, {}), 1, p.cannot_create_directory);
    expect_only(p, dir, {{p.circle_file, "<other>"}});
  }
}

TEST(OutputFaults, ReadOnlyDirectory) {
  // Root writes anywhere, so as root the program runs as "nobody", from a copy
  // in a place that "nobody" can reach (the build tree may lie in a private one).
  const bool as_nobody = geteuid() == 0;
  std::optional<std::filesystem::path> place = std::filesystem::temp_directory_path();
  if (as_nobody) {
    if (!getpwnam("nobody")) GTEST_SKIP() << "running as root and there is no user nobody to drop to";
    place = faults::place_nobody_can_reach();
    if (!place) GTEST_SKIP() << "running as root and no temporary directory that nobody can reach";
  }
  const ScratchDir binaries(*place);
  for (const Program& p : each_program()) {
    std::string binary = p.binary;
    if (as_nobody) {
      binary = faults::copy_nobody_can_run(p.binary, binaries.path);
    }
    for (const bool with_old_file : {false, true}) {
      SCOPED_TRACE(std::string(p.name) + (with_old_file ? ", read-only old circle file" : ", no circle file"));
      ScratchDir dir(*place);
      faults::spill(dir.path / p.point_file, points);
      if (with_old_file) {
        faults::spill(dir.path / p.circle_file, old_circle);
        std::filesystem::permissions(dir.path / p.circle_file, std::filesystem::perms::owner_read |
                                                                   std::filesystem::perms::group_read |
                                                                   std::filesystem::perms::others_read);
      }
      std::filesystem::permissions(dir.path,
                                   std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                       std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                       std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
      RunSetup how;
      how.as_nobody = as_nobody;
      expect_message(p, faults::run_fault(binary, dir.path, how), 1, p.cannot_create_denied);
      if (with_old_file) expect_only(p, dir, {{p.circle_file, old_circle}});
      else expect_only(p, dir, {});
    }
  }
}

TEST(OutputFaults, CircleFileLinksToAFullDevice) {
  for (const Program& p : each_program()) {
    SCOPED_TRACE(p.name);
    ScratchDir dir;
    faults::spill(dir.path / p.point_file, points);
    std::filesystem::create_symlink("/dev/full", dir.path / p.circle_file);
    expect_message(p, faults::run_fault(p.binary, dir.path, {}), p.write_status, p.disk_full);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    expect_only(p, dir, {{p.circle_file, "<other>"}});
  }
}

TEST(OutputFaults, FileSizeLimit) {
  for (const Program& p : each_program()) {
    for (const long limit : {0L, 6L}) {
      for (const bool ignored : {true, false}) {
        SCOPED_TRACE(std::string(p.name) + ", limit " + std::to_string(limit) + (ignored ? ", SIGXFSZ ignored" : ""));
        ScratchDir dir;
        faults::spill(dir.path / p.point_file, points);
        faults::spill(dir.path / p.circle_file, old_circle);
        RunSetup how;
        how.file_size_limit = limit;
        how.ignore_file_size_signal = ignored;
        const RunResult result = faults::run_fault(p.binary, dir.path, how);
        if (ignored) {
          expect_message(p, result, p.write_status, p.too_large);
          expect_only(p, dir, {{p.circle_file, old_circle}});
        } else {
          // Killed by the signal inside its write: the temporary file stays,
          // the circle file is the old one, and the next run is not disturbed.
          EXPECT_EQ(result.exit_status, 128 + SIGXFSZ);
          EXPECT_EQ(faults::slurp(dir.path / p.circle_file), old_circle);
          EXPECT_EQ(faults::run_fault(p.binary, dir.path, {}).exit_status, 0);
          EXPECT_NE(faults::slurp(dir.path / p.circle_file), old_circle);
        }
      }
    }
  }
}

// 60,000 random points in a square: a run long enough to be caught anywhere.
std::string large_point_file() {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coordinate(-1000000, 1000000);
  std::string text = "60000\r\n";
  for (int i = 0; i < 60000; ++i)
    text += std::to_string(coordinate(random)) + " " + std::to_string(coordinate(random)) + "\r\n";
  return text;
}

TEST(OutputFaults, KilledAtRandomMoments) {
  const std::string large = large_point_file();
  for (const Program& p : each_program()) {
    SCOPED_TRACE(p.name);
    ScratchDir dir;
    faults::spill(dir.path / p.point_file, large);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(faults::run_fault(p.binary, dir.path, {}).exit_status, 0);
    const double run_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string complete = faults::slurp(dir.path / p.circle_file);
    std::mt19937 random(5);
    for (int attempt = 0; attempt < 12; ++attempt) {
      faults::spill(dir.path / p.circle_file, old_circle);
      const double kill_after = std::uniform_real_distribution<double>(1e-4, 1.2 * run_seconds)(random);
      faults::run_fault(p.binary, dir.path, {}, kill_after);
      const std::string left = faults::slurp(dir.path / p.circle_file);
      EXPECT_TRUE(left == old_circle || left == complete) << "after " << kill_after << " s: " << left;
    }
    // Temporary files left by the killed runs do not disturb a normal run.
    ASSERT_EQ(faults::run_fault(p.binary, dir.path, {}).exit_status, 0);
    EXPECT_EQ(faults::slurp(dir.path / p.circle_file), complete);
  }
}

}  // namespace

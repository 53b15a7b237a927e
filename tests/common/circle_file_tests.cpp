/*
 * Runs write_circle_file on real paths, mostly in a fresh temporary directory, and checks the
 * returned step and errno, the contents left behind and the directory listing. The listing shows
 * whether a stray file remains next to the output. Plain files, links, a directory, devices and a
 * missing parent are covered.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "circle_file.h"

namespace fs = std::filesystem;
using common::write_circle_file;
using common::WriteStep;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp overwrites the X's in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/circle-file-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string at(const std::string& name) const { return (path / name).string(); }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(path)) all.push_back(entry.path().filename().string());
    // Directory iteration order is unspecified; sorting makes the lists comparable.
    std::sort(all.begin(), all.end());
    return all;
  }
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream is destroyed at the end of the statement, so the file is closed before the
// caller goes on.
void spill(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

TEST(CommonCircleFile, ReplacesAnExistingFileAndLeavesNoTemporary) {
  TempDir dir;
  // The longer old text would leave a visible tail if the file were overwritten without being cut.
  spill(dir.at("CIRCLE.OUT"), "old circle, longer than the new one");
  ASSERT_TRUE(write_circle_file(dir.at("CIRCLE.OUT"), "1.500 2.000 2.500").ok());
  EXPECT_EQ(slurp(dir.at("CIRCLE.OUT")), "1.500 2.000 2.500");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"CIRCLE.OUT"});
}

TEST(CommonCircleFile, NewFileGetsTheModeOfAPlainCreate) {
  TempDir dir;
  // The umask belongs to the whole process, so it is put back after the write. A plain create asks
  // for 0666, and 0666 without the 027 bits is 0640.
  const mode_t old_mask = umask(027);
  ASSERT_TRUE(write_circle_file(dir.at("c.out"), "x").ok());
  umask(old_mask);
  struct stat status {};
  ASSERT_EQ(stat(dir.at("c.out").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(CommonCircleFile, ALinkKeepsPointingAtItsReplacedTarget) {
  TempDir dir;
  fs::create_directory(dir.path / "elsewhere");
  spill(dir.at("elsewhere/real.out"), "old");
  // A relative target resolves from the link's own directory, not the working directory.
  fs::create_symlink("elsewhere/real.out", dir.path / "CIRCLE.OUT");
  ASSERT_TRUE(write_circle_file(dir.at("CIRCLE.OUT"), "new").ok());
  EXPECT_TRUE(fs::is_symlink(dir.path / "CIRCLE.OUT"));
  EXPECT_EQ(slurp(dir.at("elsewhere/real.out")), "new");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"CIRCLE.OUT", "elsewhere"}));
}

TEST(CommonCircleFile, ADanglingLinkCreatesItsTarget) {
  TempDir dir;
  fs::create_symlink("made.out", dir.path / "CIRCLE.OUT");
  ASSERT_TRUE(write_circle_file(dir.at("CIRCLE.OUT"), "new").ok());
  EXPECT_EQ(slurp(dir.at("made.out")), "new");
}

TEST(CommonCircleFile, ADirectoryInTheWayCannotBeCreated) {
  TempDir dir;
  fs::create_directory(dir.path / "CIRCLE.OUT");
  const auto outcome = write_circle_file(dir.at("CIRCLE.OUT"), "new");
  EXPECT_EQ(outcome.step, WriteStep::create);
  EXPECT_EQ(outcome.error, EISDIR);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"CIRCLE.OUT"});
}

TEST(CommonCircleFile, ADeviceIsWrittenStraightThrough) {
  TempDir dir;
  // /dev/full opens normally but fails writes with ENOSPC, so the step is write, not create.
  fs::create_symlink("/dev/full", dir.path / "CIRCLE.OUT");
  const auto outcome = write_circle_file(dir.at("CIRCLE.OUT"), "new");
  EXPECT_EQ(outcome.step, WriteStep::write);
  EXPECT_EQ(outcome.error, ENOSPC);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"CIRCLE.OUT"});
  EXPECT_TRUE(write_circle_file("/dev/null", "x").ok());
}

TEST(CommonCircleFile, AMissingDirectoryFailsAtCreate) {
  TempDir dir;
  const auto outcome = write_circle_file(dir.at("nowhere/CIRCLE.OUT"), "new");
  EXPECT_EQ(outcome.step, WriteStep::create);
  EXPECT_EQ(outcome.error, ENOENT);
}

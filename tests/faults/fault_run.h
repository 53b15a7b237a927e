// The scratch directories of the fault tests, and a run of a program in one
// of them: the directory is the test's, so what a killed run left in it can
// be looked at and run on again.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "runner.h"

namespace faults {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void spill(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every name in the directory with the contents of its regular files ("<dir>" for others).
inline std::map<std::string, std::string> listing(const fs::path& dir) {
  std::map<std::string, std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names[entry.path().filename()] = entry.is_regular_file() && !entry.is_symlink() ? slurp(entry.path()) : "<other>";
  return names;
}

// A fresh directory that "nobody" can enter and read.
struct ScratchDir {
  fs::path path;
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "circle-fault-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path = pattern;
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, ignored);
    fs::remove_all(path, ignored);
  }
};

// A run in `dir` through the shared runner, killed after `kill_after_seconds` when that is positive.
inline RunResult run_fault(const std::string& binary, const fs::path& dir, RunSetup how = {},
                           double kill_after_seconds = 0) {
  how.directory = dir.string();
  return run_isolated(binary, how, kill_after_seconds);
}

}  // namespace faults

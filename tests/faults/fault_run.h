// The scratch directories of the fault tests, and a run of a program in one
// of them: the directory is the test's, so what a killed run left in it can
// be looked at and run on again.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include <sys/stat.h>

#include "run_in_dir.h"

namespace faults {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Readable by "nobody" too, whatever the umask.
inline void spill(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  fs::permissions(path,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// Every name in the directory with the contents of its regular files ("<dir>" for others).
inline std::map<std::string, std::string> listing(const fs::path& dir) {
  std::map<std::string, std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names[entry.path().filename()] = entry.is_regular_file() && !entry.is_symlink() ? slurp(entry.path()) : "<other>";
  return names;
}

// Whether every directory on the way to `dir` lets others search it, so that
// "nobody" can reach what lies inside.
inline bool others_can_reach(const fs::path& dir) {
  for (fs::path p = fs::absolute(dir);; p = p.parent_path()) {
    struct stat status;
    if (stat(p.c_str(), &status) != 0 || !(status.st_mode & S_IXOTH)) return false;
    if (p == p.root_path()) return true;
  }
}

// Where scratch directories for "nobody" can go: the temporary directory, or a
// system one when that lies in a private place (TMPDIR under a 0700 home).
inline std::optional<fs::path> place_nobody_can_reach() {
  for (const fs::path& candidate :
       {fs::temp_directory_path(), fs::path("/tmp"), fs::path("/var/tmp"), fs::path("/dev/shm")})
    if (others_can_reach(candidate)) return candidate;
  return std::nullopt;
}

// A copy of `binary` in `dir` that "nobody" can run, whatever the umask: the build may lie in a
// place only its owner reaches.
inline fs::path copy_nobody_can_run(const fs::path& binary, const fs::path& dir) {
  const fs::path copy = dir / binary.filename();
  fs::copy_file(binary, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  return copy;
}

// A fresh directory that "nobody" can enter and read, if its parent lets it.
struct ScratchDir {
  fs::path path;
  explicit ScratchDir(const fs::path& parent = fs::temp_directory_path()) {
    std::string pattern = (parent / "circle-fault-XXXXXX").string();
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

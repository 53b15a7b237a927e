// Runs a program in a directory the test prepares, with its streams through
// pipes (so a file-size limit cannot cut the messages), optionally as the
// unprivileged user "nobody" (a read-only directory means nothing to root),
// under a file-size limit, or killed after a delay.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace faults {

namespace fs = std::filesystem;

struct FaultRun {
  bool as_nobody = false;
  long file_size_limit = -1;  // bytes; -1: unchanged
  bool ignore_file_size_signal = false;
  double kill_after_seconds = -1;  // SIGKILL after this long; -1: never
};

struct FaultResult {
  int exit_status = -1;  // 128 + signal when killed
  std::string out, err;
};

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

inline std::string drain(int descriptor) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(descriptor, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(descriptor);
  return text;
}

inline FaultResult run_fault(const std::string& binary, const fs::path& dir, const FaultRun& how) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  const passwd* nobody = how.as_nobody ? getpwnam("nobody") : nullptr;
  if (how.as_nobody && !nobody) throw std::runtime_error("no user nobody");
  const std::string dir_text = dir.string();
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    if (nobody && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) _exit(120);
    if (chdir(dir_text.c_str()) != 0) _exit(120);
    if (how.file_size_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(how.file_size_limit), static_cast<rlim_t>(how.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(120);
    }
    if (how.ignore_file_size_signal) signal(SIGXFSZ, SIG_IGN);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(121);
  }
  close(out[1]);
  close(err[1]);
  if (how.kill_after_seconds >= 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(how.kill_after_seconds));
    kill(child, SIGKILL);
  }
  FaultResult result;
  result.out = drain(out[0]);
  result.err = drain(err[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace faults

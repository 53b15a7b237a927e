#include "run_in_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

static std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

static void spill(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

RunResult run_in_dir(const std::string& binary, const RunSetup& setup, int timeout_seconds) {
  char pattern[] = "/tmp/circle-run-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  const fs::path root = pattern;
  const fs::path work = root / "work";
  fs::create_directory(work);
  for (const auto& [name, bytes] : setup.files) spill(work / name, bytes);
  for (const auto& name : setup.dirs) fs::create_directory(work / name);
  for (const auto& [name, target] : setup.links) fs::create_symlink(target, work / name);

  const std::string out_path = (root / "stdout").string();
  const std::string err_path = (root / "stderr").string();
  std::vector<std::string> argv_text{binary};
  argv_text.insert(argv_text.end(), setup.args.begin(), setup.args.end());

  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(work.c_str()) != 0) _exit(120);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (setup.file_size_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(setup.file_size_limit), static_cast<rlim_t>(setup.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(122);
    }
    if (setup.ignore_file_size_signal) signal(SIGXFSZ, SIG_IGN);
    std::vector<char*> argv;
    for (auto& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(121);
  }

  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (status == -1)
    result.exit_status = -1;
  else if (WIFEXITED(status))
    result.exit_status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.exit_status = 128 + WTERMSIG(status);

  result.out = slurp(out_path);
  result.err = slurp(err_path);
  for (const auto& entry : fs::directory_iterator(work))
    if (entry.is_regular_file() && !entry.is_symlink())
      result.files[entry.path().filename().string()] = slurp(entry.path());
  fs::remove_all(root);
  return result;
}

RunResult run_with_file(const std::string& binary, const std::string& name, const std::string& bytes) {
  RunSetup setup;
  setup.files[name] = bytes;
  return run_in_dir(binary, setup);
}

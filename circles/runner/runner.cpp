#include "circles/runner/runner.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace circles {

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void spill(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// Everything written to the pipe until its last writer closes it.
void drain(int pipe_end, std::string& text) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(pipe_end, buffer, sizeof buffer);
    if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
    else if (got == 0 || errno != EINTR) break;
  }
  close(pipe_end);
}

// Exit codes of the child before the program starts; unlike any the programs use.
const int child_setup_failed = 120, exec_failed = 121, limit_failed = 122;

// The directory the child runs in, made when the caller gave none.
fs::path work_directory(const RunSetup& setup, const fs::path& root) {
  const fs::path work = setup.directory.empty() ? root / "work" : fs::path(setup.directory);
  if (setup.directory.empty()) fs::create_directory(work);
  return work;
}

const passwd* user_to_run_as(const RunSetup& setup) {
  const passwd* nobody = setup.as_nobody ? getpwnam("nobody") : nullptr;
  if (setup.as_nobody && !nobody) throw std::runtime_error("there is no user nobody");
  return nobody;
}

void fill_work_directory(const RunSetup& setup, const fs::path& work) {
  for (const auto& [name, bytes] : setup.files) spill(work / name, bytes);
  for (const auto& [name, source] : setup.copies) {
    std::error_code no_link;
    if (setup.link_copies) fs::create_hard_link(source, work / name, no_link);
    if (!setup.link_copies || no_link) fs::copy_file(source, work / name);
  }
  for (const auto& name : setup.dirs) fs::create_directory(work / name);
  for (const auto& [name, target] : setup.links) fs::create_symlink(target, work / name);
}

// Standard input: /dev/null, or a file beside the work directory.
std::string input_path(const RunSetup& setup, const fs::path& root) {
  const std::string in_path = setup.input.empty() ? "/dev/null" : (root / "stdin").string();
  if (!setup.input.empty()) spill(in_path, setup.input);
  return in_path;
}

struct Pipes {
  int out[2], err[2];
  void close_all() const {
    for (int end : {out[0], out[1], err[0], err[1]}) close(end);
  }
};

// The child's streams go through pipes, not files: a file-size limit on the child must
// not swallow the message that reports it.
Pipes make_pipes() {
  Pipes pipes;
  if (pipe2(pipes.out, O_CLOEXEC) != 0) throw std::runtime_error(std::string("cannot make a pipe: ") + strerror(errno));
  if (pipe2(pipes.err, O_CLOEXEC) != 0) {
    close(pipes.out[0]);
    close(pipes.out[1]);
    throw std::runtime_error(std::string("cannot make a pipe: ") + strerror(errno));
  }
  return pipes;
}

// In the child, between fork and exec: system calls only, on what the parent made.
[[noreturn]] void become_program(const std::string& binary, char* const argv[], const RunSetup& setup,
                                 const std::string& in_path, const passwd* nobody, const std::string& work_path,
                                 const Pipes& pipes, pid_t parent) {
  // A group of its own, so that whatever it starts can be ended with it; and the
  // signals its parent may keep blocked for a watching thread are open again.
  if (setpgid(0, 0) != 0) _exit(child_setup_failed);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int in = open(in_path.c_str(), O_RDONLY);
  if (in < 0) _exit(child_setup_failed);
  if (nobody && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) _exit(child_setup_failed);
  // It dies with this process, even one killed by SIGKILL; set after the change of user,
  // which clears it. A parent already gone before it was set is seen by the pid.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(child_setup_failed);
  if (chdir(work_path.c_str()) != 0) _exit(child_setup_failed);
  dup2(in, 0);
  dup2(pipes.out[1], 1);
  dup2(pipes.err[1], 2);
  pipes.close_all();
  if (setup.file_size_limit >= 0) {
    const rlimit limit{static_cast<rlim_t>(setup.file_size_limit), static_cast<rlim_t>(setup.file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(limit_failed);
  }
  if (setup.ignore_file_size_signal) signal(SIGXFSZ, SIG_IGN);
  execv(binary.c_str(), argv);
  _exit(exec_failed);
}

// The child's wait status once it ends, or once it is killed at the time limit.
int wait_for(pid_t child, std::chrono::steady_clock::time_point start, double timeout_seconds,
             const std::function<void()>& waiting, bool& timed_out) {
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) break;
    if (waiting) waiting();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (timeout_seconds > 0 && elapsed > timeout_seconds) {
      kill(-child, SIGKILL);
      kill(child, SIGKILL);  // should it have left its group
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      timed_out = true;
      break;
    }
    // Short runs are the common case: poll fast at first, then gently.
    std::this_thread::sleep_for(std::chrono::milliseconds(elapsed < 0.1 ? 1 : 20));
  }
  return status;
}

void record_ending(RunResult& result, int status) {
  if (result.timed_out) {
    result.exit_status = -1;
  } else if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    result.exit_status = 128 + result.signal;
  }
}

void collect_files(RunResult& result, const fs::path& work, const RunSetup& setup) {
  for (const auto& entry : fs::directory_iterator(work)) {
    if (entry.is_regular_file() && !entry.is_symlink() && !setup.copies.count(entry.path().filename().string())) {
      result.files[entry.path().filename().string()] = slurp(entry.path());
    }
  }
}

}  // namespace

std::string temporary_directory() {
  const char* directory = getenv("TMPDIR");
  return directory && *directory ? directory : "/tmp";
}

ScratchDirectory::ScratchDirectory(Interruption* watch, const std::string& prefix) : interruption(watch) {
  if (interruption) held = interruption->hold();  // undo() keeps it for good: nothing starts after it
  const std::string directory = temporary_directory();
  std::string pattern = directory + "/" + prefix + "-" + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    throw std::runtime_error(directory + ": cannot make a temporary directory: " + strerror(errno));
  }
  path = pattern;
  // Locked for as long as this process lives, so that a later run knows it is in use.
  lock = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock >= 0) flock(lock, LOCK_EX | LOCK_NB);
  if (interruption) interruption->add_directory(path);
}

void remove_stale_directories(const std::string& prefix) {
  const std::string directory = temporary_directory();
  std::error_code error;
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    // PREFIX-PID-XXXXXX
    if (name.rfind(prefix + "-", 0) != 0 || name.size() < prefix.size() + 9) continue;
    const std::string pid_text = name.substr(prefix.size() + 1, name.size() - prefix.size() - 8);
    if (pid_text.empty() || pid_text.find_first_not_of("0123456789") != std::string::npos || pid_text.size() > 9 ||
        name[name.size() - 7] != '-') {
      continue;
    }
    struct stat status;
    if (lstat(entry->path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid()) continue;
    const pid_t owner = static_cast<pid_t>(std::stol(pid_text));
    if (owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH) continue;
    // Gone by its pid; and no process, in any pid namespace, holds its lock.
    const int lock = open(entry->path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0) continue;
    if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
      std::error_code ignored;
      fs::remove_all(entry->path(), ignored);
    }
    close(lock);
  }
}

void ScratchDirectory::release() {
  if (held.owns_lock()) held.unlock();
}

ScratchDirectory::~ScratchDirectory() {
  if (interruption && !held.owns_lock()) held.lock();
  std::error_code ignored;
  fs::remove_all(path, ignored);
  if (lock >= 0) close(lock);
  if (interruption) interruption->drop_directory(path);
}

void end_process_group(pid_t group) {
  kill(-group, SIGKILL);
  for (;;) {
    if (waitpid(-group, nullptr, 0) < 0 && errno != EINTR) break;  // ECHILD: none of them is left
  }
}

bool Interruption::undo() {
  mutex_.lock();
  if (finished_) {
    mutex_.unlock();
    return false;
  }
  // The lock is kept: the process ends after this.
  if (child_group_ > 0) end_process_group(child_group_);
  for (const std::string& directory : directories_) {
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }
  return true;
}

RunResult run_isolated(const std::string& binary, const RunSetup& setup, double timeout_seconds,
                       const std::function<void()>& waiting) {
  ScratchDirectory temporary{setup.interruption, "circle-run"};
  const fs::path root = temporary.path;
  const fs::path work = work_directory(setup, root);
  const passwd* nobody = user_to_run_as(setup);
  fill_work_directory(setup, work);
  const std::string in_path = input_path(setup, root);

  // Everything the child needs is made before the fork: after it, only system calls.
  const Pipes pipes = make_pipes();
  const std::string work_path = work.string();
  std::vector<std::string> argv_text{binary};
  argv_text.insert(argv_text.end(), setup.args.begin(), setup.args.end());
  std::vector<char*> argv;
  for (auto& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The readers start before the child, so that a thread that cannot start (no memory left)
  // fails the run before anything runs; they end when the last writer closes its end.
  RunResult result;
  std::thread out_reader, err_reader;
  try {
    out_reader = std::thread(drain, pipes.out[0], std::ref(result.out));
    err_reader = std::thread(drain, pipes.err[0], std::ref(result.err));
  } catch (const std::system_error& error) {
    close(pipes.out[1]);
    close(pipes.err[1]);
    if (out_reader.joinable()) {
      out_reader.join();
    } else {
      close(pipes.out[0]);
    }
    close(pipes.err[0]);
    throw std::runtime_error(std::string("out of memory: cannot start a thread to read it (") + error.what() + ")");
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t parent = getpid();
  pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(pipes.out[1]);
    close(pipes.err[1]);
    out_reader.join();
    err_reader.join();
    throw std::runtime_error(std::string(error == ENOMEM || error == EAGAIN ? "out of memory: " : "") +
                             "cannot start it: " + strerror(error));
  }
  if (child == 0) become_program(binary, argv.data(), setup, in_path, nobody, work_path, pipes, parent);
  setpgid(child, child);  // as the child does: the group exists before the lock is let go
  if (setup.interruption) setup.interruption->set_child(child);
  temporary.release();

  close(pipes.out[1]);
  close(pipes.err[1]);
  const int status = wait_for(child, start, timeout_seconds, waiting, result.timed_out);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  record_ending(result, status);
  // What it started and left running would hold its pipes open, and outlive the run.
  end_process_group(child);
  if (setup.interruption) {
    const auto held = setup.interruption->hold();
    setup.interruption->set_child(0);
  }
  out_reader.join();
  err_reader.join();
  collect_files(result, work, setup);
  return result;
}

}  // namespace circles

// Runs a program the way a user does: in a fresh temporary directory that holds
// just the given files, with its streams and the files it leaves collected.
// The caller's working directory is never changed.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace circles {

// What a run leaves while it is under way, so that another thread can end it at
// any moment: the process group of the child and the scratch directories. Every
// change to them happens while `hold()` is held, so `undo()` sees them whole.
class Interruption {
 public:
  std::unique_lock<std::mutex> hold() { return std::unique_lock<std::mutex>(mutex_); }
  // With hold():
  void add_directory(const std::string& path) { directories_.insert(path); }
  void drop_directory(const std::string& path) { directories_.erase(path); }
  void set_child(pid_t group) { child_group_ = group; }
  // The run is over: undo() does nothing from now on.
  void finish() {
    const auto held = hold();
    finished_ = true;
  }
  // Ends the child's whole process group, waits until its members are gone,
  // removes the directories, and keeps the lock for good: the caller exits next.
  // False, with nothing done, once finish() was called.
  bool undo();

 private:
  std::mutex mutex_;
  bool finished_ = false;
  pid_t child_group_ = 0;
  std::set<std::string> directories_;
};

// The temporary directory: TMPDIR, or /tmp when it is unset or empty.
std::string temporary_directory();

// A fresh directory PREFIX-PID-XXXXXX in the temporary directory, removed however
// the run ends. With an interruption, its lock is held from the making until
// release() (while the directory is filled and the child started), and taken
// again to remove it.
struct ScratchDirectory {
  ScratchDirectory(Interruption* interruption, const std::string& prefix);
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();
  void release();
  Interruption* interruption;
  std::unique_lock<std::mutex> held;
  std::string path;
  int lock = -1;  // the directory, locked while it is in use
};
// Removes the scratch directories of this user with `prefix` in the temporary directory
// that a run killed before it could remove them left behind: those whose process is gone
// and whose lock is free.
void remove_stale_directories(const std::string& prefix);

// Kills every process of the group and reaps those that are this process's
// children (the leader, and orphans when this process is a subreaper).
void end_process_group(pid_t group);

struct RunSetup {
  std::map<std::string, std::string> files;   // name -> exact bytes
  std::map<std::string, std::string> copies;  // name -> a file copied in, not collected afterwards
  // Copies as hard links where the file system allows: no bytes copied, but what the program
  // writes into one reaches its source, which the caller checks.
  bool link_copies = false;
  std::vector<std::string> dirs;             // names to create as directories
  std::map<std::string, std::string> links;  // name -> symlink target
  std::vector<std::string> args;             // extra arguments (the circle programs ignore them)
  long file_size_limit = -1;                 // bytes (ulimit -f); -1: unchanged
  bool ignore_file_size_signal = false;      // SIGXFSZ ignored: an oversized write fails with EFBIG
  std::string input;                         // standard input; empty: /dev/null
  std::string directory;                 // run in this directory, which the caller made and keeps; empty: a fresh one
  bool as_nobody = false;                // drop to the user "nobody" first: a read-only directory binds root too
  Interruption* interruption = nullptr;  // registers the child and the directory while the run is under way
};

struct RunResult {
  int exit_status = -1;  // exit code; 128 + signal when killed; -1 on timeout (killed at the limit)
  std::string out;
  std::string err;
  std::map<std::string, std::string> files;  // every regular file left behind
  bool timed_out = false;                    // stopped after the time limit
  int signal = 0;                            // the signal that ended it, 0 when none
  double seconds = 0;                        // wall time from the start to the end
};

// The child leads a process group of its own; at the time limit, and once it
// has ended, whatever is left of that group is killed.
// timeout_seconds <= 0: no limit. `waiting` is called now and then while the child runs.
// Throws std::runtime_error when the directory, its files or the child cannot be made.
RunResult run_isolated(const std::string& binary, const RunSetup& setup, double timeout_seconds,
                       const std::function<void()>& waiting = {});

}  // namespace circles

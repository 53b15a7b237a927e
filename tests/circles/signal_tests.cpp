// circles ended by a signal, and programs that leave processes behind: the whole
// process is run, and afterwards no scratch directory and no process of the programs
// may be left. A stand-in program says through a FIFO that it has started (its own
// pid and its child's), so each signal arrives while the program runs: no sleeps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "programs.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory with a private temporary directory inside, and a FIFO.
struct Scene {
  fs::path dir;
  Scene() {
    std::string pattern = (fs::temp_directory_path() / "circles-signal-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    fs::create_directory(dir / "tmp");
    fs::create_directories(dir / "bin" / "wrapcircle");
    mkfifo((dir / "started").c_str(), 0600);
    std::ofstream(dir / "p.txt") << "3\n0 0\n4 0\n2 3\n";
  }
  ~Scene() { fs::remove_all(dir); }
  // The stand-in wrapcircle: starts a child that would outlive it, reports both pids, then `then`.
  void program(const std::string& then) const {
    const fs::path script = dir / "bin" / "wrapcircle" / "wrapcircle";
    std::ofstream(script) << "#!/bin/sh\nsleep 300 &\necho \"$$ $!\" > '" << (dir / "started").string() << "'\n"
                          << then << "\n";
    chmod(script.c_str(), 0755);
  }
  std::vector<std::string> left_in_tmp() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "tmp")) names.push_back(entry.path().filename());
    return names;
  }
  std::string read(const char* name) const {
    std::ifstream in(dir / name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// circles in the scene's directory with TMPDIR inside it; standard error on a
// terminal when `terminal` gets its master side.
pid_t start_circles(const Scene& scene, const std::vector<std::string>& args, int* terminal,
                    const char* tmpdir = nullptr) {
  int master = -1, slave = -1;
  if (terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  std::vector<std::string> words{CIRCLES_BIN};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string tmp = "TMPDIR=" + (tmpdir ? std::string(tmpdir) : (scene.dir / "tmp").string());
  const std::string out = (scene.dir / "out").string(), err = (scene.dir / "err").string();
  const std::string dir = scene.dir.string();
  const pid_t pid = fork();
  if (pid == 0) {
    putenv(const_cast<char*>(tmp.c_str()));
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = slave >= 0 ? slave : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    if (master >= 0) close(master);
    execv(CIRCLES_BIN, argv.data());
    _exit(127);
  }
  if (terminal) {
    close(slave);
    *terminal = master;
  }
  return pid;
}

// The two pids the stand-in reports once it has started (it blocks until read).
std::vector<pid_t> started_pids(const Scene& scene) {
  const int fifo = open((scene.dir / "started").c_str(), O_RDWR);  // O_RDWR: never blocks here
  pollfd ready{fifo, POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 120000), 1) << "the stand-in never started";  // a safety net, not a timing
  char text[64] = {};
  EXPECT_GT(read(fifo, text, sizeof text - 1), 0);
  close(fifo);
  std::istringstream words(text);
  std::vector<pid_t> pids;
  for (pid_t pid; words >> pid;) pids.push_back(pid);
  EXPECT_EQ(pids.size(), 2u) << text;
  return pids;
}

// Everything written to the terminal until its last writer has gone.
std::string read_terminal(int master, const std::string& until = "") {
  std::string text;
  char buffer[256];
  while (until.empty() || text.find(until) == std::string::npos) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO once circles has ended
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

int exit_status_of(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

void expect_gone(const std::vector<pid_t>& pids) {
  for (const pid_t pid : pids) {
    EXPECT_EQ(kill(pid, 0), -1) << "process " << pid << " is left";
    EXPECT_EQ(errno, ESRCH);
  }
}

TEST(CirclesSignals, EachEndsTheProgramsGroupAndRemovesTheScratchDirectories) {
  const struct {
    int signal;
    bool terminal;
  } cases[] = {{SIGINT, true}, {SIGTERM, false}, {SIGHUP, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    Scene scene;
    scene.program("wait");
    int master = -1;
    const pid_t circles = start_circles(scene, {"p.txt", "--bin", (scene.dir / "bin").string(), "--only", "wrapcircle"},
                                        c.terminal ? &master : nullptr);
    ASSERT_GT(circles, 0);
    const std::vector<pid_t> pids = started_pids(scene);
    // On a terminal the progress line shows once the program has run a second.
    const std::string before = c.terminal ? read_terminal(master, "circles: running wrapcircle... ") : "";
    EXPECT_EQ(scene.left_in_tmp().size(), 2u) << "the point file's and the program's directories";
    kill(circles, c.signal);
    EXPECT_EQ(exit_status_of(circles), 128 + c.signal);
    expect_gone(pids);
    EXPECT_EQ(scene.left_in_tmp(), std::vector<std::string>{});
    EXPECT_EQ(scene.read("out"), "") << "no table for an interrupted run";
    if (c.terminal) {
      const std::string text = before + read_terminal(master);
      close(master);
      EXPECT_EQ(text.substr(0, 30), "\rcircles: running wrapcircle..") << text;
      EXPECT_EQ(text.back(), '\n') << "the progress line is ended";
      EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
    } else {
      EXPECT_EQ(scene.read("err"), "");
    }
  }
}

// At the time limit, and when a program ends but leaves a child behind, the whole group goes:
// circles does not wait for the child (sleep 300) to end by itself.
TEST(CirclesSignals, WhatAProgramLeavesRunningIsEnded) {
  const struct {
    const char* then;
    std::vector<std::string> more;
    const char* row;
  } cases[] = {
      {"wait", {"--timeout", "1"}, "wrapcircle    stopped after 1 s without a result\n"},
      {"echo 'wrapcircle: gone' >&2; exit 1", {}, "wrapcircle    exit 1: wrapcircle: gone\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.then);
    Scene scene;
    scene.program(c.then);
    std::vector<std::string> args{"p.txt", "--bin", (scene.dir / "bin").string(), "--only", "wrapcircle", "--quiet"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const pid_t circles = start_circles(scene, args, nullptr);
    ASSERT_GT(circles, 0);
    const std::vector<pid_t> pids = started_pids(scene);
    EXPECT_EQ(exit_status_of(circles), 3);
    expect_gone(pids);
    EXPECT_EQ(scene.left_in_tmp(), std::vector<std::string>{});
    const std::string out = scene.read("out");
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), c.row) << out;
    EXPECT_EQ(scene.read("err"), "");
  }
}

// SIGKILL leaves circles no moment to clean up: the program dies with it all the same, and
// the next run removes the scratch directories it left, but none of a run still under way.
TEST(CirclesSignals, AKilledRunLeavesNoProgramAndTheNextRunItsDirectories) {
  Scene scene;
  scene.program("wait");
  const std::vector<std::string> args{"p.txt", "--bin", (scene.dir / "bin").string(), "--only", "wrapcircle"};
  const pid_t killed = start_circles(scene, args, nullptr);
  ASSERT_GT(killed, 0);
  const std::vector<pid_t> pids = started_pids(scene);
  ASSERT_EQ(scene.left_in_tmp().size(), 2u);
  // A directory of a live run by the same name pattern, which must stay.
  const std::string live = "circle-run-" + std::to_string(getpid()) + "-abcdef";
  fs::create_directory(scene.dir / "tmp" / live);
  kill(killed, SIGKILL);
  EXPECT_EQ(exit_status_of(killed), 1000 + SIGKILL);
  // The program gets SIGKILL as its parent dies; init reaps it. A safety net, not a timing.
  for (int i = 0; i < 12000 && kill(pids[0], 0) == 0; ++i) usleep(10000);
  expect_gone({pids[0]});
  kill(pids[1], SIGKILL);  // what the program started is its own, and outlives it
  EXPECT_EQ(scene.left_in_tmp().size(), 3u);
  const pid_t next =
      start_circles(scene, {"p.txt", "--only", "program", "--bin", (scene.dir / "none").string()}, nullptr);
  EXPECT_EQ(exit_status_of(next), 3);
  EXPECT_EQ(scene.left_in_tmp(), std::vector<std::string>{live});
}

// The temporary directory: TMPDIR, /tmp when empty; one that cannot be used is named.
TEST(CirclesSignals, TheTemporaryDirectoryIsNamedWhenItCannotBeUsed) {
  const struct {
    const char* tmpdir;
    int status;
    const char* err;
  } cases[] = {
      {"", 3, ""},  // /tmp, and no program found there
      {"/nonexistent", 1, "circles: /nonexistent: cannot make a temporary directory: No such file or directory\n"},
      {"p.txt", 1, "circles: p.txt: cannot make a temporary directory: Not a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpdir);
    Scene scene;
    const pid_t circles =
        start_circles(scene, {"p.txt", "--only", "program", "--bin", (scene.dir / "none").string()}, nullptr, c.tmpdir);
    EXPECT_EQ(exit_status_of(circles), c.status);
    EXPECT_EQ(scene.read("err"), c.err);
    if (c.status == 1) {
      EXPECT_EQ(scene.read("out"), "");
    }
  }
}

}  // namespace

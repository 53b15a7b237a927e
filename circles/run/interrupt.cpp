#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "circles/run/run.h"

namespace circles {

namespace {

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

SignalWatch::SignalWatch(Interruption& interruption) : interruption_(interruption) {
  // Blocked here, before any other thread exists, so every thread inherits the mask
  // and the signals reach only the descriptor below.
  const sigset_t set = ending_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signals_ = signalfd(-1, &set, SFD_CLOEXEC);
  finished_ = eventfd(0, EFD_CLOEXEC);
  try {
    if (signals_ < 0 || finished_ < 0) throw std::system_error(errno, std::generic_category());
    watcher_ = std::thread([this] { watch(); });
  } catch (const std::system_error&) {
    // No watcher: the signals keep their default action and end circles at once, which may then
    // leave its scratch directories behind; the rest of the run is as ever.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

SignalWatch::~SignalWatch() {
  interruption_.finish();
  if (!watcher_.joinable()) {
    if (signals_ >= 0) close(signals_);
    if (finished_ >= 0) close(finished_);
    return;
  }
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(finished_, &one, sizeof one);  // a full counter wakes it too
  watcher_.join();
  close(signals_);
  close(finished_);
}

void SignalWatch::watch() {
  for (;;) {
    pollfd fds[2] = {{signals_, POLLIN, 0}, {finished_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    signalfd_siginfo info{};
    if (read(signals_, &info, sizeof info) != sizeof info) continue;
    if (!interruption_.undo()) return;  // the run has finished: it ends as it is
    end_progress_line();
    _exit(128 + static_cast<int>(info.ssi_signo));
  }
}

}  // namespace circles

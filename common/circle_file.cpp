#include "circle_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits.h>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace common {

namespace {

bool write_all(int file, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(file, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return false;
    if (wrote == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

WriteOutcome failed(WriteStep step, int error) { return {step, error}; }

// Follows symbolic links to the file they finally name, which need not exist.
// Past the system's limit of links the name is left as it is, and the open
// that follows reports the loop.
std::string final_target(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0) return path;
    std::string next(target, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (next.front() != '/' && slash != std::string::npos) next = path.substr(0, slash + 1) + next;
    path = next;
  }
  return path;
}

WriteOutcome write_in_place(const std::string& path, const std::string& text) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (file < 0) return failed(WriteStep::create, errno);
  const bool written = write_all(file, text);
  const int write_error = errno;
  if (!written) {
    ::close(file);
    return failed(WriteStep::write, write_error);
  }
  if (::close(file) != 0) return failed(WriteStep::write, errno);
  return {};
}

// A name no other run uses at the same moment; O_EXCL settles any clash.
std::string temporary_name(const std::string& path, unsigned attempt) {
  const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return directory + "." + base + "." + std::to_string(::getpid()) + "." +
         std::to_string((ticks + attempt) % 1000000007) + ".tmp";
}

}  // namespace

WriteOutcome write_circle_file(const std::string& name, const std::string& text) {
  const std::string path = final_target(name);
  struct stat status {};
  const bool exists = ::stat(path.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) return write_in_place(path, text);
  // A file the user may not write stays refused, as a plain open would refuse it.
  if (exists && ::access(path.c_str(), W_OK) != 0) return failed(WriteStep::create, errno);

  std::string temporary;
  int file = -1;
  for (unsigned attempt = 0; file < 0 && attempt < 100; ++attempt) {
    temporary = temporary_name(path, attempt);
    file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (file < 0 && errno != EEXIST) break;
  }
  if (file < 0) {
    const int create_error = errno;
    if (exists) return write_in_place(path, text);  // the directory refuses new files, the file is writable
    return failed(WriteStep::create, create_error);
  }

  const bool written = write_all(file, text) && ::fsync(file) == 0;
  int error = errno;
  const bool closed = ::close(file) == 0;
  if (written && !closed) error = errno;
  if (written && closed && ::rename(temporary.c_str(), path.c_str()) == 0) return {};
  if (written && closed) error = errno;
  ::unlink(temporary.c_str());
  return failed(WriteStep::write, error);
}

}  // namespace common

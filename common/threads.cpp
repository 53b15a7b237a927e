#include "threads.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace common {

namespace {

// The cgroup (version 2) the process runs in, from /proc/self/cgroup: "0::/path".
std::string own_cgroup() {
  std::ifstream file("/proc/self/cgroup");
  std::string line;
  while (std::getline(file, line))
    if (line.rfind("0::", 0) == 0) return line.substr(3);
  return "";
}

// The processors that a quota "QUOTA PERIOD" in cpu.max allows, rounded up; 0
// for "max" or none. Every cgroup from the process's own up to the root may
// set one, and the smallest holds.
unsigned quota_processors() {
  std::string group = own_cgroup();
  unsigned least = 0;
  for (;;) {
    std::ifstream file("/sys/fs/cgroup" + group + "/cpu.max");
    std::string quota_text;
    long long period = 0;
    if (file >> quota_text >> period && quota_text != "max" && period > 0) {
      long long quota = 0;
      const auto parsed = std::from_chars(quota_text.data(), quota_text.data() + quota_text.size(), quota);
      if (parsed.ec == std::errc() && quota > 0) {
        const auto processors = static_cast<unsigned>(std::min<long long>((quota + period - 1) / period, max_threads));
        least = least == 0 ? processors : std::min(least, processors);
      }
    }
    if (group.empty() || group == "/") break;
    const std::size_t slash = group.rfind('/');
    group = slash == std::string::npos || slash == 0 ? "" : group.substr(0, slash);
  }
  return least;
}

}  // namespace

unsigned available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  unsigned count = 0;
  if (sched_getaffinity(0, sizeof set, &set) == 0) count = static_cast<unsigned>(CPU_COUNT(&set));
  if (count == 0) count = std::max(1u, std::thread::hardware_concurrency());
  if (const unsigned quota = quota_processors(); quota > 0) count = std::min(count, quota);
  return std::max(1u, count);
}

unsigned thread_count(const char* setting, unsigned available) {
  if (setting != nullptr) {
    const std::string_view text(setting);
    unsigned value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec == std::errc() && parsed.ptr == text.data() + text.size() && value >= 1 && value <= max_threads)
      return value;
  }
  return std::clamp(available, 1u, max_useful_threads);
}

RunOptions run_options_from_environment() {
  RunOptions options;
  options.threads = thread_count(std::getenv("CIRCLES_THREADS"), available_processors());
  return options;
}

void for_each_range(unsigned parts, std::int64_t begin, std::int64_t end,
                    const std::function<void(unsigned index, std::int64_t start, std::int64_t stop)>& part) {
  parts = std::max(1u, parts);
  const std::int64_t size = std::max<std::int64_t>(0, end - begin);
  const auto bound = [&](unsigned index) { return begin + size * index / parts; };
  std::vector<std::exception_ptr> failures(parts);
  const auto run = [&](unsigned index) {
    try {
      part(index, bound(index), bound(index + 1));
    } catch (...) {
      failures[index] = std::current_exception();
    }
  };
  // A part whose thread cannot start runs on the caller's.
  std::vector<std::thread> helpers;
  unsigned started = 1;
  try {
    for (; started < parts; ++started) helpers.emplace_back(run, started);
  } catch (const std::system_error&) {
  }
  run(0);
  for (unsigned index = started; index < parts; ++index) run(index);
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace common

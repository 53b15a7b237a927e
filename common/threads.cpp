/*
 * Works out how many threads a run may use and spreads index ranges over them. The count is the
 * environment setting if that is valid, else the CPU affinity cut down by the smallest cgroup
 * quota; in the quota functions 0 stands for no limit and must be kept out of a minimum.
 * for_each_range runs its parts on Thread objects, which own their mapped stacks, and joins them
 * before it returns because their bodies refer to its local variables.
 */
#include "threads.h"

#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace common {

namespace {

// The process's cgroup paths, from /proc/self/cgroup: that of the v2 tree
// ("0::/path") and that of the v1 tree with the cpu controller
// ("4:cpu,cpuacct:/path"); the root where a line is missing.
struct OwnCgroups {
  std::string v2, v1_cpu;
};

OwnCgroups own_cgroups(const std::string& root) {
  std::ifstream file(root + "/proc/self/cgroup");
  OwnCgroups own;
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    // The added commas let a whole name be searched for: "4:cpu,cpuacct:/a" gives ",cpu,cpuacct,",
    // which matches, while a line with only cpuset or cpuacct does not.
    const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
    if (line.rfind("0::", 0) == 0) own.v2 = line.substr(second + 1);
    else if (controllers.find(",cpu,") != std::string::npos) own.v1_cpu = line.substr(second + 1);
  }
  return own;
}

// The processors a quota of `quota` in each `period` allows, rounded up; 0
// for no quota (v1 writes -1).
unsigned quota_over_period(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return 0;
  // A quota of 150000 in a period of 100000 gives 1 and a remainder, so 2. The cap is applied in
  // long long, before the cast could cut off high bits.
  return static_cast<unsigned>(std::min<long long>(quota / period + (quota % period != 0), max_threads));
}

// v2: "QUOTA PERIOD", or "max PERIOD" for none.
unsigned cpu_max(const std::string& group) {
  std::ifstream file(group + "/cpu.max");
  std::string quota_text;
  long long quota = 0, period = 0;
  if (!(file >> quota_text >> period) || quota_text == "max") return 0;
  const auto parsed = std::from_chars(quota_text.data(), quota_text.data() + quota_text.size(), quota);
  return parsed.ec == std::errc() ? quota_over_period(quota, period) : 0;
}

unsigned cfs_quota(const std::string& group) {
  std::ifstream quota_file(group + "/cpu.cfs_quota_us"), period_file(group + "/cpu.cfs_period_us");
  long long quota = 0, period = 0;
  if (!(quota_file >> quota) || !(period_file >> period)) return 0;
  return quota_over_period(quota, period);
}

// The smallest quota of `group` and the groups above it in the tree mounted at `mount`.
unsigned least_quota(const std::string& mount, std::string group, unsigned (*quota)(const std::string&)) {
  unsigned least = 0;
  for (;;) {
    if (const unsigned processors = quota(mount + group); processors > 0)
      least = least == 0 ? processors : std::min(least, processors);
    if (group.empty() || group == "/") return least;
    const std::size_t slash = group.rfind('/');
    // From "/a/b" the walk goes to "/a" and then to "", the mount itself, where it ends.
    group = slash == std::string::npos || slash == 0 ? "" : group.substr(0, slash);
  }
}

// ThreadSanitizer keeps a thread's state in its static TLS, which glibc puts
// at the top of a stack the caller gives: some 900 KiB more.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CIRCLES_THREAD_SANITIZER
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(CIRCLES_THREAD_SANITIZER)
constexpr std::size_t sanitizer_stack_size = std::size_t{2} << 20;
#else
constexpr std::size_t sanitizer_stack_size = 0;
#endif

void* run_thread_body(void* body) {
  const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
  try {
    (*owned)();
  } catch (...) {
    std::terminate();  // as std::thread does
  }
  return nullptr;
}

}  // namespace

unsigned quota_processors(const std::string& root) {
  const OwnCgroups own = own_cgroups(root);
  unsigned least = 0;
  const auto take = [&](unsigned processors) {
    if (processors > 0) least = least == 0 ? processors : std::min(least, processors);
  };
  take(least_quota(root + "/sys/fs/cgroup", own.v2, cpu_max));
  // v1 mounts the cpu controller with cpuacct, and links cpu to it, or alone as cpu.
  for (const char* mount : {"/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpu"})
    take(least_quota(root + mount, own.v1_cpu, cfs_quota));
  return least;
}

unsigned available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  unsigned count = 0;
  if (sched_getaffinity(0, sizeof set, &set) == 0) count = static_cast<unsigned>(CPU_COUNT(&set));
  // The affinity call can fail where the machine has more processors than cpu_set_t holds, and
  // hardware_concurrency may answer 0 when it does not know.
  if (count == 0) count = std::max(1u, std::thread::hardware_concurrency());
  if (const unsigned quota = quota_processors(); quota > 0) count = std::min(count, quota);
  return std::max(1u, count);
}

unsigned thread_count(const char* setting, unsigned available) {
  if (setting != nullptr) {
    const std::string_view text(setting);
    unsigned value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    // The pointer test turns away trailing characters: "8x" parses as 8 but stops early. Like "0"
    // or "257", it falls through to the default.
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

void share_malloc_arena() { mallopt(M_ARENA_MAX, 1); }

Thread::Thread(std::function<void()> body, std::size_t stack_size) {
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages and adds one for the guard: with pages of 4096 and no sanitizer,
  // 2097152 bytes become 2101248.
  const std::size_t bytes =
      (std::max<std::size_t>(stack_size, PTHREAD_STACK_MIN) + sanitizer_stack_size + 2 * page - 1) / page * page;
  void* const stack = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) throw std::bad_alloc();
  mprotect(stack, page, PROT_NONE);  // an overflow faults instead of writing below the stack
  pthread_attr_t attributes;
  int error = pthread_attr_init(&attributes);
  if (error == 0) {
    error = pthread_attr_setstack(&attributes, stack, bytes);
    if (error == 0) error = pthread_create(&handle_, &attributes, run_thread_body, owned.get());
    pthread_attr_destroy(&attributes);
  }
  // No destructor runs for an object whose constructor throws, so the mapping is released here;
  // owned still holds the body and frees it.
  if (error != 0) {
    munmap(stack, bytes);
    if (error == ENOMEM) throw std::bad_alloc();
    throw std::system_error(error, std::generic_category(), "cannot start a thread");
  }
  owned.release();  // the thread owns it now
  joinable_ = true;
  stack_ = stack;
  stack_bytes_ = bytes;
}

// The source is left with nothing to join or unmap, so its destructor does nothing and the thread
// keeps one owner.
Thread::Thread(Thread&& other) noexcept
    : handle_(other.handle_),
      joinable_(std::exchange(other.joinable_, false)),
      stack_(std::exchange(other.stack_, nullptr)),
      stack_bytes_(other.stack_bytes_) {}

void Thread::join() {
  if (joinable_) pthread_join(handle_, nullptr);
  joinable_ = false;
  // The thread runs on this memory until pthread_join returns, so the join must come first. The
  // cleared fields make a second call, such as the destructor's, do nothing.
  if (stack_ != nullptr) munmap(stack_, stack_bytes_);
  stack_ = nullptr;
}

void for_each_range(unsigned parts, std::int64_t begin, std::int64_t end,
                    const std::function<void(unsigned index, std::int64_t start, std::int64_t stop)>& part) {
  parts = std::max(1u, parts);
  const std::int64_t size = std::max<std::int64_t>(0, end - begin);
  // Neighbouring parts share a bound, so no index is skipped or done twice: 10 items in 3 parts
  // split at 0, 3, 6 and 10. With fewer items than parts some ranges are empty, yet part is still
  // called for them. size times parts must fit in 64 bits.
  const auto bound = [&](unsigned index) { return begin + size * index / parts; };
  std::vector<std::exception_ptr> failures(parts);
  const auto run = [&](unsigned index) {
    try {
      part(index, bound(index), bound(index + 1));
    } catch (...) {
      // Kept in the part's own slot, so no lock is needed; let out of a helper thread, the
      // exception would end the process.
      failures[index] = std::current_exception();
    }
  };
  // A part whose thread cannot start runs on the caller's.
  std::vector<Thread> helpers;
  unsigned started = 1;
  try {
    helpers.reserve(parts - 1);
    // started grows only after a thread has been created, so when one throws it names the first
    // part still to run. It is captured by value because the loop changes it.
    for (; started < parts; ++started) helpers.emplace_back([&run, started] { run(started); }, part_stack_size);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  run(0);
  for (unsigned index = started; index < parts; ++index) run(index);
  for (Thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace common

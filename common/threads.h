// How many threads a run may use, and the split of an index range over them.
// The one-thread run is the reference: every parallel path writes its bytes.
#pragma once

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace common {

inline constexpr std::size_t default_chunk_size = std::size_t{1} << 20;
// Below this many bytes a file is read on one thread: measured on a busy
// machine, threads started, their buffers and the handing over of chunks cost
// about what they save up to some 16 MB (800,000 points).
inline constexpr std::uint64_t default_parallel_from = std::uint64_t{16} << 20;
// More threads than this did not shorten a run of 20 million points (measured
// on 15 processors): the one thread that takes the chunks in order and the
// sequential steps between the parallel ones set the pace.
inline constexpr unsigned max_useful_threads = 8;
// The most CIRCLES_THREADS may ask for.
inline constexpr unsigned max_threads = 256;

// What a core may spread over threads; a test sets every field.
struct RunOptions {
  unsigned threads = 1;
  std::size_t chunk_size = default_chunk_size;          // the bytes of the file one parse task takes
  std::uint64_t parallel_from = default_parallel_from;  // smaller files are read on one thread
  // A chunk that finds no place to cut within this many bytes sends the run
  // back to the one-thread path, so that memory stays bounded per thread.
  std::size_t longest_chunk = 4 * default_chunk_size;
};

// Below this many points a pass over them stays on one thread: about the
// points of a file of options.parallel_from bytes.
inline std::int64_t fewest_points_for_threads(const RunOptions& options) {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(options.parallel_from / 16, INT32_MAX));
}

// The processors that the CPU quotas of the process's cgroups allow, rounded
// up: cgroup v2 cpu.max and v1 cpu.cfs_quota_us over cpu.cfs_period_us, in
// every group from its own up to the root; the smallest holds. 0 where none
// is set. The files are looked up under `root` ("" is the machine's own).
unsigned quota_processors(const std::string& root = "");

// Below this many items a step that costs much per item (a sort, an exact
// hull, a wrap over hull candidates) stays on one thread; from it on, threads
// pay even where the file is too small to be read on several.
inline std::int64_t fewest_items_for_threads(const RunOptions& options) {
  return std::min<std::int64_t>(fewest_points_for_threads(options), std::int64_t{1} << 17);
}

// How many processors the process may run on: its CPU affinity, cut down by
// a cgroup CPU quota when one is set. At least 1.
unsigned available_processors();

// The thread count for a setting of CIRCLES_THREADS (null when unset): a
// number from 1 to max_threads stands; anything else, or no setting, gives
// what the process may use, at most max_useful_threads.
unsigned thread_count(const char* setting, unsigned available);

// The options of a run started from the command line: the thread count from
// the environment, the rest as default.
RunOptions run_options_from_environment();

// At a program's start, before any thread: every thread allocates from the
// one malloc arena. glibc gives each new thread an arena of its own, 64 MiB of
// address space apiece, which a memory limit counts though the workers hold a
// few chunks each and allocate again only when a chunk outgrows its buffers.
void share_malloc_arena();

// A thread with a stack of `stack_size` bytes, joined when it goes; the
// default stack is RLIMIT_STACK's (8 MiB of address space), far more than a
// worker needs. The stack is its own mapping, unmapped once the thread has
// ended: glibc would keep the stacks of ended threads for later ones, which
// a run that goes on on one thread does not start. Throws std::system_error
// when the thread cannot start and std::bad_alloc when memory for it runs out.
class Thread {
 public:
  Thread(std::function<void()> body, std::size_t stack_size);
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&&) = delete;
  ~Thread() { join(); }
  void join();

 private:
  pthread_t handle_{};
  bool joinable_ = false;
  void* stack_ = nullptr;
  std::size_t stack_bytes_ = 0;  // with the guard page below the stack
};

// The stack of a part of for_each_range: room for the exact arithmetic of a
// part of the judge's, still a quarter of the default.
inline constexpr std::size_t part_stack_size = std::size_t{2} << 20;

// Calls part(index, start, stop) for `parts` consecutive ranges covering
// [begin, end) in order, each on a thread of its own (the first on the
// caller's; a part whose thread cannot start, on the caller's too). The first
// exception of a part, by index, is rethrown after all have ended.
void for_each_range(unsigned parts, std::int64_t begin, std::int64_t end,
                    const std::function<void(unsigned index, std::int64_t start, std::int64_t stop)>& part);

}  // namespace common

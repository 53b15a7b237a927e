// How many threads a run may use, and the split of an index range over them.
// The one-thread run is the reference: every parallel path writes its bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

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

// Calls part(index, start, stop) for `parts` consecutive ranges covering
// [begin, end) in order, each on a thread of its own (the first on the
// caller's). The first exception of a part, by index, is rethrown after all have ended.
void for_each_range(unsigned parts, std::int64_t begin, std::int64_t end,
                    const std::function<void(unsigned index, std::int64_t start, std::int64_t stop)>& part);

}  // namespace common

// Work over [0, n) split into contiguous parts, a thread each. Each caller combines the parts'
// results in part order, so that any number of parts gives what one part over [0, n) gives.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "threads.h"

// As many parts as `threads` asks (0: the machine's cores, up to 8), one below a size where
// starting threads would cost more than they save.
inline unsigned part_count(size_t n, unsigned threads) {
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  return n < (size_t{1} << 18) ? 1 : threads;
}

// f(part, begin, end) for every part, part 0 in the calling thread; the first exception of a
// part is rethrown once all have ended.
template <typename F>
void in_parts(size_t n, unsigned parts, F f) {
  common::for_each_range(parts, 0, static_cast<std::int64_t>(n),
                         [&](unsigned part, std::int64_t begin, std::int64_t end) {
                           f(part, static_cast<size_t>(begin), static_cast<size_t>(end));
                         });
}

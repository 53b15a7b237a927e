// A core run on several threads must write what its one-thread run writes:
// the same circle text, or the same message, exit status and stream. The
// chunks are made small, so that their ends fall inside tokens, between a CR
// and its LF, at a Ctrl-Z and on the count's line; reads come in pieces that
// end elsewhere again.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "byte_source.h"
#include "run_error.h"
#include "threads.h"

namespace threads_test {

inline constexpr unsigned thread_counts[] = {2, 3, 7, 16};

// Everything of an outcome that reaches the user.
inline std::string written(const common::RunOutcome& outcome) {
  if (!outcome.error) return "circle: " + outcome.circle_text;
  const common::RunError& error = *outcome.error;
  return "error: " + error.message("PROGRAM") + " status " + std::to_string(error.exit_status) +
         (error.stream == common::Stream::standard_output ? " on stdout" : " on stderr");
}

// Options that take the chunked path for any file, with chunks of `chunk` bytes.
inline common::RunOptions small_chunks(unsigned threads, std::size_t chunk) {
  common::RunOptions options;
  options.threads = threads;
  options.chunk_size = chunk;
  options.parallel_from = 0;
  options.longest_chunk = std::size_t{1} << 20;
  return options;
}

// `core` is called as core(source, options).
template <typename Core>
void expect_same_at_every_thread_count(Core core, std::string_view bytes,
                                       std::initializer_list<std::size_t> chunks = {1, 2, 5, 64}) {
  common::MemoryByteSource whole(bytes);
  const std::string reference = written(core(whole, common::RunOptions{}));
  for (const unsigned threads : thread_counts) {
    for (const std::size_t chunk : chunks) {
      common::MemoryByteSource source(bytes, 1 + (chunk + threads) % 7);
      EXPECT_EQ(written(core(source, small_chunks(threads, chunk))), reference)
          << threads << " threads, chunks of " << chunk << " bytes";
    }
  }
}

}  // namespace threads_test

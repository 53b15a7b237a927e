// streamcircle on several threads writes what it writes on one: the points
// flow to the hull in file order, from random point files and their faults,
// and where memory runs out.
#include <gtest/gtest.h>

#include <random>

#include "streamcircle.h"
#include "thread_counts.h"

using namespace streamcircle;

namespace {

TEST(StreamcircleThreads, RandomFilesAndTheirFaults) {
  threads_test::expect_same_on_random_token_files(
      [](common::ByteSource& input, const common::RunOptions& options) { return run_streamcircle(input, options); },
      false, {"\n\n", "x"});
}

TEST(StreamcircleThreads, OneThreadBytesWhenMemoryRunsOut) {
  std::mt19937 random(22);
  threads_test::expect_one_thread_bytes_when_memory_runs_out(
      [](common::ByteSource& input, const common::RunOptions& options) { return run_streamcircle(input, options); },
      threads_test::random_token_file(random, 300, false));
}

}  // namespace

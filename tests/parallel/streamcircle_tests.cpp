// streamcircle on several threads writes what it writes on one: the points
// flow to the hull in file order, from random point files and their faults.
#include <gtest/gtest.h>

#include "streamcircle.h"
#include "thread_counts.h"

using namespace streamcircle;

namespace {

common::RunOutcome run_with(common::ByteSource& input, const common::RunOptions& options) {
  return run_streamcircle(input, options);
}

TEST(StreamcircleThreads, RandomFilesAndTheirFaults) {
  const auto file = [](std::mt19937& random, int count) {
    return threads_test::random_token_file(random, count, false);
  };
  threads_test::expect_same_on_random_files(run_with, file, 6, {"\n\n", "x"});
}

}  // namespace

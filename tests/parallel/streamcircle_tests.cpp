// streamcircle on several threads writes what it writes on one: the points
// flow to the hull in file order, from random point files and their faults.
#include <gtest/gtest.h>

#include "streamcircle.h"
#include "thread_counts.h"

using namespace streamcircle;

namespace {

TEST(StreamcircleThreads, RandomFilesAndTheirFaults) {
  threads_test::expect_same_on_random_token_files(
      [](common::ByteSource& input, const common::RunOptions& options) { return run_streamcircle(input, options); },
      false, {"\n\n", "x"});
}

}  // namespace

// farcircle on several threads writes what it writes on one: random point
// files in every token form and their faults, a stretch with no place to cut
// and memory that runs out.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "farcircle.h"
#include "thread_counts.h"

using namespace farcircle;

namespace {

TEST(FarcircleThreads, RandomFilesAndTheirFaults) {
  threads_test::expect_same_on_random_token_files(
      [](common::ByteSource& input, const common::RunOptions& options) { return run_farcircle(input, options); }, true,
      {"08"});  // 0, then a token 8
}

// A stretch with no place to cut, longer than a chunk may grow, sends the
// run to the one-thread path, which gives the same outcome.
TEST(FarcircleThreads, NoPlaceToCutFallsBackToOneThread) {
  const std::string long_token = "2\n1 2 3 " + std::string(5000, '4') + " 5\n";
  const std::string after_points = "1\n1 2" + std::string(5000, 'x');
  for (const std::string& file : {long_token, after_points}) {
    common::MemoryByteSource one(file);
    const std::string reference = threads_test::written(run_farcircle(one));
    common::RunOptions options = threads_test::small_chunks(3, 16);
    options.longest_chunk = 100;
    common::MemoryByteSource many(file);
    EXPECT_EQ(threads_test::written(run_farcircle(many, options)), reference);
  }
}

TEST(FarcircleThreads, OneThreadBytesWhenMemoryRunsOut) {
  std::mt19937 random(23);
  threads_test::expect_one_thread_bytes_when_memory_runs_out(
      [](common::ByteSource& input, const common::RunOptions& options) { return run_farcircle(input, options); },
      threads_test::random_token_file(random, 300, false));
}

}  // namespace

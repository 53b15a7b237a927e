// program on several threads writes what it writes on one: random point files
// with CR LF, CR and lone LF line ends, blank lines, extra tokens after a
// point, a point's y on the next line, cut short, broken by a bad token, ended
// by a Ctrl-Z or holding more points than their count, read in small chunks;
// and where memory runs out.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "program.h"
#include "thread_counts.h"

using namespace program;

namespace {

common::RunOutcome RunWith(common::ByteSource& input, const common::RunOptions& options) {
  return run_program(input, options);
}

std::string RandomFile(std::mt19937& random, int count) {
  const char* ends[] = {"\r\n", "\r\n", "\r", "\r\n\r\n", " 7 8\r\n", "\n\r\n", "\r\r\n"};
  const char* between[] = {" ", "\t", "  ", "\r\n", "\r"};  // the last two put y on the next line
  std::uniform_int_distribution<int> coordinate(-1000000, 1000000), end(0, 6), gap(0, 4);
  std::string text =
      (random() % 4 == 0 ? "\r\n " : "") + std::to_string(count) + (random() % 3 == 0 ? " 9" : "") + "\r\n";
  for (int i = 0; i < count; ++i)
    text += std::to_string(coordinate(random)) + between[gap(random)] + std::to_string(coordinate(random)) +
            ends[end(random)];
  return text;
}

TEST(ProgramThreads, RandomFilesAndTheirFaults) {
  threads_test::expect_same_on_random_files(RunWith, RandomFile, 3, {"\n", "\r"});  // a lone LF, a lone CR
  // No line end at all: the count's line takes the whole file.
  std::mt19937 random(21);
  std::string lfOnly = RandomFile(random, 100);
  for (std::size_t i = lfOnly.find('\r'); i != std::string::npos; i = lfOnly.find('\r', i)) lfOnly.erase(i, 1);
  threads_test::expect_same_at_every_thread_count(RunWith, lfOnly, {3, 256});
}

TEST(ProgramThreads, OneThreadBytesWhenMemoryRunsOut) {
  std::mt19937 random(24);
  threads_test::expect_one_thread_bytes_when_memory_runs_out(RunWith, RandomFile(random, 300));
}

}  // namespace

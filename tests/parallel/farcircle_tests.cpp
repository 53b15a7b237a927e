// farcircle on several threads writes what it writes on one: random point
// files in every token form, cut short, broken by a bad token, ended by a
// Ctrl-Z or holding more points than their count, read in small chunks.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "farcircle.h"
#include "thread_counts.h"

using namespace farcircle;

namespace {

common::RunOutcome run_with(common::ByteSource& input, const common::RunOptions& options) {
  return run_farcircle(input, options);
}

// A point file of `count` points with tokens in decimal, octal and
// hexadecimal, signs, and blanks of every kind between them.
std::string random_file(std::mt19937& random, int count) {
  const char* blanks[] = {" ", "\n", "\r\n", "\t", "  \n\n", "\v", "\f", "\r"};
  std::uniform_int_distribution<int> coordinate(-1000000, 1000000), form(0, 9), blank(0, 7);
  std::string text = std::to_string(count) + blanks[blank(random)];
  for (int i = 0; i < 2 * count; ++i) {
    const int value = coordinate(random);
    const int kind = form(random);
    char token[32];
    if (kind == 0) std::snprintf(token, sizeof token, "0x%x", static_cast<unsigned>(value & 0xffff));
    else if (kind == 1) std::snprintf(token, sizeof token, "0%o", static_cast<unsigned>(value & 0777));
    else if (kind == 2) std::snprintf(token, sizeof token, "+%d", value);
    else std::snprintf(token, sizeof token, "%d", value);
    text += token;
    text += blanks[blank(random)];
  }
  return text;
}

TEST(FarcircleThreads, RandomFilesAndTheirFaults) {
  std::mt19937 random(20);
  for (int round = 0; round < 6; ++round) {
    const int count = 1 + static_cast<int>(random() % 150);
    const std::string file = random_file(random, count);
    std::uniform_int_distribution<std::size_t> place(0, file.size());
    const std::size_t at = place(random);
    const std::string variants[] = {
        file,
        file.substr(0, at),                                     // cut short anywhere
        file.substr(0, at) + " 1.5 " + file.substr(at),         // a bad token
        file.substr(0, at) + "\x1a" + file.substr(at),          // Ctrl-Z
        file + file,                                            // more points than the count
        std::to_string(count / 2 + 1) + " " + file.substr(at),  // a count from elsewhere
        file.substr(0, at) + "08" + file.substr(at),            // 0 then a token 8
    };
    for (const std::string& variant : variants) {
      SCOPED_TRACE("round " + std::to_string(round));
      threads_test::expect_same_at_every_thread_count(run_with, variant, {3, 17, 256});
    }
  }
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

}  // namespace

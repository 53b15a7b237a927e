// wrapcircle on several threads writes what it writes on one: random point
// files of reals in every form the reader takes, with CR LF, CR and lone LF
// line ends, blank lines, words after a point, a point's y on the next line,
// cut short, broken by a bad token, ended by a Ctrl-Z or holding more points
// than their count; and point sets whose wrap and sort run on every thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "thread_counts.h"
#include "wrapcircle.h"

using namespace wrapcircle;

namespace {

common::RunOutcome run_with(common::ByteSource& input, const common::RunOptions& options) {
  return run_wrapcircle(input, options);
}

std::string random_real(std::mt19937& random) {
  std::uniform_int_distribution<int> digits(-49999999, 49999999), form(0, 7);
  const int value = digits(random);
  const std::string whole = std::to_string(value / 1000), fraction = std::to_string(std::abs(value % 1000) + 1000);
  const std::string sign = value < 0 && value / 1000 == 0 ? "-" : "";
  switch (form(random)) {
    case 0: return whole;
    case 1: return sign + whole + "." + fraction.substr(1);
    case 2: return std::to_string(value) + "e-3";
    case 3: return "." + fraction.substr(1);
    case 4: return whole + ".";
    case 5: return sign + whole + "." + fraction.substr(1) + "0000000000000000000001";  // past the short form
    default: return sign + whole + "." + fraction.substr(1);
  }
}

std::string random_file(std::mt19937& random, int count) {
  const char* ends[] = {"\r\n", "\r\n", "\r", "\r\n\r\n", " word\r\n", "\n\r\n", "\r\r\n"};
  const char* between[] = {" ", "\t", "  ", "\r\n", "\r"};  // the last two put y on the next line
  std::uniform_int_distribution<int> end(0, 6), gap(0, 4);
  std::string text =
      (random() % 4 == 0 ? "\r\n " : "") + std::to_string(count) + (random() % 3 == 0 ? " 9" : "") + "\r\n";
  for (int i = 0; i < count; ++i)
    text += random_real(random) + between[gap(random)] + random_real(random) + ends[end(random)];
  return text;
}

TEST(WrapcircleThreads, RandomFilesAndTheirFaults) {
  threads_test::expect_same_on_random_files(run_with, random_file, 3, {"\n", "\r", "1,5", "1e99999"});
  // No CR at all: the count's line takes the whole file.
  std::mt19937 random(21);
  std::string lf_only = random_file(random, 100);
  for (std::size_t i = lf_only.find('\r'); i != std::string::npos; i = lf_only.find('\r', i)) lf_only.erase(i, 1);
  threads_test::expect_same_at_every_thread_count(run_with, lf_only, {3, 256});
}

bool same_bits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// The table and the extremes themselves, bit for bit, not only the circle they give.
TEST(WrapcircleThreads, ChunksReadTheSamePoints) {
  std::mt19937 random(22);
  for (int round = 0; round < 20; ++round) {
    const std::string file = random_file(random, 1 + static_cast<int>(random() % 200));
    common::MemoryByteSource whole(file);
    WrapState one;
    read_points(one, whole);
    for (const std::size_t chunk : {2, 7, 64}) {
      common::MemoryByteSource source(file);
      WrapState many;
      many.options = threads_test::small_chunks(3, chunk);
      read_points_in_chunks(many, source);
      SCOPED_TRACE("round " + std::to_string(round) + ", chunks of " + std::to_string(chunk));
      ASSERT_EQ(many.point_count, one.point_count);
      ASSERT_EQ(many.points.size(), one.points.size());
      for (std::size_t i = 1; i < one.points.size(); ++i)
        ASSERT_TRUE(same_bits(many.points[i].x, one.points[i].x) && same_bits(many.points[i].y, one.points[i].y)) << i;
      EXPECT_EQ(many.lowest_index, one.lowest_index);
      EXPECT_EQ(many.highest_index, one.highest_index);
      EXPECT_TRUE(same_point(many.lowest, one.lowest) && same_point(many.highest, one.highest));
    }
  }
}

// Shapes whose every point is a hull vertex or near one, so that the sort,
// the exact hull and the grouping by sectors split real work over the threads.
TEST(WrapcircleThreads, HullsOfManyVertices) {
  std::mt19937 random(26);
  std::uniform_real_distribution<double> turn(0, 6.283185307179586);
  for (const int shape : {0, 1, 2}) {
    std::string text = "1000\r\n";
    for (int i = 0; i < 1000; ++i) {
      const double a = turn(random);
      char line[96];
      if (shape == 0) std::snprintf(line, sizeof line, "%.3f %.3f\r\n", 49999 * std::cos(a), 49999 * std::sin(a));
      else if (shape == 1)
        std::snprintf(line, sizeof line, "%.3f %.3f\r\n", a * 7000, a * 7000 * 0.5 + std::sin(a) * 1e-3);
      else std::snprintf(line, sizeof line, "%d %d\r\n", i % 3 == 0 ? 0 : i, i % 2 == 0 ? i / 7 : -i);
      text += line;
    }
    SCOPED_TRACE("shape " + std::to_string(shape));
    threads_test::expect_same_at_every_thread_count(run_with, text, {4096});
  }
}

}  // namespace

// Runs a core on a stress point set and checks what every run must give.
#pragma once

#include <gtest/gtest.h>

#include "point_sets.h"
#include "thread_counts.h"

namespace stress {

template <typename Core>
std::string run_core(Core core, const std::string& text) {
  common::MemoryByteSource input(text);
  const common::RunOutcome outcome = core(input);
  EXPECT_FALSE(outcome.error) << (outcome.error ? outcome.error->what : "");
  return outcome.circle_text;
}

// The circle is a well-formed line; where the program promises the smallest
// circle, it holds every point up to what its three decimals explain.
template <typename Core>
void expect_circle(Core core, const Points& points, bool trimmed, std::string_view line_end, bool encloses) {
  const std::string circle = run_core(core, point_file(points));
  EXPECT_EQ(invariants::check_circle_line(circle, trimmed, line_end), "");
  if (encloses) {
    EXPECT_EQ(invariants::count_outside(exact_points(points), circle), 0u) << circle;
  }
}

template <typename Core>
void expect_circles(Core core, const std::vector<NamedSet>& sets, bool trimmed, std::string_view line_end,
                    bool encloses) {
  for (const NamedSet& set : sets) {
    SCOPED_TRACE(set.name);
    expect_circle(core, set.points, trimmed, line_end, encloses);
  }
}

// Every edge file gives a circle that holds its points within the method's stated allowance.
template <typename Core>
void expect_within_allowance(Core core, const std::vector<std::string>& files, bool reals,
                             invariants::AngleMethodRounding rounding) {
  for (const std::string& file : files) {
    std::vector<invariants::ExactPoint> points;
    ASSERT_TRUE(invariants::parse_plain_point_file(file, reals, points)) << file;
    EXPECT_EQ(invariants::check_enclosure(points, run_core(core, file), rounding), "") << file;
  }
}

// Every set gives on several threads, in small chunks, what it gives on one;
// `core` is called as core(source, options).
template <typename Core>
void expect_same_on_threads(Core core, const std::vector<NamedSet>& sets) {
  for (const NamedSet& set : sets) {
    SCOPED_TRACE(set.name);
    threads_test::expect_same_at_every_thread_count(core, point_file(set.points), {61});
  }
}

}  // namespace stress

// libcircles through its public header only, as a consumer links it: its figures against
// `circles check` on generated sets, its doubles against the exact values, run_method against
// the programs' own runs, and its errors.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <circles/circles.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "circles/gen/gen.h"
#include "programs.h"
#include "run_in_dir.h"

namespace {

// The order is part of the expected results, since check and convex_hull answer with indices into
// this list. Points 0, 3 and 7 lie on the smallest circle: each is at squared distance 3.38 from
// (2.7, 2.7), for (1, 2) as 2.89 + 0.49.
const std::vector<circles::Point> example{{1, 2}, {2, 3}, {2, 2}, {2, 1}, {3, 4}, {3, 3}, {3, 1}, {4, 4}};

// The points of a generated point file as decimal text.
std::vector<circles::DecimalPoint> points_of(const std::string& file) {
  // Extraction skips white space, so "\r\n" line ends need no care. The coordinates stay text, so
  // a fraction such as 0.1 is not rounded to a double on the way.
  std::istringstream in(file);
  size_t n = 0;
  in >> n;
  std::vector<circles::DecimalPoint> points(n);
  for (auto& p : points) in >> p.x >> p.y;
  return points;
}

// Only for sets of whole numbers: std::stoll stops at the first character that is not a digit, so
// "2.75" would become 2 without an error.
std::vector<circles::Point> integers_of(const std::vector<circles::DecimalPoint>& text) {
  std::vector<circles::Point> points;
  for (const auto& p : text) points.push_back({std::stoll(p.x), std::stoll(p.y)});
  return points;
}

TEST(Library, TheExampleOfTheReadme) {
  const circles::Circle c = circles::smallest_circle(example);
  std::ostringstream out;
  // A stream shows six significant digits by default, hence 1.83848 here and 1.838 in r_text,
  // which has three decimals.
  out << c.x << ' ' << c.y << ' ' << c.r;
  EXPECT_EQ(out.str(), "2.7 2.7 1.83848");
  EXPECT_EQ(c.x_exact, "27/10");
  EXPECT_EQ(c.y_exact, "27/10");
  EXPECT_EQ(c.r2_exact, "169/50");
  EXPECT_EQ(c.x_text + " " + c.y_text + " " + c.r_text, "2.7 2.7 1.838");
  // A circle published as smaller than the smallest leaves (2, 1) outside.
  const circles::Verdict v = circles::check(example, "2.642857 2.785714 1.821078");
  // From this centre (2, 1) is sqrt(0.642857^2 + 1.785714^2) = 1.897904 away, 0.076826 more than
  // the radius 1.821078. The ratio is the given radius over the smallest one, 1.821078 / 1.838478.
  EXPECT_EQ(v.outside, 1u);
  EXPECT_EQ(v.outside_points, std::vector<size_t>{3});
  EXPECT_EQ(v.max_excess_text, "0.076826");
  EXPECT_EQ(v.ratio_text, "0.990536");
  EXPECT_EQ(v.hull_vertices, 5u);
  // Counterclockwise from (1, 2). Index 1, the point (2, 3), lies on the edge from (3, 4) back to
  // (1, 2) and so is no vertex.
  EXPECT_EQ(circles::convex_hull(example), (std::vector<size_t>{0, 3, 6, 7, 4}));
}

TEST(Library, TheThreeFormsOfPointsAreTheSameValues) {
  // Each of these values has an exact double, so both forms can agree to the last digit; the text
  // differs only in spelling, with an exponent and trailing zeros.
  const std::vector<circles::RealPoint> reals{{0.5, -1}, {3.25, 2}, {-1.125, 0.75}, {2, 2}};
  const std::vector<circles::DecimalPoint> text{{"0.5", "-1"}, {"3.25", "2e0"}, {"-1.125", "0.75"}, {"2.000", "2"}};
  // A RealPoint means the binary value of its double. The double written 0.1 is exactly this long
  // decimal, so the text "0.1" would give another x_exact.
  const std::vector<circles::DecimalPoint> exact{{"0.1000000000000000055511151231257827021181583404541015625", "0"},
                                                 {"0", "0"}};
  const struct {
    circles::Circle a, b;
  } cases[] = {
      {circles::smallest_circle(reals), circles::smallest_circle(text)},
      {circles::smallest_circle(std::vector<circles::RealPoint>{{0.1, 0}, {0, 0}}), circles::smallest_circle(exact)},
      // whole numbers after a value of five decimals, and before it
      {circles::smallest_circle(std::vector<circles::RealPoint>{{0.03125, 1}, {3, 4}, {-2, 0}}),
       circles::smallest_circle(std::vector<circles::DecimalPoint>{{"0.03125", "1"}, {"3", "4"}, {"-2", "0"}})},
      {circles::smallest_circle(std::vector<circles::RealPoint>{{3, 4}, {-2, 0}, {0.03125, 1}}),
       circles::smallest_circle(std::vector<circles::DecimalPoint>{{"3", "4"}, {"-2", "0"}, {"0.03125", "1"}})},
      {circles::smallest_circle(std::vector<circles::RealPoint>{{-7, 3}, {5, 1e15}}),
       circles::smallest_circle(std::vector<circles::Point>{{-7, 3}, {5, 1000000000000000}})},
  };
  // The exact values are compared as strings, so both sides must also write the same fraction in
  // the same way.
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.x_exact, c.b.x_exact);
    EXPECT_EQ(c.a.y_exact, c.b.y_exact);
    EXPECT_EQ(c.a.r2_exact, c.b.r2_exact);
    EXPECT_EQ(c.a.r, c.b.r);
  }
}

// Each double is the nearest to its exact value: no double lies closer. Checked exactly:
// for the centre against the rational, for the radius against the square of the midpoints.
void expect_nearest(const circles::Circle& c) {
  const mpq_class x(c.x_exact), y(c.y_exact), r2(c.r2_exact);
  // Half the way to the next double each side (gmpxx's expressions are made values first).
  auto half_gap = [](double v, double towards) -> mpq_class {
    // The gaps on the two sides differ at a power of two: for 1 the half gap is 2^-53 upwards and
    // 2^-54 downwards.
    return abs(mpq_class(std::nextafter(v, towards)) - mpq_class(v)) / 2;
  };
  for (const auto& [value, exact] : {std::pair{c.x, x}, std::pair{c.y, y}}) {
    // A rational cannot hold an infinity, so the value is tested before it is converted. A failure
    // here leaves this function only; the calling test goes on.
    ASSERT_TRUE(std::isfinite(value));
    // The distance has lost its sign, so it is held to the half gap on both sides. An exact tie
    // passes.
    const mpq_class off = abs(mpq_class(value) - exact);
    EXPECT_TRUE(off <= half_gap(value, HUGE_VAL) && off <= half_gap(value, -HUGE_VAL)) << value << " for " << exact;
  }
  // A radius that overflowed has no rational to compare with; the centre has been checked by then.
  if (!std::isfinite(c.r)) return;
  // The root is seldom rational, so r2 is compared with the squares of the midpoints around r. For
  // r == 0 the lower midpoint is negative and its square positive, which would reject a true zero;
  // that side is left out.
  const mpq_class r(c.r), above = r + half_gap(c.r, HUGE_VAL), below = r - half_gap(c.r, -HUGE_VAL);
  EXPECT_TRUE(r2 <= above * above && (c.r == 0 || r2 >= below * below)) << c.r << " for the root of " << r2;
}

TEST(Library, TheDoublesAreTheNearestToTheExactValues) {
  // The remainders mix the options: shape and decimals together repeat after 28 seeds. The range
  // follows the parity of the seed, so the wide range meets 0 or 2 decimals and the narrow one 1
  // or 3.
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    circles::GenOptions options;
    options.count = 20;
    options.range = seed % 2 ? 1000 : 1000000000;
    options.shape = circles::shape_names[seed % 7];
    options.decimals = static_cast<int>(seed % 4);
    options.seed = seed;
    expect_nearest(circles::smallest_circle(points_of(circles::generate_points(options))));
  }
  const double tiny = std::numeric_limits<double>::denorm_min(), big = std::numeric_limits<double>::max();
  const circles::Circle half_tiny = circles::smallest_circle(std::vector<circles::RealPoint>{{0, 0}, {tiny, 0}});
  // expect_nearest accepts either neighbour at a tie, so the choice of the even one needs its own
  // check.
  EXPECT_EQ(half_tiny.x, 0.0);  // halfway between 0 and the least subnormal: to the even one
  expect_nearest(half_tiny);
  expect_nearest(circles::smallest_circle(std::vector<circles::RealPoint>{{0, 0}, {3 * tiny, tiny}}));
  // The radius is sqrt(2) times the largest double, while the centre is exactly 0.
  const circles::Circle huge = circles::smallest_circle(std::vector<circles::RealPoint>{{-big, -big}, {big, big}});
  EXPECT_EQ(huge.x, 0.0);
  EXPECT_EQ(huge.r, HUGE_VAL);  // beyond the largest double
  const circles::Circle point = circles::smallest_circle(std::vector<circles::Point>{{INT64_MIN, INT64_MAX}});
  // INT64_MIN is -2^63, a power of two, so its double is exact.
  EXPECT_EQ(point.x, -0x1p63);
  EXPECT_EQ(point.r, 0.0);
}

// `circles check --json POINTS CIRCLE` on a generated set and a circle near its smallest one.
TEST(Library, TheSameFiguresAsCirclesCheck) {
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    circles::GenOptions options;
    options.count = static_cast<long long>(seed * 7);
    options.shape = circles::shape_names[seed % 7];
    options.decimals = static_cast<int>(seed % 3);
    options.seed = seed;
    const std::string file = circles::generate_points(options);
    const std::vector<circles::DecimalPoint> points = points_of(file);
    const circles::Circle smallest = circles::smallest_circle(points);
    // The smallest circle as three decimals show it, moved off by a few thousandths.
    const std::string circle = smallest.x_text + " " + smallest.y_text + " " +
                               std::to_string(std::max(0.0, smallest.r - 0.001 * static_cast<double>(seed % 5)));
    RunSetup setup;
    setup.files = {{"points.txt", file}, {"circle.txt", circle}};
    setup.args = {"check", "--json", "points.txt", "circle.txt"};
    const RunResult run = run_in_dir(CIRCLES_BIN, setup);
    // Statuses 0 and 1 both come with a report to compare; anything above stops the test before
    // the parser meets output that may not be JSON.
    ASSERT_LE(run.exit_status, 1) << run.err;
    const nlohmann::json tool = nlohmann::json::parse(run.out);
    const circles::Verdict v = circles::check(points, circle);
    EXPECT_EQ(v.points, tool["points"]);
    EXPECT_EQ(v.hull_vertices, tool["hull_vertices"]);
    EXPECT_EQ(v.outside, tool["outside"]);
    EXPECT_EQ(v.max_excess_text, tool["max_excess_text"]);
    // The tool writes null where the library leaves the text empty. The test for null comes first
    // because get<std::string> throws on it.
    EXPECT_EQ(v.ratio_text, tool["ratio_text"].is_null() ? "" : tool["ratio_text"].get<std::string>());
    EXPECT_EQ(v.smallest.x_text, tool["smallest"]["x_text"]);
    EXPECT_EQ(v.smallest.y_text, tool["smallest"]["y_text"]);
    EXPECT_EQ(v.smallest.r_text, tool["smallest"]["r_text"]);
    const auto& listed = tool["outside_points"];
    // The library counts points from 0 and the tool from 1, so index 3 is listed as 4. Only the
    // entries the tool lists are compared here; the totals were compared above.
    for (size_t k = 0; k < listed.size(); ++k) EXPECT_EQ(v.outside_points.at(k) + 1, listed[k]["point"]);
    // Every third seed has whole numbers, which integers_of can convert without loss.
    if (options.decimals == 0) {
      EXPECT_EQ(circles::check(integers_of(points), circle).outside_points, v.outside_points);
    }
  }
}

// In process, each program's core writes the bytes its program writes into its circle file.
TEST(Library, RunMethodGivesWhatEachProgramWrites) {
  const std::string sets[] = {
      "8\r\n1 2\r\n2 3\r\n2 2\r\n2 1\r\n3 4\r\n3 3\r\n3 1\r\n4 4\r\n",
      "4\r\n0 -3\r\n-5 0\r\n2 -2\r\n1 5\r\n",
      circles::generate_points({.count = 3000, .shape = "disk", .range = 1000000, .seed = 9}),
  };
  // The loop below walks the programs' table, so a method that only the library has would go
  // unnoticed without this count.
  ASSERT_EQ(circles::methods().size(), programs::count);
  for (const std::string& set : sets) {
    const std::vector<circles::Point> points = integers_of(points_of(set));
    for (const programs::Program& program : programs::all) {
      SCOPED_TRACE(program.name);
      const RunResult run =
          run_with_file(std::string(BUILD_DIR) + "/" + program.name + "/" + program.name, program.point_file, set);
      // Stops before files.at, which would throw if a failed run left no circle file.
      ASSERT_EQ(run.exit_status, 0) << run.err;
      EXPECT_EQ(circles::run_method(program.name, points), run.files.at(program.circle_file));
    }
  }
}

TEST(Library, ErrorsSayWhatIsWrong) {
  const std::vector<circles::Point> none;
  const std::vector<circles::RealPoint> nan{{0, 0}, {std::nan(""), 1}};
  const std::vector<circles::DecimalPoint> word{{"1", "2"}, {"3", "four"}};
  // The second y is beyond 2147483647, the largest 32-bit integer, but fits the library's own
  // points.
  const std::vector<circles::Point> wide{{0, 0}, {1, 5000000000}};
  const std::vector<circles::RealPoint> half{{0, 0.5}};
  const struct {
    // The lambdas hold the sets above by reference, so those must be declared before the table and
    // outlive it.
    std::function<void()> call;
    const char* message;
    bool method;
  } cases[] = {
      {[&] { circles::smallest_circle(none); }, "no points; at least one is needed", false},
      {[&] { circles::convex_hull(nan); }, "point at index 1: a coordinate is not finite", false},
      {[&] { circles::smallest_circle(word); }, "point at index 1: y \"four\" is not a number", false},
      {[&] { circles::check(example, "1 2"); },
       "circle: line 1: 2 numbers; a circle file holds centre x, centre y and radius", false},
      {[&] { circles::check(example, "1 2 -3"); }, "circle: line 1: the radius -3 is negative", false},
      {[&] { circles::run_method("nosuch", example); }, "no method \"nosuch\"", false},
      {[&] { circles::run_method("program", wide); },
       "program: it reads 32-bit integers, and a coordinate lies beyond them", true},
      {[&] { circles::run_method("farcircle", half); },
       "farcircle: it reads integers, and the points are not all integers", true},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // Reached only when the call returned. It records a failure without throwing, so the
      // remaining cases still run.
      ADD_FAILURE() << "no error: " << c.message;
    } catch (const circles::MethodError& error) {
      // Handlers are tried in order: a MethodError ends here and must be expected as one, and any
      // other circles::Error goes to the next handler.
      EXPECT_TRUE(c.method) << error.what();
      EXPECT_STREQ(error.what(), c.message);
    } catch (const circles::Error& error) {
      EXPECT_FALSE(c.method) << error.what();
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// Calls from several threads at once give what one call gives. The threads go first, so that
// what the library keeps for later calls is made while they run.
TEST(Library, CallsFromSeveralThreadsAtOnce) {
  std::vector<std::vector<circles::DecimalPoint>> sets;
  for (int decimals = 0; decimals < 8; ++decimals) {
    sets.push_back(points_of(circles::generate_points({.count = 500, .decimals = 2 * decimals + 1, .seed = 3})));
  }
  // Sized before the threads start: each writes only its own element and the vector never grows
  // meanwhile, so no lock is needed.
  std::vector<std::string> together(sets.size()), alone;
  std::vector<std::thread> threads;
  for (size_t i = 0; i < sets.size(); ++i) {
    // The index is captured by value because the loop changes it while the thread runs.
    threads.emplace_back([&, i] { together[i] = circles::check(sets[i], "1.5 -2 999.25").smallest.r2_exact; });
  }
  // All threads must have ended before their results are read, and before the vectors they refer
  // to go away.
  for (auto& thread : threads) thread.join();
  // The single calls go through smallest_circle, the threads through check, so the two must also
  // agree on the exact squared radius.
  for (const auto& set : sets) alone.push_back(circles::smallest_circle(set).r2_exact);
  EXPECT_EQ(together, alone);
}

}  // namespace

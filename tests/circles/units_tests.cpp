#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <random>
#include <regex>
#include <set>
#include <stdexcept>
#include <tuple>

#include "circles/gen/gen.h"
#include "circles/run/run.h"

using namespace circles;

namespace {

PointSet points_of(const std::string& text) { return parse_points(text, "p.txt"); }

std::string error_of(const std::string& text) {
  try {
    points_of(text);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no error";
}

WrittenCircle circle_of(const std::string& text) {
  WrittenCircle circle;
  EXPECT_TRUE(parse_circle_text(text, circle)) << text;
  return circle;
}

TEST(CirclesDecimal, ParsesExactly) {
  struct Case {
    const char* token;
    const char* digits;
    int scale;
  };
  const Case cases[] = {
      {"12", "12", 0},     {"-0.50", "-5", 1},
      {"+7", "7", 0},      {"1e3", "1000", 0},
      {"2.5e-3", "25", 4}, {"10e-1", "1", 0},
      {".5", "5", 1},      {"5.", "5", 0},
      {"-0", "0", 0},      {"007.250", "725", 2},
      {"1E+2", "100", 0},  {"123456789012345678901234567890.5", "1234567890123456789012345678905", 1},
  };
  for (const Case& c : cases) {
    Decimal value;
    ASSERT_EQ(parse_decimal(c.token, value), nullptr) << c.token;
    EXPECT_EQ(value.digits.get_str(), c.digits) << c.token;
    EXPECT_EQ(value.scale, c.scale) << c.token;
  }
  for (const char* bad : {"", "-", ".", "+.", "1e", "1e+", "abc", "1.2.3", "0x10", "1,5", "1e1001", "5-"}) {
    Decimal value;
    EXPECT_NE(parse_decimal(bad, value), nullptr) << bad;
  }
}

TEST(CirclesDecimal, Texts) {
  EXPECT_EQ(decimal_text(mpz_class(-12500), 4), "-1.25");
  EXPECT_EQ(decimal_text(mpz_class(30000), 4), "3");
  EXPECT_EQ(decimal_text(mpz_class(7), 4), "0.0007");
  EXPECT_EQ(decimal_text(mpz_class(0), 4), "0");
  struct Case {
    mpq_class value;
    const char* text;
  };
  const Case thirds[] = {{mpq_class(1, 16), "0.063"},      {mpq_class(-1, 16), "-0.063"},
                         {mpq_class(4001, 2000), "2.001"}, {mpq_class(-1, 10000), "0.000"},
                         {mpq_class(-83, 94), "-0.883"},   {mpq_class(2), "2.000"}};
  for (const Case& c : thirds) EXPECT_EQ(fixed3(c.value), c.text) << c.value.get_str();
  const Case roots[] = {{mpq_class(2), "1.414"},
                        {mpq_class(4), "2.000"},
                        {mpq_class(4002001, 1000000), "2.001"},  // 2.0005 squared: a half, away from zero
                        {mpq_class(4001999, 1000000), "2.000"},
                        {mpq_class(0), "0.000"},
                        {mpq_class(80825, 4418), "4.277"}};
  for (const Case& c : roots) EXPECT_EQ(sqrt_fixed3(c.value), c.text) << c.value.get_str();
}

TEST(CirclesPointFile, ReadsAnyLineEndsExactly) {
  for (const char* text :
       {"3\r\n1 2\r\n-3 4.5\r\n5 6\r\n", "3\n1 2\n-3 4.5\n5 6\n", "3 1 2 -3\t4.50 5 6", "3\r1 2\r-3 4.5\r5 6"}) {
    PointSet p = points_of(text);
    ASSERT_EQ(p.size(), 3u) << text;
    EXPECT_EQ(p.scale, 4);
    EXPECT_EQ(decimal_text(p.exact_y(1), p.scale), "4.5");
    EXPECT_FALSE(p.integers);
    EXPECT_EQ(point_file_text(p), "3\r\n1 2\r\n-3 4.5\r\n5 6\r\n");
  }
  PointSet fine = points_of("2\n0.000001 5.0\n-49999.9999999 1e2\nextra words are never read");
  EXPECT_EQ(fine.scale, 7);
  EXPECT_EQ(point_file_text(fine), "2\r\n0.000001 5\r\n-49999.9999999 100\r\n");
  EXPECT_TRUE(fine.within_wrap_reach);
  EXPECT_EQ(fine.lines, (std::vector<long>{2, 3}));
  PointSet whole = points_of("2\n5.0 -2147483648\n1e3 2147483647\x1a junk after Ctrl-Z");
  EXPECT_TRUE(whole.integers);
  EXPECT_TRUE(whole.fit_int32);
  EXPECT_TRUE(whole.within_wrap_reach);  // wrapcircle reads any magnitude within the 80-bit range
  PointSet big = points_of("1\n2147483648 0\n");
  EXPECT_TRUE(big.integers);
  EXPECT_FALSE(big.fit_int32);
  EXPECT_TRUE(points_of("1\n50000 0\n").within_wrap_reach);
  EXPECT_TRUE(points_of("1\n49999.9999 -49999.9999\n").within_wrap_reach);
  EXPECT_EQ(points_of("3 1\r\n2\r\n\r\n3 4\r5 6").lines, (std::vector<long>{1, 4, 5}));
}

TEST(CirclesPointFile, ErrorsNameFileAndLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "p.txt: line 1: the file holds no count"},
      {"\n\n  \n", "p.txt: line 4: the file holds no count"},
      {"2.5\n", "p.txt: line 1: the count \"2.5\" is not a whole number from 1 to 2147483647"},
      {"0\n", "p.txt: line 1: the count \"0\" is not a whole number from 1 to 2147483647"},
      {"-3\n", "p.txt: line 1: the count \"-3\" is not a whole number from 1 to 2147483647"},
      {"3000000000\n", "p.txt: line 1: the count \"3000000000\" is not a whole number from 1 to 2147483647"},
      {"abc\n", "p.txt: line 1: the count \"abc\" is not a number"},
      {"3\r\n1 2\r\n3 x4\r\n", "p.txt: line 3: \"x4\" is not a number"},
      {"3\n1 2\n\n3 1,5\n", "p.txt: line 4: \"1,5\" is not a number"},
      {"2\n1 2\n3 4e5000\n", "p.txt: line 3: \"4e5000\" has an exponent beyond 1000"},
      {"3\r\n1 2\r\n3 4\r\n", "p.txt: line 4: the file ends after 2 of 3 points"},
      {"3\n1 2\n3 4\n5", "p.txt: line 4: the file ends after 2 of 3 points"},
      {"2\n1 2\x1a\n3 4\n", "p.txt: line 2: the file ends after 1 of 2 points"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(error_of(text), message) << text;
  EXPECT_EQ(error_of(std::string("2\n1 2\n3 4\0\n", 11)), "p.txt: line 3: \"4\\x00\" is not a number");
  EXPECT_EQ(error_of(std::string("2\n1 2\n3 \0x\n", 11)), "p.txt: line 3: \"\\x00x\" is not a number");
}

// Bytes outside printable ASCII (and the quote and the backslash) show as \xNN; a UTF-8 byte
// order mark counts only before the count.
TEST(CirclesPointFile, ByteOrderMarkAndUnprintableBytes) {
  const std::pair<const char*, const char*> errors[] = {
      {"\xef\xbb\xbf\xef\xbb\xbf"
       "2\n",
       "p.txt: line 1: the count \"\\xef\\xbb\\xbf2\" is not a number"},
      {"2\n\xef\xbb\xbf"
       "1 2\n3 4\n",
       "p.txt: line 2: \"\\xef\\xbb\\xbf1\" is not a number"},
      {"2\n1 2\n3 \x7f\"\\\n", "p.txt: line 3: \"\\x7f\\x22\\x5c\" is not a number"},
      {"2\n1 2\n3 4\xc3\xa9\n", "p.txt: line 3: \"4\\xc3\\xa9\" is not a number"},
      {"\xef\xbb", "p.txt: line 1: the count \"\\xef\\xbb\" is not a number"},
      {"\xef\xbb\xbf", "p.txt: line 1: the file holds no count"},
  };
  for (const auto& [text, message] : errors) EXPECT_EQ(error_of(text), message) << text;
  for (const char* text : {"\xef\xbb\xbf"
                           "2\r\n1 2\r\n3 4\r\n",
                           "\xef\xbb\xbf"
                           "\n2 1 2 3 4"}) {
    const PointSet points = points_of(text);
    EXPECT_EQ(point_file_text(points), "2\r\n1 2\r\n3 4\r\n") << text;
  }
}

// Where the text goes on after the counted points: the line of the first token not read.
TEST(CirclesPointFile, DataAfterTheLastPointIsNoted) {
  const std::pair<const char*, long> cases[] = {
      {"2 5\n0 0 4\n0\n2 3\n", 3},  // free tokens, the count first: read as 2, (5, 0), (0, 4)
      {"2\n0,0\n4,0\n2,3\n", 4},    // rows after a count line
      {"x,y\n0,0\n\n# done\n", 0},  // rows without a count: blank and comment lines after them
      {"2\n0 0\n4 0\n2 3\n", 4},
      {"2\r\n0 0\r\n4 0 1\r\n", 3},
      {"2\n0 0\n4 0\n\n\n  \t\n", 0},  // white space is not data
      {"2\n0 0\n4 0\n\x1a 2 3\n", 0},  // nor is anything after Ctrl-Z
      {"2\n0 0\n4 0", 0},
  };
  for (const auto& [text, line] : cases) EXPECT_EQ(points_of(text).data_after_points_line, line) << text;
}

// Circle (0, 0) with radius 1: the margin ends at 1.001207106781186547524400844362104849...
TEST(CirclesJudge, MarginIsDecidedExactly) {
  const WrittenCircle unit = circle_of("0.000 0.000 1.000");
  const ExactCircle smallest{0, 0, 1};
  struct Case {
    const char* points;
    size_t outside;
  };
  const Case cases[] = {
      {"1\n1.001207106781186547524400844362 0\n", 0},  // just inside: no double can tell these apart
      {"1\n1.001207106781186547524400844363 0\n", 1},  // just outside
      {"1\n0 -1.001207106781186547524400844363\n", 1},
      {"1\n-1.0012071 0\n", 0},
      {"1\n1.0012072 0\n", 1},
      // on the diagonal: (m/sqrt 2, m/sqrt 2) with m = 1 + 0.0005 (1 + sqrt 2) is at 0.7079603345...
      {"1\n0.707960334 0.707960334\n", 0},
      {"1\n0.707960335 0.707960335\n", 1},
      {"3\n1.0012 0\n0 0\n-1.002 0.5\n", 1},
  };
  for (const Case& c : cases) {
    Verdict verdict = judge_circle(points_of(c.points), unit, smallest);
    EXPECT_EQ(verdict.outside.size(), c.outside) << c.points;
  }
  // a radius with more decimals than the points, and a zero radius
  EXPECT_EQ(judge_circle(points_of("1\n2.0012071 0\n"), circle_of("0.000 0.000 1.99999999"), smallest).outside.size(),
            1u);
  EXPECT_EQ(judge_circle(points_of("1\n0.0012071 0\n"), circle_of("0.000 0.000 0.000"), smallest).outside.size(), 0u);
  EXPECT_EQ(judge_circle(points_of("1\n0.0012072 0\n"), circle_of("0.000 0.000 0.000"), smallest).outside.size(), 1u);
  // a negative radius encloses nothing beyond its margin
  EXPECT_EQ(judge_circle(points_of("1\n0 0\n"), circle_of("0.000 0.000 -0.001"), smallest).outside.size(), 0u);
  EXPECT_EQ(judge_circle(points_of("1\n0 0\n"), circle_of("0.000 0.000 -1.000"), smallest).outside.size(), 1u);
}

TEST(CirclesJudge, ExcessAndRatio) {
  PointSet p = points_of("4\n0 -3\n-5 0\n2 -2\n1 5\n");
  ExactCircle smallest = smallest_circle(p, convex_hull(p));
  Verdict verdict = judge_circle(p, circle_of("-0.895 1.174 4.269"), smallest);
  ASSERT_EQ(verdict.outside.size(), 1u);
  EXPECT_EQ(verdict.outside[0], 2u);  // (2, -2)
  EXPECT_NEAR(verdict.max_excess, std::sqrt(2.895 * 2.895 + 3.174 * 3.174) - 4.269, 1e-12);
  EXPECT_NEAR(verdict.ratio, 4.269 / std::sqrt(80825.0 / 4418), 1e-12);
  EXPECT_LT(judge_circle(points_of("1\n3 3\n"), circle_of("3 3 0"), ExactCircle{3, 3, 0}).ratio, 0);
}

// Every figure exact at every magnitude; each worked out separately to more digits than shown.
TEST(CirclesJudge, FiguresAreExactAtEveryMagnitude) {
  // 5e299 with three decimals: the margin of three written decimals, not of its one digit
  const std::string half_1e300 = "5" + std::string(299, '0') + ".000 0.000 5" + std::string(299, '0') + ".000";
  struct Case {
    const char* what;
    const char* points;
    const char* circle;
    size_t outside;
    const char* excess;    // four decimals
    const char* ratio;     // three decimals; "" when the smallest radius is 0
    const char* smallest;  // the smallest radius, three decimals
  };
  const Case cases[] = {
      {"32-bit corners: every point 131.58 inside, which doubles near 6.5e18 cannot tell",
       "3\n2147483647 -2147483648\n-2147483648 2147483647\n0 0\n",
       "-4611686016279904300.000 -4611686016279904300.000 6521908909629390800.000", 0, "0.0000", "2147483647.500",
       "3037000499.269"},
      {"1e300: the point at -1 lies 1 beyond", "3\n1e300 0\n0 0\n-1 0\n", half_1e300.c_str(), 1, "1.0000", "1.000",
       "500000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000.500"},
      {"1e-300: a radius of 0 against a positive smallest radius", "3\n1e-300 0\n0 1e-300\n0 0\n", "0 0 0", 0, "0.0000",
       "0.000", "0.000"},
      {"1e-300: the radius of the farthest point", "3\n1e-300 0\n0 1e-300\n0 0\n", "0 0 1e-300", 0, "0.0000", "1.414",
       "0.000"},
      {"mixed magnitudes: a millionth and 10^12", "2\n0.000001 0\n1000000000000 0\n", "500000000000 0 499999999999.999",
       0, "0.0010", "1.000", "500000000000.000"},
      {"a radius of 0 on the single point", "1\n3 3\n", "3 3 0", 0, "0.0000", "", "0.000"},
      {"a radius of 0 beside the single point", "1\n3 3\n", "3.000 4.000 0.000", 1, "1.0000", "", "0.000"},
      {"a single point inside a circle", "1\n5 -3\n", "5 -3 2", 0, "0.0000", "", "0.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PointSet p = points_of(c.points);
    const ExactCircle smallest = smallest_circle(p, convex_hull(p));
    const Verdict verdict = judge_circle(p, circle_of(c.circle), smallest);
    EXPECT_EQ(verdict.outside.size(), c.outside);
    EXPECT_EQ(excess_text(verdict, 4), c.excess);
    EXPECT_EQ(ratio_text(verdict, 3), c.ratio);
    EXPECT_EQ(sqrt_fixed3(smallest.r2), c.smallest);
  }
}

TEST(CirclesDecimal, RoundsRootsAndDifferencesExactly) {
  struct Case {
    mpq_class square, minus;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {mpq_class(25), mpq_class(499995, 100000), 4, "0.0001"},  // 0.00005 exactly: a half, away from zero
      {mpq_class(25), mpq_class(500005, 100000), 4, "-0.0001"},
      {mpq_class(25), mpq_class(5000049, 1000000), 4, "0.0000"},  // -0.0000049 rounds to 0, unsigned
      {mpq_class(2), mpq_class(0), 20, "1.41421356237309504880"},
      {mpq_class(2), mpq_class(3, 2), 6, "-0.085786"},
      {mpq_class(0), mpq_class(-7, 4), 2, "1.75"},
      {mpq_class(1, 4), mpq_class(0), 0, "1"},  // 0.5: a half, away from zero
  };
  for (const Case& c : cases) EXPECT_EQ(root_minus_text(c.square, c.minus, c.decimals), c.text) << c.text;
  const std::pair<const char*, const char*> shown[] = {
      {"-4611686016279904300.000", "-4611686016279904300.000"},  // 24 characters: as written
      {"12345678901234567890123.45", "1.234567890e+22"},           {"-99999999999999999999999.99", "-1.000000000e+23"},
      {"0.0000000000000000000000012345678905", "1.234567891e-24"}, {"0.00000000000000000000000000", "0.000000000e+00"},
  };
  for (const auto& [number, text] : shown) EXPECT_EQ(fitted(number), text) << number;
}

TEST(CirclesGeometry, HullKeepsCornersOnly) {
  PointSet square = points_of("9\n0 0\n2 0\n4 0\n4 4\n0 4\n2 2\n4 2\n0 0\n1 3\n");
  std::vector<size_t> hull = convex_hull(square);
  EXPECT_EQ(hull, (std::vector<size_t>{0, 2, 3, 4}));
  EXPECT_EQ(convex_hull(points_of("4\n0 0\n2 2\n1 1\n3 3\n")).size(), 2u);
  EXPECT_EQ(convex_hull(points_of("3\n5 5\n5 5\n5 5\n")).size(), 1u);
  ExactCircle one = smallest_circle(points_of("2\n5 -3\n5 -3\n"), {0});
  EXPECT_EQ(one.x, 5);
  EXPECT_EQ(one.y, -3);
  EXPECT_EQ(one.r2, 0);
}

// Brute force: the smallest of the circles on two or three points that holds every point.
ExactCircle brute_force_circle(const std::vector<mpq_class>& x, const std::vector<mpq_class>& y) {
  const size_t n = x.size();
  bool found = false;
  ExactCircle best;
  auto consider = [&](const mpq_class& cx, const mpq_class& cy) {
    mpq_class r2 = 0;
    for (size_t i = 0; i < n; ++i) {
      mpq_class d2 = (x[i] - cx) * (x[i] - cx) + (y[i] - cy) * (y[i] - cy);
      if (d2 > r2) r2 = d2;
    }
    if (!found || r2 < best.r2) best = {cx, cy, r2}, found = true;
  };
  consider(x[0], y[0]);
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = a + 1; b < n; ++b) {
      consider((x[a] + x[b]) / 2, (y[a] + y[b]) / 2);
      for (size_t c = b + 1; c < n; ++c) {
        mpq_class d = 2 * (x[a] * (y[b] - y[c]) + x[b] * (y[c] - y[a]) + x[c] * (y[a] - y[b]));
        if (d == 0) continue;
        mpq_class sa = x[a] * x[a] + y[a] * y[a], sb = x[b] * x[b] + y[b] * y[b], sc = x[c] * x[c] + y[c] * y[c];
        consider((sa * (y[b] - y[c]) + sb * (y[c] - y[a]) + sc * (y[a] - y[b])) / d,
                 (sa * (x[c] - x[b]) + sb * (x[a] - x[c]) + sc * (x[b] - x[a])) / d);
      }
    }
  }
  return best;
}

TEST(CirclesGeometry, SmallestCircleMatchesBruteForce) {
  std::mt19937_64 random(6);
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + static_cast<int>(random() % 9);
    const bool decimals = round % 3 == 0;
    std::string text = std::to_string(n) + "\n";
    std::vector<mpq_class> x, y;
    for (int i = 0; i < 2 * n; ++i) {
      long v = static_cast<long>(random() % 13) - 6;  // a small grid: many collinear and cocircular sets
      std::string token = std::to_string(v) + (decimals ? "." + std::to_string(random() % 10) : "");
      Decimal d;
      ASSERT_EQ(parse_decimal(token, d), nullptr);
      (i % 2 == 0 ? x : y).push_back(mpq_class(d.digits, pow10(d.scale)));
      x.back().canonicalize();
      if (i % 2 == 1) y.back().canonicalize();
      text += token + (i % 2 == 0 ? " " : "\n");
    }
    PointSet p = points_of(text);
    ExactCircle got = smallest_circle(p, convex_hull(p));
    ExactCircle want = brute_force_circle(x, y);
    EXPECT_EQ(got.r2, want.r2) << text;
    EXPECT_EQ(got.x, want.x) << text;
    EXPECT_EQ(got.y, want.y) << text;
  }
}

// The fast smallest circle grows from a few vertices; it must end on the very circle CGAL finds
// from every vertex at once, the smallest circle being unique. Points on a circle make large
// hulls whose vertices all but touch it; a small grid makes many exactly cocircular vertices.
TEST(CirclesGeometry, SmallestCircleAsTheLiteralForm) {
  std::mt19937_64 random(23);
  for (int round = 0; round < 120; ++round) {
    GenOptions options;
    options.shape = shape_names[round % 7];
    options.count = 1 + static_cast<long long>(random() % 4000);
    options.range = round % 4 == 0 ? 20 : round % 4 == 1 ? 1000000000 : 49999;
    options.decimals = round % 4 == 2 ? 3 : round % 4 == 3 ? 6 : 0;
    options.seed = random();
    const PointSet p = points_of(generate_points(options));
    const std::vector<size_t> hull = convex_hull(p);
    const ExactCircle fast = smallest_circle(p, hull), literal = smallest_circle_literal(p, hull);
    EXPECT_EQ(fast.x, literal.x) << options.shape << " " << options.count << " seed " << options.seed;
    EXPECT_EQ(fast.y, literal.y);
    EXPECT_EQ(fast.r2, literal.r2);
  }
}

// Large sets split among threads; one thread is the reference. Ties for an extreme point and
// repeated points fall on the parts' borders too: the duplicates, line and small-grid square.
TEST(CirclesGeometry, HullTheSameAtAnyThreadCount) {
  for (const char* shape : {"square", "disk", "circle", "duplicates", "line"}) {
    GenOptions options;
    options.shape = shape;
    options.count = 300007;
    options.range = std::string(shape) == "square" ? 30 : 1000000000;
    const PointSet p = points_of(generate_points(options));
    const std::vector<size_t> one = convex_hull(p, 1);
    for (unsigned threads : {2u, 3u, 8u}) EXPECT_EQ(convex_hull(p, threads), one) << shape << " " << threads;
  }
}

// The search beyond the hull's reach in threads: the same points outside, in the same order, at
// any count; circles that leave out none, a few or most of the points.
TEST(CirclesJudge, TheSameAtAnyThreadCount) {
  GenOptions options;
  options.shape = "disk";
  options.count = 300007;
  options.range = 1000000;
  const PointSet p = points_of(generate_points(options));
  const std::vector<size_t> hull = convex_hull(p);
  const ExactCircle smallest = smallest_circle(p, hull);
  for (const char* circle : {"0 0 2000000", "3.5 -2 999990", "0 0 500000", "1000000 0 10"}) {
    const Verdict one = judge_circle(p, hull, circle_of(circle), smallest, {}, 1);
    for (unsigned threads : {2u, 5u}) {
      const Verdict many = judge_circle(p, hull, circle_of(circle), smallest, {}, threads);
      EXPECT_EQ(many.outside, one.outside) << circle << " " << threads;
      EXPECT_EQ(many.farthest2, one.farthest2) << circle;
    }
  }
}

// The same points held as GMP integers, as a file with a coordinate beyond 2^53 holds them all.
PointSet as_big(const PointSet& p) {
  PointSet big = p;
  big.native = false;
  big.x.clear();
  big.y.clear();
  for (size_t i = 0; i < p.size(); ++i) big.big_x.push_back(p.exact_x(i)), big.big_y.push_back(p.exact_y(i));
  return big;
}

TEST(CirclesGeometry, NativeAndBigCoordinatesAgree) {
  std::mt19937_64 random(17);
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + static_cast<int>(random() % 300);
    const long spread = round % 2 == 0 ? 12 : 1000000000;  // small: many equal, collinear and cocircular points
    std::string text = std::to_string(n) + "\n";
    for (int i = 0; i < 2 * n; ++i) {
      text += std::to_string(static_cast<long>(random() % static_cast<unsigned long>(2 * spread + 1)) - spread);
      text += round % 3 == 0 ? ".25" : "";
      text += i % 2 == 0 ? " " : "\n";
    }
    const PointSet p = points_of(text);
    ASSERT_TRUE(p.native);
    const PointSet big = as_big(p);
    const std::vector<size_t> hull = convex_hull(p);
    ASSERT_EQ(hull, convex_hull(big)) << text;
    const ExactCircle smallest = smallest_circle(p, hull);
    // the smallest circle itself, shrunk and moved: every point on, inside or beyond the margin
    for (const char* circle : {"0 0 0", "0.5 -0.5 3", "1 1 5", "0 0 700000000", "12345.678 -999 999999999.999"}) {
      const Verdict native = judge_circle(p, hull, circle_of(circle), smallest);
      const Verdict exact = judge_circle(big, hull, circle_of(circle), smallest);
      EXPECT_EQ(native.outside, exact.outside) << circle << "\n" << text;
      EXPECT_EQ(native.farthest2, exact.farthest2) << circle;
    }
  }
  EXPECT_FALSE(points_of("2\n9007199254740993 0\n1 2\n").native);  // 2^53 + 1
  EXPECT_FALSE(points_of("2\n0.5 1e300\n1 2\n").native);
  EXPECT_EQ(decimal_text(points_of("2\n0.5 1e300\n1 2\n").exact_y(0), 4), "1" + std::string(300, '0'));
}

// Read in blocks of 1 MiB, tokens and CR LF pairs split across them, as read at once.
TEST(CirclesPointFile, ReadsInBlocksAsAtOnce) {
  std::string text = "300000\r\n";
  std::mt19937_64 random(3);
  const char* const ends[] = {"\r\n", "\n", "\r", " ", "\r\n\r\n"};
  for (int i = 0; i < 300000; ++i) {
    text += std::to_string(static_cast<long>(random() % 2000001) - 1000000) + "." + std::to_string(random() % 1000);
    text += " " + std::to_string(static_cast<long>(random() % 2000001) - 1000000) + ends[random() % 5];
  }
  char name[] = "/tmp/circles-blocks-XXXXXX";
  const int descriptor = mkstemp(name);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(descriptor);
  const PointSet read = read_point_file(name);
  unlink(name);
  const PointSet whole = points_of(text);
  EXPECT_EQ(read.lines, whole.lines);
  EXPECT_EQ(read.x, whole.x);
  EXPECT_EQ(read.y, whole.y);
  EXPECT_EQ(point_file_text(read), point_file_text(whole));
}

// Every number token as the general decimal parser reads it, or refused as it refuses it, in the
// reader's pass that finds the token and near the end of the text, where that pass stops.
TEST(CirclesPointFile, ReadsNumbersAsTheGeneralParser) {
  std::mt19937_64 random(29);
  const std::string pieces = "0123456789012345678901234567890123456789";
  for (int round = 0; round < 20000; ++round) {
    std::string token = random() % 4 == 0 ? "-" : random() % 8 == 0 ? "+" : "";
    token += pieces.substr(random() % 10, random() % 22);
    if (random() % 2 == 0) token += "." + pieces.substr(random() % 10, random() % 12);
    if (random() % 16 == 0) token += "e" + std::to_string(static_cast<int>(random() % 7) - 3);
    if (random() % 32 == 0) token.insert(random() % (token.size() + 1), random() % 2 == 0 ? "x" : ".");
    Decimal want;
    const bool valid = parse_decimal(token, want) == nullptr;
    for (const std::string& after : {std::string(" 0\n"), std::string(" 0\n") + std::string(20, ' ')}) {
      const std::string text = "1\n" + token + after;
      if (!valid) {
        EXPECT_NE(error_of(text), "no error") << token;
        continue;
      }
      const PointSet p = points_of(text);
      EXPECT_EQ(p.exact_x(0), want.digits * pow10(p.scale - want.scale)) << token;
    }
  }
}

std::string temporary_file(const std::string& text) {
  char name[] = "/tmp/circles-form-XXXXXX";
  const int descriptor = mkstemp(name);
  EXPECT_GE(descriptor, 0);
  EXPECT_EQ(write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(descriptor);
  return name;
}

std::string file_text(const std::string& path) { return read_whole_file(path); }

// The programs get a copy of the file itself only when it holds exactly what point_file_text
// writes of its points; any other file is written afresh. Both must give the programs the same bytes.
TEST(CirclesPointFile, CopiedOnlyWhenAlreadyInTheWrittenForm) {
  std::vector<std::string> texts = {"3\r\n1 2\r\n-3 4.5\r\n0 -0.25\r\n",
                                    "3\n1 2\n-3 4.5\n0 -0.25\n",
                                    "3\r\n1 2\r\n-3 4.5\r\n0 -0.25",
                                    "3\r\n1 2\r\n-3 4.5\r\n0 -0.25\r\n\r\n",
                                    "3\r\n1 2\r\n-3 4.5\r\n0 -0.25\r\n\x1a",
                                    "3\r\n1 2\r\n-3 4.5\r\n0 -0.25 \r\n",
                                    "3\r\n1 2\r\n-3 4.5\r\n0 -0.25\r\n7 8\r\n",
                                    "\xEF\xBB\xBF"
                                    "1\r\n1 2\r\n",
                                    "03\r\n1 2\r\n3 4\r\n5 6\r\n",
                                    "+1\r\n1 2\r\n",
                                    "1 \r\n1 2\r\n",
                                    "1\r\n1  2\r\n",
                                    "1\r\n1\t2\r\n",
                                    "1\r\n1\r\n2\r\n",
                                    "1\r\n+1 2\r\n",
                                    "1\r\n01 2\r\n",
                                    "1\r\n-0 2\r\n",
                                    "1\r\n1.50 2\r\n",
                                    "1\r\n5. 2\r\n",
                                    "1\r\n.5 2\r\n",
                                    "1\r\n1e1 2\r\n",
                                    "1\r\n-0.0 2\r\n",
                                    "1\r\n0.05 -10\r\n",
                                    "1\r\n-0.5 100\r\n",
                                    "1\r\n123456789012345678901 2\r\n",
                                    "1\r\n9007199254740993 2\r\n",
                                    "\r\n1\r\n1 2\r\n",
                                    " 1\r\n1 2\r\n",
                                    "1\r\n1 2\n",
                                    "1\r\n1 2\r"};
  // Random files that are mostly in the written form, each with one way out of it or none.
  std::mt19937_64 random(41);
  const char* const variants[] = {"", "+", "0", "-0", ".0", "e0", " ", "\n"};
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + static_cast<int>(random() % 20);
    std::string text = std::to_string(n) + "\r\n";
    const size_t spoiled = random() % static_cast<size_t>(4 * n), variant = random() % 8;
    for (size_t k = 0; k < static_cast<size_t>(2 * n); ++k) {
      std::string number = std::to_string(static_cast<long>(random() % 2001) - 1000);
      if (random() % 2 == 0) number += "." + std::to_string(1 + random() % 9);
      if (k == spoiled) {
        const std::string with = variants[variant];
        number = with == "+" ? "+" + number : with == "0" ? "0" + number : with == "-0" ? "-0" : number + with;
      }
      text += number + (k % 2 == 0 ? " " : "\r\n");
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const std::string path = temporary_file(text);
    PointSet read;
    try {
      read = read_point_file(path);
    } catch (const std::runtime_error&) {  // not a point file at all (a byte order mark, where it is not read)
      unlink(path.c_str());
      continue;
    }
    // Numbers of more than 18 digits go through the general reader and are always written afresh.
    const bool long_number = std::regex_search(text, std::regex("[0-9]{19}"));
    EXPECT_EQ(!read.source.path.empty(), point_file_text(read) == text && !long_number) << text;
    const std::string copy = temporary_file("");
    ASSERT_TRUE(write_point_file(read, copy));
    EXPECT_EQ(file_text(copy), point_file_text(read)) << text;
    unlink(copy.c_str());
    unlink(path.c_str());
  }
}

// A large file is read in blocks in threads; one thread (the general reader) is the reference.
// Blocks cut where a CR LF pair, a lone CR or a long run of white space falls at the cut, files
// that the blocks must leave to the general reader (an exponent, more decimals, too few points,
// a Ctrl-Z, more points than the count), and the written form, all as one thread reads them.
TEST(CirclesPointFile, ReadTheSameAtAnyThreadCount) {
  std::mt19937_64 random(43);
  const char* const ends[] = {"\r\n", "\n", "\r", " ", "\r\n\r\n", "\t\r\n"};
  auto file_of = [&](int n, int decimals, const char* end) {
    std::string text = std::to_string(n) + "\r\n";
    for (int i = 0; i < n; ++i) {
      for (int axis = 0; axis < 2; ++axis) {
        text += std::to_string(static_cast<long>(random() % 2000000001) - 1000000000);
        if (decimals > 0) text += "." + std::to_string(1 + random() % 9);
        text += axis == 0 ? " " : end[0] == '*' ? ends[random() % 6] : end;
      }
    }
    return text;
  };
  std::vector<std::string> texts = {file_of(400000, 0, "\r\n"), file_of(400000, 1, "*"), file_of(300000, 0, "\r")};
  texts.push_back(texts[0] + "\x1a");
  texts.push_back(texts[0] + "1 2\r\n");  // a point more than the count
  texts.push_back("\xEF\xBB\xBF" + texts[0]);
  texts.push_back(texts[0].substr(0, texts[0].size() - 30));  // a point short
  std::string spaced = texts[0];
  spaced.insert(spaced.size() / 2, std::string(5 << 20, ' '));  // white space longer than a block
  texts.push_back(spaced);
  for (const char* odd : {"1e3", "0.00001", "12345678901234567890", "x"}) {
    std::string text = texts[0];
    text.insert(text.find(' ', text.size() * 3 / 4) + 1, std::string(odd) + " ");
    texts.push_back(text);
  }
  // Small files too, in chunks of a few bytes, so that cuts fall everywhere.
  for (const char* small :
       {"3\r\n1 2\r\n-3 4.5\r\n0 -0.25\r\n", "3\r\n1 2\r\n-3 4.5\r\n0 -0.25\r\n4 4\r\n",
        "2\r\n1\r\n\r\n\r\n2 3\r\r\r4\r\n", "2 1 2 3", "2\r\n1 2\r\n3 4x\r\n", "\r\n\r\n  1\n5 5\n"}) {
    texts.push_back(small);
  }
  auto fields = [](const PointSet& p) {
    return std::tie(p.x, p.y, p.big_x, p.big_y, p.lines, p.native, p.scale, p.integers, p.fit_int32,
                    p.within_wrap_reach, p.data_after_points_line, p.source);
  };
  auto read = [](const std::string& path, const common::RunOptions& options, std::string& error) {
    try {
      return read_point_file(path, options);
    } catch (const std::runtime_error& failure) {
      error = failure.what();
      return PointSet();
    }
  };
  for (const std::string& text : texts) {
    const std::string path = temporary_file(text);
    std::string one_error;
    const PointSet one = read(path, common::RunOptions{}, one_error);
    for (unsigned threads : {2u, 3u, 7u, 16u}) {
      common::RunOptions options;
      options.threads = threads;
      options.parallel_from = 0;
      options.chunk_size = text.size() < 1000 ? 1 + threads : size_t{1} << (14 + threads % 5);
      std::string many_error;
      const PointSet many = read(path, options, many_error);
      EXPECT_EQ(many_error, one_error);
      EXPECT_TRUE(fields(many) == fields(one)) << text.size() << " bytes, " << one.size() << " points, " << threads;
    }
    unlink(path.c_str());
  }
}

// A file of `size` bytes: `start`, then `fill` to the end, made as it is read; it counts what was read.
class HostileSource final : public common::ByteSource {
 public:
  HostileSource(std::string start, char fill, uint64_t size) : start_(std::move(start)), fill_(fill), size_(size) {}
  common::Chunk read(unsigned char* buffer, size_t capacity) override {
    const common::Chunk got = read_at(offset_, buffer, capacity);
    offset_ += got.size;
    return got;
  }
  uint64_t size_hint() const override { return size_; }
  common::Chunk read_at(uint64_t offset, unsigned char* buffer, size_t capacity) const override {
    const size_t size = static_cast<size_t>(std::min<uint64_t>(capacity, size_ - std::min(offset, size_)));
    for (size_t k = 0; k < size; ++k) {
      buffer[k] = static_cast<unsigned char>(offset + k < start_.size() ? start_[offset + k] : fill_);
    }
    bytes_read += size;
    return {size, 0};
  }
  mutable std::atomic<uint64_t> bytes_read{0};

 private:
  std::string start_;
  char fill_;
  uint64_t size_;
  uint64_t offset_ = 0;
};

// Hostile files of 2 GB end early, with what a whole read would say: a bad token after the bytes
// before it and one block (on one thread or several), what follows the last point after its first
// byte. A run of blanks is read to its end, as that is the only way to know that nothing follows.
TEST(CirclesPointFile, HostileFilesStopEarly) {
  const uint64_t gigabytes = uint64_t{2} << 30, bound = uint64_t{64} << 20;
  struct Case {
    std::string start;
    char fill;
    const char* message;
  };

  std::string nuls;
  for (int k = 0; k < 40; ++k) nuls += "\\x00";
  const Case cases[] = {
      {"", '\0', "the count \"NULS...\" is not a number"},
      {"3\r\n0 0\r\n1 0\r\n0 1\r\n", '\0', "warning at line 5"},
      {"1\r\n", '7',
       "\"7777777777777777777777777777777777777777...\" is too long for a number (more than 65536 characters)"},
      {"1\r\n1 -", 'x', "\"-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" is not a number"},
      {"1\r\n1 2e", '9', "\"2e99999999999999999999999999999999999999...\" has an exponent beyond 1000"},
  };
  for (const Case& c : cases) {
    for (unsigned threads : {1u, 4u}) {
      HostileSource source(c.start, c.fill, gigabytes);
      common::RunOptions options;
      options.threads = threads;
      std::string said = "no error";
      bool form = false;
      try {
        const PointSet points = read_points(source, "h.txt", options, {}, form);
        said = "warning at line " + std::to_string(points.data_after_points_line);
      } catch (const std::runtime_error& error) {
        said = error.what();
        said = said.substr(said.find(": ", said.find(": ") + 1) + 2);
      }
      std::string want = c.message;
      if (want.find("NULS") != std::string::npos) want.replace(want.find("NULS..."), 7, nuls + "...");
      EXPECT_EQ(said, want) << threads;
      EXPECT_LE(source.bytes_read.load(), bound) << c.message << ", " << threads << " threads";
    }
  }
}

// A file changed after it was read is not copied: the programs get the points that were judged.
TEST(CirclesPointFile, AChangedFileIsWrittenAfresh) {
  const std::string path = temporary_file("1\r\n1 2\r\n");
  const PointSet read = read_point_file(path);
  ASSERT_FALSE(read.source.path.empty());
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fputs("1\r\n3 4\r\n", file);  // the same size
  fclose(file);
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};  // the change shows whatever the clock's step
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const std::string copy = temporary_file("");
  ASSERT_TRUE(write_point_file(read, copy));
  EXPECT_EQ(file_text(copy), "1\r\n1 2\r\n");
  unlink(copy.c_str());
  unlink(path.c_str());
}

// ---- generator ----

PointSet generated(const std::string& shape, long long count, long long range, int decimals = 0, uint64_t seed = 1) {
  GenOptions options;
  options.shape = shape;
  options.count = count;
  options.range = range;
  options.decimals = decimals;
  options.seed = seed;
  return points_of(generate_points(options));
}

TEST(CirclesGenerator, DeterministicForASeed) {
  GenOptions options;
  options.count = 4;
  options.range = 100;
  options.seed = 42;
  // pinned: the generator is our own, so this holds on every machine and library
  EXPECT_EQ(generate_points(options), "4\r\n49 -68\r\n-45 -31\r\n-93 74\r\n-57 60\r\n");
  for (const char* shape : shape_names) {
    options.shape = shape;
    options.count = 300;
    options.decimals = 2;
    options.seed = 9;
    std::string first = generate_points(options);
    EXPECT_EQ(generate_points(options), first) << shape;
    options.seed = 10;
    EXPECT_NE(generate_points(options), first) << shape;
  }
  options.lf = true;
  std::string lf = generate_points(options);
  EXPECT_EQ(lf.find('\r'), std::string::npos);
  EXPECT_EQ(lf.substr(0, 4), "300\n");
  options.shape = "spiral";
  EXPECT_THROW(generate_points(options), std::invalid_argument);
  options.shape = "square";
  options.range = 1000000000000000LL;
  options.decimals = 4;
  EXPECT_THROW(generate_points(options), std::invalid_argument);
}

TEST(CirclesGenerator, WritesTheDecimalsAsked) {
  GenOptions options;
  options.count = 50;
  options.decimals = 3;
  std::string text = generate_points(options);
  size_t lines = 0;
  for (size_t at = text.find("\r\n") + 2; at < text.size(); ++lines) {
    size_t end = text.find("\r\n", at);
    std::string line = text.substr(at, end - at);
    size_t blank = line.find(' ');
    for (const std::string& token : {line.substr(0, blank), line.substr(blank + 1)}) {
      ASSERT_EQ(token.size() - token.find('.'), 4u) << token;
    }
    at = end + 2;
  }
  EXPECT_EQ(lines, 50u);
}

double length(const PointSet& p, size_t i) { return std::hypot(p.value_x(i), p.value_y(i)); }

TEST(CirclesGenerator, EachShape) {
  const long long n = 4000, range = 1000;
  for (const char* shape : shape_names) {
    PointSet p = generated(shape, n, range);
    ASSERT_EQ(p.size(), static_cast<size_t>(n)) << shape;
    EXPECT_TRUE(p.integers);
    std::set<std::pair<std::string, std::string>> distinct;
    std::set<std::pair<int, int>> cells;  // a 10 x 10 grid over the square
    size_t within_third = 0;
    for (size_t i = 0; i < p.size(); ++i) {
      double x = p.value_x(i), y = p.value_y(i);
      ASSERT_LE(std::fabs(x), range);
      ASSERT_LE(std::fabs(y), range);
      distinct.emplace(p.exact_x(i).get_str(), p.exact_y(i).get_str());
      cells.emplace(std::min(9, static_cast<int>((x + range) / 200)), std::min(9, static_cast<int>((y + range) / 200)));
      if (std::fabs(x) <= range / 3.0) ++within_third;
      if (std::string(shape) == "disk") {
        ASSERT_LE(length(p, i), range);
      }
      if (std::string(shape) == "circle") {
        ASSERT_NEAR(length(p, i), range, 1.0);
      }
    }
    const std::string name = shape;
    if (name == "square") {
      EXPECT_EQ(cells.size(), 100u);
    }
    if (name == "disk") {
      EXPECT_LT(cells.size(), 100u);
    }
    if (name == "gauss") {
      EXPECT_NEAR(static_cast<double>(within_third) / n, 0.68, 0.05);
    }
    if (name == "cluster") {
      EXPECT_LE(cells.size(), 50u);
    }
    if (name == "duplicates") {
      EXPECT_LE(distinct.size(), static_cast<size_t>(1 + n / 50));
    }
    if (name == "line") {
      EXPECT_EQ(convex_hull(p).size(), 2u);
      EXPECT_GT(distinct.size(), 100u);
    } else if (name == "circle") {
      EXPECT_GT(distinct.size(), static_cast<size_t>(n / 2));  // the integer points near a circle are few
    } else if (name != "duplicates") {
      EXPECT_GT(distinct.size(), static_cast<size_t>(n * 9 / 10)) << shape;
    }
  }
  PointSet reals = generated("disk", 100, 5, 2);
  EXPECT_FALSE(reals.integers);
  EXPECT_TRUE(reals.within_wrap_reach);
}

}  // namespace

// The margin of a circle is what its own digits can explain, unless set or none.
TEST(CirclesJudge, MarginOfTheWrittenDigits) {
  const std::string seventeen = "0.00000000000000000 0.00000000000000000 1.00000000000000000";
  Margin exact{Margin::exact, {}}, tenth{Margin::given, {}};
  parse_decimal("0.1", tenth.value);
  struct Case {
    const char* points;
    std::string circle;
    Margin margin;
    size_t outside;
    const char* margin_text;  // seven decimals, or four significant digits where those show 0
    const char* excess;       // as shown to four decimals
  };
  const Case cases[] = {
      // 2e-16 beyond a circle of 17 decimals, whose margin is 0.5e-17 * (1 + sqrt 2)
      {"1\n1.0000000000000002 0\n", seventeen, {}, 1, "1.207e-17", "2.000e-16"},
      {"1\n1.00000000000000001 0\n", seventeen, {}, 0, "1.207e-17", "1.000e-17"},
      {"1\n1.0000000000000002 0\n", "0.000 0.000 1.000", {}, 0, "0.0012071", "2.000e-16"},
      // whole numbers explain half a unit each: 0.5 + 0.5 * sqrt 2
      {"1\n2.2 0\n", "0 0 1", {}, 0, "1.2071068", "1.2000"},
      {"1\n2.3 0\n", "0 0 1", {}, 1, "1.2071068", "1.3000"},
      // a radius in thousands, 1e3: half a thousand, beside a centre of three decimals
      {"1\n1500 0\n", "0.000 0.000 1e3", {}, 0, "500.0007071", "500.0000"},
      {"1\n1500.1 0\n", "0.000 0.000 1e3", {}, 1, "500.0007071", "500.1000"},
      {"1\n1.0000001 0\n", "0.000 0.000 1.000", exact, 1, "0.0000000", "1.000e-07"},
      {"1\n1 0\n", "0.000 0.000 1.000", exact, 0, "0.0000000", "0.0000"},
      {"1\n1.1 0\n", "0 0 1", tenth, 0, "0.1000000", "0.1000"},
      {"1\n1.1000001 0\n", "0 0 1", tenth, 1, "0.1000000", "0.1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.points) + " in " + c.circle);
    const PointSet p = points_of(c.points);
    const Verdict verdict = judge_circle(p, circle_of(c.circle), smallest_circle(p, convex_hull(p)), c.margin);
    EXPECT_EQ(verdict.outside.size(), c.outside);
    EXPECT_EQ(margin_text(verdict, 7), c.margin_text);
    EXPECT_EQ(shown_excess(verdict, 4), c.excess);
  }
}

// Rows as spreadsheets and GIS tools export them, read as the points they hold; and the common
// format, the count first, still read as it always was.
TEST(CirclesPointFile, ReadsRowsOfAnySeparator) {
  const struct {
    const char* text;
    const char* columns;
    const char* points;  // the points as point_file_text writes them, without the count line
  } cases[] = {
      {"x,y\n0,0\n4,0.5\n", "", "0 0\r\n4 0.5\r\n"},
      {"x;y\r\n0;0\r\n4;0,5\r\n", "", ""},  // a decimal comma is not a number: refused below
      {"# from a GPS\nlon\tlat\n0\t0\n4\t1\n", "", "0 0\r\n4 1\r\n"},
      {"0 0\n4 1\n2 3\n", "", "0 0\r\n4 1\r\n2 3\r\n"},  // no count line: the rows are counted
      {"\xef\xbb\xbf\"X\",\"Y\"\r\n\"1\",\"2\"\r\n", "", "1 2\r\n"},
      {"3\n0,0\n4,1\n2,3\n", "", "0 0\r\n4 1\r\n2 3\r\n"},
      {"id,lon,lat\n7,0,0\n8,4,1\n", "lon,lat", "0 0\r\n4 1\r\n"},
      {"id,lon,lat\n7,0,0\n8,4,1\n", "3,2", "0 0\r\n1 4\r\n"},
      {"id,x,name,y\n7,0,a,0\n8,4,b,1\n", "", "0 0\r\n4 1\r\n"},  // the header's x and y
      {"1,2,3\n4,5,6\n", "1,3", "1 3\r\n4 6\r\n"},
      {"x y\n0 0\n\n# a gap\n4 1\n", "", "0 0\r\n4 1\r\n"},
      {"3 1 2 -3 4 5 6\n", "", "1 2\r\n-3 4\r\n5 6\r\n"},  // free tokens, the count first
      {"3 1\n2\n-3 4\n5 6\n", "", "1 2\r\n-3 4\r\n5 6\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (!*c.points) continue;
    const PointSet p = parse_points(c.text, "p.txt", c.columns);
    const std::string text = point_file_text(p);
    EXPECT_EQ(text.substr(text.find('\n') + 1), c.points);
  }
  // Every refused row names its line and the form expected.
  const std::pair<const char*, const char*> refused[] = {
      {"x;y\r\n0;0\r\n4;0,5\r\n",
       "p.txt: line 3: \"0,5\" is not a number; a row holds x and y separated by a comma, a semicolon, a tab or "
       "blanks"},
      {"x,y\n0,0\n4\n",
       "p.txt: line 3: 1 field where column 2 is read; a row holds x and y separated by a comma, a "
       "semicolon, a tab or blanks"},
      {"a,b,c\n1,2,3\n", "p.txt: line 1: 3 columns (a, b, c); --columns X,Y picks the two to read, by name or number"},
      {"1,2,3\n", "p.txt: line 1: 3 columns; --columns X,Y picks the two to read, by name or number"},
      {"x,y\n# nothing\n",
       "p.txt: line 3: the file holds no points; a row holds x and y separated by a comma, a "
       "semicolon, a tab or blanks"},
      {"3\n0,0\n1,1\n", "p.txt: line 4: the file ends after 2 of 3 points"},
  };
  for (const auto& [text, message] : refused) EXPECT_EQ(error_of(text), message) << text;
  EXPECT_THROW(parse_points("id,lon,lat\n7,0,0\n", "p.txt", "lon,height"), std::runtime_error);
  EXPECT_THROW(parse_points("id,lon,lat\n7,0,0\n", "p.txt", "4,2"), std::runtime_error);
}

// A circle file may start with a UTF-8 byte order mark, as point files may.
TEST(CirclesCircleFile, AByteOrderMarkIsPassedOver) {
  const WrittenCircle circle = parse_circle_file(
      "\xef\xbb\xbf"
      "1.5 2 2.5\r\n",
      "c.txt");
  EXPECT_EQ(circle.text[0] + " " + circle.text[1] + " " + circle.text[2], "1.5 2 2.5");
}

/*
 * Checks how the text of a point file becomes numbers and points. The token tests call parse_real
 * and parse_count directly; reals are compared with same_bits, so a lost sign of zero or a
 * different last bit fails. The file tests pass whole texts to load_points or read_points and look
 * at the point table, the count and the lowest and highest points. SCOPED_TRACE names the row that
 * failed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "point_files.h"
#include "wrapcircle_testing.h"

namespace {

struct RealCase {
  const char* token;
  long double value;
};

TEST(WrapcircleRealToken, ValuesAndSigns) {
  const RealCase cases[] = {
      {"-2.5", -2.5L},
      {"1e3", 1000.0L},
      {".5", 0.5L},
      {"5.", 5.0L},
      {"+.5", 0.5L},
      {"5.e3", 5000.0L},
      {"1E+2", 100.0L},
      {"25e-1", 2.5L},
      {"0", 0.0L},
      {"-0", -0.0L},
      {"-0.0", -0.0L},
      {"-0e5", -0.0L},
      {"-0e-50", -0.0L},
      {"0e99999999999999999999", 0.0L},
      {"007", 7.0L},
      {"9223372036854775807", 9223372036854775807.0L},  // 19 digits, exact
      {"-18446744073709551615", -18446744073709551615.0L},
      // One division or multiplication by the exact power of ten.
      {"0.1", 1.0L / 10.0L},
      {"123.456", 123456.0L / 1000.0L},
      {"-4.0000000000000000001", -40000000000000000001.0L / 10000000000000000000.0L},
      {"7e27", 7.0L * 1e27L},
      {"3e-27", 3.0L / 1e27L},
      {"1234567890123456789e-3", 1234567890123456789.0L / 1000.0L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    // No row expects 99, so a parser that reports success without storing a value fails.
    long double value = 99;
    ASSERT_TRUE(parse_real(c.token, value));
    EXPECT_TRUE(same_bits(value, c.value)) << static_cast<double>(value);
  }
}

// Beyond 10^27 the power is no longer exact: the value is the correctly
// rounded one, as glibc's strtold gives it.
TEST(WrapcircleRealToken, LargePowersAreCorrectlyRounded) {
  // With e-19990 only ten of the 20000 digits stay before the point, so the value is about 7.8e9
  // although the digits alone are far beyond the long double range.
  std::string long_mantissa(20000, '7');
  std::string tiny_half = "1.0000000000000000000542101086242752217003726400434970855712890625";
  const std::string tokens[] = {
      "1e28",
      "1e-28",
      "-1.5e-30",
      "123456789e-30",
      "4.9e4931",
      "1e-4950",  // a subnormal
      "1e-5000",  // rounds to zero
      long_mantissa + "e-19990",
      "0." + long_mantissa,
      // 1 + 2^-64 is halfway between two neighbours: an exact half goes to
      // even, a non-zero digit far behind it rounds up.
      tiny_half,
      tiny_half + std::string(13000, '0'),
      tiny_half + std::string(13000, '0') + "1",
  };
  for (const auto& token : tokens) {
    SCOPED_TRACE(token.substr(0, 60));
    long double value = 99;
    ASSERT_TRUE(parse_real(token, value));
    const long double expected = std::strtold(token.c_str(), nullptr);
    EXPECT_TRUE(same_bits(value, expected));
  }
  long double up = 0, even = 0;
  ASSERT_TRUE(parse_real(tiny_half + std::string(13000, '0') + "1", up));
  ASSERT_TRUE(parse_real(tiny_half + std::string(13000, '0'), even));
  // These two checks do not lean on strtold. Neighbours just above 1 are 2^-63 apart, so 1 + 2^-64
  // is a tie that falls back to 1, and the digit 1 after 13000 zeros must lift it to the next
  // value.
  EXPECT_EQ(even, 1.0L);
  EXPECT_EQ(up, 1.0L + 0x1p-63L);
}

// More digits than the significand holds: each step value * 10 + digit is
// rounded, which can differ from the correctly rounded value.
TEST(WrapcircleRealToken, LongIntegersAccumulate) {
  const std::string token = "98765432109876543210987654321098765";
  long double expected = 0;
  // Repeats the digit loop in long double so that it rounds at the same steps; a literal of the
  // same number would be rounded only once and could differ.
  for (const char digit : token) expected = expected * 10 + (digit - '0');
  long double value = 0;
  ASSERT_TRUE(parse_real(token, value));
  EXPECT_TRUE(same_bits(value, expected));
  EXPECT_TRUE(parse_real(token + "e-27", value));
  // 10^27 is still exact, as 5^27 is about 7.45e18 and fits in 64 bits, so the division adds a
  // single rounding to the accumulated value.
  EXPECT_TRUE(same_bits(value, expected / 1e27L));
}

TEST(WrapcircleRealToken, Malformed) {
  // Tokens out of range are refused just like misspelt ones. The last row would be about 1e4930,
  // which a long double can hold, but its small exponent does not rescue digits that overflow
  // first; the 20000 sevens with e-19990 above are accepted.
  const std::string tokens[] = {
      "",
      "-",
      "+",
      ".",
      "-.",
      "e5",
      ".e5",
      "1e",
      "1e+",
      "1e-",
      "1,5",
      "1.5.2",
      "1..",
      "0x10",
      "1e5.5",
      "--1",
      "1-",
      "5d",
      "inf",
      "nan",
      "\x80",
      "1e4933",
      "-1e5000",
      "1" + std::string(5000, '0'),
      "1e99999999999999999999",
      std::string(4940, '9') + "e-10",  // the digits alone overflow
  };
  for (const auto& token : tokens) {
    SCOPED_TRACE(token.substr(0, 40));
    long double value = 99;
    EXPECT_FALSE(parse_real(token, value));
  }
}

TEST(WrapcircleCountToken, ValuesAndMalformed) {
  // Both ends of the signed 32-bit range are accepted, and leading zeros do not count towards
  // overflow.
  const std::pair<const char*, std::int32_t> good[] = {
      {"3", 3},
      {"+3", 3},
      {"-7", -7},
      {"0", 0},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"0000000000000000000000012", 12},
  };
  for (const auto& [token, expected] : good) {
    SCOPED_TRACE(token);
    std::int32_t value = 99;
    ASSERT_TRUE(parse_count(token, value));
    EXPECT_EQ(value, expected);
  }
  // The numbers one past either end are refused, and so are "3.0" and "3e0", although as reals
  // they equal 3.
  const char* bad[] = {"",    "-",  "3.0", "3e0", "2147483648", "-2147483649", "3a", "0x3", "99999999999999999999",
                       "+-3", "1,5"};
  for (const char* token : bad) {
    SCOPED_TRACE(token);
    std::int32_t value = 99;
    EXPECT_FALSE(parse_count(token, value));
  }
}

// The indices are positions in the file, counted from 1.
struct ExtremesCase {
  const char* name;
  std::string file;
  std::int32_t lowest_index, highest_index;
};

TEST(WrapcircleReadPoints, ExtremesAndTheirTies) {
  // On equal y the lowest point takes the least x and the highest the greatest x. In the first row
  // points 1 and 2 share y = 1, and point 2 wins with x = 1; points 3 and 4 share y = 5, and point
  // 4 wins with x = 4. Among identical points the earliest in the file is kept.
  const ExtremesCase cases[] = {
      {"least y, then least x", "4\r\n3 1\r\n1 1\r\n2 5\r\n4 5\r\n", 2, 4},
      {"first of equal points", "3\r\n2 0\r\n0 0\r\n0 0\r\n", 2, 1},
      {"outside the old sentinels", "2\r\n60000 70000\r\n80000 90000\r\n", 1, 2},
      {"all below the old sentinels", "2\r\n-1e20 -3e20\r\n-2e20 -4e20\r\n", 2, 1},
      {"one point", "1\r\n7 7\r\n", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WrapState st = load_points(c.file);
    EXPECT_EQ(st.lowest_index, c.lowest_index);
    EXPECT_EQ(st.highest_index, c.highest_index);
    // The stored extremes must match the table entries they point to in every bit, signs of zero
    // included.
    EXPECT_TRUE(same_bits(st.lowest.x, st.points[c.lowest_index].x) &&
                same_bits(st.lowest.y, st.points[c.lowest_index].y));
    EXPECT_TRUE(same_bits(st.highest.x, st.points[c.highest_index].x) &&
                same_bits(st.highest.y, st.points[c.highest_index].y));
  }
}

struct LinesCase {
  const char* name;
  std::string file;
  std::vector<ExtPoint> expected;
};

TEST(WrapcircleReadPoints, TokensAndLines) {
  // The count line takes 3 bytes and the padding ends 4 bytes before the block does, so "1234"
  // lies in the first block and "5.678" in the next.
  const std::string far_token =
      "2\r\n" + std::string(common::default_block_size - 3 - 4, ' ') + "12345.678 -9\r\n1 2\r\n";
  // The rest of a line is skipped after the count and after each y, while a missing y is taken
  // from a later line. In the third row 5 pairs with 7 and the 9 is dropped. The row with control
  // characters gives its length, 18, because it holds a zero byte, and its literal is split there
  // so that the following 2 does not join the hex escape.
  const LinesCase cases[] = {
      {"word after the count", "2 points\r\n1 2\r\n3 4\r\n", {{1, 2}, {3, 4}}},
      {"word after y", "1\r\n5 7 word\r\n", {{5, 7}}},
      {"y from the next line, its rest skipped", "2\r\n5\r\n7 9\r\n1 1\r\n", {{5, 7}, {1, 1}}},
      {"coordinates on separate lines", "2\r\n0\r\n0\r\n3\r\n4\r\n", {{0, 0}, {3, 4}}},
      {"blank lines and control characters",
       std::string("2\r\n\r\n\t 1\x01\x00"
                   "2\r\n\r\n3\v4",
                   18),
       {{1, 2}, {3, 4}}},
      {"a lone LF ends no line", "2\r\n1 2\n9 9\r\n3 4\r\n", {{1, 2}, {3, 4}}},
      {"a lone CR ends a line", "2\r1 2 8\r3 4", {{1, 2}, {3, 4}}},
      {"the reals of the rules", "3\r\n-2.5 1e3\r\n.5 5.\r\n-0 0\r\n", {{-2.5, 1000}, {0.5, 5}, {-0.0L, 0}}},
      {"anything after the points", "1\r\n1 2\r\nrubbish 1,5\r\n", {{1, 2}}},
      {"Ctrl-Z ends the file after the points", "1\r\n1 2\x1a 3 4", {{1, 2}}},
      {"a token across a block boundary", far_token, {{12345.678L, -9}, {1, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The points must not depend on the piece size; small pieces can part a token or a CR LF pair.
    for (const std::size_t piece : {SIZE_MAX, std::size_t{1}, std::size_t{3}}) {
      common::MemoryByteSource source(c.file, piece);
      WrapState st;
      read_points(st, source);
      ASSERT_EQ(st.point_count, static_cast<std::int32_t>(c.expected.size()));
      // One entry more than there are points, since the first point is at index 1.
      ASSERT_EQ(st.points.size(), c.expected.size() + 1);
      for (std::size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_TRUE(same_bits(st.points[i + 1].x, c.expected[i].x)) << i << " piece " << piece;
        EXPECT_TRUE(same_bits(st.points[i + 1].y, c.expected[i].y)) << i << " piece " << piece;
      }
    }
  }
}

}  // namespace

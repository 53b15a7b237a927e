/*
 * Checks number_text, which writes a long double with at most three decimals, first against fixed
 * texts and then against reference_text on random values. The reference works on printed digits
 * rather than on floating-point arithmetic, so both sides are unlikely to share a rounding error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "farcircle.h"

using namespace farcircle;

namespace {

TEST(FarcircleNumberText, Table) {
  // Magnitudes below 0.001 are not rounded up: 0.0007 gives "0", and a negative one keeps its sign
  // as "-0", while negative zero itself gives "0".
  const struct {
    long double value;
    const char* text;
  } cases[] = {
      {5, "5"},
      {2.5L, "2.5"},
      {1.23L, "1.23"},
      {4.1231L, "4.123"},
      {-4.1239L, "-4.124"},
      {0, "0"},
      {-0.0L, "0"},
      {0.0007L, "0"},
      {-0.0007L, "-0"},
      {0.0005L, "0"},
      {-0.0005L, "-0"},
      {0.00100000001L, "0.001"},
      {0.0015L, "0.001"},  // the nearest 80-bit value lies below the half
      {0.00150000001L, "0.002"},
      {9.9995L, "10"},
      {16.4375L, "16.438"},  // exact half: away from zero at any magnitude
      {-16.4375L, "-16.438"},
      {0.0625L, "0.063"},
      {-0.0625L, "-0.063"},
      {1.0625L, "1.063"},
      {2.00049L, "2"},
      {-2.9999L, "-3"},
      {123456789.0625L, "123456789.063"},
      {1099511627776.0L, "1099511627776"},
      {18446744073709551616.0L, "18446744073709551616"},        // 2^64
      {-1180591620717411303424.0L, "-1180591620717411303424"},  // -2^70
      {std::numeric_limits<long double>::denorm_min(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << static_cast<double>(c.value);
}

// Independent reference: glibc prints the exact decimal expansion; round that
// text at the third decimal, halves away from zero, then trim.
std::string reference_text(long double value) {
  char buffer[6000];
  // A hundred decimals keep the fourth one a true digit. Asking for three would round exact halves
  // to even, turning 0.0625 into 0.062.
  std::snprintf(buffer, sizeof buffer, "%.100Lf", fabsl(value));
  std::string text = buffer;
  const size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string decimals = text.substr(point + 1, 3);
  const bool below_thousandth = whole == "0" && decimals == "000";
  // Returns before the rounding step, which would turn 0.0007 into 0.001.
  if (below_thousandth) return std::signbit(value) && value != 0 ? "-0" : "0";
  std::string digits = whole + decimals;
  // The fourth decimal alone decides, since halves go away from zero. For 9.9996 the digits 9999
  // become 0000, the carry runs off the front and a 1 is put before them: 10000, split into 10 and
  // 000, trimmed to "10".
  if (text[point + 4] >= '5') {
    int k = static_cast<int>(digits.size()) - 1;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    if (k < 0) digits.insert(0, "1");
    else ++digits[k];
  }
  // The last three digits are still the decimals, because a carry lengthens the text at the front.
  whole = digits.substr(0, digits.size() - 3);
  decimals = digits.substr(digits.size() - 3);
  while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
  const std::string magnitude = decimals.empty() ? whole : whole + "." + decimals;
  return value < 0 ? "-" + magnitude : magnitude;
}

TEST(FarcircleNumberText, MatchesExactDecimalExpansion) {
  // A fixed seed makes every run test the same values.
  std::mt19937_64 random(20261220);
  for (int k = 0; k < 200000; ++k) {
    long double value;
    switch (k % 4) {
      case 0:  // any magnitude from 1e-6 to 1e15
        value = ldexpl(static_cast<long double>(random()), -64) * powl(10, static_cast<int>(random() % 22) - 6);
        break;
      case 1:  // odd sixteenths are exact halves at the fourth decimal; and their neighbours
        // An odd number of sixteenths has exactly four decimals, the last a 5, as in 0.1875. One
        // step towards zero from there must round down.
        value = static_cast<long double>(static_cast<int64_t>(random() % 2000000000) * 2 + 1) / 16;
        if (random() % 2) value = nextafterl(value, random() % 2 ? 0 : INFINITY);
        break;
      case 2:  // thousandths and their neighbours
        value = static_cast<long double>(random() % 10000000) / 1000;
        value = nextafterl(value, random() % 2 ? 0 : INFINITY);
        break;
      default:  // just around 0.001
        // Steps of 2^-70 on both sides of 0.001, where the text changes from "0" to "0.001".
        value = 0.001L + ldexpl(static_cast<long double>(static_cast<int64_t>(random() % 2001) - 1000), -70);
    }
    if (random() % 2) value = -value;
    ASSERT_EQ(number_text(value), reference_text(value)) << static_cast<double>(value);
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>

#include "wrapcircle.h"

using namespace wrapcircle;

namespace {

TEST(WrapcircleNumberText, Table) {
  const std::pair<long double, const char*> cases[] = {
      {0.0L, "0.000"},
      {-0.0L, "-0.000"},
      {-0.0001L, "-0.000"},
      {0.0625L, "0.063"},
      {-0.0625L, "-0.063"},
      {0.9375L, "0.938"},
      {4.0625L, "4.063"},
      {2.5625L, "2.563"},
      {9.9995L, "10.000"},
      {0.0005L, "0.001"},  // within 10^-17 of a half: rounds away from zero
      {1.0005L, "1.001"},
      {-2.68181818181818181818L, "-2.682"},
      {1.4142135623730950488L, "1.414"},
      {123456.7894L, "123456.789"},
      {1e13L + 0.0625L, "10000000000000.063"},
      {99999999999999.9L, "99999999999999.900"},
      {1e14L, "100000000000000.000"},
      {1e14L + 0.0625L, "100000000000000.063"},
      {-(1e14L + 0.0625L), "-100000000000000.063"},
      {1e14L + 0.125L, "100000000000000.125"},
      {0x1p60L + 0.5L, "1152921504606846976.500"},
      {1e20L, "100000000000000000000.000"},
      {0x1p64L, "18446744073709551616.000"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(number_text(value), text);
  }
}

// Reference: glibc's exact expansion of the value, rounded at the third
// decimal with halves away from zero.
std::string exact_half_up(long double value) {
  char buffer[6000];
  std::snprintf(buffer, sizeof buffer, "%.80Lf", std::fabs(value));
  std::string digits = buffer;
  const size_t point = digits.find('.');
  const bool round_up = digits[point + 4] >= '5';
  std::string kept = digits.substr(0, point) + digits.substr(point + 1, 3);
  if (round_up) {
    size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) kept.insert(kept.begin(), '1');
    else ++kept[i - 1];
  }
  const std::string text = kept.substr(0, kept.size() - 3) + "." + kept.substr(kept.size() - 3);
  return std::signbit(value) ? "-" + text : text;
}

// How far the value lies from a half at the fourth decimal, in thousandths.
long double distance_from_half(long double value) {
  char buffer[6000];
  std::snprintf(buffer, sizeof buffer, "%.80Lf", std::fabs(value));
  const std::string digits = buffer;
  const std::string rest = "0." + digits.substr(digits.find('.') + 4);
  return std::fabs(std::strtold(rest.c_str(), nullptr) - 0.5L);
}

TEST(WrapcircleNumberText, RandomAgainstExactExpansion) {
  std::mt19937_64 random(20261220);
  int near_half = 0;
  for (int i = 0; i < 200000; ++i) {
    const uint64_t bits = random();
    const int exponent = static_cast<int>(random() % 100) - 30;  // about 1e-9 to 1e21
    long double value = std::ldexp(static_cast<long double>(bits | (uint64_t{1} << 63)), exponent - 63);
    if (random() % 2) value = -value;
    // Below 10^14 the rule rounds n = a * 10^17, one unit of which is up to
    // x * 10^-14 thousandths: only that close to a half may it part from the
    // exact value.
    const long double tolerance = std::fmax(1e-14L, std::fabs(value) * 1e-14L);
    if (std::fabs(value) < 1e14L && distance_from_half(value) < tolerance) {
      ++near_half;
      continue;
    }
    ASSERT_EQ(number_text(value), exact_half_up(value)) << static_cast<double>(value);
  }
  EXPECT_LT(near_half, 5000);
}

TEST(WrapcircleNumberText, ExactHalvesRoundAwayFromZero) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 50000; ++i) {
    const int bits = static_cast<int>(random() % 60);
    const uint64_t whole = bits == 0 ? 0 : random() >> (64 - bits);
    const long double value = static_cast<long double>(whole) + static_cast<long double>(2 * (random() % 8) + 1) / 16;
    ASSERT_EQ(number_text(value), exact_half_up(value)) << static_cast<double>(value);
    ASSERT_EQ(number_text(-value), exact_half_up(-value)) << static_cast<double>(value);
  }
}

TEST(WrapcircleNumberText, HugeValuesAreExact) {
  const long double values[] = {LDBL_MAX, -LDBL_MAX, 1e300L, 0x1p100L + 0x1p37L, 1e4000L};
  for (const long double value : values) {
    char buffer[6000];
    std::snprintf(buffer, sizeof buffer, "%.3Lf", value);  // integers: no rounding involved
    EXPECT_EQ(number_text(value), buffer);
  }
}

}  // namespace

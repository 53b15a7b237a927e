#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "exact_decimal.h"

namespace {

// glibc prints the exact binary value when asked for enough decimals: an
// independent account of the same digits.
std::string glibc_exact(long double value) {
  std::vector<char> text(20000);
  std::snprintf(text.data(), text.size(), "%.16500Lf", value);
  std::string s = text.data();
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string ours(long double value) {
  const common::ExactDecimal d = common::exact_decimal(value);
  std::string s = (d.negative ? "-" : "") + d.integer;
  if (!d.fraction.empty()) s += "." + d.fraction;
  return s;
}

}  // namespace

TEST(CommonExactDecimal, SmallCases) {
  EXPECT_EQ(ours(0.0L), "0");
  EXPECT_EQ(ours(-0.0L), "-0");
  EXPECT_EQ(ours(2.8125L), "2.8125");
  EXPECT_EQ(ours(-0.0625L), "-0.0625");
  EXPECT_EQ(ours(1e20L), "100000000000000000000");
  EXPECT_EQ(ours(0.1), "0.1000000000000000055511151231257827021181583404541015625");
}

// The rounding every program's number text starts from: the fourth decimal
// decides, an exact half goes up, a carry runs through the integer digits.
TEST(CommonExactDecimal, ThousandthsDigits) {
  const struct {
    long double value;
    const char* digits;
  } cases[] = {
      {0.0L, "0000"},
      {2.8125L, "2813"},
      {-2.8125L, "2813"},
      {1.0624L, "1062"},
      {0.0625L, "0063"},
      {0.00048828125L, "0000"},
      {1023.99951171875L, "1024000"},
      {999.9995L, "999999"} /* just below the half in binary */,
      {123.0L, "123000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(common::thousandths_digits(common::exact_decimal(c.value)), c.digits) << c.value;
  std::string nines = "999";
  common::increment_digits(nines);
  EXPECT_EQ(nines, "1000");
}

TEST(CommonExactDecimal, AgreesWithGlibcAcrossTheRange) {
  std::mt19937_64 random(7);
  std::vector<long double> values{LDBL_MAX,     LDBL_MIN, LDBL_TRUE_MIN,  -LDBL_TRUE_MIN, DBL_MAX,
                                  DBL_TRUE_MIN, 1e-5L,    123456789.125L, 1073741823.5L,  -2147483648.0L};
  for (int i = 0; i < 3000; ++i) {
    const auto bits = random();
    const int exponent = static_cast<int>(random() % 400) - 200;
    long double v = std::ldexp(static_cast<long double>(bits), exponent - 64);
    if (i % 2) v = -v;
    values.push_back(v);
    values.push_back(static_cast<double>(v));
  }
  for (int i = 0; i < 50; ++i)
    values.push_back(std::ldexp(static_cast<long double>(random()), static_cast<int>(random() % 32000) - 16000));
  for (long double v : values) ASSERT_EQ(ours(v), glibc_exact(v)) << static_cast<double>(v);
}

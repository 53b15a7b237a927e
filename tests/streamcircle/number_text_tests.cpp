#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "streamcircle.h"

using namespace streamcircle;

namespace {

// Reference: glibc's exact "%.16e" gives the 17 significant digits; the
// digit string is then rounded to thousandths by hand, ties away from zero.
std::string reference_text(double value) {
  if (value == 0) return "0.000";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.16e", std::fabs(value));
  std::string digits{buffer[0]};
  digits += std::string(buffer + 2, buffer + 18);
  int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  // value = 0.digits * 10^(exponent + 1): place the decimal point
  int point = exponent + 1;  // digits before the point
  std::string integer_part, fraction;
  if (point <= 0) {
    integer_part = "0";
    fraction = std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (point >= 17) {
    integer_part = digits + std::string(static_cast<std::size_t>(point - 17), '0');
  } else {
    integer_part = digits.substr(0, static_cast<std::size_t>(point));
    fraction = digits.substr(static_cast<std::size_t>(point));
  }
  fraction += "0000";
  std::string kept = integer_part + fraction.substr(0, 3);
  if (fraction[3] >= '5') {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) kept.insert(0, "1");
    else ++kept[i - 1];
  }
  std::size_t start = kept.find_first_not_of('0');
  if (start == std::string::npos || start > kept.size() - 4) start = kept.size() - 4;
  kept = kept.substr(start);
  kept.insert(kept.size() - 3, ".");
  return (std::signbit(value) ? "-" : "") + kept;
}

TEST(StreamcircleNumberText, Cases) {
  const std::vector<std::pair<double, const char*>> cases{
      {0.0, "0.000"},
      {-0.0, "0.000"},
      {1.5, "1.500"},
      {-3, "-3.000"},
      {0.0625, "0.063"},  // tie at the fourth decimal: away from zero
      {-0.0625, "-0.063"},
      {2.5625, "2.563"},
      {0.0004, "0.000"},
      {-0.0004, "-0.000"},  // negative, rounds to zero: keeps its sign
      {-1e-300, "-0.000"},
      {5e-324, "0.000"},
      {0.0005, "0.001"},       // 5.0000000000000001e-04: the digit string decides
      {1.0005, "1.000"},       // 1.0004999999999999
      {2.0005, "2.001"},       // 2.0005000000000002
      {0.9995, "1.000"},       // 0.99950000000000006
      {9.9995, "9.999"},       // 9.9994999999999994
      {999.9995, "1000.000"},  // 999.99950000000001
      {4.2689999999999992, "4.269"},
      {1e17, "100000000000000000.000"},
      {123456789012345678.0, "123456789012345680.000"},  // 17 digits, then zeros
      {1.00000762939453125, "1.000"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(number_text(value), text) << value;
    EXPECT_EQ(reference_text(value), text) << "reference " << value;
  }
  // The largest double: 17 digits, then zeros up to the point.
  EXPECT_EQ(number_text(1.7976931348623157e308), "17976931348623157" + std::string(292, '0') + ".000");
}

// Values with exactly 18 significant digits, the last a 5: the 17-digit form
// is an exact tie, which goes to the even digit before the thousandths are taken.
TEST(StreamcircleNumberText, TiesAtTheSeventeenthDigit) {
  EXPECT_EQ(number_text(12345678901234.0625), "12345678901234.062");  // ...4.062|5 stays even
  EXPECT_EQ(number_text(-12345678901234.3125), "-12345678901234.312");
  EXPECT_EQ(number_text(12345678901234.1875), "12345678901234.188");  // ...4.187|5 goes to even
  std::mt19937_64 random(7);
  int checked = 0;
  while (checked < 20000) {
    int k = std::uniform_int_distribution<int>(3, 17)(random);
    std::int64_t low = 1, high = 1;
    for (int i = 0; i < 17 - k; ++i) low *= 10;
    high = low * 10;
    std::int64_t integer = k == 17 ? 0 : std::uniform_int_distribution<std::int64_t>(low, high - 1)(random);
    std::int64_t odd = std::uniform_int_distribution<std::int64_t>(0, (std::int64_t{1} << (k - 1)) - 1)(random) * 2 + 1;
    if (k == 17 && odd * 10 < (std::int64_t{1} << 17)) continue;  // fraction alone needs 18 digits
    if (integer >= (std::int64_t{1} << (53 - k))) continue;       // not exact in a double
    double value = std::ldexp(static_cast<double>((integer << k) + odd), -k);
    if (random() & 1) value = -value;
    ASSERT_EQ(number_text(value), reference_text(value)) << std::hexfloat << value;
    ++checked;
  }
}

TEST(StreamcircleNumberText, MatchesGlibcReferenceOnRandomValues) {
  std::mt19937_64 random(2024);
  std::uniform_int_distribution<std::uint64_t> any_bits;
  std::uniform_int_distribution<int> small_exponent(-30, 70);
  std::uniform_int_distribution<int> thousandths(-2000000, 2000000);
  for (int n = 0; n < 200000; ++n) {
    double value = 0;
    switch (n % 4) {
      case 0: {  // any finite double
        do value = std::bit_cast<double>(any_bits(random));
        while (!std::isfinite(value));
        break;
      }
      case 1:  // magnitudes a circle file really holds
        value = std::ldexp(static_cast<double>(any_bits(random) >> 11), small_exponent(random) - 53);
        if (any_bits(random) & 1) value = -value;
        break;
      case 2:  // halves at the fourth decimal, and their neighbours
        value = (thousandths(random) + 0.5) / 1000;
        if (n % 8 == 2) value = std::nextafter(value, any_bits(random) & 1 ? 1e9 : -1e9);
        break;
      default:  // binary fractions ending in 5 at the fourth decimal
        value = thousandths(random) / 1000.0 + (any_bits(random) & 1 ? 0.0625 : -0.0625) / 100;
        value = std::ldexp(std::round(std::ldexp(value, 12)), -12);
        break;
    }
    ASSERT_EQ(number_text(value), reference_text(value)) << std::hexfloat << value;
  }
}

}  // namespace

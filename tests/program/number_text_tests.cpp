/*
 * Checks that FormatReal writes a long double with three decimals, rounding halves away from zero.
 * Hand-picked values fix the borderline results, then a large seeded sample and the ends of the
 * number range are compared with Reference, which rounds a long decimal expansion digit by digit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "program.h"

using namespace program;

namespace {

// Independent reference: glibc's expansion is exact far beyond the fourth decimal,
// so the fourth digit alone says whether the magnitude rounds up (halves included).
std::string Reference(long double value) {
  // The largest 80-bit long double has 4933 digits before the point; with 70 decimals it still
  // fits this buffer.
  std::vector<char> text(6000);
  std::snprintf(text.data(), text.size(), "%.70Lf", std::fabs(value));
  std::string digits(text.data());
  const std::size_t point = digits.find('.');
  const bool up = digits[point + 4] >= '5';
  // The point is taken out so that a carry can run from the decimals into the whole part.
  std::string kept = digits.substr(0, point) + digits.substr(point + 1, 3);
  if (up) {
    // Trailing nines turn into zeros and the digit before them goes up by one. For 999.9999 the
    // kept digits 999999 are all nines, so a 1 goes in front and the result is 1000.000.
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) kept.insert(0, "1");
    else ++kept[i - 1];
  }
  // At least four digits stay, one whole and three decimals: 0938 keeps its zero and becomes
  // 0.938.
  std::size_t first = kept.find_first_not_of('0');
  kept = first == std::string::npos || first > kept.size() - 4 ? kept.substr(kept.size() - 4) : kept.substr(first);
  kept.insert(kept.size() - 3, ".");
  // Negative zero gets no minus sign, but a negative value that merely rounds to zero keeps it, as
  // -0.0004 gives -0.000.
  if (std::signbit(value) && value != 0) kept.insert(0, "-");
  return kept;
}

TEST(ProgramNumberText, FixedCases) {
  struct Case {
    long double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0L, "0.000"},
      {-0.0L, "0.000"},
      {0.9375L, "0.938"},  // exact half: away from zero
      {4.0625L, "4.063"},
      {-0.9375L, "-0.938"},
      {-2.0L, "-2.000"},
      {0.0625L, "0.063"},
      {-0.0625L, "-0.063"},
      {0.0004L, "0.000"},
      {-0.0004L, "-0.000"},  // negative, non-zero, rounds to zero
      {-1e-4000L, "-0.000"},
      {0.0005L, "0.000"},  // the nearest binary value lies just below the half
      {999.9995L, "999.999"},
      {2.5L, "2.500"},
      {5.0L / 6.0L, "0.833"},
      {999.9999L, "1000.000"},
      {1e20L, "100000000000000000000.000"},
      {18446744073709551615.0L, "18446744073709551615.000"},
      {-4294967296.5L, "-4294967296.500"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatReal(c.value), c.text) << static_cast<double>(c.value);
}

TEST(ProgramNumberText, AgreesWithExactExpansion) {
  std::mt19937_64 random(20261220);
  std::uniform_int_distribution<int> nearExponent(-80, 80);
  std::uniform_int_distribution<int> anyExponent(-16440, 16380);
  std::uniform_int_distribution<std::int64_t> whole(-5000000000, 5000000000);
  std::uniform_int_distribution<int> sixteenth(0, 7);
  for (int i = 0; i < 200000; ++i) {
    long double value;
    switch (i % 5) {
      case 0:
        // Setting the top bit gives a full 64-bit mantissa, so after scaling the value lies
        // between 2^e and 2^(e+1) for the drawn exponent e.
        value = std::ldexp(static_cast<long double>(random() | (std::uint64_t{1} << 63)), nearExponent(random) - 63);
        break;
      case 1:  // exact halves: an odd number of sixteenths
        // Odd sixteenths such as 0.0625 or 0.1875 end in a 5 at the fourth decimal. The sum needs
        // fewer than 64 bits, so it is exact.
        value = static_cast<long double>(whole(random)) + (2 * sixteenth(random) + 1) / 16.0L;
        break;
      case 2:  // one step beside a half
        value = static_cast<long double>(whole(random)) + (2 * sixteenth(random) + 1) / 16.0L;
        value = std::nextafter(value, (i & 8) ? 1e30L : -1e30L);
        break;
      case 3: value = static_cast<long double>(whole(random)) / 1000.0L; break;
      default:
        // The continue skips the comparison as well; one index in fifty gets through, 4000 in all.
        if (i % 50 != 4) continue;  // the long expansions are slow; a few suffice
        value = std::ldexp(static_cast<long double>(random() | (std::uint64_t{1} << 63)), anyExponent(random) - 63);
        break;
    }
    if (i & 1) value = -value;
    ASSERT_EQ(FormatReal(value), Reference(value)) << std::hex << i;
  }
}

TEST(ProgramNumberText, DenormalsAndExtremes) {
  // The smallest values must print as zero with their sign kept, and the largest with every whole
  // digit.
  const long double values[] = {std::numeric_limits<long double>::denorm_min(),
                                -std::numeric_limits<long double>::denorm_min(),
                                std::numeric_limits<long double>::min(), std::numeric_limits<long double>::max(),
                                -std::numeric_limits<long double>::max()};
  for (long double v : values) EXPECT_EQ(FormatReal(v), Reference(v));
}

}  // namespace

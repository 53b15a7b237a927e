#include <cmath>
#include <cstdint>

#include "exact_decimal.h"
#include "wrapcircle.h"

namespace wrapcircle {

namespace {

constexpr std::uint64_t integer_power_of_ten(int k) {
  std::uint64_t value = 1;
  for (int i = 0; i < k; ++i) value *= 10;
  return value;
}

std::string decimal(std::uint64_t value) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return text;
}

std::string with_thousandths(const std::string& whole, unsigned thousandths) {
  std::string text = whole + ".000";
  for (std::size_t i = text.size(); thousandths != 0; thousandths /= 10)
    text[--i] = static_cast<char>('0' + thousandths % 10);
  return text;
}

// Below 10^14: scaled down by exact powers of ten to below 16, then
// n = a * 10^17 as an integer, and the thousandths rounded half up from n.
std::string small_magnitude_text(long double a) {
  int k = 0;
  if (a >= 10) {
    for (;;) {
      const int e = std::ilogb(a);
      const int q = (e * 19728) >> 16;
      if (q == 0) break;
      a = a / power_of_ten(q);
      k += q;
    }
  }
  const long double scaled = a * power_of_ten(17);
  const std::uint64_t n = static_cast<std::uint64_t>(std::nearbyint(scaled));  // ties to even
  const std::uint64_t t = (n + 5 * integer_power_of_ten(13 - k)) / integer_power_of_ten(14 - k);
  return with_thousandths(decimal(t / 1000), static_cast<unsigned>(t % 1000));
}

// From 10^14 on: the exact value rounded at the third decimal, halves away from zero.
std::string large_magnitude_text(long double a) {
  const std::string digits = common::thousandths_digits(common::exact_decimal(a));
  return digits.substr(0, digits.size() - 3) + "." + digits.substr(digits.size() - 3);
}

}  // namespace

std::string number_text(long double value) {
  const long double a = std::fabs(value);
  const std::string text = a < power_of_ten(14) ? small_magnitude_text(a) : large_magnitude_text(a);
  return std::signbit(value) ? "-" + text : text;
}

}  // namespace wrapcircle

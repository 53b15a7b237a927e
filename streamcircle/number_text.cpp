// Number text of the circle file, taken from the exact decimal digits of the
// value so that no library formatting rule leaks into the digits.
#include <cmath>

#include "exact_decimal.h"
#include "streamcircle.h"

namespace streamcircle {

std::string number_text(double value) {
  if (value == 0) return "0.000";  // a zero of either sign
  const common::ExactDecimal exact = common::exact_decimal(value);

  // The significant digits, with the decimal point after `point` of them
  // (`point` may be negative or beyond the digits).
  std::string digits = exact.integer + exact.fraction;
  std::ptrdiff_t point = static_cast<std::ptrdiff_t>(exact.integer.size());
  const std::size_t first = digits.find_first_not_of('0');
  digits.erase(0, first);
  point -= static_cast<std::ptrdiff_t>(first);

  // 17 significant digits, correctly rounded: an exact half goes to the even digit.
  constexpr std::size_t significant = 17;
  if (digits.size() > significant) {
    const char next = digits[significant];
    const bool beyond_half = digits.find_first_not_of('0', significant + 1) != std::string::npos;
    const bool odd = (digits[significant - 1] - '0') % 2 == 1;
    digits.resize(significant);
    if (next > '5' || (next == '5' && (beyond_half || odd))) common::increment_digits(digits);
    if (digits.size() > significant) ++point;  // all nines became a one and zeros
  }

  // That digit string to thousandths: a first dropped digit of 5 or more rounds up.
  const std::ptrdiff_t kept_count = point + 3;
  std::string thousandths;
  char dropped = '0';
  if (kept_count > 0) {
    thousandths = digits.substr(0, static_cast<std::size_t>(kept_count));
    thousandths.resize(static_cast<std::size_t>(kept_count), '0');
  }
  if (kept_count >= 0 && static_cast<std::size_t>(kept_count) < digits.size()) dropped = digits[kept_count];
  if (dropped >= '5') common::increment_digits(thousandths);
  if (thousandths.size() < 4) thousandths.insert(0, 4 - thousandths.size(), '0');
  const std::size_t whole = thousandths.size() - 3;
  const std::string text = thousandths.substr(0, whole) + "." + thousandths.substr(whole);
  return exact.negative ? "-" + text : text;
}

}  // namespace streamcircle

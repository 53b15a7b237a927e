// Numbers in the circle file: the nearest thousandth of the exact binary value,
// halves away from zero, trailing zeros and a bare point dropped, and
// magnitudes below 0.001 written as 0 (or -0 when negative).
#include <cmath>

#include "exact_decimal.h"
#include "farcircle.h"

namespace farcircle {

std::string number_text(long double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return "0";

  const common::ExactDecimal exact = common::exact_decimal(value);
  const std::string sign = exact.negative ? "-" : "";
  if (exact.integer == "0" && (exact.fraction + "000").compare(0, 3, "000") == 0) return sign + "0";  // not rounded up

  const std::string digits = common::thousandths_digits(exact);
  std::string text = digits.substr(0, digits.size() - 3);
  std::string decimals = digits.substr(digits.size() - 3);
  while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
  if (!decimals.empty()) text += "." + decimals;
  return sign + text;
}

}  // namespace farcircle

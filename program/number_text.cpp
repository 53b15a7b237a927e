// Fixed-point text with three decimals, rounded from the exact binary value of
// the 80-bit real, so no formatter's own rounding can change a digit.
#include <cmath>

#include "exact_decimal.h"
#include "program.h"

namespace program {

std::string FormatReal(long double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const common::ExactDecimal exact = common::exact_decimal(value);
  std::string text = common::thousandths_digits(exact);  // the integer part has at least one digit
  text.insert(text.size() - 3, ".");
  // Zero of either sign has none; any other negative value keeps it, even -0.000.
  if (exact.negative && value != 0) text.insert(0, "-");
  return text;
}

}  // namespace program

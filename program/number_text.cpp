// Fixed-point text with three decimals, rounded from the exact binary value of
// the 80-bit real, so no formatter's own rounding can change a digit.
#include <cmath>

#include "exact_decimal.h"
#include "program.h"

std::string FormatReal(long double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const common::ExactDecimal exact = common::exact_decimal(value);
  std::string fraction = exact.fraction;
  fraction.resize(std::max<std::size_t>(fraction.size(), 4), '0');
  // The thousandths as one digit string; the fourth decimal alone decides, an exact half upward.
  std::string text = exact.integer + fraction.substr(0, 3);
  if (fraction[3] >= '5') {
    std::size_t i = text.size();
    while (i > 0 && text[i - 1] == '9') text[--i] = '0';
    if (i == 0) text.insert(0, "1");
    else ++text[i - 1];
  }
  const std::size_t leading = std::min(text.find_first_not_of('0'), text.size() - 4);
  text.erase(0, leading);
  text.insert(text.size() - 3, ".");
  // Zero of either sign has none; any other negative value keeps it, even -0.000.
  if (exact.negative && value != 0) text.insert(0, "-");
  return text;
}

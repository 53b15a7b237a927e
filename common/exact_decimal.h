// The exact decimal expansion of a binary floating-point value. A finite
// binary fraction always has a finite decimal expansion, so no digit here is
// rounded; each program applies its own rounding rule to these digits.
#pragma once

#include <string>

namespace common {

struct ExactDecimal {
  bool negative = false;  // the sign bit, so a negative zero is negative
  std::string integer;    // the integer part, without leading zeros ("0" below 1)
  std::string fraction;   // every fraction digit, without trailing zeros
};

// For finite values. A double converts to long double exactly, so it goes through here too.
ExactDecimal exact_decimal(long double value);

// Adds one to a string of decimal digits; all nines grow by a digit ("999" gives "1000").
void increment_digits(std::string& digits);

// The integer digits and the first three decimals of the magnitude as one digit
// string, rounded at the third decimal: the fourth decides, an exact half going
// up. Each program adds its own point, sign and trimming.
std::string thousandths_digits(const ExactDecimal& exact);

}  // namespace common

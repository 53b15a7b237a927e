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

}  // namespace common

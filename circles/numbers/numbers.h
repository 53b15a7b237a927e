// Exact decimals: the numbers of point and circle files as GMP integers over powers of ten, and
// the exactly rounded texts that every figure of the judge is shown in.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace circles {

// value = digits / 10^scale, scale >= 0 and as small as the value allows.
struct Decimal {
  mpz_class digits;
  int scale = 0;
  // The place of the last digit as written, trailing zeros kept: 3 for "2.000", 0 for "2",
  // -3 for "2e3". Half a unit there is what the writing may have rounded away.
  long written_places = 0;
};

// A decimal token: optional sign, digits with an optional point, optional exponent.
// Returns nullptr when it is one, or what is wrong with it.
const char* parse_decimal(std::string_view token, Decimal& out);
const mpz_class& pow10(int n);
// The exact value of scaled / 10^scale, trailing zeros (and a bare point) dropped.
std::string decimal_text(const mpz_class& scaled, int scale);
// A decimal token's exact value written plainly: "16.5" for "16.500" or "1.65e1"; any other
// text as it is.
std::string plain_decimal(const std::string& token);
// The nearest thousandth, halves away from zero, always three decimals.
std::string fixed3(const mpq_class& value);
// The same for the square root of a non-negative rational.
std::string sqrt_fixed3(const mpq_class& square);
// sqrt(square) - minus, exactly rounded to `decimals` places, halves away from zero.
std::string root_minus_text(const mpq_class& square, const mpq_class& minus, int decimals);
// Ten significant digits and a power of ten: "-1.234567890e+300".
std::string scientific_text(const Decimal& value);
// Numbers wider than this are shown in scientific form: a 64-bit integer with three decimals still fits.
inline constexpr size_t widest_number = 24;
// The number as it is, or in scientific form when it is wider than widest_number.
std::string fitted(const std::string& number);
// "1 point", "2 points"
std::string count_of(size_t count, const char* one, const char* many);

}  // namespace circles

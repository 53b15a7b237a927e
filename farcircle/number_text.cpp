// Numbers in the circle file: the nearest thousandth of the exact binary value,
// halves away from zero, trailing zeros and a bare point dropped, and
// magnitudes below 0.001 written as 0 (or -0 when negative).
#include <cmath>
#include <cstring>

#include "farcircle.h"

namespace {

using u128 = unsigned __int128;

// Decimal digits of n * 2^shift, exactly.
std::string decimal_digits(u128 n, int shift) {
  constexpr uint32_t limb_base = 1000000000;
  std::vector<uint32_t> limbs;  // little-endian, base 10^9
  for (; n != 0; n /= limb_base) limbs.push_back(static_cast<uint32_t>(n % limb_base));
  while (shift > 0) {
    const int step = shift < 32 ? shift : 32;
    uint64_t carry = 0;
    for (uint32_t& limb : limbs) {
      const uint64_t product = (static_cast<uint64_t>(limb) << step) + carry;
      limb = static_cast<uint32_t>(product % limb_base);
      carry = product / limb_base;
    }
    for (; carry != 0; carry /= limb_base) limbs.push_back(static_cast<uint32_t>(carry % limb_base));
    shift -= step;
  }
  if (limbs.empty()) return "0";
  std::string text = std::to_string(limbs.back());
  for (size_t k = limbs.size() - 1; k-- > 0;) {
    const std::string part = std::to_string(limbs[k]);
    text += std::string(9 - part.size(), '0') + part;
  }
  return text;
}

}  // namespace

std::string number_text(long double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return "0";

  // value = significand * 2^exponent exactly, with a 64-bit significand.
  int binary_exponent = 0;
  const long double fraction = frexpl(fabsl(value), &binary_exponent);
  const uint64_t significand = static_cast<uint64_t>(ldexpl(fraction, 64));
  const int exponent = binary_exponent - 64;

  // Thousandths: significand * 1000 * 2^exponent, rounded half up on the magnitude.
  const u128 scaled = static_cast<u128>(significand) * 1000;
  std::string digits;
  if (exponent >= 0) {
    digits = decimal_digits(scaled, exponent);
  } else {
    const int shift = -exponent;
    const u128 whole = shift < 128 ? scaled >> shift : 0;
    if (whole == 0) return value < 0 ? "-0" : "0";  // below 0.001: not rounded up
    const bool half_or_more = (scaled >> (shift - 1)) & 1;
    digits = decimal_digits(whole + half_or_more, 0);
  }

  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  std::string text = digits.substr(0, digits.size() - 3);
  std::string decimals = digits.substr(digits.size() - 3);
  while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
  if (!decimals.empty()) text += "." + decimals;
  return value < 0 ? "-" + text : text;
}

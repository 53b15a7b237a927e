/*
 * Turns a long double into its exact decimal digits with integer arithmetic alone, then rounds
 * such digits to thousandths as text. exact_decimal() splits the value into a 64-bit significand
 * and a power of two, and scales it in base 10^9 limbs. thousandths_digits() works on that result,
 * so its rounding sees true digits.
 */
#include "exact_decimal.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// exact_decimal() copies the significand as 8 bytes and the sign and exponent as the 2 after them,
// which holds only for this format.
static_assert(std::numeric_limits<long double>::digits == 64, "the x87 80-bit extended format is assumed");

namespace common {

namespace {

constexpr std::uint32_t limb_base = 1000000000;  // limbs of nine decimal digits, least significant first
using Limbs = std::vector<std::uint32_t>;

// Zero gives no limbs at all; text_of() makes up its digits by padding.
Limbs limbs_of(std::uint64_t n) {
  Limbs limbs;
  for (; n != 0; n /= limb_base) limbs.push_back(static_cast<std::uint32_t>(n % limb_base));
  return limbs;
}

// factor * limb + carry stays below 2^64 for a factor below 2^32.
void multiply(Limbs& limbs, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : limbs) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product % limb_base);
    carry = product / limb_base;
  }
  // The carry can reach almost 2^32, more than one limb holds, so this may append two.
  for (; carry != 0; carry /= limb_base) limbs.push_back(static_cast<std::uint32_t>(carry % limb_base));
}

// All digits, padded with leading zeros to at least `width`.
std::string text_of(const Limbs& limbs, std::size_t width) {
  std::string text;
  for (std::size_t k = limbs.size(); k-- > 0;) {
    const std::string part = std::to_string(limbs[k]);
    // Limbs below the top one need their inner zeros: {5, 12} reads "12000000005".
    text += k + 1 == limbs.size() ? part : std::string(9 - part.size(), '0') + part;
  }
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace

ExactDecimal exact_decimal(long double value) {
  std::uint64_t significand = 0;
  std::uint16_t sign_and_exponent = 0;
  std::memcpy(&significand, &value, sizeof significand);
  std::memcpy(&sign_and_exponent, reinterpret_cast<const char*>(&value) + sizeof significand, sizeof sign_and_exponent);
  const int biased = sign_and_exponent & 0x7fff;
  // value = significand * 2^exponent exactly; denormals share the smallest exponent.
  const int exponent = (biased == 0 ? 1 : biased) - 16383 - 63;

  ExactDecimal result;
  result.negative = (sign_and_exponent & 0x8000) != 0;
  if (exponent >= 0) {
    Limbs limbs = limbs_of(significand);
    for (int rest = exponent; rest > 0; rest -= 29) multiply(limbs, std::uint32_t{1} << (rest < 29 ? rest : 29));
    result.integer = text_of(limbs, 1);
    return result;
  }

  // A fraction of k bits, f / 2^k, is f * 5^k / 10^k: k decimals exactly.
  const int k = -exponent;
  // Shifting a 64-bit value by 64 or more is undefined, hence the guard; from k = 64 on the value
  // is below 1.
  const std::uint64_t whole = k < 64 ? significand >> k : 0;
  const std::uint64_t fraction_bits = k < 64 ? significand & ((std::uint64_t{1} << k) - 1) : significand;
  result.integer = std::to_string(whole);
  if (fraction_bits == 0) return result;
  Limbs limbs = limbs_of(fraction_bits);
  int fives = k;
  // 5^13 is the largest power of five that fits 32 bits.
  for (; fives >= 13; fives -= 13) multiply(limbs, 1220703125);  // 5^13
  std::uint32_t rest = 1;
  for (; fives > 0; --fives) rest *= 5;
  multiply(limbs, rest);
  // The width restores zeros after the point: 0.0625 has k = 67 but only 66 digits, and becomes
  // "0625" once trailing zeros go.
  result.fraction = text_of(limbs, static_cast<std::size_t>(k));
  result.fraction.erase(result.fraction.find_last_not_of('0') + 1);
  return result;
}

void increment_digits(std::string& digits) {
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) digits.insert(0, "1");
  else ++digits[i - 1];
}

std::string thousandths_digits(const ExactDecimal& exact) {
  std::string digits = exact.integer + (exact.fraction + "000").substr(0, 3);
  // 0.0625 gives "0062", and its fourth decimal 5 makes that "0063".
  if (exact.fraction.size() > 3 && exact.fraction[3] >= '5') increment_digits(digits);
  return digits;
}

}  // namespace common

#include <cmath>
#include <cstdint>

#include "wrapcircle.h"

namespace {

constexpr uint64_t integer_power_of_ten(int k) {
  uint64_t value = 1;
  for (int i = 0; i < k; ++i) value *= 10;
  return value;
}

std::string decimal(unsigned __int128 value) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return text;
}

std::string with_thousandths(const std::string& whole, unsigned thousandths) {
  std::string text = whole + ".000";
  for (size_t i = text.size(); thousandths != 0; thousandths /= 10) text[--i] = static_cast<char>('0' + thousandths % 10);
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
  const uint64_t n = static_cast<uint64_t>(std::nearbyint(scaled));  // ties to even
  const uint64_t t = (n + 5 * integer_power_of_ten(13 - k)) / integer_power_of_ten(14 - k);
  return with_thousandths(decimal(t / 1000), static_cast<unsigned>(t % 1000));
}

// From 10^14 on: the exact value m * 2^e of the significand, rounded at the
// third decimal with halves away from zero.
std::string large_magnitude_text(long double a) {
  int exponent;
  const long double fraction = std::frexp(a, &exponent);
  const uint64_t m = static_cast<uint64_t>(std::ldexp(fraction, 64));
  int e = exponent - 64;
  if (e < 0) {  // here e >= -17, so m * 1000 fits easily
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (-e - 1);
    const unsigned __int128 t = (static_cast<unsigned __int128>(m) * 1000 + half) >> -e;
    return with_thousandths(decimal(t / 1000), static_cast<unsigned>(t % 1000));
  }
  // An integer: m doubled e times, in base-10^9 limbs, least significant first.
  std::vector<uint64_t> limbs{m % 1000000000, (m / 1000000000) % 1000000000, m / 1000000000000000000};
  while (e > 0) {
    const int step = e < 29 ? e : 29;
    uint64_t carry = 0;
    for (uint64_t& limb : limbs) {
      const uint64_t product = (limb << step) + carry;
      limb = product % 1000000000;
      carry = product / 1000000000;
    }
    while (carry != 0) {
      limbs.push_back(carry % 1000000000);
      carry /= 1000000000;
    }
    e -= step;
  }
  while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();
  std::string whole = decimal(limbs.back());
  for (size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string part = decimal(limbs[i]);
    whole += std::string(9 - part.size(), '0') + part;
  }
  return with_thousandths(whole, 0);
}

}  // namespace

std::string number_text(long double value) {
  const long double a = std::fabs(value);
  const std::string text = a < power_of_ten(14) ? small_magnitude_text(a) : large_magnitude_text(a);
  return std::signbit(value) ? "-" + text : text;
}

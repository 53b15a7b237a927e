// Fixed-point text with three decimals, rounded from the exact binary value of
// the 80-bit real: the value is m * 2^e with a 64-bit m, so its thousandths are
// found with integer arithmetic alone (a small bignum for large exponents).
#include <cmath>
#include <cstring>

#include "program.h"

namespace {

using Words = std::vector<std::uint32_t>;  // little-endian magnitude
using U128 = unsigned __int128;

Words WordsOf(U128 n) {
  Words words;
  for (; n != 0; n >>= 32) words.push_back(static_cast<std::uint32_t>(n));
  return words;
}

std::string DecimalText(Words words) {
  std::string reversed;
  while (!words.empty()) {
    std::uint64_t rest = 0;
    for (std::size_t i = words.size(); i-- > 0;) {
      const std::uint64_t part = (rest << 32) | words[i];
      words[i] = static_cast<std::uint32_t>(part / 1000000000u);
      rest = part % 1000000000u;
    }
    while (!words.empty() && words.back() == 0) words.pop_back();
    for (int d = 0; d < 9 && (rest != 0 || !words.empty()); ++d, rest /= 10)
      reversed += static_cast<char>('0' + rest % 10);
  }
  if (reversed.empty()) reversed = "0";
  return std::string(reversed.rbegin(), reversed.rend());
}

// m * 1000 * 2^e rounded to an integer, an exact half upward.
Words Thousandths(std::uint64_t m, int e) {
  const U128 scaled = static_cast<U128>(m) * 1000u;  // below 2^74
  if (e >= 0) {
    Words words = WordsOf(scaled);
    const int bits = e % 32;
    if (bits != 0) {
      std::uint32_t carry = 0;
      for (std::uint32_t& w : words) {
        const std::uint32_t next = w >> (32 - bits);
        w = (w << bits) | carry;
        carry = next;
      }
      if (carry != 0) words.push_back(carry);
    }
    words.insert(words.begin(), static_cast<std::size_t>(e / 32), 0u);
    return words;
  }
  const int s = -e;
  if (s >= 100) return {};  // far below half a thousandth
  const U128 whole = scaled >> s;
  const U128 rest = scaled - (whole << s);
  const U128 half = static_cast<U128>(1) << (s - 1);
  return WordsOf(rest >= half ? whole + 1 : whole);
}

}  // namespace

std::string FormatReal(long double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::uint64_t significand;
  std::uint16_t signAndExponent;
  std::memcpy(&significand, &value, sizeof significand);
  std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&value) + sizeof significand,
              sizeof signAndExponent);
  const int biased = signAndExponent & 0x7fff;
  const int exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
  std::string text = DecimalText(Thousandths(significand, exponent));
  if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
  text.insert(text.size() - 3, ".");
  // Zero of either sign has none; any other negative value keeps it, even -0.000.
  if ((signAndExponent & 0x8000) && value != 0) text.insert(0, "-");
  return text;
}

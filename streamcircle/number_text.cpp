// Number text of the circle file, built from the exact binary value with
// integer arithmetic so that no library formatting rule leaks into the digits.
#include <bit>
#include <cmath>
#include <vector>

#include "streamcircle.h"

namespace {

// Unsigned big integer, 32-bit limbs, least significant first.
using Big = std::vector<std::uint32_t>;

void trim(Big& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

Big big_from(std::uint64_t value) {
  Big a{static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
  trim(a);
  return a;
}

void multiply_small(Big& a, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : a) {
    std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry) a.push_back(static_cast<std::uint32_t>(carry));
}

void multiply_by_power_of_10(Big& a, int power) {
  for (; power >= 9; power -= 9) multiply_small(a, 1000000000u);
  for (; power > 0; --power) multiply_small(a, 10);
}

void shift_left(Big& a, int bits) {
  if (a.empty() || bits == 0) return;
  Big shifted(static_cast<std::size_t>(bits / 32), 0);
  int rest = bits % 32;
  std::uint32_t carry = 0;
  for (auto limb : a) {
    shifted.push_back(rest ? (limb << rest) | carry : limb);
    carry = rest ? limb >> (32 - rest) : 0;
  }
  if (carry) shifted.push_back(carry);
  a.swap(shifted);
}

void shift_right_one(Big& a) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::uint32_t high = i + 1 < a.size() ? a[i + 1] << 31 : 0;
    a[i] = (a[i] >> 1) | high;
  }
  trim(a);
}

int compare(const Big& a, const Big& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

void subtract(Big& a, const Big& b) {  // a >= b
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::int64_t diff = std::int64_t{a[i]} - (i < b.size() ? b[i] : 0) - borrow;
    borrow = diff < 0;
    a[i] = static_cast<std::uint32_t>(diff + (borrow << 32));
  }
  trim(a);
}

// Quotient (known to be below 2^64) of a / b; a keeps the remainder.
std::uint64_t divide(Big& a, const Big& b) {
  Big shifted = b;
  shift_left(shifted, 63);
  std::uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    if (compare(a, shifted) >= 0) {
      subtract(a, shifted);
      quotient |= std::uint64_t{1} << bit;
    }
    shift_right_one(shifted);
  }
  return quotient;
}

constexpr std::uint64_t ten_to_16 = 10000000000000000ULL;
constexpr std::uint64_t ten_to_17 = 100000000000000000ULL;

// The 17 significant digits of magnitude, rounded to nearest (ties to even),
// as digits * 10^power with 10^16 <= digits < 10^17.
void seventeen_digits(double magnitude, std::uint64_t& digits, int& power) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
  int biased = static_cast<int>(bits >> 52);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int binary_exponent = -1074;
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    binary_exponent = biased - 1075;
  }

  power = static_cast<int>(std::floor(std::log10(magnitude))) - 16;  // an estimate, checked below
  for (;;) {
    // magnitude / 10^power = numerator / denominator, exactly
    Big numerator = big_from(mantissa);
    Big denominator = big_from(1);
    if (binary_exponent > 0) shift_left(numerator, binary_exponent);
    else shift_left(denominator, -binary_exponent);
    if (power < 0) multiply_by_power_of_10(numerator, -power);
    else multiply_by_power_of_10(denominator, power);

    Big lowest = denominator;
    multiply_by_power_of_10(lowest, 16);
    if (compare(numerator, lowest) < 0) {
      --power;
      continue;
    }
    Big highest = lowest;
    multiply_small(highest, 10);
    if (compare(numerator, highest) >= 0) {
      ++power;
      continue;
    }

    digits = divide(numerator, denominator);
    shift_left(numerator, 1);  // twice the remainder, against the denominator
    int half = compare(numerator, denominator);
    if (half > 0 || (half == 0 && digits % 2 == 1)) ++digits;
    if (digits == ten_to_17) {
      digits = ten_to_16;
      ++power;
    }
    return;
  }
}

}  // namespace

std::string number_text(double value) {
  if (value == 0) return "0.000";  // a zero of either sign
  std::uint64_t digits = 0;
  int power = 0;
  seventeen_digits(std::fabs(value), digits, power);

  // The digit string rounded to thousandths: a first dropped digit of 5 or more rounds up.
  std::string thousandths;
  if (power >= -3) {
    thousandths = std::to_string(digits) + std::string(static_cast<std::size_t>(power + 3), '0');
  } else {
    int dropped = -3 - power;
    std::uint64_t kept = 0;
    if (dropped <= 17) {
      std::uint64_t scale = 1;
      for (int i = 0; i < dropped; ++i) scale *= 10;
      kept = digits / scale;
      if (digits % scale >= scale / 2) ++kept;
    }
    thousandths = std::to_string(kept);
  }
  if (thousandths.size() < 4) thousandths.insert(0, 4 - thousandths.size(), '0');
  thousandths.insert(thousandths.size() - 3, ".");
  return std::signbit(value) ? "-" + thousandths : thousandths;
}

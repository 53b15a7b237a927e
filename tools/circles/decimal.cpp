/*
 * Turns decimal text into an exact integer with a power-of-ten scale, and exact values back into
 * text, without floating point at any step. A parsed number equals digits / 10^scale with a scale
 * of at least 0, so callers can put several numbers on one grid by multiplying with pow10. The
 * fixed formats round rationals and square roots to whole thousandths in integers and then share
 * one routine that places the point.
 */
#include <cstdlib>
#include <deque>

#include "circles.h"

// Exponents beyond this are refused: the grid would need that many digits per coordinate.
static const int max_exponent = 1000;

// n must not be negative. The table grows on demand and is kept for the whole run, so a caller may
// hold the reference across later calls.
const mpz_class& pow10(int n) {
  static std::deque<mpz_class> powers{mpz_class(1)};  // deque: references stay valid
  while (static_cast<int>(powers.size()) <= n) powers.push_back(powers.back() * 10);
  return powers[n];
}

// Returns nullptr on success, else the end of a sentence about the token; out is untouched on
// failure. "-1.250e1" gives digits 1250, fraction 3, exponent 1 and so scale 2, then loses a zero:
// -125 with scale 1.
const char* parse_decimal(std::string_view token, Decimal& out) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  std::string digits;
  int fraction = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) digits += token[i];
  if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i, ++fraction) digits += token[i];
  }
  // "5." and ".5" pass, while a lone "." or sign has no digit and stops here.
  if (digits.empty()) return "is not a number";
  long exponent = 0;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    bool minus = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) minus = token[i++] == '-';
    if (i == token.size()) return "is not a number";
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
      exponent = exponent * 10 + (token[i] - '0');
      // Tested after each digit, so a long exponent cannot overflow.
      if (exponent > max_exponent) return "has an exponent beyond 1000";
    }
    if (minus) exponent = -exponent;
  }
  if (i != token.size()) return "is not a number";
  if (digits.size() <= 18) {
    out.digits = static_cast<unsigned long>(std::strtoull(digits.c_str(), nullptr, 10));
  } else {
    out.digits.set_str(digits, 10);
  }
  // Negative when the exponent outruns the decimals: "1.5e3" gives 1 - 3 = -2, so 15 becomes 1500
  // with scale 0.
  long scale = fraction - exponent;
  if (scale < 0) {
    out.digits *= pow10(static_cast<int>(-scale));
    scale = 0;
  }
  // Zero is divisible by 10 as well, so "0.000" ends with scale 0.
  while (scale > 0 && mpz_divisible_ui_p(out.digits.get_mpz_t(), 10)) {
    mpz_divexact_ui(out.digits.get_mpz_t(), out.digits.get_mpz_t(), 10);
    --scale;
  }
  if (negative) out.digits = -out.digits;
  out.scale = static_cast<int>(scale);
  return nullptr;
}

std::string decimal_text(const mpz_class& scaled, int scale) {
  std::string digits = mpz_class(abs(scaled)).get_str();
  // Leaves at least one digit before the point: 5 with scale 3 becomes "0005", printed as 0.005.
  if (static_cast<int>(digits.size()) <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  std::string text = digits.substr(0, digits.size() - scale);
  std::string fraction = digits.substr(digits.size() - scale);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  if (sgn(scaled) < 0) text.insert(0, "-");
  return text;
}

// Thousandths (already rounded, as an integer) as text with three decimals.
static std::string thousandths_text(const mpz_class& thousandths) {
  std::string digits = mpz_class(abs(thousandths)).get_str();
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  digits.insert(digits.size() - 3, ".");
  return (sgn(thousandths) < 0 ? "-" : "") + digits;
}

std::string fixed3(const mpq_class& value) {
  // Works on the absolute value because mpz division truncates, which is floor only from 0 up.
  // -0.0004 rounds to 0 and prints without a minus.
  mpq_class scaled = abs(value) * 1000;
  // round(q) = floor((2 * num + den) / (2 * den)): a half goes up, away from zero
  mpz_class doubled = 2 * scaled.get_num() + scaled.get_den();
  mpz_class rounded = doubled / (2 * scaled.get_den());
  return thousandths_text(sgn(value) < 0 ? mpz_class(-rounded) : rounded);
}

std::string sqrt_fixed3(const mpq_class& square) {
  // sqrt(10^6 x) is 1000 sqrt(x), so the root comes out in thousandths. For 2 the root is 1414,
  // and 4 * 2000000 is below 2829^2 = 8003241, so it stays 1.414.
  mpq_class scaled = square * 1000000;
  mpz_class floor_value = scaled.get_num() / scaled.get_den();
  mpz_class root;
  mpz_sqrt(root.get_mpz_t(), floor_value.get_mpz_t());  // floor(sqrt(floor x)) = floor(sqrt x)
  // round up when x >= (root + 1/2)^2, that is 4 num >= (2 root + 1)^2 den
  mpz_class half_up = 2 * root + 1;
  if (4 * scaled.get_num() >= half_up * half_up * scaled.get_den()) root += 1;
  return thousandths_text(root);
}

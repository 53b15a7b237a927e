#include <cstdlib>
#include <deque>

#include "circles/numbers/numbers.h"

namespace circles {

// Exponents beyond this are refused: the grid would need that many digits per coordinate.
static const int max_exponent = 1000;

const mpz_class& pow10(int n) {
  // One table per thread: the library is called from many threads at once, and a table that
  // one thread grows would move under another's reading. A deque: references stay valid.
  static thread_local std::deque<mpz_class> powers{mpz_class(1)};
  while (static_cast<int>(powers.size()) <= n) powers.push_back(powers.back() * 10);
  return powers[n];
}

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
  if (digits.empty()) return "is not a number";
  long exponent = 0;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    bool minus = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) minus = token[i++] == '-';
    if (i == token.size()) return "is not a number";
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
      exponent = exponent * 10 + (token[i] - '0');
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
  long scale = fraction - exponent;
  out.written_places = scale;
  if (scale < 0) {
    out.digits *= pow10(static_cast<int>(-scale));
    scale = 0;
  }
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
  if (static_cast<int>(digits.size()) <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  std::string text = digits.substr(0, digits.size() - scale);
  std::string fraction = digits.substr(digits.size() - scale);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  if (sgn(scaled) < 0) text.insert(0, "-");
  return text;
}

// A rounded value (as an integer of units of 10^-decimals) as text with that many decimals.
static std::string units_text(const mpz_class& units, int decimals) {
  std::string digits = mpz_class(abs(units)).get_str();
  const size_t places = static_cast<size_t>(decimals);
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  if (decimals > 0) digits.insert(digits.size() - places, ".");
  return (sgn(units) < 0 ? "-" : "") + digits;
}

std::string plain_decimal(const std::string& token) {
  Decimal value;
  return parse_decimal(token, value) ? token : decimal_text(value.digits, value.scale);
}

std::string fixed3(const mpq_class& value) {
  mpq_class scaled = abs(value) * 1000;
  // round(q) = floor((2 * num + den) / (2 * den)): a half goes up, away from zero
  mpz_class doubled = 2 * scaled.get_num() + scaled.get_den();
  mpz_class rounded = doubled / (2 * scaled.get_den());
  return units_text(sgn(value) < 0 ? mpz_class(-rounded) : rounded, 3);
}

// sign(sqrt(square) - q), exactly.
static int compare_root(const mpq_class& square, const mpq_class& q) {
  if (sgn(q) < 0) return 1;
  return cmp(square, q * q);
}

static mpz_class floor_of(const mpq_class& q) {
  mpz_class result;
  mpz_fdiv_q(result.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  return result;
}

// floor(sqrt(square) - minus): sqrt lies in [m, m + 1) for m = isqrt(floor(square)),
// so the floor is floor(m - minus) or one more.
static mpz_class floor_root_minus(const mpq_class& square, const mpq_class& minus) {
  mpz_class m;
  mpz_sqrt(m.get_mpz_t(), floor_of(square).get_mpz_t());
  mpz_class n = floor_of(mpq_class(m) - minus);
  if (compare_root(square, n + 1 + minus) >= 0) n += 1;
  return n;
}

// floor(plus - sqrt(square)): the floor of plus - m, or one less.
static mpz_class floor_minus_root(const mpq_class& square, const mpq_class& plus) {
  mpz_class m;
  mpz_sqrt(m.get_mpz_t(), floor_of(square).get_mpz_t());
  mpz_class n = floor_of(plus - m);
  if (compare_root(square, plus - n) > 0) n -= 1;
  return n;
}

std::string root_minus_text(const mpq_class& square, const mpq_class& minus, int decimals) {
  const mpq_class unit(pow10(decimals));
  const mpq_class square_units = square * unit * unit, minus_units = minus * unit, half(1, 2);
  // |v| + 1/2 floored, v = sqrt(square) - minus in units
  if (compare_root(square, minus) >= 0) return units_text(floor_root_minus(square_units, minus_units - half), decimals);
  return units_text(-floor_minus_root(square_units, minus_units + half), decimals);
}

std::string sqrt_fixed3(const mpq_class& square) { return root_minus_text(square, 0, 3); }

std::string scientific_text(const Decimal& value) {
  const int significant = 10;
  std::string digits = mpz_class(abs(value.digits)).get_str();
  if (sgn(value.digits) == 0) return "0.000000000e+00";
  long exponent = static_cast<long>(digits.size()) - 1 - value.scale;
  mpz_class kept(digits.substr(0, std::min<size_t>(digits.size(), significant)));
  if (digits.size() > significant && digits[significant] >= '5') kept += 1;  // a half goes away from zero
  std::string shown = kept.get_str();
  if (shown.size() > significant) ++exponent;  // 9.999999999|5 became 10000000000
  shown.resize(significant, '0');
  const std::string power = std::to_string(std::labs(exponent));
  return std::string(sgn(value.digits) < 0 ? "-" : "") + shown[0] + "." + shown.substr(1) + "e" +
         (exponent < 0 ? "-" : "+") + (power.size() < 2 ? "0" : "") + power;
}

std::string fitted(const std::string& number) {
  Decimal value;
  if (number.size() <= widest_number || parse_decimal(number, value)) return number;
  return scientific_text(value);
}

std::string count_of(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace circles

// The caller's points as the judge holds them: integers on a grid of 10^scale, natively as
// doubles while every one lies within 2^52, else as GMP integers, as a point file read by
// `circles` would give them.
#include <climits>
#include <cmath>

#include "bridge.h"
#include "circles/pointfile/pointfile.h"
#include "quote.h"

namespace circles::bridge {

namespace {

const double native_limit = 4503599627370496.0;  // 2^52, as the point file reader keeps them

// The exact value of a finite double: digits / 10^scale with digits an integer.
void exact_value(double v, mpz_class& digits, int& scale) {
  int exponent = 0;
  const double fraction = std::frexp(v, &exponent);  // v = fraction * 2^exponent, |fraction| in [0.5, 1)
  digits = std::ldexp(fraction, 53);                 // exact: 53 bits
  exponent -= 53;                                    // v = digits * 2^exponent
  while (exponent < 0 && mpz_even_p(digits.get_mpz_t()) && digits != 0) digits /= 2, ++exponent;
  if (digits == 0) exponent = 0;
  scale = exponent < 0 ? -exponent : 0;
  if (exponent < 0) {
    mpz_class five;
    mpz_ui_pow_ui(five.get_mpz_t(), 5, static_cast<unsigned long>(scale));
    digits *= five;  // m * 2^-k = m * 5^k / 10^k
  } else {
    digits <<= static_cast<mp_bitcnt_t>(exponent);
  }
}

}  // namespace

// The point file reader's builder: the caller's points held exactly as a point file's would be.
struct Points::Set : PointSetBuilder {
  void add(int axis, const mpz_class& digits, int scale) { PointSetBuilder::add(axis, Decimal{digits, scale}); }
};

Points::Points(std::size_t count) : set_(std::make_unique<Set>()) {
  set_->points.x.reserve(count);
  set_->points.y.reserve(count);
  set_->points.lines.reserve(count);
}

Points::~Points() = default;

// Each point is numbered as the line it would hold in a point file: the count is line 1.
void Points::add(std::int64_t x, std::int64_t y) {
  Set& s = *set_;
  const double limit = native_limit / 10000;
  if (s.points.native && s.grid == 4 && std::fabs(static_cast<double>(x)) <= limit &&
      std::fabs(static_cast<double>(y)) <= limit) {
    // The fast form of add(): a whole number on the grid of 10^4, exact in a double.
    const double fx = static_cast<double>(x) * 10000, fy = static_cast<double>(y) * 10000;
    if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX) s.points.fit_int32 = false;
    s.points.x.push_back(fx);
    s.points.y.push_back(fy);
    s.largest = std::max({s.largest, std::fabs(fx), std::fabs(fy)});
  } else {
    s.add(0, mpz_class(static_cast<long>(x)), 0);
    s.add(1, mpz_class(static_cast<long>(y)), 0);
  }
  s.points.lines.push_back(static_cast<long>(++count_) + 1);
}

void Points::add(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) {
    throw Refused("point at index " + std::to_string(count_) + ": a coordinate is not finite");
  }
  // Whole numbers, as float64 arrays of integer data hold them, take the integers' fast form.
  const double limit = native_limit / 10000;
  if (set_->points.native && x == std::trunc(x) && y == std::trunc(y) && std::fabs(x) <= limit &&
      std::fabs(y) <= limit) {
    add(static_cast<std::int64_t>(x), static_cast<std::int64_t>(y));
    return;
  }
  mpz_class digits;
  int scale = 0;
  exact_value(x, digits, scale);
  set_->add(0, digits, scale);
  exact_value(y, digits, scale);
  set_->add(1, digits, scale);
  set_->points.lines.push_back(static_cast<long>(++count_) + 1);
}

void Points::add(std::string_view x, std::string_view y) {
  Decimal value;
  const std::string_view both[2] = {x, y};
  for (int axis = 0; axis < 2; ++axis) {
    if (const char* what = parse_decimal(both[axis], value)) {
      throw Refused("point at index " + std::to_string(count_) + ": " + (axis == 0 ? "x " : "y ") +
                    common::quoted_token(both[axis], false) + " " + what);
    }
    set_->add(axis, value.digits, value.scale);
  }
  set_->points.lines.push_back(static_cast<long>(++count_) + 1);
}

const PointSet& Points::set() {
  if (count_ == 0) throw Refused("no points; at least one is needed");
  if (!finished_) set_->finish(), finished_ = true;
  return set_->points;
}

}  // namespace circles::bridge

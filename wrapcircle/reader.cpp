#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "wrapcircle.h"
#include "wrapcircle_testing.h"

namespace wrapcircle {

namespace {

constexpr int end_of_file = -1;
constexpr std::int64_t exponent_limit = 1000000000000000;  // far past any finite value
// Enough digits to tell apart every two neighbouring 80-bit values and the
// halfway point between them; the digits beyond only matter as "non-zero".
constexpr std::size_t significant_limit = 12000;

// The point file's numbers and lines. Lines are counted for messages as an
// editor shows them (LF, CR LF or a lone CR), although only a CR ends a line
// for skip_line.
struct PointReader {
  explicit PointReader(common::ByteSource& source) : blocks(source, true) {}

  common::BlockReader blocks;
  bool after_cr = false;
  std::int64_t token_line = 1;  // where the last number's token began

  int peek_byte() { return blocks.next != blocks.end || refill() ? *blocks.next : end_of_file; }

  bool refill() {
    try {
      return blocks.refill();
    } catch (const common::ReadFailure& failed) {
      throw io_error(point_file_name, blocks.line, io_error_code(failed.error, false));
    }
  }

  void advance_byte() {
    const unsigned char byte = *blocks.next++;
    if (byte == '\r' || (byte == '\n' && !after_cr)) ++blocks.line;
    after_cr = byte == '\r';
  }

  // Every character of code 32 or less before a number is passed over, line
  // ends too; the token is the run of characters above 32 that follows. A
  // number that must be read where the file has ended is an error.
  template <typename Scan, typename Feed>
  void scan_token(Scan& scan, Feed feed) {
    int byte;
    while ((byte = peek_byte()) != end_of_file && byte <= 32) advance_byte();
    if (byte == end_of_file) throw io_error(point_file_name, blocks.line, 100);
    token_line = blocks.line;
    while ((byte = peek_byte()) != end_of_file && byte > 32) {
      feed(scan, static_cast<unsigned char>(byte));
      advance_byte();
    }
  }

  std::int32_t read_count() {
    CountScan scan;
    scan_token(scan, scan_count_byte);
    std::int32_t value;
    if (!finish_count(scan, value)) throw io_error(point_file_name, token_line, 106);
    return value;
  }

  // Bytes of code 32 or less, with the line rule of advance_byte, in a tight loop.
  // False at the end of the file.
  bool skip_blanks() {
    for (;;) {
      const unsigned char* at = blocks.next;
      const unsigned char* const stop = blocks.end;
      std::int64_t line = blocks.line;
      bool cr = after_cr;
      while (at != stop && *at <= 32) {
        const unsigned char byte = *at++;
        if (byte == '\r' || (byte == '\n' && !cr)) ++line;
        cr = byte == '\r';
      }
      blocks.next = at;
      blocks.line = line;
      after_cr = cr;
      if (at != stop) return true;
      if (!refill()) return false;
    }
  }

  // The common token, [sign] digits [. digits] with at most 19 digits and its
  // end inside the block: the digits are gathered as an integer, which is what
  // value * 10 + digit gives in 80 bits while it stays below 2^64, then the one
  // exact power of ten. Anything else is left to the byte scanner.
  bool read_short_real(long double& value) {
    const unsigned char* at = blocks.next;
    const unsigned char* const stop = blocks.end;
    bool negative = false;
    if (*at == '+' || *at == '-') negative = *at++ == '-';
    std::uint64_t digits = 0;
    int count = 0, fraction = 0;
    while (at != stop && is_digit_byte(*at)) digits = digits * 10 + (*at++ - '0'), ++count;
    if (at != stop && *at == '.') {
      ++at;
      while (at != stop && is_digit_byte(*at)) digits = digits * 10 + (*at++ - '0'), ++count, ++fraction;
    }
    if (count == 0 || count > 19 || at == stop || *at > 32) return false;
    const long double magnitude =
        fraction == 0 ? static_cast<long double>(digits) : static_cast<long double>(digits) / power_of_ten(fraction);
    value = negative ? -magnitude : magnitude;
    token_line = blocks.line;
    blocks.next = at;
    after_cr = false;
    return true;
  }

  static bool is_digit_byte(unsigned char byte) { return byte >= '0' && byte <= '9'; }

  long double read_real() {
    if (!skip_blanks()) throw io_error(point_file_name, blocks.line, 100);
    long double short_value;
    if (read_short_real(short_value)) return short_value;
    RealScan scan;
    scan_token(scan, scan_real_byte);
    long double value;
    if (!finish_real(scan, value)) throw io_error(point_file_name, token_line, 106);
    return value;
  }

  // Up to and including the next CR and an LF right after it; an LF alone
  // does not end a line.
  void skip_line() {
    for (;;) {
      const unsigned char* at = blocks.next;
      const unsigned char* const stop = blocks.end;
      std::int64_t line = blocks.line;
      bool cr = after_cr;
      while (at != stop && *at != '\r') {
        if (*at == '\n' && !cr) ++line;
        cr = false;
        ++at;
      }
      blocks.next = at;
      blocks.line = line;
      after_cr = cr;
      if (at != stop) break;
      if (!refill()) return;
    }
    advance_byte();  // the CR
    if (peek_byte() == '\n') advance_byte();
  }
};

bool is_digit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

void scan_count_byte(CountScan& scan, unsigned char byte) {
  if (scan.state == CountState::start && (byte == '+' || byte == '-')) {
    scan.negative = byte == '-';
    scan.state = CountState::after_sign;
  } else if (scan.state != CountState::malformed && is_digit(byte)) {
    scan.magnitude = std::min<std::int64_t>(scan.magnitude * 10 + (byte - '0'), std::int64_t{1} << 32);
    scan.state = CountState::digits;
  } else {
    scan.state = CountState::malformed;
  }
}

bool finish_count(const CountScan& scan, std::int32_t& value) {
  if (scan.state != CountState::digits) return false;
  const std::int64_t signed_value = scan.negative ? -scan.magnitude : scan.magnitude;
  if (signed_value < INT32_MIN || signed_value > INT32_MAX) return false;
  value = static_cast<std::int32_t>(signed_value);
  return true;
}

void scan_real_byte(RealScan& scan, unsigned char byte) {
  using enum RealState;
  const RealState state = scan.state;
  const bool in_mantissa =
      state == start || state == after_sign || state == integer_digits || state == bare_point || state == fraction;
  const bool after_point = state == bare_point || state == fraction;
  const bool in_exponent = state == after_e || state == exponent_sign || state == exponent_digits;
  if (is_digit(byte) && in_mantissa) {
    const int digit = byte - '0';
    scan.value = scan.value * 10 + digit;
    if (after_point) ++scan.fraction_digits;
    if (digit != 0 || !scan.significant.empty()) {
      ++scan.significant_count;
      if (scan.significant.size() < significant_limit) scan.significant.push_back(static_cast<char>(byte));
      else if (digit != 0) scan.dropped_non_zero = true;
    }
    scan.state = after_point ? fraction : integer_digits;
  } else if (is_digit(byte) && in_exponent) {
    scan.exponent = std::min(scan.exponent * 10 + (byte - '0'), exponent_limit);
    scan.state = exponent_digits;
  } else if ((byte == '+' || byte == '-') && state == start) {
    scan.negative = byte == '-';
    scan.state = after_sign;
  } else if ((byte == '+' || byte == '-') && state == after_e) {
    scan.exponent_negative = byte == '-';
    scan.state = exponent_sign;
  } else if (byte == '.' && (state == start || state == after_sign || state == integer_digits)) {
    scan.state = state == integer_digits ? fraction : bare_point;
  } else if ((byte == 'E' || byte == 'e') && (state == integer_digits || state == fraction)) {
    scan.state = after_e;
  } else {
    scan.state = malformed;
  }
}

bool finish_real(const RealScan& scan, long double& value) {
  if (scan.state != RealState::integer_digits && scan.state != RealState::fraction &&
      scan.state != RealState::exponent_digits)
    return false;
  const std::int64_t power = (scan.exponent_negative ? -scan.exponent : scan.exponent) - scan.fraction_digits;
  long double magnitude;
  if (power >= 0 && power <= 27) {
    magnitude = scan.value * power_of_ten(static_cast<int>(power));
  } else if (power < 0 && power >= -27) {
    magnitude = scan.value / power_of_ten(static_cast<int>(-power));
  } else if (scan.significant.empty()) {
    magnitude = 0;
  } else {
    // Beyond 10^27 the power is no longer exact: take the correctly rounded
    // value of the exact decimal, with the dropped digits standing as one 1.
    std::string text = scan.significant;
    std::int64_t shift = scan.significant_count - static_cast<std::int64_t>(scan.significant.size());
    if (scan.dropped_non_zero) {
      text.push_back('1');
      --shift;
    }
    // Past these bounds the value is zero or infinite for any kept digits.
    const std::int64_t decimal_exponent = std::clamp<std::int64_t>(shift + power, -100000, 100000);
    text += "e" + std::to_string(decimal_exponent);
    magnitude = std::strtold(text.c_str(), nullptr);
  }
  if (std::isinf(magnitude)) return false;
  // The sign comes last, so "-0" is a negative zero.
  value = scan.negative ? -magnitude : magnitude;
  return true;
}

bool parse_count(const std::string& token, std::int32_t& value) {
  CountScan scan;
  for (const char byte : token) scan_count_byte(scan, static_cast<unsigned char>(byte));
  return finish_count(scan, value);
}

bool parse_real(const std::string& token, long double& value) {
  RealScan scan;
  for (const char byte : token) scan_real_byte(scan, static_cast<unsigned char>(byte));
  return finish_real(scan, value);
}

void read_points(WrapState& st, common::ByteSource& input) {
  PointReader reader(input);
  st.point_count = reader.read_count();
  reader.skip_line();
  if (st.point_count < 1)
    throw failure(point_file_name, reader.token_line, "count is " + std::to_string(st.point_count), "No points.");

  // Reserved by what the file can hold (every point but the last takes at least
  // four bytes: x, a blank, y and the CR that ends its line), whatever the count
  // promises; without a known size it grows with the points actually there.
  const std::uint64_t size = input.size_hint();
  const std::uint64_t room = size > 0 ? size / 4 + 1 : 65536;
  st.points = {};
  st.points.push_back(ExtPoint{0, 0});
  st.points.reserve(
      static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.point_count), room)) + 1);
  for (std::int32_t i = 1; i <= st.point_count; ++i) {
    ExtPoint p;
    p.x = reader.read_real();
    p.y = reader.read_real();
    reader.skip_line();
    st.points.push_back(p);
    // The first point starts both extremes; the comparisons are strict, so the
    // first of equal points is kept.
    if (i == 1) {
      st.lowest = st.highest = p;
      st.lowest_index = st.highest_index = 1;
      continue;
    }
    if (p.y < st.lowest.y) st.lowest = p, st.lowest_index = i;
    if (p.y == st.lowest.y && p.x < st.lowest.x) st.lowest = p, st.lowest_index = i;
    if (p.y > st.highest.y) st.highest = p, st.highest_index = i;
    if (p.y == st.highest.y && p.x > st.highest.x) st.highest = p, st.highest_index = i;
  }
}

}  // namespace wrapcircle

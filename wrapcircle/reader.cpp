#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cmath>

#include "wrapcircle.h"

std::vector<ExtPoint> points;
int32_t point_count = 0;
ExtPoint lowest, highest;
int32_t lowest_index = 0, highest_index = 0;

namespace {

constexpr int end_of_file = -1;
constexpr unsigned char ctrl_z = 26;
constexpr int64_t exponent_limit = 1000000000000000;  // far past any finite value
// Enough digits to tell apart every two neighbouring 80-bit values and the
// halfway point between them; the digits beyond only matter as "non-zero".
constexpr size_t significant_limit = 12000;

int input = -1;
unsigned char block[65536];
size_t block_length = 0, block_position = 0;
bool input_ended = false;
int line_number = 1;
bool after_cr = false;
int token_line = 1;  // where the last number's token began

int peek_byte() {
  if (input_ended) return end_of_file;
  if (block_position == block_length) {
    ssize_t got;
    do got = read(input, block, sizeof block);
    while (got < 0 && errno == EINTR);
    if (got < 0) stop_on_io_error(point_file_name, line_number, io_error_code(errno, false));
    block_length = static_cast<size_t>(got);
    block_position = 0;
    if (got == 0) input_ended = true;
  }
  if (input_ended || block[block_position] == ctrl_z) {
    input_ended = true;
    return end_of_file;
  }
  return block[block_position];
}

// Lines are counted for messages as an editor shows them: LF, CR LF or a lone CR.
void advance_byte() {
  const unsigned char byte = block[block_position++];
  if (byte == '\r' || (byte == '\n' && !after_cr)) ++line_number;
  after_cr = byte == '\r';
}

// Every character of code 32 or less before a number is passed over, line
// ends too; the token is the run of characters above 32 that follows. A
// number that must be read where the file has ended is an error.
template <typename Scan, typename Feed>
void scan_token(Scan& scan, Feed feed) {
  int byte;
  while ((byte = peek_byte()) != end_of_file && byte <= 32) advance_byte();
  if (byte == end_of_file) stop_on_io_error(point_file_name, line_number, 100);
  token_line = line_number;
  while ((byte = peek_byte()) != end_of_file && byte > 32) {
    feed(scan, static_cast<unsigned char>(byte));
    advance_byte();
  }
}

int32_t read_count() {
  CountScan scan;
  scan_token(scan, scan_count_byte);
  int32_t value;
  if (!finish_count(scan, value)) stop_on_io_error(point_file_name, token_line, 106);
  return value;
}

long double read_real() {
  RealScan scan;
  scan_token(scan, scan_real_byte);
  long double value;
  if (!finish_real(scan, value)) stop_on_io_error(point_file_name, token_line, 106);
  return value;
}

// Up to and including the next CR and an LF right after it; an LF alone
// does not end a line.
void skip_line() {
  int byte;
  while ((byte = peek_byte()) != end_of_file) {
    advance_byte();
    if (byte == '\r') {
      if (peek_byte() == '\n') advance_byte();
      return;
    }
  }
}

bool is_digit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

void scan_count_byte(CountScan& scan, unsigned char byte) {
  if (scan.state == 0 && (byte == '+' || byte == '-')) {
    scan.negative = byte == '-';
    scan.state = 1;
  } else if (scan.state != 3 && is_digit(byte)) {
    scan.magnitude = std::min<int64_t>(scan.magnitude * 10 + (byte - '0'), int64_t{1} << 32);
    scan.state = 2;
  } else {
    scan.state = 3;
  }
}

bool finish_count(const CountScan& scan, int32_t& value) {
  if (scan.state != 2) return false;
  const int64_t signed_value = scan.negative ? -scan.magnitude : scan.magnitude;
  if (signed_value < INT32_MIN || signed_value > INT32_MAX) return false;
  value = static_cast<int32_t>(signed_value);
  return true;
}

// States: 0 start, 1 after the sign, 2 integer digits, 3 a point with no digit
// before it, 4 after the point (with a digit before it or after it),
// 5 after the E, 6 after the exponent's sign, 7 exponent digits, 8 malformed.
void scan_real_byte(RealScan& scan, unsigned char byte) {
  const int state = scan.state;
  if (is_digit(byte) && state <= 4) {
    const int digit = byte - '0';
    scan.value = scan.value * 10 + digit;
    if (state >= 3) ++scan.fraction_digits;
    if (digit != 0 || !scan.significant.empty()) {
      ++scan.significant_count;
      if (scan.significant.size() < significant_limit)
        scan.significant.push_back(static_cast<char>(byte));
      else if (digit != 0)
        scan.dropped_non_zero = true;
    }
    scan.state = state >= 3 ? 4 : 2;
  } else if (is_digit(byte) && state >= 5 && state <= 7) {
    scan.exponent = std::min(scan.exponent * 10 + (byte - '0'), exponent_limit);
    scan.state = 7;
  } else if ((byte == '+' || byte == '-') && (state == 0 || state == 5)) {
    if (state == 0)
      scan.negative = byte == '-';
    else
      scan.exponent_negative = byte == '-';
    scan.state = state + 1;
  } else if (byte == '.' && state <= 2) {
    scan.state = state == 2 ? 4 : 3;
  } else if ((byte == 'E' || byte == 'e') && (state == 2 || state == 4)) {
    scan.state = 5;
  } else {
    scan.state = 8;
  }
}

bool finish_real(const RealScan& scan, long double& value) {
  if (scan.state != 2 && scan.state != 4 && scan.state != 7) return false;
  const int64_t power = (scan.exponent_negative ? -scan.exponent : scan.exponent) - scan.fraction_digits;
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
    int64_t shift = scan.significant_count - static_cast<int64_t>(scan.significant.size());
    if (scan.dropped_non_zero) {
      text.push_back('1');
      --shift;
    }
    // Past these bounds the value is zero or infinite for any kept digits.
    const int64_t decimal_exponent = std::clamp<int64_t>(shift + power, -100000, 100000);
    text += "e" + std::to_string(decimal_exponent);
    magnitude = std::strtold(text.c_str(), nullptr);
  }
  if (std::isinf(magnitude)) return false;
  // The sign comes last, so "-0" is a negative zero.
  value = scan.negative ? -magnitude : magnitude;
  return true;
}

bool parse_count(const std::string& token, int32_t& value) {
  CountScan scan;
  for (const char byte : token) scan_count_byte(scan, static_cast<unsigned char>(byte));
  return finish_count(scan, value);
}

bool parse_real(const std::string& token, long double& value) {
  RealScan scan;
  for (const char byte : token) scan_real_byte(scan, static_cast<unsigned char>(byte));
  return finish_real(scan, value);
}

void read_points() {
  input = open(point_file_name, O_RDONLY);
  if (input < 0) stop_on_io_error(point_file_name, 0, io_error_code(errno, false));
  block_length = block_position = 0;
  input_ended = false;
  line_number = 1;
  after_cr = false;

  point_count = read_count();
  skip_line();
  if (point_count < 1)
    stop(std::string(point_file_name) + ": line " + std::to_string(token_line) + ": count is " +
             std::to_string(point_count),
         "No points.");

  // Grows with the points actually there, whatever the count promises.
  points.assign(1, ExtPoint{0, 0});
  points.reserve(static_cast<size_t>(std::min(point_count, int32_t{65536})) + 1);
  for (int32_t i = 1; i <= point_count; ++i) {
    ExtPoint p;
    p.x = read_real();
    p.y = read_real();
    skip_line();
    points.push_back(p);
    // The first point starts both extremes; the comparisons are strict, so the
    // first of equal points is kept.
    if (i == 1) {
      lowest = highest = p;
      lowest_index = highest_index = 1;
      continue;
    }
    if (p.y < lowest.y) lowest = p, lowest_index = i;
    if (p.y == lowest.y && p.x < lowest.x) lowest = p, lowest_index = i;
    if (p.y > highest.y) highest = p, highest_index = i;
    if (p.y == highest.y && p.x > highest.x) highest = p, highest_index = i;
  }

  if (close(input) != 0) stop_on_io_error(point_file_name, 0, io_error_code(errno, false));
  input = -1;
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "chunk_reader.h"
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
  explicit PointReader(std::string_view chunk) : blocks(chunk) {}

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
  // ends too; the token is the run of characters above 32 that follows. False
  // where the file (or the chunk) ends first.
  template <typename Scan, typename Feed>
  bool scan_token(Scan& scan, Feed feed) {
    int byte;
    while ((byte = peek_byte()) != end_of_file && byte <= 32) advance_byte();
    if (byte == end_of_file) return false;
    token_line = blocks.line;
    while ((byte = peek_byte()) != end_of_file && byte > 32) {
      feed(scan, static_cast<unsigned char>(byte));
      advance_byte();
    }
    return true;
  }

  // A number that must be read where the file has ended is an error.
  [[noreturn]] void fail_at_end() const { throw io_error(point_file_name, blocks.line, 100); }

  bool next_count(std::int32_t& value) {
    CountScan scan;
    if (!scan_token(scan, scan_count_byte)) return false;
    if (!finish_count(scan, value)) throw io_error(point_file_name, token_line, 106);
    return true;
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

  bool next_real(long double& value) {
    if (!skip_blanks()) return false;
    if (read_short_real(value)) return true;
    RealScan scan;
    scan_token(scan, scan_real_byte);
    if (!finish_real(scan, value)) throw io_error(point_file_name, token_line, 106);
    return true;
  }

  long double read_real() {
    long double value;
    if (!next_real(value)) fail_at_end();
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

common::RunError count_failure(std::int32_t count, std::int64_t line) {
  return failure(point_file_name, line, "count is " + std::to_string(count), "No points.");
}

// The lowest point (least y, then least x) and the highest (greatest y, then
// greatest x). The comparisons are strict, so the first of equal points is
// kept; the first point offered starts both.
struct Extremes {
  bool any = false;
  ExtPoint lowest{0, 0}, highest{0, 0};
  std::int32_t lowest_index = 0, highest_index = 0;

  void offer(const ExtPoint& p, std::int32_t i) {
    if (!any) {
      any = true;
      lowest = highest = p;
      lowest_index = highest_index = i;
      return;
    }
    offer_low(p, i);
    offer_high(p, i);
  }
  void offer_low(const ExtPoint& p, std::int32_t i) {
    if (p.y < lowest.y) lowest = p, lowest_index = i;
    if (p.y == lowest.y && p.x < lowest.x) lowest = p, lowest_index = i;
  }
  void offer_high(const ExtPoint& p, std::int32_t i) {
    if (p.y > highest.y) highest = p, highest_index = i;
    if (p.y == highest.y && p.x > highest.x) highest = p, highest_index = i;
  }
  // Those of later points, numbered from `offset` + 1: a later point that
  // would replace one of these is one that later's own pass chose.
  void join(const Extremes& later, std::int32_t offset) {
    if (!later.any) return;
    if (!any) {
      *this = later;
      lowest_index += offset, highest_index += offset;
      return;
    }
    offer_low(later.lowest, later.lowest_index + offset);
    offer_high(later.highest, later.highest_index + offset);
  }
  void store(WrapState& st) const {
    st.lowest = lowest, st.highest = highest;
    st.lowest_index = lowest_index, st.highest_index = highest_index;
  }
};

// Room by what the file can hold (every point but the last takes at least four
// bytes: x, a blank, y and the CR that ends its line), whatever the count
// promises; without a known size it grows with the points actually there.
void make_room(WrapState& st, std::uint64_t size) {
  const std::uint64_t room = size > 0 ? size / 4 + 1 : 65536;
  st.points = {};
  st.points.push_back(ExtPoint{0, 0});
  st.points.reserve(
      static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.point_count), room)) + 1);
}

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
  if (!reader.next_count(st.point_count)) reader.fail_at_end();
  reader.skip_line();
  if (st.point_count < 1) throw count_failure(st.point_count, reader.token_line);

  make_room(st, input.size_hint());
  Extremes extremes;
  for (std::int32_t i = 1; i <= st.point_count; ++i) {
    ExtPoint p;
    p.x = reader.read_real();
    p.y = reader.read_real();
    reader.skip_line();
    st.points.push_back(p);
    extremes.offer(p, i);
  }
  extremes.store(st);
}

namespace {

// Where the reading stands at a line end: before the count, before a point's
// x, or after its x (a point whose y stands on a later line). A point's rest
// of line is always skipped within its chunk, as chunks end after a line end.
enum class ReadState { count, x, y };

// What one chunk holds, read from a given state; its lines counted from 1.
struct ChunkPoints {
  ReadState start = ReadState::x, end = ReadState::x;
  long double pending_x = 0;  // the x read when `end` is y
  bool count_read = false;
  std::int32_t count = 0;
  std::int64_t count_line = 0;
  PointTable points;                      // from 0
  Extremes extremes;                      // of all `points`, numbered from 1
  std::int64_t line_ends = 0;             // in the chunk, when it has no bad token
  std::optional<common::RunError> error;  // the chunk's first bad token, after its points
};

// The loop of read_points on one chunk, from `start` on, until the chunk ends.
void read_chunk(std::string_view bytes, ReadState start, long double pending_x, ChunkPoints& out) {
  out.start = start;
  out.count_read = false;
  out.points.resize(0);
  out.extremes = {};
  out.error.reset();
  PointReader reader(bytes);
  ReadState state = start;
  long double x = pending_x, y = 0;
  try {
    if (state == ReadState::count && reader.next_count(out.count)) {
      out.count_read = true;
      out.count_line = reader.token_line;
      reader.skip_line();
      if (out.count < 1) throw count_failure(out.count, out.count_line);
      state = ReadState::x;
    }
    while (state != ReadState::count) {
      if (state == ReadState::x && !reader.next_real(x)) break;
      state = ReadState::y;
      if (!reader.next_real(y)) break;
      reader.skip_line();
      out.points.push_back({x, y});
      out.extremes.offer({x, y}, static_cast<std::int32_t>(out.points.size()));
      state = ReadState::x;
    }
  } catch (const common::RunError& error) {
    out.error = error;
  }
  out.end = state;
  out.pending_x = x;
  out.line_ends = reader.blocks.line - 1;
}

// The chunks read in parallel as if each began before a point's x, joined in
// file order; a chunk that in fact begins elsewhere (before the count, or
// after an x) is read again from there when its turn comes. Each chunk finds
// its own extremes; taken in file order with strict comparisons they are
// those of one pass.
class PointsJob final : public common::ChunkJob {
 public:
  PointsJob(WrapState& st, std::uint64_t file_size) : st_(st), file_size_(file_size) {}

  void prepare(std::size_t slots) override {
    chunks_.resize(slots);
    bytes_.resize(slots);
  }

  void parse(std::size_t slot, std::uint64_t index, std::string_view chunk) override {
    bytes_[slot] = chunk;
    read_chunk(chunk, index == 0 ? ReadState::count : ReadState::x, 0, chunks_[slot]);
  }

  bool take(std::size_t slot) override {
    ChunkPoints& chunk = chunks_[slot];
    if (chunk.start != state_ || state_ == ReadState::y) read_chunk(bytes_[slot], state_, pending_x_, chunk);
    if (chunk.count_read) {
      st_.point_count = chunk.count;
      if (st_.point_count < 1) throw_error(*chunk.error);
      make_room(st_, file_size_);
    }
    if (state_ != ReadState::count || chunk.count_read) {
      const auto before = static_cast<std::int32_t>(st_.points.size() - 1);
      const std::size_t wanted = static_cast<std::size_t>(st_.point_count - before);
      const std::size_t count = std::min(wanted, chunk.points.size());
      st_.points.append(chunk.points, count);
      if (count == chunk.points.size()) {
        extremes_.join(chunk.extremes, before);
      } else {
        for (std::size_t k = 0; k < count; ++k)
          extremes_.offer(chunk.points[k], before + static_cast<std::int32_t>(k) + 1);
      }
      if (count == wanted) return false;
    }
    state_ = chunk.end;
    pending_x_ = chunk.pending_x;
    if (chunk.error) throw_error(*chunk.error);
    lines_before_ += chunk.line_ends;
    return true;
  }

  // A chunk's error, with its line in the file.
  [[noreturn]] void throw_error(common::RunError error) const {
    error.line += lines_before_;
    throw error;
  }

  std::int64_t lines_before() const { return lines_before_; }
  const Extremes& extremes() const { return extremes_; }

 private:
  WrapState& st_;
  std::uint64_t file_size_;
  std::vector<ChunkPoints> chunks_;
  std::vector<std::string_view> bytes_;  // each chunk, until it is taken
  ReadState state_ = ReadState::count;
  long double pending_x_ = 0;
  std::int64_t lines_before_ = 0;
  Extremes extremes_;
};

}  // namespace

void read_points_in_chunks(WrapState& st, common::ByteSource& input) {
  PointsJob job(st, input.size_hint());
  st.point_count = 0;
  st.points = {};
  st.points.push_back(ExtPoint{0, 0});
  try {
    common::read_in_chunks(input, st.options, true, common::cut_after_line_end, job);
  } catch (const common::ReadFailure& failed) {
    throw io_error(point_file_name, job.lines_before() + 1, io_error_code(failed.error, false));
  }
  // The file ended first: where the next number would have been read.
  if (st.point_count < 1 || st.points.size() < static_cast<std::size_t>(st.point_count) + 1)
    throw io_error(point_file_name, job.lines_before() + 1, 100);
  job.extremes().store(st);
}

}  // namespace wrapcircle

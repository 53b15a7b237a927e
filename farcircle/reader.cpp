// Integer tokens: optional sign, then decimal, octal after a leading 0 and a
// digit 0-7, or hexadecimal after 0x. Line ends are white space like blanks.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <string>

#include "chunk_reader.h"
#include "chunk_tokens.h"
#include "farcircle.h"

namespace farcircle {

namespace {

constexpr std::array<bool, 256> blank_bytes = [] {
  std::array<bool, 256> blank{};
  for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) blank[c] = true;
  return blank;
}();

bool is_space(int c) { return c >= 0 && blank_bytes[static_cast<unsigned char>(c)]; }

int digit_value(int c, int base) {
  int value = 36;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'z') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'Z') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// Eight bytes at a time, lowest address in the lowest byte.
constexpr bool words_in_file_order = std::endian::native == std::endian::little;
constexpr std::uint64_t each_byte(unsigned char b) { return 0x0101010101010101u * b; }

std::uint64_t eight_bytes(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// How many of the word's bytes, from the first, are decimal digits. A byte is
// a digit when, with '0' taken away by xor, it is below 10: adding 0x76 to its
// low seven bits then leaves the high bit clear (no carry crosses a byte).
int leading_digits(std::uint64_t word) {
  const std::uint64_t x = word ^ each_byte('0');
  const std::uint64_t y = (x & each_byte(0x7f)) + each_byte(0x76);
  const std::uint64_t not_digits = (x | y) & each_byte(0x80);
  return not_digits == 0 ? 8 : std::countr_zero(not_digits) / 8;
}

// The value of the word's first `count` (1 to 8) digits: shifted to the top,
// below them zero bytes stand for leading zeros; then pairs, fours and the
// eight are joined by multiplications whose parts cannot overlap.
std::uint64_t digits_value(std::uint64_t word, int count) {
  std::uint64_t v = (word << (8 * (8 - count))) & each_byte(0x0f);
  v = v * 10 + (v >> 8);
  const std::uint64_t pairs = 0x000000FF000000FF;
  return (((v & pairs) * 0x000F424000000064) + (((v >> 16) & pairs) * 0x0000271000000001)) >> 32;
}

}  // namespace

void PointReader::skip_blanks() {
  do {
    const unsigned char* p = blocks.next;
    for (; p != blocks.end && blank_bytes[*p]; ++p)
      if (*p == '\n') ++blocks.line;
    blocks.next = p;
  } while (blocks.next == blocks.end && blocks.refill());
}

// Only the first bytes are kept: a token of a million digits needs no more.
void PointReader::take(int c) {
  if (shown_size_ < shown_.size()) shown_[shown_size_++] = static_cast<char>(c);
  ++blocks.next;
}

// The message shows the token as the user wrote it: what was read of it and
// the rest of its run of non-blank bytes.
void PointReader::fail_token(const char* what) {
  for (int c = blocks.peek(); c >= 0 && !is_space(c) && shown_size_ < shown_.size(); c = blocks.peek()) take(c);
  throw file_error(point_file_name, blocks.line, common::quoted_token({shown_.data(), shown_size_}, false) + what);
}

bool PointReader::read_integer_literal(std::int32_t& value) {
  skip_blanks();
  int c = blocks.peek();
  if (c < 0) return false;
  token_line = blocks.line;
  shown_size_ = 0;

  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    take(c);
    c = blocks.peek();
  }
  if (digit_value(c, 10) < 0) fail_token(" is not an integer");

  int base = 10;
  if (c == '0') {
    take(c);
    c = blocks.peek();
    if (digit_value(c, 8) >= 0) {
      base = 8;
    } else if (c == 'x' || c == 'X') {
      take(c);
      c = blocks.peek();
      if (digit_value(c, 16) < 0) fail_token(" is not an integer");
      base = 16;
    } else {
      value = 0;  // "08" is 0 followed by the token 8
      return true;
    }
  }

  // The magnitude may reach 2^31 for a negative value; more does not fit.
  // Once past the limit it stops growing, however many digits follow.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  std::uint64_t magnitude = 0;
  for (int digit = digit_value(c, base); digit >= 0; digit = digit_value(c, base)) {
    if (magnitude <= limit) magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    take(c);
    c = blocks.peek();
  }
  if (magnitude > limit) fail_token(" does not fit in 32 bits");
  value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                             : static_cast<std::int64_t>(magnitude));
  return true;
}

// The common tokens, a decimal number or a lone 0 that ends inside the block,
// are read here with a pointer. Everything else (the block's end, a base
// prefix, a bad or too long token, the file's end) is left untaken for the
// byte-wise reader, which starts again at the token's first byte.
bool PointReader::read_integer(std::int32_t& value) {
  const unsigned char* p = blocks.next;
  const unsigned char* const end = blocks.end;
  std::int64_t line = blocks.line;
  for (; p != end && blank_bytes[*p]; ++p) line += *p == '\n';
  blocks.next = p;
  blocks.line = line;

  const unsigned char* q = p;
  const bool negative = q != end && *q == '-';
  if (q != end && (*q == '-' || *q == '+')) ++q;
  if (q == end) return read_integer_literal(value);
  if (*q == '0') {
    ++q;
    if (q == end || (*q >= '0' && *q <= '7') || *q == 'x' || *q == 'X') return read_integer_literal(value);
    token_line = line;
    blocks.next = q;
    value = 0;
    return true;
  }
  const unsigned char* const digits = q;
  std::uint64_t magnitude = 0;
  if (words_in_file_order && end - q >= 16) {
    // Up to ten digits in two words; a longer run goes to the byte-wise reader.
    std::uint64_t word = eight_bytes(q);
    int count = leading_digits(word);
    if (count == 8) {
      magnitude = digits_value(word, 8);
      q += 8;
      word = eight_bytes(q);
      count = leading_digits(word);
      if (count > 2) return read_integer_literal(value);
      if (count > 0) magnitude = magnitude * (count == 1 ? 10 : 100) + digits_value(word, count);
    } else if (count > 0) {
      magnitude = digits_value(word, count);
    }
    q += count;
  } else {
    for (unsigned digit; q != end && (digit = static_cast<unsigned>(*q) - '0') <= 9; ++q)
      magnitude = magnitude * 10 + digit;  // may wrap on a long run: such a run goes to the byte-wise reader
  }
  const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  if (q == digits || q == end || q - digits > 10 || magnitude > limit) return read_integer_literal(value);
  token_line = line;
  blocks.next = q;
  value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                             : static_cast<std::int64_t>(magnitude));
  return true;
}

namespace {

// Each coordinate takes at least one byte of the file, so a file of known
// size bounds the points it can hold, whatever count it claims: the arrays are
// reserved once at that bound and only a file of unknown size grows them.
std::size_t room_for_points(std::int32_t count, std::uint64_t file_size) {
  const std::uint64_t bound = file_size != 0 ? file_size / 2 : std::uint64_t{1} << 20;
  return static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(count), bound));
}

// A count below 1 ends the run; a good one reserves the arrays.
void check_count(FarState& st, std::int64_t line, std::uint64_t file_size) {
  if (st.num < 1)
    throw file_error(point_file_name, line,
                     "the point count is " + std::to_string(st.num) + "; at least one point is needed");
  try {
    const std::size_t room = room_for_points(st.num, file_size);
    st.x.reserve(room);
    st.y.reserve(room);
  } catch (const std::bad_alloc&) {
    // The bound may be far above the points a sparse file holds: grow with them instead.
  }
}

}  // namespace

void read_points(FarState& st, common::ByteSource& input) {
  PointReader reader(input);
  const auto fail = [&](const std::string& what) { throw file_error(point_file_name, reader.token_line, what); };
  if (!reader.read_integer(st.num)) fail("the file ends before the point count");
  check_count(st, reader.token_line, input.size_hint());
  for (std::int32_t i = 0; i < st.num; ++i) {
    std::int32_t xi = 0, yi = 0;
    if (!reader.read_integer(xi) || !reader.read_integer(yi))
      fail("the file ends after " + std::to_string(i) + " of " + std::to_string(st.num) + " points");
    st.x.push_back(xi);
    st.y.push_back(yi);
  }
}

namespace {

// The chunks' tokens joined in file order into the count and the points, as
// the one-thread reader takes them: it stops once the points are complete,
// so that nothing after them is read, and only an error before then counts.
class TokenJob final : public common::ChunkJob {
 public:
  TokenJob(FarState& st, std::uint64_t file_size) : st_(st), file_size_(file_size) {}

  void prepare(std::size_t slots) override { chunks_.resize(slots); }

  void parse(std::size_t slot, std::uint64_t, std::string_view chunk) override {
    PointReader reader(chunk);
    common::read_chunk_tokens(reader, chunk, chunks_[slot], [](const PointReader& r) { return r.token_line; });
  }

  bool take(std::size_t slot) override {
    const common::ChunkTokens& tokens = chunks_[slot];
    const std::span<const std::int32_t> values = join_.after_count(tokens, [&](std::int32_t count, std::int64_t line) {
      st_.num = count;
      token_line_ = line;
      check_count(st_, line, file_size_);
    });
    if (join_.counted()) {
      const std::int32_t* value = values.data();
      const std::size_t wanted = 2 * (static_cast<std::size_t>(st_.num) - st_.y.size()) - have_x_;
      std::size_t count = std::min(wanted, values.size());
      if (have_x_ && count > 0) {
        st_.x.push_back(x_);
        st_.y.push_back(*value++);
        have_x_ = false;
        --count;
      }
      const std::size_t pairs = count / 2, old = st_.x.size();
      st_.x.resize(old + pairs);
      st_.y.resize(old + pairs);
      std::int32_t* const xs = st_.x.data() + old;
      std::int32_t* const ys = st_.y.data() + old;
      for (std::size_t i = 0; i < pairs; ++i) {
        xs[i] = value[2 * i];
        ys[i] = value[2 * i + 1];
      }
      if (count % 2 != 0) {
        x_ = value[count - 1];
        have_x_ = true;
      }
      if (st_.y.size() == static_cast<std::size_t>(st_.num)) return false;
      if (!tokens.values.empty()) token_line_ = join_.lines_before() + tokens.last_line;
    }
    join_.end_chunk(tokens);
    return true;
  }

  // After the last chunk, when the points are not complete.
  [[noreturn]] void fail_at_end() const {
    if (!join_.counted()) throw file_error(point_file_name, token_line_, "the file ends before the point count");
    throw file_error(
        point_file_name, token_line_,
        "the file ends after " + std::to_string(st_.y.size()) + " of " + std::to_string(st_.num) + " points");
  }

 private:
  FarState& st_;
  std::uint64_t file_size_;
  std::vector<common::ChunkTokens> chunks_;
  common::TokenJoin join_;
  bool have_x_ = false;
  std::int32_t x_ = 0;
  std::int64_t token_line_ = 1;
};

}  // namespace

void read_points_in_chunks(FarState& st, common::ByteSource& input) {
  TokenJob job(st, input.size_hint());
  common::read_in_chunks(input, st.options, true, common::cut_after_blank, job);
  if (st.num < 1 || st.y.size() < static_cast<std::size_t>(st.num)) job.fail_at_end();
}

}  // namespace farcircle

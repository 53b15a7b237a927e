// Point file reader: free integer tokens read from one block at a time, so
// memory stays one block however large the file is.
#include "quote.h"
#include "streamcircle.h"

namespace streamcircle {

namespace {

constexpr std::size_t block_size = 64 * 1024;

// ' ', and '\t' '\n' '\v' '\f' '\r', which stand together in ASCII.
bool is_space(int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

PointReader::PointReader(common::ByteSource& source) : blocks_(source, true, block_size) {}

void PointReader::advance() {
  last_was_line_end_ = *blocks_.next == '\n';
  if (last_was_line_end_) ++blocks_.line;
  ++blocks_.next;
}

void PointReader::fail(const std::string& what) {
  // A line end at the very end of the text does not open another line.
  const std::int64_t line = last_was_line_end_ && blocks_.at_end() ? blocks_.line - 1 : blocks_.line;
  throw file_error(point_file_name, line, what);
}

// Quotes the token that began with `start` (already taken) up to the next white space.
void PointReader::token_error(std::string start) {
  for (int byte = peek(); byte >= 0 && !is_space(byte) && start.size() <= common::quote_limit; byte = peek()) {
    start += static_cast<char>(byte);
    advance();
  }
  fail(common::quoted_token(start, false) + " is not an integer");
}

// White space comes in long runs (a file of blank lines): each block's run is
// passed over in registers.
bool PointReader::skip_space() {
  for (;;) {
    if (blocks_.next == blocks_.end && !blocks_.refill()) return false;
    const unsigned char* byte = blocks_.next;
    std::int64_t line = blocks_.line;
    for (; byte != blocks_.end && is_space(*byte); ++byte) line += *byte == '\n';
    if (byte != blocks_.next) last_was_line_end_ = byte[-1] == '\n';
    blocks_.next = byte;
    blocks_.line = line;
    if (byte != blocks_.end) return true;
  }
}

bool PointReader::read_integer(std::int32_t& value) {
  if (!skip_space()) return false;

  // A good token that ends inside the block is scanned with a bare pointer;
  // one that runs to the block's end, or is bad, is read again byte by byte
  // from its start, which has not moved.
  const unsigned char* byte = blocks_.next;
  const bool negative = *byte == '-';
  if (*byte == '+' || *byte == '-') ++byte;
  const unsigned char* digits = byte;
  std::uint64_t magnitude = 0;  // 19 digits cannot overflow it
  for (; byte != blocks_.end && is_digit(*byte) && byte - digits < 19; ++byte)
    magnitude = magnitude * 10 + (*byte - '0');
  constexpr std::uint64_t limit = 2147483648ULL;
  if (byte == blocks_.end || byte == digits || is_digit(*byte) || magnitude > limit ||
      (magnitude == limit && !negative))
    return read_integer_literal(value);
  blocks_.next = byte;
  last_was_line_end_ = false;
  value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                             : static_cast<std::int64_t>(magnitude));
  return true;
}

bool PointReader::read_integer_literal(std::int32_t& value) {
  if (!skip_space()) return false;
  int byte = peek();

  // The token's first bytes, one beyond what a message shows so that it knows the token went on.
  std::string text;
  bool negative = false;
  if (byte == '+' || byte == '-') {
    negative = byte == '-';
    text += static_cast<char>(byte);
    advance();
    byte = peek();
  }
  if (!is_digit(byte)) token_error(text);

  // Magnitude saturates just past the 32-bit range; the digits go on to the first non-digit.
  constexpr std::int64_t limit = 2147483648LL;
  std::int64_t magnitude = 0;
  for (; is_digit(byte); byte = peek()) {
    if (text.size() <= common::quote_limit) text += static_cast<char>(byte);
    magnitude = magnitude * 10 + (byte - '0');
    if (magnitude > limit) magnitude = limit + 1;
    advance();
  }
  if (magnitude > limit || (magnitude == limit && !negative))
    fail(common::quoted_token(text, false) + " does not fit in 32 bits");
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace streamcircle

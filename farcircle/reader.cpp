// Integer tokens: optional sign, then decimal, octal after a leading 0 and a
// digit 0-7, or hexadecimal after 0x. Line ends are white space like blanks.
#include "farcircle.h"

namespace {

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int digit_value(int c, int base) {
  int value = 36;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'z') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'Z') value = c - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

void PointReader::skip_blanks() {
  do {
    const unsigned char* p = blocks.next;
    for (; p != blocks.end && is_space(*p); ++p)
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

bool PointReader::read_integer(std::int32_t& value) {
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

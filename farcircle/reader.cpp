// Integer tokens: optional sign, then decimal, octal after a leading 0 and a
// digit 0-7, or hexadecimal after 0x. Line ends are white space like blanks.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "farcircle.h"

namespace {

constexpr size_t block_size = 1 << 16;
constexpr int end_of_file = -1;
constexpr unsigned char ctrl_z = 26;  // ends a text file

int file = -1;
const char* file_name = "";
unsigned char block[block_size];
size_t block_pos = 0;
size_t block_len = 0;
bool ended = false;
int line = 1;
int token_line = 1;  // where the last token started: end-of-file errors point there

[[noreturn]] void fail(const std::string& what) { throw RunError{file_name, line, what}; }

int peek() {
  if (ended) return end_of_file;
  if (block_pos == block_len) {
    ssize_t got;
    do got = ::read(file, block, block_size);
    while (got < 0 && errno == EINTR);
    if (got < 0) throw RunError{file_name, 0, std::string("cannot read: ") + std::strerror(errno)};
    block_pos = 0;
    block_len = static_cast<size_t>(got);
    if (got == 0) ended = true;
  }
  if (ended || block[block_pos] == ctrl_z) {
    ended = true;
    return end_of_file;
  }
  return block[block_pos];
}

void advance() {
  if (block[block_pos] == '\n') ++line;
  ++block_pos;
}

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int digit_value(int c, int base) {
  int value = 36;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'z') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'Z') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// The token as the user wrote it, for messages: what was consumed plus the
// rest of the run of non-blank bytes, shortened and with odd bytes escaped.
std::string quoted_token(const std::string& consumed) {
  std::string raw = consumed;
  for (int c = peek(); c != end_of_file && !is_space(c) && raw.size() < 40; c = peek()) {
    raw += static_cast<char>(c);
    advance();
  }
  std::string text = "\"";
  for (unsigned char c : raw) {
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      text += static_cast<char>(c);
    } else {
      static const char hex[] = "0123456789abcdef";
      text += "\\x";
      text += hex[c >> 4];
      text += hex[c & 15];
    }
  }
  return text + (raw.size() >= 40 ? "...\"" : "\"");
}

}  // namespace

void open_point_file(const char* name) {
  file_name = name;
  file = ::open(name, O_RDONLY);
  if (file < 0) throw RunError{name, 0, std::string("cannot open: ") + std::strerror(errno)};
  block_pos = block_len = 0;
  ended = false;
  line = token_line = 1;
}

void close_point_file() {
  ::close(file);
  file = -1;
}

int current_line() { return token_line; }

bool read_integer(int32_t& value) {
  int c = peek();
  while (is_space(c)) {
    advance();
    c = peek();
  }
  if (c == end_of_file) return false;
  token_line = line;

  std::string consumed;
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    consumed += static_cast<char>(c);
    advance();
    c = peek();
  }
  if (digit_value(c, 10) < 0) fail(quoted_token(consumed) + " is not an integer");

  int base = 10;
  if (c == '0') {
    consumed += '0';
    advance();
    c = peek();
    if (digit_value(c, 8) >= 0) {
      base = 8;
    } else if (c == 'x' || c == 'X') {
      consumed += static_cast<char>(c);
      advance();
      c = peek();
      if (digit_value(c, 16) < 0) fail(quoted_token(consumed) + " is not an integer");
      base = 16;
    } else {
      value = 0;  // "08" is 0 followed by the token 8
      return true;
    }
  }

  // The magnitude may reach 2^31 for a negative value; more does not fit.
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  uint64_t magnitude = 0;
  bool too_large = false;
  for (int digit = digit_value(c, base); digit >= 0; digit = digit_value(c, base)) {
    consumed += static_cast<char>(c);
    if (!too_large) {
      magnitude = magnitude * base + digit;
      too_large = magnitude > limit;
    }
    advance();
    c = peek();
  }
  if (too_large) fail(quoted_token(consumed) + " does not fit in 32 bits");
  value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
  return true;
}

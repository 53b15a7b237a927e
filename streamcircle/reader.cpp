// Point file reader. The file is read in fixed 64 KiB blocks and scanned byte
// by byte, so memory stays one block however large the file is.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "streamcircle.h"

namespace {

const char point_file_name[] = "CIRCLE.INP";
constexpr std::size_t block_size = 64 * 1024;
constexpr std::size_t quote_limit = 40;

std::FILE* point_file = nullptr;
unsigned char block[block_size];
std::size_t block_length = 0;
std::size_t block_pos = 0;
bool at_end = false;          // end of the file or a Ctrl-Z: nothing more is read
long long line = 1;
bool last_was_line_end = false;

[[noreturn]] void file_error(const char* doing, int error) {
  std::fprintf(stderr, "streamcircle: %s: %s: %s\n", point_file_name, doing, std::strerror(error));
  std::exit(1);
}

// Next byte without consuming it, or -1 at the end. Refills the block.
int peek() {
  if (at_end) return -1;
  if (block_pos == block_length) {
    block_length = std::fread(block, 1, block_size, point_file);
    block_pos = 0;
    if (block_length == 0) {
      if (std::ferror(point_file)) file_error("cannot read", errno);
      at_end = true;
      return -1;
    }
  }
  int byte = block[block_pos];
  if (byte == 26) {  // Ctrl-Z ends a text file
    at_end = true;
    return -1;
  }
  return byte;
}

void advance() {
  last_was_line_end = block[block_pos] == '\n';
  if (last_was_line_end) ++line;
  ++block_pos;
}

bool is_space(int byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }

// Appends a byte to a quoted token, unprintable bytes as \xNN.
void quote_byte(std::string& text, int byte) {
  if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
    text += static_cast<char>(byte);
  } else {
    const char hex[] = "0123456789abcdef";
    text += "\\x";
    text += hex[byte >> 4];
    text += hex[byte & 15];
  }
}

// Quotes the rest of the token that began with `start` (already consumed).
[[noreturn]] void token_error(std::string start, const char* what) {
  std::size_t quoted = start.size();
  for (int byte = peek(); byte >= 0 && !is_space(byte); byte = peek()) {
    if (quoted == quote_limit) {
      start += "...";
      break;
    }
    quote_byte(start, byte);
    ++quoted;
    advance();
  }
  input_error("\"" + start + "\" " + what);
}

}  // namespace

void open_point_file() {
  point_file = std::fopen(point_file_name, "rb");
  if (!point_file) file_error("cannot open", errno);
  std::setvbuf(point_file, nullptr, _IONBF, 0);  // our own block is the only buffer
}

void input_error(const std::string& what) {
  // A line end at the very end of the text does not open another line.
  long long where = at_end && last_was_line_end ? line - 1 : line;
  std::fprintf(stderr, "streamcircle: %s: line %lld: %s\n", point_file_name, where, what.c_str());
  std::exit(1);
}

bool read_integer(std::int32_t& value) {
  int byte = peek();
  while (byte >= 0 && is_space(byte)) {
    advance();
    byte = peek();
  }
  if (byte < 0) return false;

  std::string text;
  bool negative = false;
  if (byte == '+' || byte == '-') {
    negative = byte == '-';
    text += static_cast<char>(byte);
    advance();
    byte = peek();
  }
  if (!is_digit(byte)) token_error(text, "is not an integer");

  // Magnitude saturates just past the 32-bit range; the digits go on to the first non-digit.
  constexpr long long limit = 2147483648LL;
  long long magnitude = 0;
  bool cut = false;
  for (; is_digit(byte); byte = peek()) {
    if (text.size() < quote_limit) text += static_cast<char>(byte);
    else cut = true;
    magnitude = magnitude * 10 + (byte - '0');
    if (magnitude > limit) magnitude = limit + 1;
    advance();
  }
  if (magnitude > limit || (magnitude == limit && !negative)) {
    if (cut) text += "...";
    input_error("\"" + text + "\" is outside the 32-bit integer range");
  }
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

void close_point_file() {
  std::fclose(point_file);
  point_file = nullptr;
}

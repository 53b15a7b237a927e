// The point file is text in lines that end at CR (an LF right after the CR
// belongs to the line end; an LF alone does not end a line). Byte 26 ends the
// file. An integer is read past blanks and line ends in front of it.
#include <cstring>

#include "program.h"
#include "quote.h"

namespace program {

namespace {

// Every byte up to the space is white space, NUL and control bytes included.
bool IsBlank(unsigned char c) { return c <= ' '; }

// The blanks and one good integer token from p on, as ReadInteger takes them,
// counting the line ends passed over. False when the token is bad or anything
// (the token's end, the byte after a CR) lies at or beyond `end`: the caller
// then leaves it all to ReadInteger, which also words the messages.
bool ScanInteger(const unsigned char*& p, const unsigned char* end, std::int64_t& lines, bool& loneLF,
                 std::int32_t& value) {
  for (;;) {
    if (p == end) return false;
    const unsigned char c = *p;
    if (!IsBlank(c)) break;
    ++p;
    if (c == '\r') {
      ++lines;
      if (p == end) return false;
      if (*p == '\n') ++p;
    } else if (c == '\n') {
      loneLF = true;
    }
  }
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const unsigned char* digits = p;
  std::uint64_t magnitude = 0;  // wraps only for runs too long to be accepted below
  while (p != end && static_cast<unsigned char>(*p - '0') < 10) magnitude = magnitude * 10 + (*p++ - '0');
  if (p == end || !IsBlank(*p) || p == digits || p - digits > 10) return false;
  const std::int64_t signedValue =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (signedValue < std::numeric_limits<std::int32_t>::min() || signedValue > std::numeric_limits<std::int32_t>::max())
    return false;
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

}  // namespace

void PointReader::FailAtLine(const std::string& what) const {
  throw common::file_error(PointFileName, Blocks.line, what);
}

std::string EndMessage(const std::string& after, bool loneLF) {
  std::string what = "the file ends " + after;
  if (loneLF) what += "; lines must end with CR LF (an LF alone does not end a line)";
  return what;
}

void PointReader::FailAtEnd(const std::string& after) const { FailAtLine(EndMessage(after, SawLoneLF)); }

// Counts the line end that byte c, just taken, begins.
void PointReader::TakeLineEnd(unsigned char c) {
  if (c == '\r') {
    ++Blocks.line;
    if (Blocks.peek() == '\n') ++Blocks.next;
  } else if (c == '\n') {
    SawLoneLF = true;
  }
}

bool PointReader::ReadInteger(std::int32_t& value) {
  for (;;) {
    if (Blocks.at_end()) return false;
    const unsigned char c = *Blocks.next;
    if (!IsBlank(c)) break;
    ++Blocks.next;
    TakeLineEnd(c);
  }

  // The token is the whole run of non-blank bytes: an optional sign, then digits.
  std::string shown;
  bool more = false;
  bool negative = false;
  bool digits = false;
  bool wellFormed = true;
  bool fits = true;
  std::int64_t magnitude = 0;
  for (bool first = true; !Blocks.at_end() && !IsBlank(*Blocks.next); first = false) {
    const unsigned char c = *Blocks.next++;
    if (shown.size() < common::quote_limit) shown += static_cast<char>(c);
    else more = true;
    if ((c == '+' || c == '-') && first) {
      negative = c == '-';
    } else if (c >= '0' && c <= '9') {
      digits = true;
      magnitude = magnitude * 10 + (c - '0');
      if (magnitude > (std::int64_t{1} << 31)) {
        fits = false;
        magnitude = std::int64_t{1} << 31;  // stays saturated, never overflows
      }
    } else {
      wellFormed = false;
    }
  }
  if (!wellFormed || !digits) FailAtLine(common::quoted_token(shown, more) + " is not an integer");
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (!fits || signedValue > std::numeric_limits<std::int32_t>::max())
    FailAtLine(common::quoted_token(shown, more) + " does not fit in 32 bits");
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

void PointReader::SkipLine() {
  while (!Blocks.at_end()) {
    const unsigned char c = *Blocks.next++;
    TakeLineEnd(c);
    if (c == '\r') return;
  }
}

bool PointReader::ReadPointLine(std::int32_t& x, std::int32_t& y) {
  const unsigned char* p = Blocks.next;
  const unsigned char* const end = Blocks.end;
  std::int64_t lines = 0;
  bool loneLF = false;
  if (!ScanInteger(p, end, lines, loneLF, x) || !ScanInteger(p, end, lines, loneLF, y)) return false;
  const void* found = std::memchr(p, '\r', static_cast<std::size_t>(end - p));
  if (found == nullptr) return false;
  const unsigned char* lineEnd = static_cast<const unsigned char*>(found);
  if (lineEnd + 1 == end) return false;  // an LF that belongs to this CR may start the next block
  if (std::memchr(p, '\n', static_cast<std::size_t>(lineEnd - p)) != nullptr) loneLF = true;
  p = lineEnd + 1;
  if (*p == '\n') ++p;
  Blocks.next = p;
  Blocks.line += lines + 1;
  SawLoneLF = SawLoneLF || loneLF;
  return true;
}

}  // namespace program

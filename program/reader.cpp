// The point file is text in lines that end at CR (an LF right after the CR
// belongs to the line end; an LF alone does not end a line). Byte 26 ends the
// file. An integer is read past blanks and line ends in front of it.
#include "quote.h"
#include "program.h"

namespace {

// Every byte up to the space is white space, NUL and control bytes included.
bool IsBlank(unsigned char c) { return c <= ' '; }

}  // namespace

void PointReader::FailAtLine(const std::string& what) const {
  throw FileError(PointFileName, what, Blocks.line);
}

void PointReader::FailAtEnd(const std::string& after) const {
  std::string what = "the file ends " + after;
  if (SawLoneLF) what += "; lines must end with CR LF (an LF alone does not end a line)";
  FailAtLine(what);
}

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

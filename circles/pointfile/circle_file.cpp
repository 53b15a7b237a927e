/*
 * Splits a circle's three numbers out of text and hands each to parse_decimal, keeping the exact
 * value beside the spelling it came from. One parser takes a bare line with single spaces and
 * answers with a bool. The other walks a whole file, tolerating blanks, a byte order mark and
 * trailing white space, and throws with the line at fault. Only the latter refuses a negative
 * radius.
 */
#include <stdexcept>

#include "circles/pointfile/pointfile.h"
#include "quote.h"

namespace circles {

bool parse_circle_text(const std::string& text, WrittenCircle& out) {
  size_t first = text.find(' ');
  // With no first space, npos is passed on: npos + 1 would wrap to 0 and search from the start.
  size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
  if (second == std::string::npos) return false;
  out.text[0] = text.substr(0, first);
  out.text[1] = text.substr(first + 1, second - first - 1);
  // Takes all the rest, so a fourth number or a doubled space leaves a space in some part, which
  // parse_decimal refuses. On false, out may already be partly filled.
  out.text[2] = text.substr(second + 1);
  return !parse_decimal(out.text[0], out.x) && !parse_decimal(out.text[1], out.y) && !parse_decimal(out.text[2], out.r);
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\n' || c == '\r'; }

}  // namespace

WrittenCircle parse_circle_file(std::string_view text, const std::string& name) {
  auto fail = [&](const std::string& what) -> void { throw std::runtime_error(name + ": " + what); };
  static const char* const roles[3] = {"centre x", "centre y", "radius"};
  WrittenCircle circle;
  Decimal* values[3] = {&circle.x, &circle.y, &circle.r};
  size_t at = 0, count = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;  // a UTF-8 byte order mark, as some editors write
  for (;;) {
    while (at < text.size() && is_blank(text[at])) ++at;
    if (at == text.size() || is_line_end(text[at])) break;
    const size_t start = at;
    while (at < text.size() && !is_blank(text[at]) && !is_line_end(text[at])) ++at;
    const std::string_view token = text.substr(start, at - start);
    // Must precede the parse below: values has no fourth element.
    if (count == 3)
      fail("line 1: " + common::quoted_token(token, false) + " after the three numbers (centre x, centre y, radius)");
    if (const char* what = parse_decimal(token, *values[count])) {
      fail("line 1: the " + std::string(roles[count]) + " " + common::quoted_token(token, false) + " " + what);
    }
    circle.text[count++] = std::string(token);
  }
  if (count == 0)
    fail(text.empty() ? "the file is empty" : "line 1: no numbers; a circle file holds centre x, centre y and radius");
  if (count < 3)
    fail("line 1: " + count_of(count, "number", "numbers") + "; a circle file holds centre x, centre y and radius");
  // Zero passes, and so does "-0", whose digits are 0.
  if (sgn(circle.r.digits) < 0) fail("line 1: the radius " + circle.text[2] + " is negative");
  // One line end, then nothing but white space.
  if (at < text.size() && text[at] == '\r') ++at;
  if (at < text.size() && text[at] == '\n') ++at;
  for (size_t line = 2; at < text.size(); ++at) {
    if (text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) ++line;
    if (!is_blank(text[at]) && !is_line_end(text[at])) {
      fail("line " + std::to_string(line) + ": text after the circle's line");
    }
  }
  return circle;
}

}  // namespace circles

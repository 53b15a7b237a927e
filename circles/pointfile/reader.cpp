#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>

#include "chunk_reader.h"
#include "circles/pointfile/pointfile.h"
#include "quote.h"

namespace circles {
namespace {

// Free tokens separated by white space; LF, CR LF or a lone CR ends a line; Ctrl-Z ends the file.
bool is_space(char c) {
  const auto byte = static_cast<unsigned char>(c);
  const uint64_t spaces = 1ull << ' ' | 1ull << '\t' | 1ull << '\n' | 1ull << '\r' | 1ull << '\f' | 1ull << '\v';
  return byte <= ' ' && (spaces >> byte & 1) != 0;
}

bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The digits from p on appended to value (value * 10 + digit each).
const char* read_digits(const char* p, const char* end, uint64_t& value) {
  while (p < end && is_digit(*p)) value = value * 10 + static_cast<uint64_t>(*p++ - '0');
  return p;
}

// A plain decimal of at most 18 digits, without an exponent, from `p` up to the first byte that
// cannot continue it: digits / 10^scale, trailing zeros dropped. `written`: whether it is the
// number as point_file_text writes it (no plus, no minus on zero, no leading zero, a digit
// before the point, no point without a digit after it, no trailing zero after it).
// Returns where it stopped; nullptr when there is no such number there.
const char* read_plain(const char* p, const char* end, int64_t& digits, int& scale, bool& written) {
  const char* const start = p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  uint64_t value = 0;  // unsigned: past 18 digits it may wrap, and is then not used
  const char* const integer = p;
  p = read_digits(p, end, value);
  const ptrdiff_t whole = p - integer;
  ptrdiff_t fraction = 0;
  const bool point = p < end && *p == '.';
  if (point) {
    const char* const decimals = ++p;
    p = read_digits(p, end, value);
    fraction = p - decimals;
  }
  if (whole + fraction == 0 || whole + fraction > 18) return nullptr;
  const char first = start[negative ? 1 : 0];
  written = (*start != '+') && whole > 0 && (whole == 1 || first != '0') &&
            (!point || (fraction > 0 && p[-1] != '0')) && !(negative && value == 0);
  while (fraction > 0 && value % 10 == 0) value /= 10, --fraction;
  digits = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  scale = static_cast<int>(fraction);
  return p;
}

// A token longer than this is refused, once its first bytes say it is not a number or could be
// only one this long: reading on would cost time and memory without end. Far above the longest
// number wrapcircle's range needs (4,933 digits).
const size_t longest_token = 65536;

// Reads the text in blocks: a token is whole in `text` when it is handed out, or its first
// longest_token + 1 bytes when it is longer.
struct Scanner {
  std::string text;
  std::function<bool(std::string&)> more;  // appends a block; false at the end
  size_t at = 0;
  long line = 1;
  bool ended = false;
  uint64_t offset = 0;        // where text[0] lies in the file
  uint64_t token_offset = 0;  // where the last token starts in the file
  uint32_t gap = 0;           // the white space before it, its last four bytes
  int gap_size = 0;           // ... and how many bytes it took, counted up to 5
  bool started = false;
  bool token_cut = false;  // the last token went on beyond longest_token bytes, which were kept

  // Keeps text[from...], appends the next block; false when there is none.
  bool refill(size_t& from) {
    if (ended || !more) return false;
    text.erase(0, from);
    offset += from;
    at -= from;
    from = 0;
    if (!more(text)) ended = true;
    return true;
  }
  // A UTF-8 byte order mark before the count, as some editors write, is no part of the data.
  void skip_byte_order_mark() {
    started = true;
    size_t from = at;
    while (text.size() - at < 3 && refill(from)) {
    }
    if (text.compare(at, 3, "\xEF\xBB\xBF") == 0) at += 3;
  }
  // Where the white space from `at` on ends, up to the block's last byte, where whether an LF
  // follows a CR is not yet known; the lines it ends and its bytes added to `space`. In locals:
  // the compiler could not keep the members in registers across the stores.
  struct Space {
    size_t at;
    long line;
    uint32_t gap;
    int gap_size;
  };
  Space space_within_block(Space space) const {
    const char* const data = text.data();
    const size_t size = text.size();
    while (space.at + 1 < size && is_space(data[space.at])) {
      const char c = data[space.at];
      space.line += c == '\n' || (c == '\r' && data[space.at + 1] != '\n');
      space.gap = space.gap << 8 | static_cast<unsigned char>(c);
      space.gap_size += space.gap_size < 5;
      ++space.at;
    }
    return space;
  }
  void take(const Space& space) {
    at = space.at;
    line = space.line;
    gap = space.gap;
    gap_size = space.gap_size;
  }
  // As next() then parse_plain, in one pass, for a plain number with white space after it inside
  // the block; false, with nothing taken, for any other token or near the block's end.
  bool next_plain(int64_t& digits, int& scale, bool& written, long& token_line) {
    const char* const data = text.data();
    const size_t size = text.size();
    Space space = space_within_block({at, line, 0, 0});
    const size_t i = space.at;
    const char* const stop = read_plain(data + i, data + size, digits, scale, written);
    if (!stop || stop == data + size || !is_space(*stop)) return false;
    token_offset = offset + i;
    space.at = static_cast<size_t>(stop - data);
    take(space);
    token_line = line;
    return true;
  }
  bool next(std::string_view& token, long& token_line) {
    if (!started) skip_byte_order_mark();
    gap = 0;
    gap_size = 0;
    for (;;) {
      take(space_within_block({at, line, gap, gap_size}));
      size_t from = at;
      if (at == text.size() && !refill(from)) return false;
      if (at == text.size()) continue;
      char c = text[at];
      if (c == '\r' && at + 1 == text.size() && refill(from)) continue;  // is an LF next?
      if (c == '\n' || (c == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) ++line;
      if (!is_space(c)) break;
      gap = gap << 8 | static_cast<unsigned char>(c);
      gap_size += gap_size < 5;
      ++at;
    }
    if (text[at] == 26) {
      at = text.size();
      ended = true;
      return false;
    }
    size_t start = at;
    token_cut = false;
    for (;;) {
      const char* const data = text.data();
      const size_t size = std::min(text.size(), start + longest_token + 1);
      size_t i = at;
      while (i < size && !is_space(data[i]) && data[i] != 26) ++i;
      at = i;
      token_cut = at - start > longest_token;
      if (at < text.size() || token_cut || !refill(start)) break;
    }
    token = std::string_view(text).substr(start, at - start);
    token_offset = offset + start;
    token_line = line;
    return true;
  }
  // Whether a token follows, without reading it: its line into token_line. As next() reads up
  // to the token.
  bool token_follows(long& token_line) {
    for (;;) {
      take(space_within_block({at, line, gap, gap_size}));
      size_t from = at;
      if (at == text.size()) {
        if (!refill(from)) return false;
        continue;
      }
      const char c = text[at];
      if (!is_space(c)) break;
      if (c == '\r' && at + 1 == text.size() && refill(from)) continue;  // is an LF next?
      if (c == '\n' || (c == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) ++line;
      ++at;
    }
    token_line = line;
    return text[at] != 26;
  }
  // The next line from `at` on, without its line end (LF, CR LF or CR), and its number; false
  // at the end of the file or at a Ctrl-Z, which ends it. A line longer than longest_line is refused.
  bool next_line(std::string_view& out, long& number) {
    if (!started) skip_byte_order_mark();
    size_t scanned = 0;  // bytes from `at` on known to hold no line end
    size_t end;
    for (;;) {
      end = text.find_first_of("\r\n\x1a", at + scanned);
      const bool open_cr = end != std::string::npos && text[end] == '\r' && end + 1 == text.size();
      if (end != std::string::npos && !open_cr) break;
      scanned = (end == std::string::npos ? text.size() : end) - at;
      if (scanned > longest_line) {
        throw std::runtime_error("line " + std::to_string(line) + ": longer than " + std::to_string(longest_line) +
                                 " characters; a row holds x and y");
      }
      size_t from = at;
      if (refill(from)) continue;
      if (end == std::string::npos) end = text.size();
      break;
    }
    if (at == end && (end == text.size() || text[end] == 26)) return false;
    number = line;
    out = std::string_view(text).substr(at, end - at);
    if (end < text.size() && text[end] == 26) {
      text.resize(end);  // nothing after it is read
      ended = true;
      at = end;
      return true;
    }
    at = std::min(text.size(), end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1));
    if (end < text.size()) ++line;  // a last line without a line end is the file's last
    return true;
  }
  static constexpr size_t longest_line = size_t{1} << 20;
  // Up to `count` lines from `at` on, not taken: for deciding how to read the file.
  std::vector<std::string> peek_lines(size_t count) {
    if (!started) skip_byte_order_mark();
    size_t from = at;
    while (!ended && text.size() - at < 65536 &&
           static_cast<size_t>(std::count(text.begin() + static_cast<long>(at), text.end(), '\n')) < count &&
           refill(from)) {
    }
    std::vector<std::string> lines;
    size_t i = at;
    while (lines.size() < count && i < text.size()) {
      const size_t end = std::min(text.find_first_of("\r\n", i), text.size());
      lines.emplace_back(text, i, end - i);
      i = end + (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
  }
  // Whether all that follows the last token is `rest`, to the end of the file.
  bool rest_is(std::string_view rest) {
    size_t from = at;
    while (text.size() - from <= rest.size() && refill(from)) {
    }
    return ended && std::string_view(text).substr(from) == rest;
  }
  bool gap_is(std::string_view white) const {
    uint32_t bytes = 0;
    for (char c : white) bytes = bytes << 8 | static_cast<unsigned char>(c);
    return gap_size == static_cast<int>(white.size()) && gap == bytes;
  }
};

// The whole token as read_plain reads it; false when it is not such a number.
bool parse_plain(std::string_view token, int64_t& digits, int& scale, bool& written) {
  const char* const end = token.data() + token.size();
  return read_plain(token.data(), end, digits, scale, written) == end;
}

const double native_limit = 9007199254740992.0;  // 2^53: every integer up to it is a double

int64_t power_of_ten(int n) {
  static const int64_t powers[19] = {1,
                                     10,
                                     100,
                                     1000,
                                     10000,
                                     100000,
                                     1000000,
                                     10000000,
                                     100000000,
                                     1000000000,
                                     10000000000,
                                     100000000000,
                                     1000000000000,
                                     10000000000000,
                                     100000000000000,
                                     1000000000000000,
                                     10000000000000000,
                                     100000000000000000,
                                     1000000000000000000};
  return powers[n];  // n from 0 to 18
}

// What is wrong with a token cut at longest_token + 1 bytes, where those bytes decide what
// parse_decimal says of the whole. Every beginning of a number is a number (or one with too large
// an exponent) with a 0 after it, so a beginning that is not cannot begin one.
const char* cut_token_fault(std::string_view first) {
  Decimal value;
  const char* what = parse_decimal(first, value);
  if (what && std::string_view(what) != "is not a number") return what;  // an exponent past the bound
  what = parse_decimal(std::string(first) + "0", value);
  if (what && std::string_view(what) == "is not a number") return what;
  static_assert(longest_token == 65536, "the message says how long");
  return "is too long for a number (more than 65536 characters)";
}

// ---- rows: x and y separated by a comma, a semicolon, a tab or blanks, as exported ----

const char* const row_form = "a row holds x and y separated by a comma, a semicolon, a tab or blanks";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// A comma, else a semicolon, else a tab, else runs of blanks (' ').
char separator_of(std::string_view line) {
  for (const char c : {',', ';', '\t'}) {
    if (line.find(c) != std::string_view::npos) return c;
  }
  return ' ';
}

// The fields of a row, each without the blanks and the double quotes round it.
std::vector<std::string_view> fields_of(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  size_t at = 0;
  while (at <= line.size()) {
    if (separator == ' ') {
      while (at < line.size() && is_blank(line[at])) ++at;
      if (at == line.size()) break;
    }
    size_t end = at;
    while (end < line.size() && (separator == ' ' ? !is_blank(line[end]) : line[end] != separator)) ++end;
    std::string_view field = trimmed(line.substr(at, end - at));
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
    fields.push_back(field);
    at = end + 1;
  }
  return fields;
}

bool is_number(std::string_view token) {
  Decimal value;
  return !parse_decimal(token, value);
}

// Whether the file is rows rather than the common format of free tokens, the count first: rows
// have a comma, a semicolon or a '#' in their first two lines, or a header first, or an even
// number of numbers on the first line and as many on the second.
bool read_as_rows(Scanner& scanner, const std::string& columns) {
  if (!columns.empty()) return true;
  const std::vector<std::string> lines = scanner.peek_lines(2);
  if (lines.empty()) return false;
  for (const std::string& line : lines) {
    if (line.find_first_of(",;#") != std::string::npos) return true;
  }
  const std::vector<std::string_view> tokens = fields_of(lines[0], ' ');
  if (tokens.size() < 2) return false;
  if (!std::all_of(tokens.begin(), tokens.end(), is_number)) return true;
  return tokens.size() % 2 == 0 && (lines.size() == 1 || fields_of(lines[1], ' ').size() == tokens.size());
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The two columns to read, from --columns (names of the header or numbers from 1), or the only
// two there are, or the header's x and y.
std::pair<size_t, size_t> pick_columns(const std::string& columns, const std::vector<std::string>& header, size_t width,
                                       const std::function<void(const std::string&)>& fail) {
  const auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  if (columns.empty()) {
    if (width == 2) return {0, 1};
    const auto x = std::find_if(header.begin(), header.end(), [&](const std::string& n) { return lower(n) == "x"; });
    const auto y = std::find_if(header.begin(), header.end(), [&](const std::string& n) { return lower(n) == "y"; });
    if (x != header.end() && y != header.end()) return {x - header.begin(), y - header.begin()};
    fail(count_of(width, "column", "columns") + (header.empty() ? "" : " (" + joined(header) + ")") +
         "; --columns X,Y picks the two to read, by name or number");
  }
  const size_t comma = columns.find(',');
  if (comma == std::string::npos || columns.find(',', comma + 1) != std::string::npos) {
    fail("--columns " + common::quoted_token(columns, false) + " names not two columns; give X,Y");
  }
  size_t picked[2];
  for (int k = 0; k < 2; ++k) {
    const std::string name = columns.substr(k == 0 ? 0 : comma + 1, k == 0 ? comma : std::string::npos);
    const auto named = std::find(header.begin(), header.end(), name);
    if (named != header.end()) {
      picked[k] = static_cast<size_t>(named - header.begin());
    } else if (!name.empty() && name.size() < 9 && name.find_first_not_of("0123456789") == std::string::npos &&
               std::stoul(name) >= 1 && std::stoul(name) <= width) {
      picked[k] = std::stoul(name) - 1;
    } else {
      fail("no column " + common::quoted_token(name, false) + " of --columns; the rows have " +
           (header.empty() ? count_of(width, "column", "columns") + ", numbered from 1" : joined(header)));
    }
  }
  return {picked[0], picked[1]};
}

PointSet scan_rows(Scanner& scanner, const std::string& name, const std::string& columns, size_t reserve_limit,
                   const ProgressTick& tick) {
  long number = 0;
  const auto fail_at = [&](long line, const std::string& what) {
    throw std::runtime_error(name + ": line " + std::to_string(line) + ": " + what);
  };
  PointSetBuilder builder;
  long count = -1;  // from a count line; -1: none, the rows are counted
  bool first = true, picked = false;
  char separator = 0;
  std::vector<std::string> header;
  std::pair<size_t, size_t> column{0, 1};
  std::string_view text;
  while (scanner.next_line(text, number)) {
    const std::string_view body = trimmed(text);
    if (body.empty() || body.front() == '#') continue;
    if (first) {
      first = false;
      Decimal value;
      if (body.find_first_of(" \t,;") == std::string_view::npos && !parse_decimal(body, value) && value.scale == 0 &&
          value.digits >= 1 && value.digits <= INT_MAX) {
        count = value.digits.get_si();
        const size_t reserve = std::min(static_cast<size_t>(count), reserve_limit);
        builder.points.lines.reserve(reserve);
        continue;
      }
    }
    if (count >= 0 && builder.points.size() == static_cast<size_t>(count)) {
      builder.points.data_after_points_line = number;
      break;
    }
    if (!separator) separator = separator_of(body);
    const std::vector<std::string_view> fields = fields_of(body, separator);
    const auto fail = [&](const std::string& what) { fail_at(number, what); };
    if (!picked) {
      picked = true;
      if (!std::all_of(fields.begin(), fields.end(), is_number)) {  // the header
        for (std::string_view field : fields) header.emplace_back(field);
        column = pick_columns(columns, header, fields.size(), fail);
        continue;
      }
      column = pick_columns(columns, header, fields.size(), fail);
    }
    if (fields.size() <= std::max(column.first, column.second)) {
      fail(count_of(fields.size(), "field", "fields") + " where column " +
           std::to_string(std::max(column.first, column.second) + 1) + " is read; " + row_form);
    }
    Decimal values[2];
    for (int axis = 0; axis < 2; ++axis) {
      const std::string_view field = fields[axis == 0 ? column.first : column.second];
      if (const char* what = parse_decimal(field, values[axis])) {
        fail(common::quoted_token(field, false) + " " + what + "; " + row_form);
      }
    }
    builder.points.lines.push_back(number);
    builder.add(0, values[0], false, 0);
    builder.add(1, values[1], false, 0);
    if (tick && (builder.points.size() & 0xffff) == 0) tick(-1);
  }
  const size_t n = builder.points.size();
  if (count >= 0 && n < static_cast<size_t>(count)) {
    fail_at(scanner.line, "the file ends after " + std::to_string(n) + " of " + std::to_string(count) + " points");
  }
  if (n == 0) fail_at(scanner.line, std::string("the file holds no points; ") + row_form);
  if (count >= 0 && scanner.next_line(text, number)) {
    // what follows the counted rows, but for blank and comment lines
    do {
      const std::string_view body = trimmed(text);
      if (!body.empty() && body.front() != '#') {
        builder.points.data_after_points_line = number;
        break;
      }
    } while (scanner.next_line(text, number));
  }
  builder.finish();
  return std::move(builder.points);
}

PointSet scan_points(Scanner& scanner, const std::string& name, size_t reserve_limit, bool& written_form,
                     const ProgressTick& tick, const std::string& columns) {
  if (read_as_rows(scanner, columns)) {
    written_form = false;
    return scan_rows(scanner, name, columns, reserve_limit, tick);
  }
  auto fail = [&](long line, const std::string& what) {
    throw std::runtime_error(name + ": line " + std::to_string(line) + ": " + what);
  };
  std::string_view token;
  long line = 1;
  if (!scanner.next(token, line)) fail(scanner.line, "the file holds no count");
  Decimal count;
  if (const char* what = scanner.token_cut ? cut_token_fault(token) : parse_decimal(token, count))
    fail(line, "the count " + common::quoted_token(token, false) + " " + what);
  if (count.scale != 0 || count.digits < 1 || count.digits > INT_MAX) {
    fail(line, "the count " + common::quoted_token(token, false) + " is not a whole number from 1 to 2147483647");
  }
  const long n = count.digits.get_si();
  written_form = scanner.token_offset == 0 && token == std::to_string(n);

  PointSetBuilder builder;
  const size_t reserve = std::min(static_cast<size_t>(n), reserve_limit);
  builder.points.x.reserve(reserve);
  builder.points.y.reserve(reserve);
  builder.points.lines.reserve(reserve);
  Decimal value;
  for (long i = 0; i < n; ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      int64_t digits = 0;
      bool written = false;
      bool plain = scanner.next_plain(digits, value.scale, written, line);
      if (!plain) {
        if (!scanner.next(token, line)) {
          fail(scanner.line, "the file ends after " + std::to_string(i) + " of " + std::to_string(n) + " points");
        }
        if (scanner.token_cut) fail(line, common::quoted_token(token, false) + " " + cut_token_fault(token));
        plain = parse_plain(token, digits, value.scale, written);
        if (!plain) {
          if (const char* what = parse_decimal(token, value))
            fail(line, common::quoted_token(token, false) + " " + what);
        }
      }
      written_form = written_form && plain && written && scanner.gap_is(axis == 0 ? "\r\n" : " ");
      if (axis == 0) builder.points.lines.push_back(line);
      builder.add(axis, value, plain, digits);
    }
    if (tick && (i & 0xffff) == 0) tick(static_cast<double>(i) / static_cast<double>(n));
  }
  written_form = written_form && scanner.rest_is("\r\n");
  // The points were read; what follows them may say the count line is not what it seems.
  if (scanner.token_follows(line)) builder.points.data_after_points_line = line;
  builder.finish();
  return std::move(builder.points);
}

}  // namespace

void PointSetBuilder::to_big() {
  points.native = false;
  for (int axis = 0; axis < 2; ++axis) {
    std::vector<double>& from = axis == 0 ? points.x : points.y;
    std::vector<mpz_class>& to = axis == 0 ? points.big_x : points.big_y;
    to.reserve(from.size());
    for (double v : from) to.emplace_back(v);
    std::vector<double>().swap(from);
  }
  scales.assign(points.big_x.size() + points.big_y.size(), grid);  // x, y, x, ... as they came
}

// Natively when the value fits at the grid, which may grow to its decimals.
bool PointSetBuilder::add_native(int axis, int64_t digits, int scale) {
  if (scale > 18) return false;
  if (scale > grid) {
    const double factor = static_cast<double>(power_of_ten(scale - grid));
    if (largest * factor > native_limit / 2) return false;  // a margin for the rounding of that product
    for (double& v : points.x) v *= factor;                 // exact: the products are integers within 2^53
    for (double& v : points.y) v *= factor;
    largest *= factor;
    grid = scale;
  }
  const int64_t factor = power_of_ten(grid - scale);
  const double magnitude = std::fabs(static_cast<double>(digits)) * static_cast<double>(factor);
  if (magnitude > native_limit / 2) return false;  // a margin for the rounding of that product
  const double value = static_cast<double>(digits * factor);
  largest = std::max(largest, std::fabs(value));
  (axis == 0 ? points.x : points.y).push_back(value);
  return true;
}

void PointSetBuilder::add(int axis, const Decimal& value, bool plain, int64_t digits) {
  const int scale = value.scale;
  if (scale != 0) {
    points.integers = points.fit_int32 = false;
  } else if (plain ? (digits < INT_MIN || digits > INT_MAX) : (value.digits < INT_MIN || value.digits > INT_MAX)) {
    points.fit_int32 = false;
  }
  if (points.native) {
    if (!plain && value.digits.fits_slong_p()) digits = value.digits.get_si(), plain = true;
    if (plain && add_native(axis, digits, scale)) return;
    to_big();
  }
  grid = std::max(grid, scale);
  scales.push_back(scale);
  if (plain) {
    (axis == 0 ? points.big_x : points.big_y).emplace_back(static_cast<long>(digits));
  } else {
    (axis == 0 ? points.big_x : points.big_y).push_back(value.digits);
  }
}

void PointSetBuilder::finish() {
  points.scale = grid;
  if (points.native) return;
  // wrapcircle refuses a value that rounds beyond the largest 80-bit long double: one at or
  // above 2^16384 - 2^16319, the midpoint between that largest value and 2^16384.
  mpz_class wrap_limit, below;
  mpz_ui_pow_ui(wrap_limit.get_mpz_t(), 2, 16384);
  mpz_ui_pow_ui(below.get_mpz_t(), 2, 16319);
  wrap_limit = (wrap_limit - below) * pow10(grid);
  for (size_t i = 0; i < points.big_x.size(); ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      mpz_class& v = (axis == 0 ? points.big_x : points.big_y)[i];
      v *= pow10(grid - scales[2 * i + static_cast<size_t>(axis)]);
      if (mpz_cmpabs(v.get_mpz_t(), wrap_limit.get_mpz_t()) >= 0) points.within_wrap_reach = false;
    }
  }
  scales.clear();
}

PointSet::Source source_of(const std::string& path, const struct stat& status) {
  auto nanoseconds = [](const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
  return {path,
          static_cast<uint64_t>(status.st_dev),
          static_cast<uint64_t>(status.st_ino),
          static_cast<uint64_t>(status.st_size),
          nanoseconds(status.st_mtim),
          nanoseconds(status.st_ctim)};
}

PointSet parse_points(std::string_view text, const std::string& name, const std::string& columns) {
  common::MemoryByteSource source(text);
  bool written_form = false;
  return read_points(source, name, common::RunOptions{}, {}, written_form, columns);
}

double PointSet::value_x(size_t i) const { return native ? x[i] / pow10(scale).get_d() : to_double(big_x[i], scale); }
double PointSet::value_y(size_t i) const { return native ? y[i] / pow10(scale).get_d() : to_double(big_y[i], scale); }

std::string read_whole_file(const std::string& path) {
  const bool standard_input = path == "-";
  const std::string name = standard_input ? standard_input_name : path;
  FILE* file = standard_input ? stdin : fopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error(name + ": cannot open: " + strerror(errno));
  std::string text;
  char block[1 << 16];
  size_t got;
  while ((got = fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  bool failed = ferror(file);
  int error = errno;
  if (!standard_input) fclose(file);
  if (failed) throw std::runtime_error(name + ": cannot read: " + strerror(error));
  return text;
}

namespace {

// The numbers of one chunk of the file, read in a thread of its own. Chunks end after white space
// other than a CR before an LF, so no token and no CR LF pair is split, and their lines are
// counted within them. Only the common file is read so: every number plain, of at most four
// decimals and within 2^52 on that grid, which is how scan_points holds it natively on the grid
// of 10^4; any other chunk sends the whole file to the one-thread reader, which says what is wrong.
struct ChunkNumbers {
  enum Flag : uint8_t { has_decimals = 1, beyond_int32 = 2, written = 4, after_line_end = 8, after_blank = 16 };
  std::vector<double> values;    // on the grid of 10^4, in token order
  std::vector<uint32_t> breaks;  // line ends before each token, from the chunk's start
  std::vector<uint8_t> flags;    // each token's Flags; the gap before the first is in `head`
  // The white space before the first token and after the last, their first three bytes: enough
  // to tell " " and "\r\n" from anything else.
  std::string head, tail;
  uint32_t line_breaks = 0;  // in the whole chunk
};

void keep_start(std::string& kept, const char* from, const char* to) {
  kept.assign(from, std::min<size_t>(static_cast<size_t>(to - from), 3));
}

// Throws common::NoCut for a chunk the one-thread reader must read.
void read_chunk(std::string_view text, ChunkNumbers& chunk) {
  chunk.values.clear();
  chunk.breaks.clear();
  chunk.flags.clear();
  chunk.head.clear();
  chunk.tail.clear();
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* space_start = p;
  uint32_t breaks = 0;
  for (;;) {
    uint32_t gap = 0;
    int gap_size = 0;
    for (; p < end && is_space(*p); ++p) {
      breaks += *p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'));
      gap = gap << 8 | static_cast<unsigned char>(*p);
      gap_size += gap_size < 3;
    }
    if (p == end) {
      keep_start(chunk.values.empty() ? chunk.head : chunk.tail, space_start, p);
      break;
    }
    if (chunk.values.empty()) keep_start(chunk.head, space_start, p);
    int64_t digits = 0;
    int scale = 0;
    bool written = false;
    const char* const stop = read_plain(p, end, digits, scale, written);
    // Not plain (or a Ctrl-Z, which ends the file), or the grid would grow.
    if (!stop || (stop < end && !is_space(*stop)) || scale > 4) throw common::NoCut{};
    // As the native builder checks and scales it on the grid of 10^4.
    const int64_t factor = power_of_ten(4 - scale);
    if (std::fabs(static_cast<double>(digits)) * static_cast<double>(factor) > native_limit / 2) throw common::NoCut{};
    uint8_t flags = scale != 0 ? ChunkNumbers::has_decimals : 0;
    if (scale == 0 && (digits < INT_MIN || digits > INT_MAX)) flags |= ChunkNumbers::beyond_int32;
    if (written) flags |= ChunkNumbers::written;
    if (gap_size == 2 && gap == ('\r' << 8 | '\n')) flags |= ChunkNumbers::after_line_end;
    if (gap_size == 1 && gap == ' ') flags |= ChunkNumbers::after_blank;
    chunk.values.push_back(static_cast<double>(digits * factor));
    chunk.breaks.push_back(breaks);
    chunk.flags.push_back(flags);
    p = space_start = stop;
  }
  chunk.line_breaks = breaks;
}

// The chunks' numbers joined in file order into the points, as scan_points reads them. Throws
// common::NoCut where the one-thread reader must read the file: a count that is not a plain
// whole number, too few points.
class PointChunks final : public common::ChunkJob {
 public:
  PointChunks(PointSet& points, size_t reserve_limit, const ProgressTick& tick)
      : points_(points), reserve_limit_(reserve_limit), tick_(tick) {}
  void prepare(size_t slots) override { chunks_.resize(slots); }
  void parse(size_t slot, uint64_t, std::string_view chunk) override { read_chunk(chunk, chunks_[slot]); }
  bool take(size_t slot) override {
    const ChunkNumbers& chunk = chunks_[slot];
    add_gap(chunk.head);
    for (size_t k = 0; k < chunk.values.size(); ++k, ++token_) {
      const uint8_t flags = chunk.flags[k];
      const bool x = token_ % 2 == 1;
      const bool gap_right = k == 0 ? (token_ == 0 ? gap_.empty() : gap_ == (x ? "\r\n" : " "))
                                    : (flags & (x ? ChunkNumbers::after_line_end : ChunkNumbers::after_blank)) != 0;
      if (token_ == 0) {
        const double count = chunk.values[k] / 10000;
        if ((flags & ChunkNumbers::has_decimals) || !(count >= 1 && count <= INT_MAX)) throw common::NoCut{};
        n_ = static_cast<long>(count);
        count_line_ = line_ + static_cast<long>(chunk.breaks[k]);
        const size_t reserve = std::min(static_cast<size_t>(n_), reserve_limit_);
        points_.x.reserve(reserve);
        points_.y.reserve(reserve);
        points_.lines.reserve(reserve);
        form_ = gap_right && (flags & ChunkNumbers::written);
        continue;
      }
      if (token_ > static_cast<size_t>(2 * n_)) {  // beyond the last point: not the written form
        points_.data_after_points_line = line_ + static_cast<long>(chunk.breaks[k]);
        form_ = false;
        return false;  // what comes after it is never read
      }
      // A point on the count's line may be a file of rows without a count: the one-thread reader decides.
      if (token_ == 1 && line_ + static_cast<long>(chunk.breaks[k]) == count_line_) throw common::NoCut{};
      form_ = form_ && gap_right && (flags & ChunkNumbers::written);
      if (flags & ChunkNumbers::has_decimals) points_.integers = points_.fit_int32 = false;
      if (flags & ChunkNumbers::beyond_int32) points_.fit_int32 = false;
      if (x) {
        points_.x.push_back(chunk.values[k]);
        points_.lines.push_back(line_ + static_cast<long>(chunk.breaks[k]));
      } else {
        points_.y.push_back(chunk.values[k]);
      }
    }
    if (!chunk.values.empty()) {
      gap_.clear();
      add_gap(chunk.tail);
    }
    line_ += chunk.line_breaks;
    if (tick_ && n_ > 0) tick_(static_cast<double>(points_.y.size()) / static_cast<double>(n_));
    return true;
  }
  // After the last chunk: whether the file was in the written form.
  bool finish() const {
    if (n_ < 0 || points_.y.size() != static_cast<size_t>(n_)) throw common::NoCut{};
    return form_ && gap_ == "\r\n";
  }

 private:
  // The white space since the last token taken, its first three bytes.
  void add_gap(const std::string& white) { gap_.append(white, 0, 3 - std::min<size_t>(3, gap_.size())); }

  PointSet& points_;
  size_t reserve_limit_;
  const ProgressTick& tick_;
  std::vector<ChunkNumbers> chunks_;
  long line_ = 1, n_ = -1, count_line_ = 0;
  size_t token_ = 0;  // tokens taken so far, the count first
  std::string gap_;
  bool form_ = true;
};

// Where a chunk of a point file may end: after white space, but not between the CR and the LF of
// a line end, so that each chunk counts its own lines.
size_t cut_after_blank_outside_crlf(std::string_view bytes, size_t from) {
  for (size_t p = std::max<size_t>(from, 1); p <= bytes.size(); ++p) {
    const char c = bytes[p - 1];
    if (c == '\r' ? p < bytes.size() && bytes[p] != '\n' : is_space(c)) return p;
  }
  return std::string_view::npos;
}

}  // namespace

PointSet read_points(common::ByteSource& source, const std::string& name, const common::RunOptions& options,
                     const ProgressTick& tick, bool& written_form, const std::string& columns) {
  // A point takes at least four bytes: no more room than that is ever reserved.
  const uint64_t size = source.size_hint();
  const size_t reserve_limit = size > 0 ? static_cast<size_t>(size / 4 + 1) : size_t{1} << 20;
  common::RunOptions chunked = options;
  // No place to cut in this many bytes is a token longer than any number the reader takes.
  chunked.longest_chunk = std::min<size_t>(options.longest_chunk, 64 << 10);
  if (!columns.empty()) chunked.threads = 1;  // rows, which only the one-thread reader reads
  return common::run_in_chunks_or_not(source, chunked, [&](const common::RunOptions& run_options, bool in_chunks) {
    if (in_chunks) {
      PointSet points;
      PointChunks job(points, reserve_limit, tick);
      try {
        common::read_in_chunks(source, run_options, false, cut_after_blank_outside_crlf, job);
      } catch (const std::bad_alloc&) {
        throw common::NoCut{};  // the chunks' buffers beside the points: one thread needs less
      }
      written_form = job.finish();
      points.scale = 4;
      return points;
    }
    Scanner scanner;
    scanner.more = [&](std::string& text) {
      const size_t block = size_t{1} << 20, had = text.size();
      text.resize(had + block);
      const common::Chunk got = source.read(reinterpret_cast<unsigned char*>(text.data() + had), block);
      text.resize(had + got.size);
      if (got.error != 0) throw std::runtime_error(name + ": cannot read: " + strerror(got.error));
      return got.size > 0;
    };
    return scan_points(scanner, name, reserve_limit, written_form, tick, columns);
  });
}

PointSet read_point_file(const std::string& path, const common::RunOptions& options, const ProgressTick& tick,
                         const std::string& columns) {
  const bool standard_input = path == "-";
  const std::string name = standard_input ? standard_input_name : path;
  const int descriptor = standard_input ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw std::runtime_error(name + ": cannot open: " + strerror(errno));
  struct Closer {
    int descriptor;
    ~Closer() {
      if (descriptor > 0) close(descriptor);
    }
  } closer{descriptor};
  struct stat status {};
  const bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  common::FileByteSource source(descriptor);
  bool written_form = false;
  PointSet points;
  try {
    points = read_points(source, name, options, tick, written_form, columns);
  } catch (const common::ReadFailure& failure) {
    throw std::runtime_error(name + ": cannot read: " + strerror(failure.error));
  }
  struct stat after {};
  if (written_form && regular && !standard_input && fstat(descriptor, &after) == 0 &&
      source_of(path, status) == source_of(path, after)) {
    points.source = source_of(path, after);
  }
  return points;
}

}  // namespace circles

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "circles.h"
#include "quote.h"

namespace {

// Free tokens separated by white space; LF, CR LF or a lone CR ends a line; Ctrl-Z ends the file.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Reads the text in blocks: a token is whole in `text` when it is handed out.
struct Scanner {
  std::string text;
  std::function<bool(std::string&)> more;  // appends a block; false at the end
  size_t at = 0;
  long line = 1;
  bool ended = false;
  bool started = false;

  // Keeps text[from...], appends the next block; false when there is none.
  bool refill(size_t& from) {
    if (ended || !more) return false;
    text.erase(0, from);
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
  bool next(std::string_view& token, long& token_line) {
    if (!started) skip_byte_order_mark();
    for (;;) {
      size_t from = at;
      if (at == text.size() && !refill(from)) return false;
      if (at == text.size()) continue;
      char c = text[at];
      if (c == '\r' && at + 1 == text.size() && refill(from)) continue;  // is an LF next?
      if (c == '\n' || (c == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) ++line;
      if (!is_space(c)) break;
      ++at;
    }
    if (text[at] == 26) {
      at = text.size();
      ended = true;
      return false;
    }
    size_t start = at;
    for (;;) {
      while (at < text.size() && !is_space(text[at]) && text[at] != 26) ++at;
      if (at < text.size() || !refill(start)) break;
    }
    token = std::string_view(text).substr(start, at - start);
    token_line = line;
    return true;
  }
};

// A plain decimal of at most 18 digits, without an exponent: digits / 10^scale, trailing zeros dropped.
bool parse_plain(std::string_view token, int64_t& digits, int& scale) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  int64_t value = 0;
  int count = 0, fraction = 0;
  bool point = false;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    if (c >= '0' && c <= '9') {
      if (++count > 18) return false;
      value = value * 10 + (c - '0');
      fraction += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  while (fraction > 0 && value % 10 == 0) value /= 10, --fraction;
  digits = negative ? -value : value;
  scale = fraction;
  return true;
}

const double native_limit = 9007199254740992.0;  // 2^53: every integer up to it is a double

int64_t power_of_ten(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Builds the point set value by value, natively while the values fit.
struct Builder {
  PointSet points;
  int grid = 4;
  double largest = 0;       // the largest magnitude held natively
  std::vector<int> scales;  // once not native: each coordinate's own decimals, until the grid is known

  void to_big() {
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
  bool add_native(int axis, int64_t digits, int scale) {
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
  void add(int axis, const Decimal& value, bool plain, int64_t digits) {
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
  // Every big value onto the grid, and whether each is within wrapcircle's reach.
  void finish() {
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
  }
};

PointSet scan_points(Scanner& scanner, const std::string& name, size_t reserve_limit) {
  auto fail = [&](long line, const std::string& what) {
    throw std::runtime_error(name + ": line " + std::to_string(line) + ": " + what);
  };
  std::string_view token;
  long line = 1;
  if (!scanner.next(token, line)) fail(scanner.line, "the file holds no count");
  Decimal count;
  if (const char* what = parse_decimal(token, count))
    fail(line, "the count " + common::quoted_token(token, false) + " " + what);
  if (count.scale != 0 || count.digits < 1 || count.digits > INT_MAX) {
    fail(line, "the count " + common::quoted_token(token, false) + " is not a whole number from 1 to 2147483647");
  }
  const long n = count.digits.get_si();

  Builder builder;
  const size_t reserve = std::min(static_cast<size_t>(n), reserve_limit);
  builder.points.x.reserve(reserve);
  builder.points.y.reserve(reserve);
  builder.points.lines.reserve(reserve);
  Progress progress{"reading points"};
  Decimal value;
  for (long i = 0; i < n; ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      if (!scanner.next(token, line)) {
        fail(scanner.line, "the file ends after " + std::to_string(i) + " of " + std::to_string(n) + " points");
      }
      int64_t digits = 0;
      const bool plain = parse_plain(token, digits, value.scale);
      if (!plain) {
        if (const char* what = parse_decimal(token, value)) fail(line, common::quoted_token(token, false) + " " + what);
      }
      if (axis == 0) builder.points.lines.push_back(line);
      builder.add(axis, value, plain, digits);
    }
    if ((i & 0xffff) == 0) progress_tick(progress, static_cast<double>(i) / static_cast<double>(n));
  }
  // The points were read; what follows them may say the count line is not what it seems.
  if (scanner.next(token, line)) builder.points.data_after_points_line = line;
  builder.finish();
  progress_done(progress);
  return std::move(builder.points);
}

}  // namespace

PointSet parse_points(std::string_view text, const std::string& name) {
  Scanner scanner{std::string(text), {}};
  return scan_points(scanner, name, text.size() / 4 + 1);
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

PointSet read_point_file(const std::string& path) {
  const bool standard_input = path == "-";
  const std::string name = standard_input ? standard_input_name : path;
  FILE* file = standard_input ? stdin : fopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error(name + ": cannot open: " + strerror(errno));
  struct stat status {};
  // A point takes at least four bytes: no more room than that is ever reserved.
  const size_t reserve_limit = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode)
                                   ? static_cast<size_t>(status.st_size) / 4 + 1
                                   : size_t{1} << 20;
  struct Closer {
    FILE* file;
    bool own;
    ~Closer() {
      if (own) fclose(file);
    }
  } closer{file, !standard_input};
  Scanner scanner;
  scanner.more = [&](std::string& text) {
    const size_t block = size_t{1} << 20, had = text.size();
    text.resize(had + block);
    const size_t got = fread(text.data() + had, 1, block, file);
    text.resize(had + got);
    if (got == 0 && ferror(file)) throw std::runtime_error(name + ": cannot read: " + strerror(errno));
    return got > 0;
  };
  return scan_points(scanner, name, reserve_limit);
}

namespace {

// The exact decimal of a native value: as decimal_text, without GMP.
void append_native(std::string& text, double scaled, int scale) {
  char digits[32];
  const int64_t value = static_cast<int64_t>(scaled);
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  std::string_view all(digits, static_cast<size_t>(end - digits));
  if (value < 0) text += '-';
  const size_t places = static_cast<size_t>(scale);
  if (all.size() <= places) {
    text += '0';
    size_t zeros = places - all.size();
    while (!all.empty() && all.back() == '0') all.remove_suffix(1);
    if (!all.empty()) text.append(".").append(zeros, '0').append(all);
    return;
  }
  text.append(all.substr(0, all.size() - places));
  std::string_view fraction = all.substr(all.size() - places);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (!fraction.empty()) text.append(".").append(fraction);
}

void append_point(std::string& text, const PointSet& points, size_t i) {
  if (points.native) {
    append_native(text, points.x[i], points.scale);
    text += ' ';
    append_native(text, points.y[i], points.scale);
  } else {
    text += decimal_text(points.big_x[i], points.scale);
    text += ' ';
    text += decimal_text(points.big_y[i], points.scale);
  }
  text += "\r\n";
}

}  // namespace

std::string point_file_text(const PointSet& points) {
  std::string text = std::to_string(points.size()) + "\r\n";
  for (size_t i = 0; i < points.size(); ++i) append_point(text, points, i);
  return text;
}

bool write_point_file(const PointSet& points, const std::string& path) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  std::string text = std::to_string(points.size()) + "\r\n";
  bool written = true;
  for (size_t i = 0; i < points.size() && written; ++i) {
    append_point(text, points, i);
    if (text.size() >= (1 << 20) || i + 1 == points.size()) {
      written = fwrite(text.data(), 1, text.size(), file) == text.size();
      text.clear();
    }
  }
  return fclose(file) == 0 && written;
}

double to_double(const mpz_class& scaled, int scale) {
  if (scale < 300 && mpz_sizeinbase(scaled.get_mpz_t(), 2) < 1000) return scaled.get_d() / pow10(scale).get_d();
  return mpq_class(scaled, pow10(scale)).get_d();
}

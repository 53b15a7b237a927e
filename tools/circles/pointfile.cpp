#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "circles.h"

namespace {

// Free tokens separated by white space; LF, CR LF or a lone CR ends a line; Ctrl-Z ends the file.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

struct Scanner {
  std::string_view text;
  size_t at = 0;
  long line = 1;

  bool next(std::string_view& token, long& token_line) {
    while (at < text.size()) {
      char c = text[at];
      if (c == '\n' || (c == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) ++line;
      if (!is_space(c)) break;
      ++at;
    }
    if (at == text.size() || text[at] == 26) {
      at = text.size();
      return false;
    }
    size_t start = at;
    while (at < text.size() && !is_space(text[at]) && text[at] != 26) ++at;
    token = text.substr(start, at - start);
    token_line = line;
    return true;
  }
};

std::string shown(std::string_view token) {
  std::string text(token.substr(0, 40));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return "\"" + text + (token.size() > 40 ? "...\"" : "\"");
}

}  // namespace

PointSet parse_points(std::string_view text, const std::string& name) {
  auto fail = [&](long line, const std::string& what) {
    throw std::runtime_error(name + ": line " + std::to_string(line) + ": " + what);
  };
  Scanner scanner{text};
  std::string_view token;
  long line = 1;
  if (!scanner.next(token, line)) fail(scanner.line, "the file holds no count");
  Decimal count;
  if (const char* what = parse_decimal(token, count)) fail(line, "the count " + shown(token) + " " + what);
  if (count.scale != 0 || count.digits < 1 || count.digits > INT_MAX) {
    fail(line, "the count " + shown(token) + " is not a whole number from 1 to 2147483647");
  }
  const long n = count.digits.get_si();

  PointSet points;
  std::vector<int> scales;  // each coordinate's own decimals, until the common grid is known
  const size_t reserve = static_cast<size_t>(std::min<long>(n, 1 << 20));
  points.x.reserve(reserve);
  points.y.reserve(reserve);
  scales.reserve(2 * reserve);
  points.lines.reserve(reserve);
  Progress progress{"reading points"};
  int grid = 4;
  for (long i = 0; i < n; ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      if (!scanner.next(token, line)) {
        fail(scanner.line, "the file ends after " + std::to_string(i) + " of " + std::to_string(n) + " points");
      }
      Decimal value;
      if (const char* what = parse_decimal(token, value)) fail(line, shown(token) + " " + what);
      if (axis == 0) points.lines.push_back(line);
      grid = std::max(grid, value.scale);
      scales.push_back(value.scale);
      (axis == 0 ? points.x : points.y).push_back(std::move(value.digits));
    }
    if ((i & 0xffff) == 0) progress_tick(progress, static_cast<double>(i) / static_cast<double>(n));
  }
  points.scale = grid;
  // wrapcircle refuses a value that rounds beyond the largest 80-bit long double: one at or
  // above 2^16384 - 2^16319, the midpoint between that largest value and 2^16384.
  mpz_class wrap_limit, below;
  mpz_ui_pow_ui(wrap_limit.get_mpz_t(), 2, 16384);
  mpz_ui_pow_ui(below.get_mpz_t(), 2, 16319);
  wrap_limit = (wrap_limit - below) * pow10(grid);
  const mpz_class int_min = INT_MIN, int_max = INT_MAX;
  for (size_t i = 0; i < points.size(); ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      mpz_class& v = (axis == 0 ? points.x : points.y)[i];
      int scale = scales[2 * i + axis];
      if (scale != 0) {
        points.integers = points.fit_int32 = false;
      } else if (v < int_min || v > int_max) {
        points.fit_int32 = false;
      }
      v *= pow10(grid - scale);
      if (mpz_cmpabs(v.get_mpz_t(), wrap_limit.get_mpz_t()) >= 0) points.within_wrap_reach = false;
    }
  }
  progress_done(progress);
  return points;
}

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
  return parse_points(read_whole_file(path), path == "-" ? standard_input_name : path);
}

std::string point_file_text(const PointSet& points) {
  std::string text = std::to_string(points.size()) + "\r\n";
  for (size_t i = 0; i < points.size(); ++i) {
    text += decimal_text(points.x[i], points.scale);
    text += ' ';
    text += decimal_text(points.y[i], points.scale);
    text += "\r\n";
  }
  return text;
}

double to_double(const mpz_class& scaled, int scale) {
  if (scale < 300 && mpz_sizeinbase(scaled.get_mpz_t(), 2) < 1000) return scaled.get_d() / pow10(scale).get_d();
  return mpq_class(scaled, pow10(scale)).get_d();
}

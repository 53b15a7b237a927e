/*
 * Turns a point set into text, a count line and then one "x y" line per point with CRLF endings,
 * either as a string or as a file. Coordinates are integers scaled by a power of ten, held as
 * doubles or as GMP integers, and both kinds pass through the same line builder. Saving first
 * tries to copy the bytes of the file the points came from, and formats them from memory if that
 * fails.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>

#include "circles/pointfile/pointfile.h"

namespace circles {

namespace {

// The exact decimal of a native value: as decimal_text, without GMP.
void append_native(std::string& text, double scaled, int scale) {
  char digits[32];
  const int64_t value = static_cast<int64_t>(scaled);
  // Negating in unsigned arithmetic keeps the lowest int64_t value from overflowing.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  std::string_view all(digits, static_cast<size_t>(end - digits));
  if (value < 0) text += '-';
  const size_t places = static_cast<size_t>(scale);
  if (all.size() <= places) {
    text += '0';
    // Counted before trailing zeros are stripped, since stripping would shift the digits: -50 at
    // scale 3 gives one zero, then "5", so "-0.05". A value of 0 strips to nothing and stays "0".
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

// The source's bytes into `to`, when it is still the file that was read, unchanged.
static bool copy_source(const PointSet::Source& source, FILE* to) {
  const int from = open(source.path.c_str(), O_RDONLY);
  if (from < 0) return false;
  struct stat status {};
  bool copied = fstat(from, &status) == 0 && source_of(source.path, status) == source;
  uint64_t done = 0;
  while (copied && done < source.size) {
    // One call may copy less than asked, so the loop continues from the descriptors' own offsets.
    // Zero means the source ended early and counts as failure.
    const ssize_t got = copy_file_range(from, nullptr, fileno(to), nullptr, source.size - done, 0);
    copied = got > 0;
    if (copied) done += static_cast<uint64_t>(got);
  }
  // Checked again because the source could change during the copy.
  copied = copied && fstat(from, &status) == 0 && source_of(source.path, status) == source;
  close(from);
  return copied;
}

bool write_point_file(const PointSet& points, const std::string& path) {
  if (!points.source.path.empty()) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool copied = copy_source(points.source, file);
    if (fclose(file) == 0 && copied) return true;
  }
  // Reopening with "wb" truncates whatever a failed copy left behind.
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  std::string text = std::to_string(points.size()) + "\r\n";
  bool written = true;
  for (size_t i = 0; i < points.size() && written; ++i) {
    append_point(text, points, i);
    // Flushes in batches of about 1 MiB, and at the last point for the remainder.
    if (text.size() >= (1 << 20) || i + 1 == points.size()) {
      written = fwrite(text.data(), 1, text.size(), file) == text.size();
      text.clear();
    }
  }
  // fclose comes first so the file is closed even after a failed write, and its own flush errors
  // count too.
  return fclose(file) == 0 && written;
}

double to_double(const mpz_class& scaled, int scale) {
  // Within these limits both operands fit a double, whose maximum is near 2^1024 or 1.8e308;
  // beyond them the exact rational avoids an overflow to infinity.
  if (scale < 300 && mpz_sizeinbase(scaled.get_mpz_t(), 2) < 1000) return scaled.get_d() / pow10(scale).get_d();
  return mpq_class(scaled, pow10(scale)).get_d();
}

}  // namespace circles

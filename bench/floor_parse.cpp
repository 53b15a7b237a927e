/*
 * Reads a file into memory through POSIX calls and turns its text into either a checksum or a
 * vector of coordinates. Both parsing functions drive the same scan and differ only in what they
 * do with each number. Text that does not parse gives an empty optional, while open and read
 * failures throw.
 */
#include "floor_parse.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace bench {
namespace {

// Calls take(value) for each of the 2N coordinates after the count N.
template <typename Number, typename Take>
bool scan(std::string_view text, Take&& take) {
  const char* next = text.data();
  const char* const end = next + text.size();
  // from_chars skips no blanks itself, so they are stepped over first, CR and LF included. The
  // cast keeps bytes above 127 from counting as blanks where char is signed.
  auto parse = [&](auto& value) {
    while (next != end && static_cast<unsigned char>(*next) <= ' ') ++next;
    const auto [stop, error] = std::from_chars(next, end, value);
    next = stop;
    return error == std::errc();
  };
  long long count = 0;
  if (!parse(count) || count < 1) return false;
  for (long long i = 0; i < 2 * count; ++i) {
    Number value;
    if (!parse(value)) return false;
    take(value);
  }
  return true;
}

}  // namespace

std::optional<double> parse_points(std::string_view text, Coordinates coordinates) {
  if (coordinates == Coordinates::real) {
    double sum = 0;
    if (!scan<double>(text, [&](double value) { sum += value; })) return std::nullopt;
    return sum;
  }
  std::int64_t sum = 0;
  if (!scan<std::int64_t>(text, [&](std::int64_t value) { sum += value; })) return std::nullopt;
  return static_cast<double>(sum);
}

template <typename Number>
std::optional<std::vector<Number>> read_coordinates(std::string_view text) {
  std::vector<Number> values;
  if (!scan<Number>(text, [&](Number value) { values.push_back(value); })) return std::nullopt;
  return values;
}
// The template body is visible only here, so each Number type that callers use needs its own
// instantiation.
template std::optional<std::vector<std::int64_t>> read_coordinates(std::string_view);
template std::optional<std::vector<double>> read_coordinates(std::string_view);

std::string read_whole_file(const char* path) {
  const int descriptor = open(path, O_RDONLY);
  if (descriptor < 0) throw std::runtime_error(std::string(path) + ": cannot open: " + std::strerror(errno));
  struct stat status {};
  std::string text;
  // One byte more than the file, so that the read which finds the end needs no larger buffer.
  if (fstat(descriptor, &status) == 0) text.resize(static_cast<std::size_t>(status.st_size) + 1);
  std::size_t size = 0;
  for (;;) {
    // A read of zero bytes into a full buffer would look like the end of the file. This also
    // covers a failed fstat, which leaves text empty.
    if (size == text.size()) text.resize(text.size() + 65536);
    const ssize_t got = read(descriptor, text.data() + size, text.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first, because close may overwrite errno.
      const int error = errno;
      close(descriptor);
      throw std::runtime_error(std::string(path) + ": cannot read: " + std::strerror(error));
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  close(descriptor);
  text.resize(size);
  return text;
}

}  // namespace bench

// The body of the reader fuzz targets: a program's own reader takes arbitrary
// bytes until it ends or fails. Read as one block and in small pieces, it must
// yield the same tokens and the same error, and an error must name an existing
// line in printable text.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_target.h"

struct ReaderResult {
  std::vector<long double> values;  // integers convert exactly
  std::optional<common::RunError> error;
};

inline bool operator==(const ReaderResult& a, const ReaderResult& b) {
  if (a.values.size() != b.values.size()) return false;
  for (std::size_t i = 0; i < a.values.size(); ++i)
    if (a.values[i] != b.values[i] || std::signbit(a.values[i]) != std::signbit(b.values[i])) return false;
  common::RunOutcome x, y;
  x.error = a.error;
  y.error = b.error;
  return invariants::same_outcome(x, y);
}

// `read` fills the values from a byte source and throws what the reader throws.
template <typename Read>
void check_reader(Read read, std::string_view bytes, invariants::LineRule lines) {
  auto run = [&](std::size_t piece) {
    common::MemoryByteSource source(bytes, piece);
    ReaderResult result;
    try {
      read(source, result.values);
    } catch (const common::RunError& error) {
      result.error = error;
    } catch (const common::ReadFailure&) {
      report("a read failure from memory", bytes);
    }
    return result;
  };
  const ReaderResult whole = run(SIZE_MAX);
  if (!(whole == run(1 + bytes.size() % 5))) report("the reader's tokens depend on where the blocks end", bytes);
  if (whole.error) {
    const std::string problem = invariants::check_error(*whole.error, bytes, lines);
    if (!problem.empty()) report(problem, bytes);
  }
}

// The whole reader of a program whose tokens are integers (its PointReader):
// every integer until the file ends, lines counted at LF.
template <typename PointReader>
int fuzz_integer_reader(const std::uint8_t* data, std::size_t size) {
  auto read = [](common::ByteSource& source, std::vector<long double>& values) {
    PointReader reader(source);
    std::int32_t value = 0;
    while (reader.read_integer(value)) values.push_back(value);
  };
  check_reader(read, std::string_view(reinterpret_cast<const char*>(data), size), {'\n'});
  return 0;
}

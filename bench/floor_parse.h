// The least any program must do: parse every number of a point file held whole
// in memory. Its time is the denominator of every ratio the benchmark prints.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inputs.h"

namespace bench {

// A value that depends on every coordinate, so that no parse can be skipped;
// nothing when the text is not a count followed by that many points.
std::optional<double> parse_points(std::string_view text, Coordinates coordinates);

// The coordinates themselves, for a reference solver: x0, y0, x1, y1, ...
template <typename Number>
std::optional<std::vector<Number>> read_coordinates(std::string_view text);

// The whole file in one read; throws std::runtime_error naming the failure.
std::string read_whole_file(const char* path);

}  // namespace bench

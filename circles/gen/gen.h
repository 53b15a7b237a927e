// The point generator of `circles gen` and the benchmarks: the same file for the same options on
// every machine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace circles {

struct GenOptions {
  long long count = 1000;
  std::string shape = "square";
  long long range = 1000;  // coordinates within [-range, range]
  int decimals = 0;        // 0: integers
  bool lf = false;         // LF line ends instead of CR LF
  uint64_t seed = 1;
};
extern const char* const shape_names[7];
// The file block by block to `write` (false: stop, the write failed), `tick` told the share done
// now and then; false when `write` stopped it. Throws std::invalid_argument, before the first
// block, for an unknown shape or a range out of reach.
bool generate_points(const GenOptions& options, const std::function<bool(std::string_view)>& write,
                     const std::function<void(double)>& tick = {});
// The whole file in one string.
std::string generate_points(const GenOptions& options);

}  // namespace circles

// The whole farcircle run on a point file given as bytes. Its circle is a
// heuristic that may leave points outside, so only the form of the result is checked.
#include "core_target.h"
#include "farcircle.h"

using namespace farcircle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const CoreRules rules{point_file_name, true, "", {'\n'}, "not enough memory"};
  check_core_run(
      [](common::ByteSource& input, const common::RunOptions& options) { return run_farcircle(input, options); },
      std::string_view(reinterpret_cast<const char*>(data), size), rules);
  return 0;
}

// farcircle's reader on arbitrary bytes: integer tokens until the file ends.
#include "farcircle.h"
#include "reader_target.h"

using namespace farcircle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_integer_reader<PointReader>(data, size);
}

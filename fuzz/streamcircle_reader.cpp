// streamcircle's reader on arbitrary bytes: integer tokens until the file ends.
#include "reader_target.h"
#include "streamcircle.h"

using namespace streamcircle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_integer_reader<PointReader>(data, size);
}

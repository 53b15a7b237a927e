// program's reader on arbitrary bytes, driven as the run drives it: the count,
// the rest of its line, then x, y and the rest of the line, until the file ends.
#include "program.h"
#include "reader_target.h"

using namespace program;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto read = [](common::ByteSource& source, std::vector<long double>& values) {
    PointReader In(source);
    std::int32_t value = 0;
    if (!In.ReadInteger(value)) return;
    values.push_back(value);
    In.SkipLine();
    for (;;) {
      for (int coordinate = 0; coordinate < 2; ++coordinate) {
        if (!In.ReadInteger(value)) return;
        values.push_back(value);
      }
      In.SkipLine();
    }
  };
  check_reader(read, std::string_view(reinterpret_cast<const char*>(data), size), {'\r'});
  return 0;
}

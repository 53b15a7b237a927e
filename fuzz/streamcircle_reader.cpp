// streamcircle's reader on arbitrary bytes: integer tokens until the file ends.
#include "reader_target.h"
#include "streamcircle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto read = [](common::ByteSource& source, std::vector<long double>& values) {
    PointReader reader(source);
    std::int32_t value = 0;
    while (reader.read_integer(value)) values.push_back(value);
  };
  check_reader(read, std::string_view(reinterpret_cast<const char*>(data), size), {'\n'});
  return 0;
}

// program's whole run on arbitrary bytes as its point file.
#include "program_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_program_run(std::string_view(reinterpret_cast<const char*>(data), size), true);
  return 0;
}

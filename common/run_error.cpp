#include "run_error.h"

#include <cstdio>

namespace common {

std::string RunError::message(const std::string& program) const {
  if (file.empty()) return what;
  std::string text = program + ": " + file + ": ";
  if (line > 0) text += "line " + std::to_string(line) + ": ";
  text += what + "\n";
  if (!detail.empty()) text += detail + "\n";
  return text;
}

void print_error(const std::string& program, const RunError& error) {
  const std::string text = error.message(program);
  std::FILE* stream = error.stream == Stream::standard_output ? stdout : stderr;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace common

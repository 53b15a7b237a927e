/*
 * Turns a failure into the text a user sees and writes it out. file_error and system_error fill in
 * a RunError, message() lays out its parts, and print_error sends the result to the stream the
 * error names. self_check_failed stands apart: it reports on standard error and aborts.
 */
#include "run_error.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace common {

std::string RunError::message(const std::string& program) const {
  // Nothing is added here, not even a line end, so what must bring its own.
  if (file.empty()) return what;
  std::string text = program + ": " + file + ": ";
  if (line > 0) text += "line " + std::to_string(line) + ": ";
  text += what + "\n";
  if (!detail.empty()) text += detail + "\n";
  return text;
}

RunError file_error(std::string file, std::int64_t line, std::string what, int exit_status) {
  RunError error;
  error.file = std::move(file);
  error.line = line;
  error.what = std::move(what);
  error.exit_status = exit_status;
  return error;
}

RunError system_error(std::string file, const char* doing, int error, int exit_status) {
  return file_error(std::move(file), 0, std::string(doing) + ": " + std::strerror(error), exit_status);
}

void print_error(const std::string& program, const RunError& error) {
  const std::string text = error.message(program);
  std::FILE* stream = error.stream == Stream::standard_output ? stdout : stderr;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace common

#include <cstdlib>

#include "self_check.h"

namespace common {

void self_check_failed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "self-check failed: %s (%s:%d)\n", what, file, line);
  std::abort();
}

}  // namespace common

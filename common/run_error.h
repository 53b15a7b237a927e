// The one error type of the four programs, and the one routine that prints it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace common {

enum class Stream { standard_error, standard_output };

// "PROGRAM: FILE[: line N]: WHAT", then DETAIL on a line of its own when set.
// A failure outside any file (no file name) is WHAT alone, as it stands.
struct RunError {
  std::string file;
  std::int64_t line = 0;  // 0: the message names no line
  std::string what;
  std::string detail;
  int exit_status = 1;
  Stream stream = Stream::standard_error;

  std::string message(const std::string& program) const;
};

// What a core returns: the finished text of the circle file, or the error that ended the run.
struct RunOutcome {
  std::string circle_text;
  std::optional<RunError> error;
};

void print_error(const std::string& program, const RunError& error);

}  // namespace common

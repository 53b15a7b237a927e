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

// An error about `file`, at `line` of it or (line 0) about the whole file.
RunError file_error(std::string file, std::int64_t line, std::string what, int exit_status = 1);
// A failed system call on `file`: "DOING: <what strerror says of error>".
RunError system_error(std::string file, const char* doing, int error, int exit_status = 1);

}  // namespace common

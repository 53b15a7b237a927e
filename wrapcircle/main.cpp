/*
 * Opens the point file, runs the computation on it and writes the circle file only after both the
 * run and the input's close have succeeded.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "circle_file.h"
#include "threads.h"
#include "wrapcircle.h"

using namespace wrapcircle;

namespace {

int fail(const common::RunError& error) {
  common::print_error(program_name, error);
  return error.exit_status;
}

}  // namespace

int main() {
  common::share_malloc_arena();
  const int input = ::open(point_file_name, O_RDONLY);
  if (input < 0) return fail(io_error(point_file_name, 0, io_error_code(errno, false)));
  common::FileByteSource source(input);
  const common::RunOutcome outcome = run_wrapcircle(source, common::run_options_from_environment());
  // The run's own error decides the message and exit status, so this close goes unchecked.
  if (outcome.error) {
    ::close(input);
    return fail(*outcome.error);
  }
  if (::close(input) != 0) return fail(io_error(point_file_name, 0, io_error_code(errno, false)));

  const common::WriteOutcome written = common::write_circle_file(circle_file_name, outcome.circle_text);
  // Here the flag is true for output; the input failures above pass false.
  if (!written.ok()) return fail(io_error(circle_file_name, 0, io_error_code(written.error, true)));
  return 0;
}

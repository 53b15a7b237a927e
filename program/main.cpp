// The edge of the run: the files, the message and the exit status.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "circle_file.h"
#include "program.h"

using namespace program;

namespace {

// Prints the error and hands back its own exit status, so main can report and leave in one return.
int Fail(const common::RunError& error) {
  common::print_error(ProgramName, error);
  return error.exit_status;
}

}  // namespace

int main() {
  common::share_malloc_arena();
  const int file = ::open(PointFileName, O_RDONLY);
  // errno is read here, before a later call can overwrite it.
  if (file < 0) return Fail(common::system_error(PointFileName, "cannot open", errno));
  common::FileByteSource input(file);
  const common::RunOutcome outcome = run_program(input, common::run_options_from_environment());
  ::close(file);
  if (outcome.error) return Fail(*outcome.error);

  // Reached only when the run gave no error, so a failed run leaves an existing circle file
  // untouched.
  const common::WriteOutcome written = common::write_circle_file(CircleFileName, outcome.circle_text);
  if (written.ok()) return 0;
  // Any failed step other than create is reported as a write failure.
  const char* step = written.step == common::WriteStep::create ? "cannot create" : "cannot write";
  return Fail(common::system_error(CircleFileName, step, written.error));
}

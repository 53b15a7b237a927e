// The edge of farcircle: opens the point file, runs the core, writes the
// circle file or prints the error, and gives the exit status.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "circle_file.h"
#include "farcircle.h"

using namespace farcircle;

namespace {

int fail(const char* file, const char* doing, int error) {
  common::print_error(program_name, common::system_error(file, doing, error));
  return 1;
}

}  // namespace

int main() {
  common::share_malloc_arena();
  const int point_file = ::open(point_file_name, O_RDONLY);
  if (point_file < 0) return fail(point_file_name, "cannot open", errno);
  common::FileByteSource source(point_file);
  const common::RunOutcome outcome = run_farcircle(source, common::run_options_from_environment());
  ::close(point_file);
  if (outcome.error) {
    common::print_error(program_name, *outcome.error);
    return outcome.error->exit_status;
  }

  const common::WriteOutcome written = common::write_circle_file(circle_file_name, outcome.circle_text);
  if (!written.ok())
    return fail(circle_file_name, written.step == common::WriteStep::create ? "cannot create" : "cannot write",
                written.error);
  return 0;
}

// The edge of streamcircle: opens the point file, runs the core, writes the
// circle file or prints the error, and gives the exit status.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "circle_file.h"
#include "streamcircle.h"

using namespace streamcircle;

namespace {

const char program_name[] = "streamcircle";

int report(const common::RunError& error) {
  common::print_error(program_name, error);
  return error.exit_status;
}

}  // namespace

int main() {
  common::share_malloc_arena();
  const int file = ::open(point_file_name, O_RDONLY);
  if (file < 0) return report(system_error(point_file_name, "cannot open", errno));
  common::FileByteSource source(file);
  const common::RunOutcome outcome = run_streamcircle(source, common::run_options_from_environment());
  ::close(file);
  if (outcome.error) return report(*outcome.error);

  const common::WriteOutcome written = common::write_circle_file(circle_file_name, outcome.circle_text);
  if (written.step == common::WriteStep::create)
    return report(system_error(circle_file_name, "cannot create", written.error));
  // A failed write or close has always given 255, the status of a failed close.
  if (written.step == common::WriteStep::write)
    return report(system_error(circle_file_name, "cannot write", written.error, 255));
  return 0;
}

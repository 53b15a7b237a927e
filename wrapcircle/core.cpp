// One run of wrapcircle, from the point file's bytes to the circle file's text
// or the error that ends the run.
#include <cfenv>
#include <new>

#include "wrapcircle.h"

namespace wrapcircle {

common::RunOutcome run_wrapcircle(common::ByteSource& input) {
  // The flags are this run's own, whatever an earlier run in this process left.
  std::feclearexcept(FE_ALL_EXCEPT);
  common::RunOutcome outcome;
  try {
    WrapState st;
    read_points(st, input);
    wrap_hull(st);
    find_circle(st);
    outcome.circle_text = write_circle(st);
  } catch (const common::RunError& error) {
    outcome.error = error;
  } catch (const std::bad_alloc&) {
    outcome.error = run_time_error(203, "Out of memory.");
  }
  return outcome;
}

}  // namespace wrapcircle

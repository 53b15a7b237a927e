// One run of wrapcircle, from the point file's bytes to the circle file's text
// or the error that ends the run.
#include <cfenv>
#include <new>

#include "chunk_reader.h"

#include "wrapcircle.h"

namespace wrapcircle {

namespace {

common::RunOutcome run(common::ByteSource& input, const common::RunOptions& options, bool in_chunks) {
  // The flags are this run's own, whatever an earlier run in this process left.
  std::feclearexcept(FE_ALL_EXCEPT);
  common::RunOutcome outcome;
  try {
    WrapState st;
    st.options = options;
    if (in_chunks) read_points_in_chunks(st, input);
    else read_points(st, input);
    wrap_hull(st);
    find_circle(st);
    outcome.circle_text = write_circle(st);
  } catch (const common::RunError& error) {
    outcome.error = error;
  } catch (const std::bad_alloc&) {
    if (in_chunks) throw;  // the run starts again on one thread
    outcome.error = run_time_error(203, "Out of memory.");
  }
  return outcome;
}

}  // namespace

common::RunOutcome run_wrapcircle(common::ByteSource& input, const common::RunOptions& options) {
  return common::run_in_chunks_or_not(input, options, [&](const common::RunOptions& run_options, bool in_chunks) {
    return run(input, run_options, in_chunks);
  });
}

}  // namespace wrapcircle

// One run of farcircle, from the point file's bytes to the circle file's text
// or the error that ends the run.
#include <cstring>
#include <new>

#include "chunk_reader.h"
#include "farcircle.h"

namespace farcircle {

namespace {

common::RunOutcome run(common::ByteSource& input, const common::RunOptions& options, bool in_chunks) {
  try {
    FarState st;
    st.options = options;
    if (in_chunks) read_points_in_chunks(st, input);
    else read_points(st, input);
    find_far_pair(st);
    return {decide_circle(st), std::nullopt};
  } catch (const common::RunError& error) {
    return {"", error};
  } catch (const common::ReadFailure& failure) {
    return {"", common::system_error(point_file_name, "cannot read", failure.error)};
  } catch (const std::bad_alloc&) {
    if (in_chunks) throw;  // the run starts again on one thread
    return {"", file_error(point_file_name, 0, "not enough memory for the points")};
  }
}

}  // namespace

common::RunOutcome run_farcircle(common::ByteSource& input, const common::RunOptions& options) {
  return common::run_in_chunks_or_not(input, options, [&](const common::RunOptions& run_options, bool in_chunks) {
    return run(input, run_options, in_chunks);
  });
}

}  // namespace farcircle

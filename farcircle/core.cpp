// One run of farcircle, from the point file's bytes to the circle file's text
// or the error that ends the run.
#include <cstring>
#include <new>

#include "farcircle.h"

namespace farcircle {

common::RunOutcome run_farcircle(common::ByteSource& input) {
  try {
    FarState st;
    read_points(st, input);
    find_far_pair(st);
    return {decide_circle(st), std::nullopt};
  } catch (const common::RunError& error) {
    return {"", error};
  } catch (const common::ReadFailure& failure) {
    return {"", common::system_error(point_file_name, "cannot read", failure.error)};
  } catch (const std::bad_alloc&) {
    return {"", file_error(point_file_name, 0, "not enough memory for the points")};
  }
}

}  // namespace farcircle

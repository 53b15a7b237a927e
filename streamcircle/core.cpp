// One run of streamcircle: reads the points one at a time, never stores them,
// and keeps the hull and the current circle through three phases; and the
// errors that end a run.
#include <cmath>
#include <cstring>
#include <new>

#include "streamcircle.h"

namespace streamcircle {

namespace {

void read_point(PointReader& reader, StreamState& st, std::int32_t& x, std::int32_t& y) {
  if (!reader.read_integer(x) || !reader.read_integer(y))
    reader.fail("the file ends after " + std::to_string(st.points_read) + " of " + std::to_string(st.point_count) +
                " points");
  ++st.points_read;
}

// Circle file: the three numbers, one blank between them, no line end.
std::string circle_text(const StreamState& st) {
  return number_text(st.centre_x) + " " + number_text(st.centre_y) + " " + number_text(std::sqrt(st.radius_sq));
}

void run(PointReader& reader, StreamState& st) {
  if (!reader.read_integer(st.point_count)) reader.fail("the file ends before the point count");
  if (st.point_count < 1)
    reader.fail("the point count is " + std::to_string(st.point_count) + "; at least one point is needed");

  // Full capacity at once: the hull never holds more points than were read.
  const auto capacity = static_cast<std::size_t>(st.point_count);
  st.hull_x.reset(new (std::nothrow) std::int32_t[capacity]);
  if (st.hull_x) st.hull_y.reset(new (std::nothrow) std::int32_t[capacity]);
  if (!st.hull_x || !st.hull_y) throw std::bad_alloc();

  read_point(reader, st, st.hull_x[0], st.hull_y[0]);
  st.centre_x = st.hull_x[0];
  st.centre_y = st.hull_y[0];
  st.radius_sq = 0;
  st.hull_size = 1;

  std::int32_t x = 0;
  std::int32_t y = 0;
  while (st.points_read < st.point_count && st.hull_size == 1) {
    read_point(reader, st, x, y);
    if (x != st.hull_x[0] || y != st.hull_y[0]) {
      st.hull_x[1] = x;
      st.hull_y[1] = y;
      st.hull_size = 2;
      centre_at_midpoint(st, st.hull_x[0], st.hull_y[0], st.hull_x[1], st.hull_y[1]);
      st.radius_sq = squared_distance_from_centre(st, x, y);
    }
  }

  while (st.points_read < st.point_count && st.hull_size == 2) {
    read_point(reader, st, x, y);
    std::int32_t position = insert_hull_point_literal(st, x, y);
    if (position >= 0) {
      repair_circle_literal(st, position);  // always, even inside the current circle
      continue;
    }
    // On the line: the segment may stretch, replacing its end nearer the point.
    double d0 = squared_distance(st.hull_x[0], st.hull_y[0], x, y);
    double d1 = squared_distance(st.hull_x[1], st.hull_y[1], x, y);
    double candidate = d0 >= d1 ? d0 : d1;
    std::int32_t slot = d0 >= d1 ? 1 : 0;
    if (4 * st.radius_sq < candidate) {
      st.hull_x[slot] = x;
      st.hull_y[slot] = y;
      centre_at_midpoint(st, st.hull_x[0], st.hull_y[0], st.hull_x[1], st.hull_y[1]);
      st.radius_sq = candidate / 4;
    }
  }

  while (st.points_read < st.point_count) {
    read_point(reader, st, x, y);
    std::int32_t position = insert_hull_point(st, x, y);
    if (position >= 0 && squared_distance_from_centre(st, x, y) > st.radius_sq) repair_circle(st, position);
  }
}

}  // namespace

common::RunOutcome run_streamcircle(common::ByteSource& input) {
  try {
    PointReader reader(input);
    StreamState st;
    run(reader, st);
    return {circle_text(st), std::nullopt};
  } catch (const common::RunError& error) {
    return {"", error};
  } catch (const common::ReadFailure& failure) {
    return {"", system_error(point_file_name, "cannot read", failure.error)};
  } catch (const std::bad_alloc&) {
    // Where the hull arrays cannot be allocated, the run ends as an aborted program would.
    common::RunError error;
    error.what = "\nabnormal program termination\n";
    error.exit_status = 3;
    return {"", error};
  }
}

}  // namespace streamcircle

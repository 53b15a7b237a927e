// One run of streamcircle: reads the points one at a time, never stores them,
// and keeps the hull and the current circle through three phases; and the
// errors that end a run.
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chunk_reader.h"
#include "chunk_tokens.h"
#include "streamcircle.h"

namespace streamcircle {

namespace {

std::string ends_after(const StreamState& st) {
  return "the file ends after " + std::to_string(st.points_read) + " of " + std::to_string(st.point_count) + " points";
}

std::string count_message(std::int32_t count) {
  return "the point count is " + std::to_string(count) + "; at least one point is needed";
}

// Full capacity at once: the hull never holds more points than were read.
void allocate_hull(StreamState& st) {
  const auto capacity = static_cast<std::size_t>(st.point_count);
  st.hull_x.reset(new (std::nothrow) std::int32_t[capacity]);
  if (st.hull_x) st.hull_y.reset(new (std::nothrow) std::int32_t[capacity]);
  if (!st.hull_x || !st.hull_y) throw std::bad_alloc();
}

// Circle file: the three numbers, one blank between them, no line end.
std::string circle_text(const StreamState& st) {
  return number_text(st.centre_x) + " " + number_text(st.centre_y) + " " + number_text(std::sqrt(st.radius_sq));
}

// The point just read, taken by the phase the run is in: the first point,
// while there is one distinct point, while the hull is a segment, and then.
// The phases come in this order and never return.
void add_point(StreamState& st, std::int32_t x, std::int32_t y) {
  ++st.points_read;
  if (st.points_read == 1) {
    st.hull_x[0] = x;
    st.hull_y[0] = y;
    st.centre_x = x;
    st.centre_y = y;
    st.radius_sq = 0;
    st.hull_size = 1;
  } else if (st.hull_size == 1) {
    if (x != st.hull_x[0] || y != st.hull_y[0]) {
      st.hull_x[1] = x;
      st.hull_y[1] = y;
      st.hull_size = 2;
      centre_at_midpoint(st, st.hull_x[0], st.hull_y[0], st.hull_x[1], st.hull_y[1]);
      st.radius_sq = squared_distance_from_centre(st, x, y);
    }
  } else if (st.hull_size == 2) {
    std::int32_t position = insert_hull_point_literal(st, x, y);
    if (position >= 0) {
      repair_circle_literal(st, position);  // always, even inside the current circle
      return;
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
  } else {
    std::int32_t position = insert_hull_point(st, x, y);
    if (position >= 0 && squared_distance_from_centre(st, x, y) > st.radius_sq) repair_circle(st, position);
  }
}

void run(PointReader& reader, StreamState& st) {
  if (!reader.read_integer(st.point_count)) reader.fail("the file ends before the point count");
  if (st.point_count < 1) reader.fail(count_message(st.point_count));
  allocate_hull(st);
  while (st.points_read < st.point_count) {
    std::int32_t x = 0, y = 0;
    if (!reader.read_integer(x) || !reader.read_integer(y)) reader.fail(ends_after(st));
    add_point(st, x, y);
  }
}

// The chunks' tokens flow in file order, on the taking thread, to the count
// and the points as run() takes them; the file's end and its messages are
// judged as run() judges them. A chunk's parse also marks the pairs of
// tokens that lie strictly inside the inner polygon as the taking thread last
// left it: its corners are hull vertices of earlier chunks, and the hull
// only grows, so when such a pair is taken as a point it is strictly inside
// the hull, where insert_hull_point changes nothing and no repair follows.
// The taking thread then only counts it. Which polygon a parse finds depends
// on timing; what a point does never does.
class PointFlow final : public common::ChunkJob {
 public:
  explicit PointFlow(StreamState& st) : st_(st) {}

  void prepare(std::size_t slots) override {
    chunks_.resize(slots);
    inside_.resize(slots);
  }

  void parse(std::size_t slot, std::uint64_t, std::string_view chunk) override {
    PointReader reader(chunk);
    common::ChunkTokens& tokens = chunks_[slot];
    common::read_chunk_tokens(reader, chunk, tokens, [](const PointReader& r) { return r.line_ends() + 1; });
    InnerPolygon inner;
    {
      const std::lock_guard lock(inner_mutex_);
      inner = published_;
    }
    // inside[i]: tokens i and i + 1 as x and y; either pairing may be the file's.
    std::vector<std::uint8_t>& inside = inside_[slot];
    inside.assign(tokens.values.size(), 0);
    if (inner.size < 3) return;
    for (std::size_t i = 0; i + 1 < tokens.values.size(); ++i)
      inside[i] = strictly_inside(inner, tokens.values[i], tokens.values[i + 1]);
  }

  bool take(std::size_t slot) override {
    const common::ChunkTokens& tokens = chunks_[slot];
    const std::span<const std::int32_t> values = join_.after_count(tokens, [&](std::int32_t count, std::int64_t line) {
      st_.point_count = count;
      if (count < 1) throw file_error(point_file_name, line, count_message(count));
      allocate_hull(st_);
    });
    const std::size_t first = tokens.values.size() - values.size();  // the count's token, when this chunk holds it
    const std::vector<std::uint8_t>& inside = inside_[slot];
    bool x_here = false;  // the pending x is a token of this chunk
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (!have_x_) {
        x_ = values[k];
        have_x_ = x_here = true;
        continue;
      }
      if (x_here && inside[first + k - 1]) ++st_.points_read;
      else add_point(st_, x_, values[k]);
      have_x_ = false;
      if (st_.points_read == st_.point_count) return false;
    }
    join_.end_chunk(tokens);
    if (!tokens.empty) last_was_line_end_ = tokens.ends_with_line_end;
    if (st_.inner.built) {
      const std::lock_guard lock(inner_mutex_);
      published_ = st_.inner;
    }
    return true;
  }

  // After the last chunk, when the points are not complete. A line end at
  // the very end of the text does not open another line.
  [[noreturn]] void fail_at_end() const {
    const std::int64_t line = join_.lines_before() + 1 - (last_was_line_end_ ? 1 : 0);
    throw file_error(point_file_name, line, join_.counted() ? ends_after(st_) : "the file ends before the point count");
  }

 private:
  StreamState& st_;
  std::vector<common::ChunkTokens> chunks_;
  std::vector<std::vector<std::uint8_t>> inside_;  // of each slot's chunk, as parse marked it
  std::mutex inner_mutex_;
  InnerPolygon published_;  // none (size 0) until the hull has three vertices
  common::TokenJoin join_;
  bool have_x_ = false;
  std::int32_t x_ = 0;
  bool last_was_line_end_ = false;
};

common::RunOutcome run_one_way(common::ByteSource& input, const common::RunOptions& options, bool in_chunks) {
  try {
    StreamState st;
    if (in_chunks) {
      PointFlow flow(st);
      common::read_in_chunks(input, options, true, common::cut_after_blank, flow);
      if (st.point_count < 1 || st.points_read < st.point_count) flow.fail_at_end();
    } else {
      PointReader reader(input);
      run(reader, st);
    }
    return {circle_text(st), std::nullopt};
  } catch (const common::RunError& error) {
    return {"", error};
  } catch (const common::ReadFailure& failure) {
    return {"", system_error(point_file_name, "cannot read", failure.error)};
  } catch (const std::bad_alloc&) {
    if (in_chunks) throw;  // the run starts again on one thread
    // Where the hull arrays cannot be allocated, the run ends as an aborted program would.
    common::RunError error;
    error.what = "\nabnormal program termination\n";
    error.exit_status = 3;
    return {"", error};
  }
}

}  // namespace

common::RunOutcome run_streamcircle(common::ByteSource& input, const common::RunOptions& options) {
  return common::run_in_chunks_or_not(input, options, [&](const common::RunOptions& run_options, bool in_chunks) {
    return run_one_way(input, run_options, in_chunks);
  });
}

}  // namespace streamcircle

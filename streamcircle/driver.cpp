// Streaming driver: reads the points one at a time, never stores them, and
// keeps the hull and the current circle through three phases.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "streamcircle.h"

namespace {

const char circle_file_name[] = "CIRCLE.OUT";

std::int32_t point_count = 0;
std::int32_t points_read = 0;

void read_point(std::int32_t& x, std::int32_t& y) {
  if (!read_integer(x) || !read_integer(y))
    input_error("the file ends after " + std::to_string(points_read) + " of " +
                std::to_string(point_count) + " points");
  ++points_read;
}

// Circle file: the three numbers, one blank between them, no line end.
int write_circle_file() {
  std::FILE* out = std::fopen(circle_file_name, "wb");
  if (!out) {
    std::fprintf(stderr, "streamcircle: %s: cannot create: %s\n", circle_file_name, std::strerror(errno));
    return 1;
  }
  std::string line = number_text(centre_x) + " " + number_text(centre_y) + " " +
                     number_text(std::sqrt(radius_sq));
  bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
  bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "streamcircle: %s: cannot write: %s\n", circle_file_name, std::strerror(errno));
    return 255;
  }
  return 0;
}

}  // namespace

int run_streamcircle() {
  open_point_file();
  if (!read_integer(point_count)) input_error("the file ends before the point count");
  if (point_count < 1) input_error("the point count " + std::to_string(point_count) + " is below 1");

  // Full capacity at once: the hull never holds more points than were read.
  hull_x = new (std::nothrow) std::int32_t[static_cast<std::size_t>(point_count)];
  hull_y = hull_x ? new (std::nothrow) std::int32_t[static_cast<std::size_t>(point_count)] : nullptr;
  if (!hull_x || !hull_y) {
    std::fputs("\nabnormal program termination\n", stderr);
    return 3;
  }

  read_point(hull_x[0], hull_y[0]);
  centre_x = hull_x[0];
  centre_y = hull_y[0];
  radius_sq = 0;
  hull_size = 1;

  std::int32_t x = 0;
  std::int32_t y = 0;
  while (points_read < point_count && hull_size == 1) {
    read_point(x, y);
    if (x != hull_x[0] || y != hull_y[0]) {
      hull_x[1] = x;
      hull_y[1] = y;
      hull_size = 2;
      centre_at_midpoint(hull_x[0], hull_y[0], hull_x[1], hull_y[1]);
      radius_sq = squared_distance_from_centre(x, y);
    }
  }

  while (points_read < point_count && hull_size == 2) {
    read_point(x, y);
    std::int32_t position = insert_hull_point(x, y);
    if (position >= 0) {
      repair_circle(position);  // always, even inside the current circle
      continue;
    }
    // On the line: the segment may stretch, replacing its end nearer the point.
    double d0 = squared_distance(hull_x[0], hull_y[0], x, y);
    double d1 = squared_distance(hull_x[1], hull_y[1], x, y);
    double candidate = d0 >= d1 ? d0 : d1;
    std::int32_t slot = d0 >= d1 ? 1 : 0;
    if (4 * radius_sq < candidate) {
      hull_x[slot] = x;
      hull_y[slot] = y;
      centre_at_midpoint(hull_x[0], hull_y[0], hull_x[1], hull_y[1]);
      radius_sq = candidate / 4;
    }
  }

  while (points_read < point_count) {
    read_point(x, y);
    std::int32_t position = insert_hull_point(x, y);
    if (position >= 0 && squared_distance_from_centre(x, y) > radius_sq) repair_circle(position);
  }

  close_point_file();
  return write_circle_file();
}

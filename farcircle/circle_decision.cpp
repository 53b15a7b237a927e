// Passes 5 to 7, the choice between the circle on the pair and the circle
// through three points, and the circle file.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "farcircle.h"

// The circle through P1 = (xmax, ymax), P2 = (xmax1, ymax1), P3 = (xmax2, ymax2).
void three_point_circle() {
  const long double x1 = xmax, y1 = ymax, x2 = xmax1, y2 = ymax1, x3 = xmax2, y3 = ymax2;
  t13 = ((x3 * x3 - x1 * x1) + y3 * y3 - y1 * y1) / 2;
  t23 = ((x3 * x3 - x2 * x2) + y3 * y3 - y2 * y2) / 2;
  const long double D = (x1 - x3) * (y2 - y3) - (x2 - x3) * (y1 - y3);
  if (D == 0) {
    // Collinear: no circle passes through all three. Take the farthest two as diameter.
    const long double d12 = distance(x1, y1, x2, y2), d13 = distance(x1, y1, x3, y3),
                      d23 = distance(x2, y2, x3, y3);
    long double ex = x1, ey = y1, fx = x2, fy = y2;
    if (d13 > d12 && d13 >= d23) fx = x3, fy = y3;
    else if (d23 > d12 && d23 > d13) ex = x3, ey = y3;
    xsr = (ex + fx) / 2;
    ysr = (ey + fy) / 2;
    R = distance(ex, ey, xsr, ysr);
    return;
  }
  const long double x_numerator = (y2 - y3) * t13 - (y1 - y3) * t23;
  xsr = -x_numerator / D;
  if (y2 != y3) {
    const long double y_numerator = (x2 - x3) * xsr + t23;
    ysr = -y_numerator / (y2 - y3);
  } else {
    // Back-substitution would divide by zero; eliminate as for xsr instead.
    const long double y_numerator = (x1 - x3) * t23 - (x2 - x3) * t13;
    ysr = -y_numerator / D;
  }
  R = distance(x1, y1, xsr, ysr);
}

namespace {

[[noreturn]] void output_failure(const char* doing) {
  throw RunError{circle_file_name, 0, std::string(doing) + ": " + std::strerror(errno)};
}

void write_all(int file, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = ::write(file, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) output_failure("cannot write");
    done += static_cast<size_t>(wrote);
  }
}

}  // namespace

void decide_and_write_circle() {
  long double am1 = 0;
  farthest_pass(xsr, ysr, 0, am1, xmax2, ymax2);  // pass 5: farthest from the centre

  long double am2 = 0;
  farthest_pass(xmax2, ymax2, 0, am2, xmax3, ymax3);  // pass 6: the rival pair
  if (am2 > amax) {
    amax = am2;
    xmax = xmax2;
    ymax = ymax2;
    xmax1 = xmax3;
    ymax1 = ymax3;
    xsr = (xmax + xmax1) / 2;
    ysr = (ymax + ymax1) / 2;
  }

  am1 = 0;
  farthest_pass(xsr, ysr, 0, am1, xmax2, ymax2);  // pass 7
  if (am1 > amax / 2) w = 1;  // a point exactly on the circle keeps it

  const int file = ::open(circle_file_name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) output_failure("cannot create");
  std::string text;
  if (w == 0) {
    text = number_text(xsr) + " " + number_text(ysr) + " " + number_text(amax / 2);
  } else {
    three_point_circle();
    text = number_text(xsr) + " " + number_text(ysr) + " " + number_text(R);
  }
  write_all(file, text);
  if (::close(file) != 0) output_failure("cannot write");
}

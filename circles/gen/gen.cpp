/*
 * Checks the options, then writes a point file for one of seven shapes. Coordinates are kept as
 * integers on the grid of the written decimals, so 1.25 at two decimals is 125. checked_grid sets
 * that grid, choose_layout draws what a shape needs once, and the main loop draws and formats one
 * point at a time, handing the text on in blocks of about 1 MiB. One Random serves layout and
 * points alike, so adding or dropping a draw changes what is drawn after it.
 */
#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "circles/gen/gen.h"
#include "int128.h"

namespace circles {

const char* const shape_names[7] = {"square", "disk", "gauss", "cluster", "circle", "duplicates", "line"};

namespace {

// splitmix64: its own generator, so a seed gives the same file with every library.
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // uniform in [lo, hi], without bias
  int64_t between(int64_t lo, int64_t hi) {
    // Subtracted as unsigned, so a wide range cannot overflow; -9 to 9 gives 19. The full 64-bit
    // range would wrap to 0 and must not be asked for.
    const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
    // This is 2^64 mod span, 17 for a span of 19. Redrawing when the low half falls below it
    // leaves every result the same number of draws.
    const uint64_t threshold = -span % span;
    for (;;) {
      common::uint128 product = static_cast<common::uint128>(next()) * span;
      if (static_cast<uint64_t>(product) >= threshold) return lo + static_cast<int64_t>(product >> 64);
    }
  }
  // The top 53 bits fit a double exactly, so the result lies in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
  // Irwin-Hall: twelve uniforms, mean 0 and deviation 1, with nothing but additions
  double normal() {
    double sum = 0;
    for (int i = 0; i < 12; ++i) sum += unit();
    return sum - 6;
  }
};

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  // Division truncates toward zero, so -7 / 2 is -3 with a remainder; the signs differ, and the
  // floor is -4.
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

void append_number(std::string& text, int64_t value, int decimals, int64_t unit) {
  if (value < 0) text += '-';
  // Negated as unsigned, because the lowest int64_t has no positive counterpart.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  text += std::to_string(magnitude / unit);
  if (decimals > 0) {
    std::string fraction = std::to_string(magnitude % unit);
    text += '.';
    // Restores the zeros lost by to_string: -1005 with unit 1000 leaves "5", padded to "-1.005".
    // The remainder is below 10^decimals, so the pad length is never negative.
    text.append(decimals - fraction.size(), '0');
    text += fraction;
  }
}

// In the order of shape_names.
enum Shape { square, disk, gauss, cluster, circle, duplicates, line };

using Point = std::pair<int64_t, int64_t>;

struct Grid {
  int64_t unit;  // 10^decimals
  int64_t g;     // the range on the integer grid of the written decimals
  Shape shape;
};

// Throws std::invalid_argument for the first option out of reach.
Grid checked_grid(const GenOptions& options) {
  if (options.count < 1 || options.count > 2147483647)
    throw std::invalid_argument("the count must be from 1 to 2147483647");
  if (options.range < 1) throw std::invalid_argument("the range must be at least 1");
  if (options.decimals < 0 || options.decimals > 18) throw std::invalid_argument("decimals must be from 0 to 18");
  int64_t unit = 1;
  for (int i = 0; i < options.decimals; ++i) unit *= 10;
  // Dividing the limit avoids overflow in the product. The bound of 10^18 on g also lets g * 7 in
  // choose_layout fit in 64 bits.
  if (options.range > 1000000000000000000LL / unit)
    throw std::invalid_argument("range times 10^decimals must be at most 10^18");
  int shape = 0;
  while (shape < 7 && options.shape != shape_names[shape]) ++shape;
  if (shape == 7) throw std::invalid_argument("unknown shape \"" + options.shape + "\"");
  return {unit, options.range * unit, static_cast<Shape>(shape)};
}

// What a shape draws once, before its points.
struct Layout {
  std::vector<Point> pool;                                                   // cluster centres or the repeated points
  int64_t dir_x = 0, dir_y = 0, base_x = 0, base_y = 0, t_lo = 0, t_hi = 0;  // the line
};

// Points base + t * dir on the grid, so exactly collinear; t_lo..t_hi keeps them in range.
void choose_line(Layout& layout, int64_t g, Random& random) {
  while (layout.dir_x == 0 && layout.dir_y == 0) {
    layout.dir_x = random.between(-9, 9);
    layout.dir_y = random.between(-9, 9);
  }
  // The gcd is positive, so signs stay: (6, -9) becomes (2, -3), and steps of t then miss no grid
  // point on the line.
  int64_t divisor = std::gcd(layout.dir_x, layout.dir_y);
  layout.dir_x /= divisor;
  layout.dir_y /= divisor;
  layout.base_x = random.between(-g / 2, g / 2);
  layout.base_y = random.between(-g / 2, g / 2);
  layout.t_lo = INT64_MIN;
  layout.t_hi = INT64_MAX;
  for (auto [d, b] : {std::pair{layout.dir_x, layout.base_x}, std::pair{layout.dir_y, layout.base_y}}) {
    if (d == 0) continue;
    // With g = 10, b = 4 and d = 3, t runs from -4 to 2 and the coordinate from -8 to 10. A
    // negative d swaps the two bounds. The base itself is in range, so t = 0 always qualifies.
    int64_t lo = d > 0 ? ceil_div(-g - b, d) : ceil_div(g - b, d);
    int64_t hi = d > 0 ? floor_div(g - b, d) : floor_div(-g - b, d);
    layout.t_lo = std::max(layout.t_lo, lo);
    layout.t_hi = std::min(layout.t_hi, hi);
  }
}

Layout choose_layout(Shape shape, int64_t g, long long count, Random& random) {
  Layout layout;
  if (shape == cluster) {
    for (int i = 0; i < 5; ++i)
      layout.pool.emplace_back(random.between(-g * 7 / 10, g * 7 / 10), random.between(-g * 7 / 10, g * 7 / 10));
  } else if (shape == duplicates) {
    // At most 2^20 distinct points (16 MiB), whatever the count: the generator's memory stays
    // the same at any count. Below 52 million points the cap changes nothing.
    const long long distinct = std::min(1 + count / 50, 1LL << 20);
    for (long long i = 0; i < distinct; ++i) layout.pool.emplace_back(random.between(-g, g), random.between(-g, g));
  } else if (shape == line) {
    choose_line(layout, g, random);
  }
  return layout;
}

// Clamped after rounding, as integers, so the result cannot pass g.
int64_t clamp_to_range(double v, int64_t g) { return std::max(-g, std::min(g, static_cast<int64_t>(std::llround(v)))); }

Point square_point(int64_t g, Random& random) {
  const int64_t x = random.between(-g, g);
  const int64_t y = random.between(-g, g);
  return {x, y};
}

Point disk_point(int64_t g, Random& random) {
  int64_t x, y;
  // Draws from the square until a point falls in the disk, about 79 in 100 at a large g. Squares
  // reach 10^36, hence the 128-bit sums.
  do {
    x = random.between(-g, g);
    y = random.between(-g, g);
  } while (static_cast<common::int128>(x) * x + static_cast<common::int128>(y) * y >
           static_cast<common::int128>(g) * g);
  return {x, y};
}

Point gauss_point(int64_t g, Random& random) {
  // normal() reaches up to 6 either way, so this can come to 2g before the clamp moves it to the
  // border.
  const int64_t x = clamp_to_range(random.normal() * static_cast<double>(g) / 3, g);
  const int64_t y = clamp_to_range(random.normal() * static_cast<double>(g) / 3, g);
  return {x, y};
}

Point cluster_point(int64_t g, const Layout& layout, Random& random) {
  // The 4 must match the five centres choose_layout draws.
  const Point& centre = layout.pool[random.between(0, 4)];
  const int64_t x =
      clamp_to_range(static_cast<double>(centre.first) + random.normal() * static_cast<double>(g) / 20, g);
  const int64_t y =
      clamp_to_range(static_cast<double>(centre.second) + random.normal() * static_cast<double>(g) / 20, g);
  return {x, y};
}

// A uniform direction from a normal pair, scaled to the range.
Point circle_point(int64_t g, Random& random) {
  double gx, gy, length;
  // Redraws a pair too close to the origin, which would otherwise mean dividing by zero or nearly
  // so.
  do {
    gx = random.normal();
    gy = random.normal();
    length = std::sqrt(gx * gx + gy * gy);
  } while (length < 1e-9);
  return {clamp_to_range(static_cast<double>(g) * (gx / length), g),
          clamp_to_range(static_cast<double>(g) * (gy / length), g)};
}

Point line_point(const Layout& layout, Random& random) {
  // The bounds of t already keep both coordinates in range; a clamp here could move points off the
  // line.
  int64_t t = random.between(layout.t_lo, layout.t_hi);
  return {layout.base_x + t * layout.dir_x, layout.base_y + t * layout.dir_y};
}

// x is drawn before y in every shape.
Point choose_point(Shape shape, int64_t g, const Layout& layout, Random& random) {
  switch (shape) {
    case square: return square_point(g, random);
    case disk: return disk_point(g, random);
    case gauss: return gauss_point(g, random);
    case cluster: return cluster_point(g, layout, random);
    case circle: return circle_point(g, random);
    case duplicates: return layout.pool[random.between(0, static_cast<int64_t>(layout.pool.size()) - 1)];
    case line: return line_point(layout, random);
  }
  return {0, 0};
}

void append_point(std::string& text, const Point& point, int decimals, int64_t unit, const char* line_end) {
  append_number(text, point.first, decimals, unit);
  text += ' ';
  append_number(text, point.second, decimals, unit);
  text += line_end;
}

}  // namespace

bool generate_points(const GenOptions& options, const std::function<bool(std::string_view)>& write,
                     const std::function<void(double)>& tick) {
  // Options are checked before anything is written, so a bad one throws with no output begun.
  const Grid grid = checked_grid(options);
  Random random{options.seed};
  const Layout layout = choose_layout(grid.shape, grid.g, options.count, random);

  const char* line_end = options.lf ? "\n" : "\r\n";
  const size_t block = size_t{1} << 20;
  std::string text = std::to_string(options.count) + line_end;
  // The text passes the block size by at most one point, under 64 bytes, before it is flushed, so
  // the buffer need not grow.
  text.reserve(block + 2 * 64);
  for (long long i = 0; i < options.count; ++i) {
    append_point(text, choose_point(grid.shape, grid.g, layout, random), options.decimals, grid.unit, line_end);
    if (text.size() >= block) {
      if (!write(text)) return false;
      text.clear();
    }
    // Ticks at the first point and then every 65536 points; an empty function is skipped.
    if (tick && (i & 0xffff) == 0) tick(static_cast<double>(i) / static_cast<double>(options.count));
  }
  // Hands over the remainder, which is empty if the last point filled a block.
  return write(text);
}

std::string generate_points(const GenOptions& options) {
  std::string text;
  // The result can be ignored, since this callback never stops the run.
  generate_points(options, [&](std::string_view block) {
    text += block;
    return true;
  });
  return text;
}

}  // namespace circles

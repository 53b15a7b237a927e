/*
 * Builds the whole text of a point file in memory: a count line, then one pair of coordinates per
 * line. The options are checked first, which keeps coordinates in int64 on an integer grid of the
 * written decimals; the point is put in only when a number is appended. One random stream feeds
 * the shape's set-up and then its points, so any change in the draws or their order changes the
 * file a seed gives.
 */
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "circles.h"

// The position of a name is the shape number in the set-up and the switch of generate_points, so a
// reordering must change both.
const char* const shape_names[7] = {"square", "disk", "gauss", "cluster", "circle", "duplicates", "line"};

namespace {

// splitmix64: its own generator, so a seed gives the same file with every library.
struct Random {
  uint64_t state;
  uint64_t next() {
    // An odd step modulo 2^64 passes through every state before one repeats.
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // uniform in [lo, hi], without bias
  int64_t between(int64_t lo, int64_t hi) {
    // Subtracting as unsigned cannot overflow. lo must not exceed hi, and the full int64 range is
    // excluded because span would wrap to 0.
    const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
    // This is 2^64 mod span, the number of low halves to reject so that each result has equally
    // many draws. For span 3 it is 1: only a low half of 0 is drawn again.
    const uint64_t threshold = -span % span;
    for (;;) {
      unsigned __int128 product = static_cast<unsigned __int128>(next()) * span;
      if (static_cast<uint64_t>(product) >= threshold) return lo + static_cast<int64_t>(product >> 64);
    }
  }
  // The top 53 bits fit a double exactly, so the result is at least 0 and below 1.
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
  // Irwin-Hall: twelve uniforms, mean 0 and deviation 1, with nothing but additions
  double normal() {
    // The result never leaves [-6, 6], which bounds how far a point can stray before clamping.
    double sum = 0;
    for (int i = 0; i < 12; ++i) sum += unit();
    return sum - 6;
  }
};

// Integer division truncates toward zero: -7 / 2 gives -3, and the remainder with differing signs
// lowers it to -4.
int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

// unit must be 10^decimals. With 2 decimals and unit 100, -5 becomes "-0.05": the sign is written
// apart because the whole part 0 would lose it, and the fraction "5" is padded to two digits.
void append_number(std::string& text, int64_t value, int decimals, int64_t unit) {
  if (value < 0) text += '-';
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  text += std::to_string(magnitude / unit);
  if (decimals > 0) {
    std::string fraction = std::to_string(magnitude % unit);
    text += '.';
    text.append(decimals - fraction.size(), '0');
    text += fraction;
  }
}

}  // namespace

std::string generate_points(const GenOptions& options) {
  if (options.count < 1 || options.count > 2147483647) throw std::invalid_argument("the count must be from 1 to 2147483647");
  if (options.range < 1) throw std::invalid_argument("the range must be at least 1");
  if (options.decimals < 0 || options.decimals > 18) throw std::invalid_argument("decimals must be from 0 to 18");
  int64_t unit = 1;
  for (int i = 0; i < options.decimals; ++i) unit *= 10;
  // Dividing the limit avoids an overflow in range * unit; with 18 decimals only a range of 1 is
  // left.
  if (options.range > 1000000000000000000LL / unit) throw std::invalid_argument("range times 10^decimals must be at most 10^18");
  const int64_t g = options.range * unit;  // the range on the integer grid of the written decimals
  int shape = 0;
  while (shape < 7 && options.shape != shape_names[shape]) ++shape;
  if (shape == 7) throw std::invalid_argument("unknown shape \"" + options.shape + "\"");

  Random random{options.seed};
  // Draws that fall beyond the range land on its border.
  auto clamp = [g](double v) { return std::max(-g, std::min(g, static_cast<int64_t>(std::llround(v)))); };
  std::vector<std::pair<int64_t, int64_t>> pool;  // cluster centres or the repeated points
  if (shape == 3) {
    // A centre lies within 0.7 g and normal() / 20 adds at most 0.3 g, so a cluster is not cut off
    // at the border.
    for (int i = 0; i < 5; ++i) pool.emplace_back(random.between(-g * 7 / 10, g * 7 / 10), random.between(-g * 7 / 10, g * 7 / 10));
  } else if (shape == 5) {
    // For 1000 points the pool holds 21, so each is repeated about 48 times.
    for (long long i = 0; i < 1 + options.count / 50; ++i) pool.emplace_back(random.between(-g, g), random.between(-g, g));
  }
  int64_t dir_x = 0, dir_y = 0, base_x = 0, base_y = 0, t_lo = 0, t_hi = 0;
  if (shape == 6) {  // points base + t * dir on the grid, so exactly collinear
    while (dir_x == 0 && dir_y == 0) {
      dir_x = random.between(-9, 9);
      dir_y = random.between(-9, 9);
    }
    // Reduces (6, -4) to (3, -2), so the steps of t reach every grid point of the line.
    int64_t divisor = std::gcd(dir_x, dir_y);
    dir_x /= divisor;
    dir_y /= divisor;
    // A base within the range makes t = 0 valid, so the interval of t found below is never empty.
    base_x = random.between(-g / 2, g / 2);
    base_y = random.between(-g / 2, g / 2);
    t_lo = INT64_MIN;
    t_hi = INT64_MAX;
    for (auto [d, b] : {std::pair{dir_x, base_x}, std::pair{dir_y, base_y}}) {
      if (d == 0) continue;
      // Solves -g <= b + t * d <= g for t; a negative d swaps the two borders. With g = 10, b = 4,
      // d = -3, t runs from -2 (giving 10) to 4 (giving -8).
      int64_t lo = d > 0 ? ceil_div(-g - b, d) : ceil_div(g - b, d);
      int64_t hi = d > 0 ? floor_div(g - b, d) : floor_div(-g - b, d);
      t_lo = std::max(t_lo, lo);
      t_hi = std::min(t_hi, hi);
    }
  }

  const char* line_end = options.lf ? "\n" : "\r\n";
  std::string text = std::to_string(options.count) + line_end;
  text.reserve(static_cast<size_t>(options.count) * (2 * (20 + options.decimals) + 4));
  Progress progress{"generating points"};
  for (long long i = 0; i < options.count; ++i) {
    int64_t x = 0, y = 0;
    switch (shape) {
      case 0:
        x = random.between(-g, g);
        y = random.between(-g, g);
        break;
      case 1:
        // Draws from the square until the point falls in the disk. The squares reach 10^36, hence
        // 128 bits.
        do {
          x = random.between(-g, g);
          y = random.between(-g, g);
        } while (static_cast<__int128>(x) * x + static_cast<__int128>(y) * y > static_cast<__int128>(g) * g);
        break;
      case 2:
        x = clamp(random.normal() * static_cast<double>(g) / 3);
        y = clamp(random.normal() * static_cast<double>(g) / 3);
        break;
      case 3: {
        const auto& centre = pool[random.between(0, 4)];
        x = clamp(static_cast<double>(centre.first) + random.normal() * static_cast<double>(g) / 20);
        y = clamp(static_cast<double>(centre.second) + random.normal() * static_cast<double>(g) / 20);
        break;
      }
      case 4: {
        // Two normals give a direction without preference; a length near 0 is drawn again, since
        // it divides below.
        double gx, gy, length;
        do {
          gx = random.normal();
          gy = random.normal();
          length = std::sqrt(gx * gx + gy * gy);
        } while (length < 1e-9);
        x = clamp(static_cast<double>(g) * (gx / length));
        y = clamp(static_cast<double>(g) * (gy / length));
        break;
      }
      case 5: {
        const auto& point = pool[random.between(0, static_cast<int64_t>(pool.size()) - 1)];
        x = point.first;
        y = point.second;
        break;
      }
      case 6: {
        int64_t t = random.between(t_lo, t_hi);
        x = base_x + t * dir_x;
        y = base_y + t * dir_y;
        break;
      }
    }
    append_number(text, x, options.decimals, unit);
    text += ' ';
    append_number(text, y, options.decimals, unit);
    text += line_end;
    if ((i & 0xffff) == 0) progress_tick(progress, static_cast<double>(i) / options.count);
  }
  progress_done(progress);
  return text;
}

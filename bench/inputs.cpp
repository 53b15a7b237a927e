#include "inputs.h"
#include "int128.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "circles/gen/gen.h"

namespace bench {
namespace {

using Point = std::pair<std::int64_t, std::int64_t>;  // on the grid of the written decimals

constexpr std::uint64_t seed = 7;
constexpr long long integer_range = 1000000000;
constexpr long long real_range = 49999;
constexpr int real_decimals = 3;

const std::vector<std::string> generator_shapes = {"square", "disk", "gauss", "cluster", "circle", "line"};
const std::vector<std::string> adversarial_shapes = {"sorted", "reversed", "equal", "far-clusters", "rows", "lattice"};

// splitmix64, as the point generator uses: the same stream with every library.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi]; the slight bias does not matter for timing.
  std::int64_t between(std::int64_t lo, std::int64_t hi) {
    const auto span = static_cast<common::uint128>(static_cast<std::uint64_t>(hi - lo) + 1);
    return lo + static_cast<std::int64_t>((span * next()) >> 64);
  }
};

void shuffle(std::vector<Point>& points, Random& random) {
  for (std::size_t i = points.size(); i > 1; --i) {
    std::swap(points[i - 1], points[static_cast<std::size_t>(random.between(0, static_cast<std::int64_t>(i) - 1))]);
  }
}

std::vector<Point> square(long long count, std::int64_t g, Random& random) {
  std::vector<Point> points(static_cast<std::size_t>(count));
  for (Point& p : points) p = {random.between(-g, g), random.between(-g, g)};
  return points;
}

// Two small disks far apart: a long thin problem with almost every point interior.
std::vector<Point> far_clusters(long long count, std::int64_t g, Random& random) {
  const std::int64_t radius = g / 10000;
  const Point centres[2] = {{-g * 9 / 10, -g * 3 / 10}, {g * 9 / 10, g * 3 / 10}};
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(count));
  while (static_cast<long long>(points.size()) < count) {
    const std::int64_t dx = random.between(-radius, radius), dy = random.between(-radius, radius);
    if (dx * dx + dy * dy > radius * radius) continue;
    const Point& centre = centres[random.next() & 1];
    points.emplace_back(centre.first + dx, centre.second + dy);
  }
  return points;
}

// Eight rows across the whole width, each rising by one grid step in 2^20 and
// jittered by one step: long, nearly horizontal hull edges with many points a
// step or less away from them.
std::vector<Point> rows(long long count, std::int64_t g, Random& random) {
  constexpr int row_count = 8;
  const std::int64_t rise = (2 * g) >> 20;  // over the whole width; the rows stay within the range
  std::vector<Point> points(static_cast<std::size_t>(count));
  for (Point& p : points) {
    const std::int64_t row = random.between(0, row_count - 1);
    const std::int64_t x = random.between(-g, g);
    const std::int64_t base = -g + row * (2 * g - rise - 1) / (row_count - 1);
    p = {x, base + ((x + g) >> 20) + random.between(0, 1)};
  }
  return points;
}

struct Gaussian {
  std::int64_t re, im;
};
Gaussian times(Gaussian a, Gaussian b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

// Every grid point on the circle x^2 + y^2 = n for an n below g^2 with many
// such points: n is a product of primes 1 mod 4, each a sum of two squares,
// and the points are the products of their Gaussian factors.
std::vector<Point> lattice_circle(std::int64_t g) {
  const std::int64_t primes[] = {5, 13, 17, 29, 37, 41, 53, 61, 73, 89, 97, 101, 109, 113};
  const common::int128 limit = static_cast<common::int128>(g) * g;
  std::vector<std::pair<Gaussian, int>> factors;  // a + bi with a^2 + b^2 = p, and its exponent
  common::int128 n = 1;
  for (std::int64_t p : primes) {
    if (n * p > limit) break;
    n *= p;
    std::int64_t a = 1;
    while (true) {
      const std::int64_t b2 = p - a * a;
      std::int64_t b = 0;
      while ((b + 1) * (b + 1) <= b2) ++b;
      if (b * b == b2) {
        factors.push_back({{a, b}, 1});
        break;
      }
      ++a;
    }
  }
  while (n * 5 <= limit) {  // a higher power of 5 multiplies the points by (e + 2) / (e + 1)
    n *= 5;
    ++factors.front().second;
  }
  std::vector<Gaussian> values = {{1, 0}};
  for (const auto& [factor, exponent] : factors) {
    const Gaussian conjugate{factor.re, -factor.im};
    std::vector<Gaussian> next;
    for (const Gaussian& value : values) {
      for (int k = 0; k <= exponent; ++k) {
        Gaussian product = value;
        for (int i = 0; i < k; ++i) product = times(product, factor);
        for (int i = k; i < exponent; ++i) product = times(product, conjugate);
        next.push_back(product);
      }
    }
    values = std::move(next);
  }
  std::vector<Point> points;
  for (const Gaussian& v : values) {
    for (const Gaussian& unit : {Gaussian{1, 0}, Gaussian{0, 1}, Gaussian{-1, 0}, Gaussian{0, -1}}) {
      const Gaussian p = times(v, unit);
      points.emplace_back(p.re, p.im);
    }
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

// The circle's grid points in a new random order for each round, until `count`.
std::vector<Point> lattice(long long count, std::int64_t g, Random& random) {
  std::vector<Point> circle = lattice_circle(g);
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(count));
  while (static_cast<long long>(points.size()) < count) {
    shuffle(circle, random);
    const auto take =
        std::min<long long>(static_cast<long long>(circle.size()), count - static_cast<long long>(points.size()));
    points.insert(points.end(), circle.begin(), circle.begin() + take);
  }
  return points;
}

void append_number(std::string& text, std::int64_t value, Coordinates coordinates) {
  if (value < 0) text += '-';
  const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  if (coordinates == Coordinates::integer) {
    text += std::to_string(magnitude);
    return;
  }
  const std::string fraction = std::to_string(magnitude % 1000);
  text += std::to_string(magnitude / 1000);
  text += '.';
  text.append(3 - fraction.size(), '0');
  text += fraction;
}

}  // namespace

bool is_generator_shape(const std::string& shape) {
  return std::find(generator_shapes.begin(), generator_shapes.end(), shape) != generator_shapes.end();
}

const std::vector<std::string>& benchmark_shapes() {
  static const std::vector<std::string> shapes = [] {
    std::vector<std::string> all = generator_shapes;
    all.insert(all.end(), adversarial_shapes.begin(), adversarial_shapes.end());
    return all;
  }();
  return shapes;
}

bool is_all_hull_shape(const std::string& shape) { return shape == "circle" || shape == "lattice"; }

std::string point_file(const std::string& shape, long long count, Coordinates coordinates) {
  const bool real = coordinates == Coordinates::real;
  if (is_generator_shape(shape)) {
    circles::GenOptions options;
    options.count = count;
    options.shape = shape;
    options.range = real ? real_range : integer_range;
    options.decimals = real ? real_decimals : 0;
    options.seed = seed;
    return circles::generate_points(options);
  }
  if (count < 1) throw std::invalid_argument("the count must be at least 1");
  const std::int64_t g = real ? real_range * 1000 : integer_range;
  Random random{seed};
  std::vector<Point> points;
  if (shape == "sorted" || shape == "reversed") {
    points = square(count, g, random);
    std::sort(points.begin(), points.end());
    if (shape == "reversed") std::reverse(points.begin(), points.end());
  } else if (shape == "equal") {
    points.assign(static_cast<std::size_t>(count), {random.between(-g, g), random.between(-g, g)});
  } else if (shape == "far-clusters") {
    points = far_clusters(count, g, random);
  } else if (shape == "rows") {
    points = rows(count, g, random);
  } else if (shape == "lattice") {
    points = lattice(count, g, random);
  } else {
    throw std::invalid_argument("unknown shape \"" + shape + "\"");
  }
  std::string text = std::to_string(count) + "\r\n";
  text.reserve(static_cast<std::size_t>(count) * 26);
  for (const Point& p : points) {
    append_number(text, p.first, coordinates);
    text += ' ';
    append_number(text, p.second, coordinates);
    text += "\r\n";
  }
  return text;
}

}  // namespace bench

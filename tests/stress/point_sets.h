// Hard point sets for the stress tests, as point-file text (CR LF lines, which
// every program reads): lattice circles, nearly collinear and nearly identical
// points, nearly horizontal rows, many decimals on a large circle.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "edge_sets.h"
#include "invariants.h"
#include "lattice_circle.h"

namespace stress {

// Coordinates as the text the file holds.
using Points = std::vector<std::pair<std::string, std::string>>;

inline std::string point_file(const Points& points) {
  std::string text = std::to_string(points.size()) + "\r\n";
  for (const auto& [x, y] : points) text += x + " " + y + "\r\n";
  return text;
}

inline std::vector<invariants::ExactPoint> exact_points(const Points& points) {
  std::vector<invariants::ExactPoint> exact(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    invariants::parse_decimal(points[i].first, exact[i].x);
    invariants::parse_decimal(points[i].second, exact[i].y);
  }
  return exact;
}

inline std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Every integer point on x^2 + y^2 = r2, moved by (dx, dy), in angle order.
inline Points lattice_circle_in_angle_order(std::int64_t r2, std::int64_t dx, std::int64_t dy) {
  std::vector<std::pair<std::int64_t, std::int64_t>> found = lattice_circle(r2);
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::atan2(static_cast<double>(a.second), static_cast<double>(a.first)) <
           std::atan2(static_cast<double>(b.second), static_cast<double>(b.first));
  });
  Points points;
  for (const auto& [x, y] : found) points.emplace_back(std::to_string(x + dx), std::to_string(y + dy));
  return points;
}

// The orders the tests try: as given, reversed, and two shuffles.
inline std::vector<Points> orders(const Points& points) {
  std::vector<Points> all{points, Points(points.rbegin(), points.rend())};
  for (unsigned seed : {1u, 2u}) {
    Points shuffled = points;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
    all.push_back(shuffled);
  }
  return all;
}

// Integer points within `jitter` of the line y = x / 2 through (x0, y0).
inline Points nearly_collinear(std::int64_t x0, std::int64_t y0, std::int64_t step, int count, int jitter) {
  std::mt19937 random(7);
  Points points;
  for (int i = 0; i < count; ++i) {
    const std::int64_t x = x0 + i * step;
    const std::int64_t y = y0 + i * step / 2 + static_cast<int>(random() % (2 * jitter + 1)) - jitter;
    points.emplace_back(std::to_string(x), std::to_string(y));
  }
  return points;
}

// `count` points on the circle of radius r round the origin, written with `decimals` decimals.
inline Points on_circle(double r, int count, int decimals) {
  Points points;
  for (int i = 0; i < count; ++i) {
    const double angle = 2 * M_PI * i / count;
    points.emplace_back(fixed(r * std::cos(angle), decimals), fixed(r * std::sin(angle), decimals));
  }
  return points;
}

// The hard sets of the three integer programs, each in several orders, as
// named cases: coordinates out to the largest supported magnitude.
struct NamedSet {
  std::string name;
  Points points;
};

inline constexpr std::int64_t integer_edge = (std::int64_t{1} << 30) - 1;

inline std::vector<NamedSet> integer_lattice_circles() {
  std::vector<NamedSet> sets;
  for (const std::int64_t r2 : {390625LL, 9765625LL, 4826809LL}) {  // 5^8, 5^10, 13^6
    const auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(r2)));
    const std::int64_t far = integer_edge - r;
    for (const auto& [dx, dy] : {std::pair<std::int64_t, std::int64_t>{0, 0}, {far, far}, {-far, far}, {far, -far}})
      for (auto& points : orders(lattice_circle_in_angle_order(r2, dx, dy)))
        sets.push_back({std::to_string(r2) + " at " + std::to_string(dx) + "," + std::to_string(dy), points});
  }
  return sets;
}

inline std::vector<NamedSet> integer_nearly_collinear() {
  std::vector<NamedSet> sets;
  for (const int jitter : {0, 1})
    for (auto& points : orders(nearly_collinear(-integer_edge, -integer_edge / 2, 1000003, 2000, jitter)))
      sets.push_back({"jitter " + std::to_string(jitter), points});
  return sets;
}

inline std::vector<NamedSet> integer_nearly_identical() {
  Points points;
  for (int i = 0; i < 5000; ++i)
    points.emplace_back(std::to_string(integer_edge - i % 2), std::to_string(-integer_edge + i % 3));
  std::vector<NamedSet> sets;
  for (auto& order : orders(points)) sets.push_back({"5000 points", order});
  return sets;
}

inline std::vector<NamedSet> integer_large_circle() {
  std::vector<NamedSet> sets;
  for (auto& order : orders(on_circle(49999, 3000, 0))) sets.push_back({"radius 49999", order});
  return sets;
}

// Point files aimed at the edge of the angle method's rounding (clusters, a
// short side seen from far away), from bytes drawn with a fixed seed.
inline std::vector<std::string> edge_point_files(const edge_sets::Shape& shape, int count) {
  std::mt19937 random(11);
  std::vector<std::string> files;
  while (static_cast<int>(files.size()) < count) {
    std::vector<std::uint8_t> bytes(3 + 3 * (1 + random() % 12));
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    std::string file = edge_sets::point_file(bytes.data(), bytes.size(), shape);
    if (!file.empty()) files.push_back(std::move(file));
  }
  return files;
}

}  // namespace stress

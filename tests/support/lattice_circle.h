// Every integer point of the circle x^2 + y^2 = r2, moved by (dx, dy): exact
// circles with many vertices, whose cosines tie but for rounding. In order of
// x, and (x, y) before (x, -y).
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

inline std::vector<std::pair<std::int64_t, std::int64_t>> lattice_circle(std::int64_t r2, std::int64_t dx = 0,
                                                                         std::int64_t dy = 0) {
  std::vector<std::pair<std::int64_t, std::int64_t>> points;
  const auto radius = static_cast<std::int64_t>(std::sqrt(static_cast<long double>(r2)));
  for (std::int64_t x = -radius - 1; x <= radius + 1; ++x) {
    const std::int64_t rest = r2 - x * x;
    if (rest < 0) continue;
    auto y = static_cast<std::int64_t>(std::llround(std::sqrt(static_cast<long double>(rest))));
    while (y * y > rest) --y;
    while ((y + 1) * (y + 1) <= rest) ++y;
    if (y * y != rest) continue;
    points.emplace_back(x + dx, y + dy);
    if (y != 0) points.emplace_back(x + dx, -y + dy);
  }
  return points;
}

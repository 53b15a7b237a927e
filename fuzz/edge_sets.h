// Point sets at the edge of what the angle method's rounding tells apart,
// built from fuzz bytes: up to three clusters with small local offsets, one
// at a far corner, one at a distance of 2^k (k from the input) in one of a
// few directions, one between; a short side seen from far away is where the
// rounded cosines of candidate vertices tie. The text is a plain point file,
// so the whole-core checks apply to it unchanged.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace edge_sets {

struct Shape {
  int smallest_exponent, largest_exponent;  // the far cluster lies 2^k away
  double corner;                            // where the first cluster may sit
  int decimals;                             // 0: integers
};

inline std::string point_file(const std::uint8_t* data, std::size_t size, const Shape& shape) {
  if (size < 3) return "";
  const int span = shape.largest_exponent - shape.smallest_exponent + 1;
  const double far = std::ldexp(1.0, shape.smallest_exponent + data[0] % span);
  const double unit = shape.decimals == 0 ? 1 : std::pow(10.0, -(data[1] % (shape.decimals + 1)));
  // The first cluster at the origin or a corner; the far one along x, y or a diagonal.
  const double base_x = (data[2] & 1) ? -shape.corner : 0, base_y = (data[2] & 2) ? shape.corner * 0.5 : 0;
  const double dir_x = (data[2] & 4) ? 1 : 0.6, dir_y = (data[2] & 8) ? 0 : 0.8;
  const double centres[3][2] = {{base_x, base_y},
                                {base_x + far * dir_x, base_y + far * dir_y},
                                {base_x + far * dir_x * 0.5 - far * dir_y * 0.01, base_y + far * dir_y * 0.5}};
  std::string points;
  std::size_t count = 0;
  for (std::size_t i = 3; i + 2 < size && count < 60; i += 3, ++count) {
    const double* centre = centres[data[i] % 3];
    const int dx = static_cast<std::int8_t>(data[i + 1]), dy = static_cast<std::int8_t>(data[i + 2]);
    const double scale = unit * std::ldexp(1.0, (data[i] >> 2) % 14 - 6);  // offsets from 2 units to 16,000
    char text[80];
    std::snprintf(text, sizeof text, "%.*f %.*f\r\n", shape.decimals, centre[0] + dx * scale, shape.decimals,
                  centre[1] + dy * scale);
    points += text;
  }
  return count == 0 ? "" : std::to_string(count) + "\r\n" + points;
}

}  // namespace edge_sets

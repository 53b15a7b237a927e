// In-process runs of wrapcircle: the point file's bytes come from memory.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "wrapcircle.h"

using namespace wrapcircle;

// The state after reading the given point file; a failure is thrown as the
// common::RunError it would end the run with.
inline WrapState load_points(const std::string& bytes) {
  common::MemoryByteSource source(bytes);
  WrapState st;
  read_points(st, source);
  return st;
}

// The whole run, the bytes handed out at most `piece` at a time.
inline common::RunOutcome run_bytes(const std::string& bytes, std::size_t piece = SIZE_MAX) {
  common::MemoryByteSource source(bytes, piece);
  return run_wrapcircle(source);
}

// Bit-for-bit equality, so that the sign of a zero counts.
inline bool same_bits(long double a, long double b) {
  return std::signbit(a) == std::signbit(b) && (a == b || (a != a && b != b));
}

inline std::string real(long double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.21Lg", v);
  return text;
}

// Point sets of many kinds, in shuffled, sorted and reverse-sorted file orders, with duplicates.
inline std::string random_file(std::mt19937_64& random, int trial) {
  const int kind = trial % 13;
  const int n = 2 + static_cast<int>(random() % (kind == 8 ? 3 : kind == 12 ? 3000 : 300));
  std::uniform_real_distribution<long double> unit(-1, 1);
  std::vector<std::pair<long double, long double>> points;
  for (int i = 0; i < n; ++i) {
    const long double t = unit(random), u = unit(random);
    const long double angle = 3.14159265358979323846L * t;
    switch (kind) {
      case 0: points.push_back({std::round(t * 49999000) / 1000, std::round(u * 49999000) / 1000}); break;
      case 1:
        points.push_back(
            {std::round(std::cos(angle) * 49999e6L) / 1e6L, std::round(std::sin(angle) * 49999e6L) / 1e6L});
        break;
      case 2: points.push_back({std::round(std::cos(angle) * 30000), std::round(std::sin(angle) * 30000)}); break;
      case 3: points.push_back({t * 1e5L, 7 + std::floor(u * 50) * 1e-6L}); break;  // nearly horizontal rows
      case 4: points.push_back({3 + std::floor(u * 50) * 1e-6L, t * 1e5L}); break;  // nearly vertical columns
      case 5: points.push_back({t * 1000, t * 1000 * 0.7L + u * 1e-9L}); break;     // nearly collinear
      case 6: points.push_back({std::round(t * 5), std::round(u * 5)}); break;      // a small lattice
      case 7: points.push_back({t * 1e-30L, u * 1e-30L}); break;                    // tiny
      case 8:
        points.push_back({t * 1e30L, u * 1e30L});
        break;  // huge, few points
      // Nearly horizontal rows of 1e-15 steps over 10^5, near 0 (the exponents
      // of the coordinates far apart) and near 7.
      case 9: points.push_back({std::round(t * 5e7L) / 1000, std::floor((u + 1) * 25) * 1e-15L}); break;
      case 10: points.push_back({std::round(t * 5e7L) / 1000, 7 + std::floor((u + 1) * 25) * 1e-15L}); break;
      case 11: points.push_back({t * 1e-1000L, u * 1e1000L}); break;  // beyond doubles
      default: points.push_back({std::round(t * 49999000) / 1000, std::round(u * 49999000) / 1000}); break;  // many
    }
  }
  const int copies = static_cast<int>(random() % (trial % 2 == 0 ? 4 : 2 * n));
  for (int i = 0; i < copies; ++i) points.push_back(points[random() % points.size()]);
  const int order = static_cast<int>(random() % 3);
  if (order == 0) std::shuffle(points.begin(), points.end(), random);
  if (order >= 1) std::sort(points.begin(), points.end());
  if (order == 2) std::reverse(points.begin(), points.end());
  std::string file = std::to_string(points.size()) + "\r\n";
  for (const auto& [x, y] : points) file += real(x) + " " + real(y) + "\r\n";
  return file;
}

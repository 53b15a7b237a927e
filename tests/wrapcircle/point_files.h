// In-process runs of the reader: the point file is written into a temporary
// directory that the test process works in.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "wrapcircle.h"

inline void enter_scratch_directory() {
  static char scratch[] = "/tmp/wrapcircle-test-XXXXXX";
  static const bool entered = [] {
    if (mkdtemp(scratch) == nullptr || chdir(scratch) != 0) return false;
    std::atexit([] { std::filesystem::remove_all(scratch); });
    return true;
  }();
  if (!entered) std::abort();
}

inline void write_point_file(const std::string& bytes) {
  enter_scratch_directory();
  std::ofstream out(point_file_name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_circle_file() {
  std::ifstream in(circle_file_name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads the given point file text as the program does.
inline void load_points(const std::string& bytes) {
  write_point_file(bytes);
  read_points();
}

// Bit-for-bit equality, so that the sign of a zero counts.
inline bool same_bits(long double a, long double b) {
  return std::signbit(a) == std::signbit(b) && (a == b || (a != a && b != b));
}

#include <cstdio>
#include <new>

#include "farcircle.h"

int main() {
  try {
    read_points();
    find_far_pair();
    decide_and_write_circle();
    return 0;
  } catch (const RunError& error) {
    if (error.line > 0)
      std::fprintf(stderr, "farcircle: %s: line %d: %s\n", error.file.c_str(), error.line, error.what.c_str());
    else
      std::fprintf(stderr, "farcircle: %s: %s\n", error.file.c_str(), error.what.c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "farcircle: %s: not enough memory for the points\n", point_file_name);
  }
  return 1;
}

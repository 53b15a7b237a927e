#include <new>

#include "wrapcircle.h"

int main() {
  try {
    read_points();
    wrap_hull();
    find_circle();
  } catch (const std::bad_alloc&) {
    stop(std::string(point_file_name) + ": run-time error 203", "Out of memory.");
  }
  return 0;
}

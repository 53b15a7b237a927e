// Cheap validity checks of a program's own invariants (is its hull convex,
// does it hold every point), compiled in for tests and debug builds only.
// A failed check is a bug in the program, never a fault of the input.
#pragma once

namespace common {

#ifdef CIRCLE_SELF_CHECKS
inline constexpr bool self_checks = true;
#else
inline constexpr bool self_checks = false;
#endif

[[noreturn]] void self_check_failed(const char* what, const char* file, int line);

}  // namespace common

#define SELF_CHECK(condition) \
  ((common::self_checks && !(condition)) ? common::self_check_failed(#condition, __FILE__, __LINE__) : (void)0)

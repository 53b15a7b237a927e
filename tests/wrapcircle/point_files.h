// In-process runs of wrapcircle: the point file's bytes come from memory.
#pragma once

#include <cmath>
#include <string>

#include "wrapcircle.h"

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

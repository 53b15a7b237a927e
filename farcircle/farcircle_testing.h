// Routines of farcircle's core that the run itself never calls: the literal
// forms that tests and benchmarks hold the run's forms to. main.cpp does not
// include this header.
#pragma once

#include <cstdint>

#include "farcircle.h"

namespace farcircle {

// farthest_pair.cpp: the farthest-point pass with a root at every point; the
// reference is read anew at every step.
void farthest_pass_literal(const FarState& st, const long double& rx, const long double& ry, std::int32_t first,
                           long double& maximum, long double& tx, long double& ty);

}  // namespace farcircle

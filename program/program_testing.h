// Routines of program's core that the run itself never calls: the literal
// forms that tests and benchmarks hold the run's forms to. main.cpp does not
// include this header.
#pragma once

#include <cstdint>

#include "program.h"

namespace program {

// circle.cpp: the vertex search over every vertex's 80-bit cosine, which
// FindCircle makes only when asked for VertexSearch::literal.
VertexChoice ScanVerticesLiteral(const ProgramState& S, std::int32_t A, std::int32_t B, long double DAB);

}  // namespace program

// Routines of wrapcircle's core that the run itself never calls: the literal
// forms that tests hold the run's forms to. main.cpp does not include this
// header.
#pragma once

#include <cstdint>
#include <string>

#include "wrapcircle.h"

namespace wrapcircle {

// reader.cpp: one whole token through the byte scanners, as the reader scans
// every token that it does not read in the short form; false where the reader
// would fail.
bool parse_count(const std::string& token, std::int32_t& value);
bool parse_real(const std::string& token, long double& value);

}  // namespace wrapcircle

// A bad token as messages show it: in double quotes, at most quote_limit
// bytes, printable ASCII as is, every other byte (and '"' and '\') as \xNN,
// and "..." before the closing quote when the token went on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

inline constexpr std::size_t quote_limit = 40;

// `shown` holds the token's first bytes (only the first quote_limit are used);
// `more` says that the token had bytes beyond them.
std::string quoted_token(std::string_view shown, bool more);

}  // namespace common

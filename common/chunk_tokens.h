// The integer tokens of one chunk of a free-token point file, as a program's
// own reader takes them, for the jobs of the chunk reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "run_error.h"

namespace common {

struct ChunkTokens {
  std::vector<std::int32_t> values;
  std::int64_t first_line = 1, last_line = 1;  // where the first and the last token stand, counted from 1
  std::int64_t line_ends = 0;                  // in the whole chunk, when it has no bad token
  bool empty = true;
  bool ends_with_line_end = false;  // its last byte is an LF
  std::optional<RunError> error;    // the chunk's first bad token, after its values
};

// Every token of `chunk` through `reader`, which reads it alone; token_line(reader)
// is the line of the token just read, reader.line_ends() the line ends passed.
template <typename Reader, typename TokenLine>
void read_chunk_tokens(Reader& reader, std::string_view chunk, ChunkTokens& tokens, TokenLine token_line) {
  tokens.values.clear();
  tokens.error.reset();
  tokens.empty = chunk.empty();
  tokens.ends_with_line_end = !chunk.empty() && chunk.back() == '\n';
  try {
    std::int32_t value = 0;
    while (reader.read_integer(value)) {
      tokens.last_line = token_line(reader);
      if (tokens.values.empty()) tokens.first_line = tokens.last_line;
      tokens.values.push_back(value);
    }
    tokens.line_ends = reader.line_ends();
  } catch (const RunError& error) {
    tokens.error = error;
  }
}

}  // namespace common

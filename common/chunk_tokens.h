// The integer tokens of one chunk of a free-token point file, as a program's
// own reader takes them, for the jobs of the chunk reader.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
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

// The chunks' tokens joined in file order by a job's take: the first token is
// the count, the others the coordinates; lines are counted across the chunks.
class TokenJoin {
 public:
  // The tokens of `tokens` after the count; on_count(count, line) is called
  // first when this chunk holds the count.
  template <typename OnCount>
  std::span<const std::int32_t> after_count(const ChunkTokens& tokens, OnCount on_count) {
    std::span<const std::int32_t> values(tokens.values);
    if (!counted_ && !values.empty()) {
      counted_ = true;
      on_count(values.front(), lines_before_ + tokens.first_line);
      values = values.subspan(1);
    }
    return values;
  }

  // The end of a chunk whose tokens left points to come: its bad token,
  // thrown with its line in the file, or else its line ends counted.
  void end_chunk(const ChunkTokens& tokens) {
    if (tokens.error) {
      RunError error = *tokens.error;
      error.line += lines_before_;
      throw error;
    }
    lines_before_ += tokens.line_ends;
  }

  bool counted() const { return counted_; }
  std::int64_t lines_before() const { return lines_before_; }  // line ends in the chunks ended

 private:
  bool counted_ = false;
  std::int64_t lines_before_ = 0;
};

}  // namespace common

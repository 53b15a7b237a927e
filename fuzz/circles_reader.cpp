// The judge's point reader on arbitrary bytes. The literal reference is one thread over one
// block; the same reader in small pieces, and (on the thread check) two and three threads in
// chunks of a few bytes, must give the same points, flags and lines, or the same message; and
// a message must name a line the input has.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>

#include "circles/pointfile/pointfile.h"
#include "core_target.h"

namespace {

struct Read {
  circles::PointSet points;
  bool written_form = false;
  std::string error;
};

Read read(std::string_view bytes, std::size_t piece, const common::RunOptions& options) {
  common::MemoryByteSource source(bytes, piece);
  Read result;
  try {
    result.points = circles::read_points(source, "p.txt", options, {}, result.written_form);
  } catch (const std::runtime_error& error) {
    result.error = error.what();
  }
  return result;
}

bool same(const Read& a, const Read& b) {
  auto fields = [](const Read& r) {
    const circles::PointSet& p = r.points;
    return std::tie(p.x, p.y, p.big_x, p.big_y, p.lines, p.native, p.scale, p.integers, p.fit_int32,
                    p.within_wrap_reach, p.data_after_points_line, r.written_form, r.error);
  };
  return fields(a) == fields(b);
}

// "p.txt: line N: ..." names a line from 1 to the input's last (LF, CR LF and a lone CR end one).
bool names_a_line(const std::string& error, std::string_view bytes) {
  const std::string head = "p.txt: line ";
  if (error.compare(0, head.size(), head) != 0) return error.rfind("p.txt: ", 0) == 0;
  const long line = std::strtol(error.c_str() + head.size(), nullptr, 10);
  long lines = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    lines += bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
  }
  return line >= 1 && line <= lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Read literal = read(bytes, SIZE_MAX, common::RunOptions{});
  if (!literal.error.empty() && !names_a_line(literal.error, bytes))
    report("an error names no line: " + literal.error, bytes);
  if (!same(literal, read(bytes, 1 + size % 5, common::RunOptions{}))) report("the points depend on the blocks", bytes);
  if (thread_check_wanted()) {
    for (unsigned threads : {2u, 3u}) {
      common::RunOptions options;
      options.threads = threads;
      options.parallel_from = 0;
      options.chunk_size = std::max<std::size_t>(1 + size % 7, size / 64);
      if (!same(literal, read(bytes, 1 + size % 3, options))) report("the points depend on the threads", bytes);
    }
  }
  return 0;
}

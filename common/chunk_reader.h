// The point file cut into chunks that threads parse at once, handed back in
// file order. Chunks end where a token cannot continue, so each parses alone
// as the whole file would parse there. At most a few chunks per thread are in
// memory at any time: the file is never held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string_view>
#include <system_error>

#include "byte_source.h"
#include "threads.h"

namespace common {

// Where a program's tokens allow a cut: the first p >= max(from, 1) such that
// no token (nor line end) can run on from bytes[p - 1] into bytes[p], judged
// from the bytes up to bytes[p] (p may be bytes.size() where the last byte
// decides alone); npos when there is none. The chunk reader holds the two
// bytes before `from` when there are such.
using CutRule = std::size_t (*)(std::string_view bytes, std::size_t from);

// After any white-space byte: free tokens end at each of them.
std::size_t cut_after_blank(std::string_view bytes, std::size_t from);
// After a line end of CR or CR LF: the line programs' tokens and skips end there.
std::size_t cut_after_line_end(std::string_view bytes, std::size_t from);

// What a program does with its chunks. parse runs on worker threads, one
// chunk each (`index` counts the chunks from 0 in file order), and keeps its
// result in slot `slot` (0 to slots - 1, given to prepare first); the chunk's
// bytes stay valid until it is taken. take runs on the caller's thread, for
// each chunk in file order, and returns false when no later chunk is needed.
// A slot is parsed again only after it was taken. An exception of parse is
// thrown by the reader when that chunk's turn to be taken comes.
class ChunkJob {
 public:
  virtual ~ChunkJob() = default;
  virtual void prepare(std::size_t slots) = 0;
  virtual void parse(std::size_t slot, std::uint64_t index, std::string_view chunk) = 0;
  virtual bool take(std::size_t slot) = 0;
};

// Thrown when a stretch of longest_chunk bytes holds no place to cut: the
// caller starts again on one thread from the file's beginning.
struct NoCut {};

// Reads `source` with read_at to its end (or to a Ctrl-Z, when it ends the
// file) in chunks of about options.chunk_size bytes cut by `cut`, each read
// and parsed on one of options.threads threads. A failed read is thrown as
// ReadFailure when the chunk that ends before it has been taken and more is needed.
void read_in_chunks(ByteSource& source, const RunOptions& options, bool ctrl_z_ends, CutRule cut, ChunkJob& job);

// Whether a run reads `source` in chunks: with more than one thread, from a
// regular file (of known size) of at least options.parallel_from bytes.
bool reads_in_chunks(const ByteSource& source, const RunOptions& options);

// A run over `source` in chunks where that pays. Where such a run cannot go
// on (no place to cut, memory it cannot have, no thread that starts), the run
// starts again from the source's beginning on one thread, which writes what
// every thread count writes, and fails only where it fails itself.
// run(options, in_chunks) runs the whole core (read_at leaves read() where it
// was) and lets std::bad_alloc out when in_chunks.
template <typename Run>
auto run_in_chunks_or_not(ByteSource& source, const RunOptions& options, Run run) {
  if (!reads_in_chunks(source, options)) return run(options, false);
  try {
    return run(options, true);
  } catch (const NoCut&) {
  } catch (const std::bad_alloc&) {
  } catch (const std::system_error&) {
  }
  RunOptions one_thread = options;
  one_thread.threads = 1;
  return run(one_thread, false);
}

}  // namespace common

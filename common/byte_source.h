// Where a core's input bytes come from, and the block reader the four point
// file readers scan with. The file is never held whole: one block at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace common {

// One read: how many bytes arrived (0 at the end), or the errno of a failure.
struct Chunk {
  std::size_t size = 0;
  int error = 0;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual Chunk read(unsigned char* buffer, std::size_t capacity) = 0;
  // How many bytes there are in all, when known beforehand (0: unknown). A
  // program can bound what it reserves by it, whatever count the file claims.
  virtual std::uint64_t size_hint() const { return 0; }
  // Up to `capacity` bytes from `offset` bytes after where the source began,
  // leaving read()'s place alone; safe from several threads at once. Only a
  // source of known size (size_hint) need have it.
  virtual Chunk read_at(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) const;
};

// An open file descriptor; interrupted reads are retried. The caller owns the descriptor.
class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(int descriptor);
  Chunk read(unsigned char* buffer, std::size_t capacity) override;
  std::uint64_t size_hint() const override;
  Chunk read_at(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) const override;

 private:
  int descriptor_;
  std::int64_t start_;  // the offset it was given at
};

// Bytes in memory, handed out at most `piece` at a time, so that tests can put
// a block boundary anywhere in a token.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes, std::size_t piece = SIZE_MAX)
      : all_(bytes), rest_(bytes), piece_(piece) {}
  Chunk read(unsigned char* buffer, std::size_t capacity) override;
  std::uint64_t size_hint() const override { return rest_.size(); }
  Chunk read_at(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) const override;

 private:
  std::string_view all_;
  std::string_view rest_;
  std::size_t piece_;
};

// The reader's thrown failure: the errno of a read that failed.
struct ReadFailure {
  int error;
};

inline constexpr unsigned char ctrl_z = 26;  // ends a text file where a program says so
inline constexpr std::size_t default_block_size = 256 * 1024;

// A window [next, end) on the current block. Scanners run a pointer over it
// and call refill() when it is used up; refill() returns false at the end of
// the input (or at a Ctrl-Z when asked), and throws ReadFailure on a failed read.
// `line` is for the program's own line rule to count, in 64 bits.
class BlockReader {
 public:
  BlockReader(ByteSource& source, bool ctrl_z_ends, std::size_t block_size = default_block_size);
  // The one block `bytes`, which the caller keeps; already cut where the file ends.
  explicit BlockReader(std::string_view bytes);

  bool refill();
  bool at_end() { return next == end && !refill(); }
  // The next byte without taking it, or -1 at the end.
  int peek() { return next != end || refill() ? *next : -1; }

  const unsigned char* next = nullptr;
  const unsigned char* end = nullptr;
  std::int64_t line = 1;

 private:
  ByteSource* source_;
  bool ctrl_z_ends_;
  bool ended_ = false;
  std::vector<unsigned char> block_;
};

}  // namespace common

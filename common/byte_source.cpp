/*
 * Supplies input bytes from a file descriptor or from memory and hands them to scanners block by
 * block. BlockReader::refill() pulls through the virtual read() into one reused buffer, so each
 * refill overwrites the bytes of the block before. Failures travel as errno values in a Chunk
 * until refill() throws them as ReadFailure.
 */
#include "byte_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace common {

// A source without positioned reads answers ESPIPE, the errno of a seek on a pipe.
Chunk ByteSource::read_at(std::uint64_t, unsigned char*, std::size_t) const { return {0, ESPIPE}; }

// lseek gives -1 on a pipe, which the clamp turns into 0.
FileByteSource::FileByteSource(int descriptor)
    : descriptor_(descriptor), start_(std::max<off_t>(0, ::lseek(descriptor, 0, SEEK_CUR))) {}

Chunk FileByteSource::read_at(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) const {
  for (;;) {
    const ssize_t got = ::pread(descriptor_, buffer, capacity, static_cast<off_t>(offset) + start_);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

Chunk FileByteSource::read(unsigned char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(descriptor_, buffer, capacity);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

std::uint64_t FileByteSource::size_hint() const {
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

Chunk MemoryByteSource::read(unsigned char* buffer, std::size_t capacity) {
  const std::size_t size = std::min({capacity, piece_, rest_.size()});
  std::memcpy(buffer, rest_.data(), size);
  rest_.remove_prefix(size);
  return {size, 0};
}

Chunk MemoryByteSource::read_at(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) const {
  // Testing in 64 bits first keeps the subtraction below from wrapping.
  if (offset >= all_.size()) return {0, 0};
  const std::size_t size = std::min({capacity, piece_, all_.size() - static_cast<std::size_t>(offset)});
  std::memcpy(buffer, all_.data() + offset, size);
  return {size, 0};
}

// A small input gets a block of its own size: a fuzzer or a test makes many runs a second.
BlockReader::BlockReader(ByteSource& source, bool ctrl_z_ends, std::size_t block_size)
    : source_(&source), ctrl_z_ends_(ctrl_z_ends) {
  const std::uint64_t size = source.size_hint();
  // An unknown size (0) must take block_size: an empty buffer would make read() return 0, which
  // refill() takes for the end.
  block_.resize(size > 0 && size < block_size ? static_cast<std::size_t>(size) : block_size);
}

// ended_ starts true, so refill() never touches the null source_.
BlockReader::BlockReader(std::string_view bytes)
    : next(reinterpret_cast<const unsigned char*>(bytes.data())),
      end(next + bytes.size()),
      source_(nullptr),
      ctrl_z_ends_(false),
      ended_(true) {}

bool BlockReader::refill() {
  while (next == end && !ended_) {
    const Chunk chunk = source_->read(block_.data(), block_.size());
    if (chunk.error != 0) throw ReadFailure{chunk.error};
    if (chunk.size == 0) {
      ended_ = true;
      break;
    }
    next = block_.data();
    end = next + chunk.size;
    // Cutting the block at a Ctrl-Z spares every scanner the test.
    if (ctrl_z_ends_) {
      if (const void* stop = std::memchr(next, ctrl_z, chunk.size)) {
        // A Ctrl-Z as the block's first byte leaves the window empty; ended_ then stops the loop
        // and refill() returns false.
        end = static_cast<const unsigned char*>(stop);
        ended_ = true;
      }
    }
  }
  return next != end;
}

}  // namespace common

// A core run on several threads must write what its one-thread run writes:
// the same circle text, or the same message, exit status and stream. The
// chunks are made small, so that their ends fall inside tokens, between a CR
// and its LF, at a Ctrl-Z and on the count's line; reads come in pieces that
// end elsewhere again.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "run_error.h"
#include "threads.h"

namespace threads_test {

inline constexpr unsigned thread_counts[] = {2, 3, 7, 16};

// Everything of an outcome that reaches the user.
inline std::string written(const common::RunOutcome& outcome) {
  if (!outcome.error) return "circle: " + outcome.circle_text;
  const common::RunError& error = *outcome.error;
  return "error: " + error.message("PROGRAM") + " status " + std::to_string(error.exit_status) +
         (error.stream == common::Stream::standard_output ? " on stdout" : " on stderr");
}

// Options that take the chunked path for any file, with chunks of `chunk` bytes.
inline common::RunOptions small_chunks(unsigned threads, std::size_t chunk) {
  common::RunOptions options;
  options.threads = threads;
  options.chunk_size = chunk;
  options.parallel_from = 0;
  options.longest_chunk = std::size_t{1} << 20;
  return options;
}

// `core` is called as core(source, options).
template <typename Core>
void expect_same_at_every_thread_count(Core core, std::string_view bytes,
                                       std::initializer_list<std::size_t> chunks = {2, 64}) {
  common::MemoryByteSource whole(bytes);
  const std::string reference = written(core(whole, common::RunOptions{}));
  for (const unsigned threads : thread_counts) {
    for (const std::size_t chunk : chunks) {
      common::MemoryByteSource source(bytes, 1 + (chunk + threads) % 7);
      EXPECT_EQ(written(core(source, small_chunks(threads, chunk))), reference)
          << threads << " threads, chunks of " << chunk << " bytes";
    }
  }
}

// Bytes whose reads from `at` on throw std::bad_alloc, as a buffer that cannot
// be had: the chunks' reads only, or the one-thread reads too.
class MemoryRunsOut final : public common::ByteSource {
 public:
  MemoryRunsOut(std::string_view bytes, std::size_t at, bool in_one_thread_too)
      : bytes_(bytes), at_(at), in_one_thread_too_(in_one_thread_too) {}
  common::Chunk read(unsigned char* buffer, std::size_t capacity) override {
    if (in_one_thread_too_ && read_ >= at_) throw std::bad_alloc();
    const common::Chunk got = read_at(read_, buffer, capacity, false);
    read_ += got.size;
    return got;
  }
  std::uint64_t size_hint() const override { return bytes_.size(); }
  common::Chunk read_at(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) const override {
    return read_at(offset, buffer, capacity, true);
  }

 private:
  common::Chunk read_at(std::uint64_t offset, unsigned char* buffer, std::size_t capacity, bool chunk) const {
    if (chunk && offset + capacity > at_) throw std::bad_alloc();
    const std::size_t size =
        std::min<std::size_t>(capacity, bytes_.size() - std::min<std::size_t>(offset, bytes_.size()));
    std::memcpy(buffer, bytes_.data() + offset, size);
    return {size, 0};
  }
  std::string_view bytes_;
  std::size_t at_, read_ = 0;
  bool in_one_thread_too_;
};

// Where memory runs out for the chunks, at the first or a later one, the run
// starts again on one thread and writes its bytes; where the one-thread run
// runs out too, its message.
template <typename Core>
void expect_one_thread_bytes_when_memory_runs_out(Core core, std::string_view bytes) {
  for (const bool in_one_thread_too : {false, true}) {
    for (const std::size_t at : {std::size_t{0}, bytes.size() / 2}) {
      MemoryRunsOut one(bytes, at, in_one_thread_too);
      const std::string reference = written(core(one, common::RunOptions{}));
      for (const unsigned threads : {2u, 7u}) {
        MemoryRunsOut many(bytes, at, in_one_thread_too);
        EXPECT_EQ(written(core(many, small_chunks(threads, 64))), reference)
            << threads << " threads, out of memory at " << at << (in_one_thread_too ? " for every read" : "");
      }
    }
  }
}

// A point file of `count` points as free tokens, with blanks of every kind
// between them; with `bases`, also octal and hexadecimal tokens.
inline std::string random_token_file(std::mt19937& random, int count, bool bases) {
  const char* blanks[] = {" ", "\n", "\r\n", "\t", "  \n\n", "\v", "\f", "\r"};
  std::uniform_int_distribution<int> coordinate(-1000000, 1000000), form(0, 9), blank(0, 7);
  std::string text = std::to_string(count) + blanks[blank(random)];
  for (int i = 0; i < 2 * count; ++i) {
    const int value = coordinate(random);
    const int kind = bases ? form(random) : 9;
    char token[32];
    if (kind == 0) std::snprintf(token, sizeof token, "0x%x", static_cast<unsigned>(value & 0xffff));
    else if (kind == 1) std::snprintf(token, sizeof token, "0%o", static_cast<unsigned>(value & 0777));
    else if (kind == 2) std::snprintf(token, sizeof token, "+%d", value);
    else std::snprintf(token, sizeof token, "%d", value);
    text += token;
    text += blanks[blank(random)];
  }
  return text;
}

// The file, and the file cut short at `at`, broken there by a bad token or a
// Ctrl-Z, twice over (more points than its count), and from `at` on after
// another count line.
inline std::vector<std::string> with_faults(const std::string& file, std::size_t at, const std::string& count_line) {
  return {file,
          file.substr(0, at),
          file.substr(0, at) + " 1.5 " + file.substr(at),
          file.substr(0, at) + "\x1a" + file.substr(at),
          file + file,
          count_line + file.substr(at)};
}

// Random files of up to 150 points and their faults, `rounds` of them, each at
// every thread count in small chunks.
template <typename Core, typename MakeFile>
void expect_same_on_random_files(Core core, MakeFile make_file, int rounds,
                                 const std::vector<std::string>& extra_faults = {}) {
  std::mt19937 random(20);
  for (int round = 0; round < rounds; ++round) {
    const int count = 1 + static_cast<int>(random() % 150);
    const std::string file = make_file(random, count);
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, file.size())(random);
    std::vector<std::string> variants = with_faults(file, at, std::to_string(count / 2 + 1) + "\r\n");
    for (const std::string& fault : extra_faults) variants.push_back(file.substr(0, at) + fault + file.substr(at));
    for (const std::string& variant : variants) {
      SCOPED_TRACE("round " + std::to_string(round) + ": " + variant.substr(0, 60));
      expect_same_at_every_thread_count(core, variant, {3, 256});
    }
  }
}

// The same on random free-token files, with octal and hexadecimal tokens when `bases`.
template <typename Core>
void expect_same_on_random_token_files(Core core, bool bases, const std::vector<std::string>& extra_faults) {
  const auto file = [bases](std::mt19937& random, int count) { return random_token_file(random, count, bases); };
  expect_same_on_random_files(core, file, 3, extra_faults);
}

}  // namespace threads_test

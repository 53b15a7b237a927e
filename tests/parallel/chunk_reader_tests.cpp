/*
 * Checks the helpers that decide how many threads a run gets and how a range or file is split
 * among them, then the chunk reader built on these rules. The early tests are tables of inputs and
 * expected answers, with small directory trees standing in for the system's cgroup files. The
 * later ones feed a source and a job to the reader: the job stores chunks by slot and joins them
 * as they are taken, so comparing the joined text with the input shows lost, repeated or reordered
 * bytes. The last tests cover failed reads, sources that cannot be split and the fallback to one
 * thread.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "chunk_reader.h"
#include "threads.h"

using common::RunOptions;

namespace {

// What a cut rule returns when the bytes it was given hold no place to cut.
constexpr std::size_t none = std::string_view::npos;

// A setting that is wholly a number from 1 to 256 wins even over the processors available, so "8"
// with 2 available gives 8. Otherwise the available count is used, capped at max_useful_threads:
// "257", "0", " 3" and "3x" with 4 available all give 4.
TEST(ThreadCount, FromTheSettingOrWhatTheProcessMayUse) {
  const struct {
    const char* setting;
    unsigned available, threads;
  } cases[] = {
      {nullptr, 4, 4},
      {nullptr, 1, 1},
      {nullptr, 100, common::max_useful_threads},
      {"1", 8, 1},
      {"8", 2, 8},
      {"256", 4, 256},
      {"257", 4, 4},
      {"0", 4, 4},
      {"-2", 4, 4},
      {"", 4, 4},
      {" 3", 4, 4},
      {"3x", 4, 4},
      {"abc", 100, common::max_useful_threads},
      {"99999999999", 4, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(common::thread_count(c.setting, c.available), c.threads) << (c.setting ? c.setting : "unset");
  EXPECT_GE(common::available_processors(), 1u);
}

// A fake file system: the process's /proc/self/cgroup and the cgroup trees.
TEST(ThreadCount, CgroupQuotas) {
  const struct {
    const char* name;
    // Path below the fake root, then the file's text.
    std::vector<std::pair<std::string, std::string>> files;
    // The quota divided by its period, rounded up: 150000 / 100000 gives 2 and 50000 / 100000
    // gives 1. 0 means no usable quota, as for "max", an unreadable number or a zero period.
    // Limits of parent groups count too, and the smallest one found decides.
    unsigned processors;
  } cases[] = {
      {"none", {}, 0},
      {"v2", {{"proc/self/cgroup", "0::/a/b\n"}, {"sys/fs/cgroup/a/b/cpu.max", "150000 100000\n"}}, 2},
      {"v2 unlimited", {{"proc/self/cgroup", "0::/a\n"}, {"sys/fs/cgroup/a/cpu.max", "max 100000\n"}}, 0},
      {"v2 parent",
       {{"proc/self/cgroup", "0::/a/b\n"},
        {"sys/fs/cgroup/a/b/cpu.max", "max 100000\n"},
        {"sys/fs/cgroup/a/cpu.max", "300000 100000\n"}},
       3},
      {"v1",
       {{"proc/self/cgroup", "5:cpuacct,cpu:/u\n1:name=systemd:/u\n"},
        {"sys/fs/cgroup/cpu,cpuacct/u/cpu.cfs_quota_us", "100000\n"},
        {"sys/fs/cgroup/cpu,cpuacct/u/cpu.cfs_period_us", "100000\n"}},
       1},
      {"v1 cpu alone, parent",
       {{"proc/self/cgroup", "3:cpu:/u/v\n"},
        {"sys/fs/cgroup/cpu/u/v/cpu.cfs_quota_us", "-1\n"},
        {"sys/fs/cgroup/cpu/u/v/cpu.cfs_period_us", "100000\n"},
        {"sys/fs/cgroup/cpu/u/cpu.cfs_quota_us", "250000\n"},
        {"sys/fs/cgroup/cpu/u/cpu.cfs_period_us", "100000\n"}},
       3},
      {"v1 cpuset is not cpu",
       {{"proc/self/cgroup", "2:cpuset:/u\n"},
        {"sys/fs/cgroup/cpu/u/cpu.cfs_quota_us", "100000\n"},
        {"sys/fs/cgroup/cpu/u/cpu.cfs_period_us", "100000\n"}},
       0},
      {"v1 and v2, the smaller",
       {{"proc/self/cgroup", "4:cpu,cpuacct:/u\n0::/w\n"},
        {"sys/fs/cgroup/w/cpu.max", "400000 100000\n"},
        {"sys/fs/cgroup/cpu,cpuacct/u/cpu.cfs_quota_us", "50000\n"},
        {"sys/fs/cgroup/cpu,cpuacct/u/cpu.cfs_period_us", "100000\n"}},
       1},
      {"bad numbers",
       {{"proc/self/cgroup", "4:cpu:/u\n0::/\n"},
        {"sys/fs/cgroup/cpu.max", "x 100000\n"},
        {"sys/fs/cgroup/cpu/u/cpu.cfs_quota_us", "100000\n"},
        {"sys/fs/cgroup/cpu/u/cpu.cfs_period_us", "0\n"}},
       0},
  };
  for (const auto& c : cases) {
    // mkdtemp writes the chosen name into this array, so it must be writable and start afresh with
    // its X's for each case.
    char pattern[] = "/tmp/cgroup-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path root = pattern;
    for (const auto& [name, text] : c.files) {
      std::filesystem::create_directories((root / name).parent_path());
      std::ofstream(root / name) << text;
    }
    // EXPECT rather than ASSERT, so that the directory is removed even when the count is wrong.
    EXPECT_EQ(common::quota_processors(root.string()), c.processors) << c.name;
    std::filesystem::remove_all(root);
  }
}

TEST(ForEachRange, CoversTheRangeInOrderAndPassesOnAFailure) {
  for (const unsigned parts : {1u, 2u, 3u, 7u, 16u}) {
    for (const std::int64_t size : {0, 1, 5, 100}) {
      // Sized beforehand, so each part writes only its own element and needs no lock. A part that
      // was never called leaves {0, 0}, which fails the check against 10 below; so parts with an
      // empty range must be called as well, as when 7 parts share 5 items.
      std::vector<std::pair<std::int64_t, std::int64_t>> ranges(parts);
      common::for_each_range(parts, 10, 10 + size, [&](unsigned index, std::int64_t start, std::int64_t stop) {
        ranges[index] = {start, stop};
      });
      // Each part must start where the one before it stopped, which rules out gaps and overlaps;
      // the last must stop at the end of the range.
      std::int64_t next = 10;
      for (const auto& [start, stop] : ranges) {
        EXPECT_EQ(start, next);
        EXPECT_LE(start, stop);
        next = stop;
      }
      EXPECT_EQ(next, 10 + size);
    }
  }
  // A part may run on another thread, yet its exception has to arrive at the caller with its type
  // kept.
  EXPECT_THROW(common::for_each_range(4, 0, 100,
                                      [](unsigned index, std::int64_t, std::int64_t) {
                                        if (index == 2) throw std::runtime_error("part 2");
                                      }),
               std::runtime_error);
}

// A rule gives the first cut position at or after `from`, counted as the offset just past the
// separator; `from` itself qualifies when a separator ends there, as in "12 34" from 3. For line
// ends, CR LF is never split, so "1\r\n2" gives 3, while a lone CR counts and a lone LF does not.
// A CR as the last byte gives none, because an LF might follow in bytes not yet read.
TEST(CutRules, Table) {
  const struct {
    common::CutRule rule;
    std::string bytes;
    std::size_t from, cut;
  } cases[] = {
      {common::cut_after_blank, "12 34", 0, 3},        {common::cut_after_blank, "12 34", 3, 3},
      {common::cut_after_blank, "12 34", 4, none},     {common::cut_after_blank, "1\n", 0, 2},
      {common::cut_after_blank, "\t", 0, 1},           {common::cut_after_blank, "1234", 0, none},
      {common::cut_after_line_end, "1\r\n2", 0, 3},    {common::cut_after_line_end, "1\r2", 0, 2},
      {common::cut_after_line_end, "1\r", 0, none},    {common::cut_after_line_end, "1\n2\n", 0, none},
      {common::cut_after_line_end, "\r\n", 2, 2},      {common::cut_after_line_end, "x\n\r\n", 2, 4},
      {common::cut_after_line_end, "1 2\r\r\n", 0, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rule(c.bytes, c.from), c.cut) << c.bytes << " from " << c.from;
}

// Keeps every chunk and joins them in order; ends after `wanted` bytes when set.
class Joiner final : public common::ChunkJob {
 public:
  // The default can't be reached, so such a job takes everything.
  explicit Joiner(std::size_t wanted = SIZE_MAX) : wanted_(wanted) {}
  void prepare(std::size_t slots) override { chunks_.resize(slots); }
  // Assigning the view to a string copies the bytes, so the job does not depend on the reader's
  // buffer after this call.
  void parse(std::size_t slot, std::uint64_t, std::string_view chunk) override { chunks_[slot] = chunk; }
  // Returning false ends the run. The chunk that crosses `wanted_` is kept whole, so `joined` may
  // be longer than asked for.
  bool take(std::size_t slot) override {
    joined += chunks_[slot];
    ++taken;
    return joined.size() < wanted_;
  }
  std::string joined;
  // Lets a test see that the input really was split.
  std::size_t taken = 0;

 private:
  std::size_t wanted_;
  std::vector<std::string> chunks_;
};

// Bytes that can be read up to `good` bytes and fail after.
class FailsAfter final : public common::ByteSource {
 public:
  FailsAfter(std::string bytes, std::size_t good) : bytes_(std::move(bytes)), good_(good) {}
  // Reading in sequence fails at once, so any bytes a job receives must have come through read_at.
  common::Chunk read(unsigned char*, std::size_t) override { return {0, EIO}; }
  // The full size, not `good_`, so the reader goes on to ask for the bytes that fail.
  std::uint64_t size_hint() const override { return bytes_.size(); }
  common::Chunk read_at(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) const override {
    if (offset >= good_) return {0, EIO};
    // A read across the limit is short but succeeds, and only the next one fails: with `good_` 10,
    // 4 bytes asked for at offset 8 give 2.
    const std::size_t size = std::min<std::size_t>(capacity, good_ - offset);
    std::memcpy(buffer, bytes_.data() + offset, size);
    return {size, 0};
  }

 private:
  std::string bytes_;
  std::size_t good_;
};

// With parallel_from at 0, even files of a few bytes qualify for reading in chunks.
RunOptions options(unsigned threads, std::size_t chunk) {
  RunOptions o;
  o.threads = threads;
  o.chunk_size = chunk;
  o.parallel_from = 0;
  return o;
}

TEST(ChunkReader, ChunksJoinToTheFileUpToACtrlZ) {
  // Chunk sizes 1 and 2 are shorter than some tokens, so those chunks have to grow to the next
  // blank. The closing "13" has no blank after it and must still be delivered at the end of the
  // file.
  const std::string file = "12 345\r\n6 7\n\n 89 1011 12\r\n13";
  for (const unsigned threads : {1u, 2u, 7u}) {
    for (const std::size_t chunk : {1, 2, 5, 1000}) {
      for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, SIZE_MAX}) {
        SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " + std::to_string(chunk));
        common::MemoryByteSource source(file, piece);
        Joiner all;
        common::read_in_chunks(source, options(threads, chunk), true, common::cut_after_blank, all);
        EXPECT_EQ(all.joined, file);
        EXPECT_GE(all.taken, chunk < 10 ? 3u : 1u);  // small chunks are many

        // The Ctrl-Z lands right after the "6" of the second line, so the last chunk ends there
        // without a line end, and nothing behind it may be taken.
        const std::string stopped = file.substr(0, 9) + "\x1a" + file.substr(9);
        common::MemoryByteSource with_ctrl_z(stopped, piece);
        Joiner upto;
        common::read_in_chunks(with_ctrl_z, options(threads, chunk), true, common::cut_after_line_end, upto);
        EXPECT_EQ(upto.joined, file.substr(0, 9));
      }
    }
  }
}

// A failed read is reported only when the bytes before it do not suffice;
// the chunks taken before it end at the last place to cut.
TEST(ChunkReader, AFailedReadComesAfterTheBytesBeforeIt) {
  const std::string file = "11 22 33 44 55 66 77";
  for (const unsigned threads : {1u, 3u}) {
    for (const std::size_t chunk : {1, 4, 100}) {
      // The readable bytes are "11 22 33 4". The last cut among them is at 9, so the torn token
      // "4" must not reach the job.
      FailsAfter source(file, 10);
      Joiner all;
      try {
        common::read_in_chunks(source, options(threads, chunk), true, common::cut_after_blank, all);
        ADD_FAILURE() << "no failure";
      } catch (const common::ReadFailure& failure) {
        EXPECT_EQ(failure.error, EIO);
      }
      EXPECT_EQ(all.joined, "11 22 33 ");
      // Six bytes are complete before the failure, so this run must return without throwing. A
      // chunk size of 100 hands over more than six at once, hence the comparison of the first six
      // only. The source keeps no position and can be read again.
      Joiner few(6);
      common::read_in_chunks(source, options(threads, chunk), true, common::cut_after_blank, few);
      EXPECT_EQ(few.joined.substr(0, 6), "11 22 ");
    }
  }
}

// A regular file is read in chunks at its offsets; a pipe, whose size is not
// known, keeps to one thread.
TEST(ChunkReader, ARegularFileInChunksAPipeOnOneThread) {
  const std::string file = "3\n1 2\n3 4\n5 6\n";
  std::FILE* temporary = std::tmpfile();
  ASSERT_NE(temporary, nullptr);
  ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), temporary), file.size());
  // The source reads the descriptor, past the stream's buffer, so the bytes have to be flushed to
  // the file first.
  ASSERT_EQ(std::fflush(temporary), 0);
  ASSERT_EQ(::lseek(fileno(temporary), 0, SEEK_SET), 0);  // the source reads from where the descriptor stands
  common::FileByteSource source(fileno(temporary));
  EXPECT_TRUE(common::reads_in_chunks(source, options(3, 4)));
  Joiner all;
  common::read_in_chunks(source, options(3, 4), true, common::cut_after_blank, all);
  EXPECT_EQ(all.joined, file);
  EXPECT_GE(all.taken, 3u);
  std::fclose(temporary);

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  common::FileByteSource pipe(ends[0]);
  // The options are those the regular file was accepted with, so the refusal is due to the pipe.
  // Nothing was written and the write end is open, so the answer has to come without a read, which
  // would block.
  EXPECT_FALSE(common::reads_in_chunks(pipe, options(3, 4)));
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(ChunkReader, NoPlaceToCut) {
  const std::string file = "1 " + std::string(300, '2') + " 3";
  common::MemoryByteSource source(file);
  RunOptions o = options(2, 8);
  // The blank after the 300 digits is the next cut after "1 ", so a chunk would have to grow to
  // 301 bytes, well past 64.
  o.longest_chunk = 64;
  Joiner all;
  EXPECT_THROW(common::read_in_chunks(source, o, true, common::cut_after_blank, all), common::NoCut);
}

// Where a run in chunks cannot go on, the one-thread run takes over; an error
// of the run in chunks is its own.
TEST(ChunkReader, TheOneThreadRunTakesOverFromARunThatCannotGoOn) {
  const std::string file(100, ' ');
  // No place to cut, no memory, and a thread that would not start.
  const std::function<void()> stops[] = {
      [] { throw common::NoCut{}; },
      [] { throw std::bad_alloc(); },
      [] { throw std::system_error(EAGAIN, std::generic_category()); },
  };
  for (const auto& stop : stops) {
    common::MemoryByteSource source(file);
    std::vector<unsigned> runs;
    const int outcome = common::run_in_chunks_or_not(source, options(4, 8), [&](const RunOptions& o, bool in_chunks) {
      // Records the thread count of each attempt: first 4 in chunks, then 1. The second must be
      // told it is not in chunks, or it would throw again instead of returning 1.
      runs.push_back(o.threads);
      if (in_chunks) stop();
      return 1;
    });
    EXPECT_EQ(outcome, 1);
    EXPECT_EQ(runs, (std::vector<unsigned>{4, 1}));
  }
  common::MemoryByteSource source(file);
  // std::system_error derives from std::runtime_error, so the fallback must be chosen by the
  // narrower type for an error like this one to pass through.
  EXPECT_THROW(common::run_in_chunks_or_not(source, options(4, 8),
                                            [](const RunOptions&, bool) -> int { throw std::runtime_error("own"); }),
               std::runtime_error);
}

}  // namespace

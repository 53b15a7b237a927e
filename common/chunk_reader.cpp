#include "chunk_reader.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace common {

std::size_t cut_after_blank(std::string_view bytes) {
  for (std::size_t i = bytes.size(); i > 0; --i) {
    const char c = bytes[i - 1];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f') return i;
  }
  return 0;
}

bool reads_in_chunks(ByteSource& source, const RunOptions& options) {
  const std::uint64_t size = source.size_hint();
  return options.threads > 1 && size > 0 && size >= options.parallel_from && source.rewind();
}

namespace {

struct Slot {
  std::vector<unsigned char> bytes;
  std::size_t size = 0;           // the chunk: bytes[0, size)
  std::optional<int> read_error;  // a read failed right after the chunk
  std::exception_ptr parse_failure;
  bool parsed = false;
};

// The reading side: the bytes after the last cut wait here for the next chunk.
class Cutter {
 public:
  Cutter(ByteSource& source, const RunOptions& options, bool ctrl_z_ends, CutRule cut)
      : source_(source), options_(options), ctrl_z_ends_(ctrl_z_ends), cut_(cut) {}

  bool done() const { return ended_ && carry_.empty(); }

  // Fills `slot` with the next chunk. After a failed read the chunk is what
  // can be parsed before it, and the reading ends.
  void fill(Slot& slot) {
    slot.bytes.swap(carry_);
    carry_.clear();
    slot.read_error.reset();
    slot.parse_failure = nullptr;
    slot.parsed = false;
    // The carried bytes hold no cut but their last may begin one (a CR before its LF).
    std::size_t unsearched = slot.bytes.empty() ? 0 : slot.bytes.size() - 1;
    for (;;) {
      if (!ended_) read_more(slot);
      const std::string_view all(reinterpret_cast<const char*>(slot.bytes.data()), slot.bytes.size());
      if (ended_ && !slot.read_error) {
        slot.size = all.size();
        return;
      }
      const std::size_t found = cut_(all.substr(unsearched));
      const std::size_t cut = found == 0 ? 0 : unsearched + found;
      if (cut > 0 || slot.read_error) {
        slot.size = cut;
        carry_.assign(slot.bytes.begin() + static_cast<std::ptrdiff_t>(slot.size), slot.bytes.end());
        if (slot.read_error) carry_.clear();
        return;
      }
      if (all.size() >= options_.longest_chunk) throw NoCut{};
      unsearched = all.size() - 1;
    }
  }

 private:
  void read_more(Slot& slot) {
    const std::size_t old_size = slot.bytes.size();
    slot.bytes.resize(old_size + options_.chunk_size);
    std::size_t got = old_size;
    while (got < slot.bytes.size()) {
      const Chunk chunk = source_.read(slot.bytes.data() + got, slot.bytes.size() - got);
      if (chunk.error != 0) {
        slot.read_error = chunk.error;
        ended_ = true;
        break;
      }
      if (chunk.size == 0) {
        ended_ = true;
        break;
      }
      if (ctrl_z_ends_) {
        if (const void* stop = std::memchr(slot.bytes.data() + got, ctrl_z, chunk.size)) {
          got = static_cast<std::size_t>(static_cast<const unsigned char*>(stop) - slot.bytes.data());
          ended_ = true;
          break;
        }
      }
      got += chunk.size;
    }
    slot.bytes.resize(got);
  }

  ByteSource& source_;
  const RunOptions& options_;
  bool ctrl_z_ends_;
  CutRule cut_;
  bool ended_ = false;
  std::vector<unsigned char> carry_;
};

}  // namespace

void read_in_chunks(ByteSource& source, const RunOptions& options, bool ctrl_z_ends, CutRule cut, ChunkJob& job) {
  const unsigned threads = std::max(1u, options.threads);
  std::vector<Slot> slots(2 * std::size_t{threads} + 2);
  job.prepare(slots.size());
  Cutter cutter(source, options, ctrl_z_ends, cut);

  std::mutex mutex;
  std::condition_variable work_ready, chunk_parsed;
  std::uint64_t filled = 0, claimed = 0, taken = 0;  // chunks so far; chunk k lives in slot k % slots
  bool closing = false;

  const auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      work_ready.wait(lock, [&] { return closing || claimed < filled; });
      if (closing) return;
      Slot& slot = slots[claimed++ % slots.size()];
      lock.unlock();
      try {
        job.parse(static_cast<std::size_t>(&slot - slots.data()),
                  std::string_view(reinterpret_cast<const char*>(slot.bytes.data()), slot.size));
      } catch (...) {
        slot.parse_failure = std::current_exception();
      }
      lock.lock();
      slot.parsed = true;
      chunk_parsed.notify_one();
    }
  };
  std::vector<std::thread> workers;
  const auto stop_workers = [&] {
    {
      const std::lock_guard lock(mutex);
      closing = true;
    }
    work_ready.notify_all();
    for (std::thread& worker : workers) worker.join();
  };

  try {
    try {
      for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);
    } catch (const std::system_error&) {
      if (workers.empty()) throw NoCut{};  // no thread at all: the one-thread path
    }
    for (;;) {
      while (!cutter.done() && filled - taken < slots.size()) {
        Slot& slot = slots[filled % slots.size()];
        cutter.fill(slot);
        {
          const std::lock_guard lock(mutex);
          ++filled;
        }
        work_ready.notify_one();
        if (slot.read_error) break;
      }
      if (taken == filled) break;
      const std::size_t index = taken % slots.size();
      Slot& slot = slots[index];
      {
        std::unique_lock lock(mutex);
        chunk_parsed.wait(lock, [&] { return slot.parsed; });
      }
      if (slot.parse_failure) std::rethrow_exception(slot.parse_failure);
      const bool more = job.take(index);
      if (more && slot.read_error) throw ReadFailure{*slot.read_error};
      {
        const std::lock_guard lock(mutex);
        ++taken;
      }
      if (!more) break;
    }
  } catch (...) {
    stop_workers();
    throw;
  }
  stop_workers();
}

}  // namespace common

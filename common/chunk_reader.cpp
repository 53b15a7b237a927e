#include "chunk_reader.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace common {

std::size_t cut_after_blank(std::string_view bytes, std::size_t from) {
  for (std::size_t p = std::max<std::size_t>(from, 1); p <= bytes.size(); ++p) {
    const char c = bytes[p - 1];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f') return p;
  }
  return std::string_view::npos;
}

// A CR decides only with the byte after it: an LF there belongs to its line end.
std::size_t cut_after_line_end(std::string_view bytes, std::size_t from) {
  for (std::size_t p = std::max<std::size_t>(from, 1); p <= bytes.size(); ++p) {
    const char c = bytes[p - 1];
    if (c == '\r' && p < bytes.size() && bytes[p] != '\n') return p;
    if (c == '\n' && p >= 2 && bytes[p - 2] == '\r') return p;
  }
  return std::string_view::npos;
}

bool reads_in_chunks(const ByteSource& source, const RunOptions& options) {
  const std::uint64_t size = source.size_hint();
  return options.threads > 1 && size > 0 && size >= options.parallel_from;
}

namespace {

constexpr std::size_t npos = std::string_view::npos;
// A worker runs a program's reader over one chunk: a loop, a few frames deep.
constexpr std::size_t worker_stack_size = std::size_t{512} << 10;

// Bytes read into a buffer that is never cleared first.
class Bytes {
 public:
  unsigned char* data() { return data_.get(); }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {reinterpret_cast<const char*>(data_.get()), size_}; }
  // Room for `more` bytes after the first size().
  void reserve_more(std::size_t more) {
    if (capacity_ - size_ >= more) return;
    const std::size_t capacity = std::max(size_ + more, 2 * capacity_);
    std::unique_ptr<unsigned char[]> larger(new unsigned char[capacity]);
    if (size_ > 0) std::memcpy(larger.get(), data_.get(), size_);
    data_ = std::move(larger);
    capacity_ = capacity;
  }
  void resize(std::size_t size) { size_ = size; }  // within the room reserved

 private:
  std::unique_ptr<unsigned char[]> data_;
  std::size_t size_ = 0, capacity_ = 0;
};

// Chunk k spans the file from cut(k) to cut(k + 1), where cut(0) is the
// file's start and cut(k) the first place to cut at or after k * chunk_size
// (or the file's end): neighbours agree on their common end without talking.
struct Slot {
  Bytes bytes;  // the file from `base` on
  std::uint64_t base = 0;
  std::size_t begin = 0, end = 0;  // the chunk within bytes
  bool last = false;               // the file ends in this chunk (its end, a Ctrl-Z or a failed read)
  bool ends_at_ctrl_z = false;
  std::optional<int> read_error;  // a read failed right after the chunk
  std::exception_ptr parse_failure;
  bool parsed = false;
};

// A file of a few megabytes still gives each thread a few chunks, and its
// buffers stay small; a chunk below 64 KiB would cost more in handing over
// than it saves.
std::uint64_t chunk_size(const ByteSource& source, const RunOptions& options) {
  const std::uint64_t share = source.size_hint() / (4 * std::uint64_t{std::max(1u, options.threads)});
  return std::max<std::uint64_t>(1,
                                 std::min<std::uint64_t>(options.chunk_size, std::max<std::uint64_t>(share, 64 << 10)));
}

class ChunkFetcher {
 public:
  ChunkFetcher(const ByteSource& source, const RunOptions& options, bool ctrl_z_ends, CutRule cut)
      : source_(source),
        chunk_(chunk_size(source, options)),
        longest_(options.longest_chunk),
        ctrl_z_ends_(ctrl_z_ends),
        cut_(cut) {}

  // Reads chunk k into `slot`; throws NoCut when no place to cut comes in time.
  void fetch(std::uint64_t k, Slot& slot) const {
    slot.last = slot.ends_at_ctrl_z = false;
    slot.read_error.reset();
    slot.parse_failure = nullptr;
    const std::uint64_t start = k * chunk_;
    slot.base = start >= 2 ? start - 2 : 0;  // the bytes a cut rule may look back at
    slot.bytes.resize(0);
    bool at_end = false;
    const std::optional<std::size_t> begin =
        k == 0 ? std::optional<std::size_t>(0) : find_cut(slot, static_cast<std::size_t>(start - slot.base), at_end);
    if (!begin) {  // the file ends (or fails) before chunk k starts
      slot.begin = slot.end = slot.bytes.size();
      slot.last = true;
      return;
    }
    slot.begin = *begin;
    const std::optional<std::size_t> end = find_cut(slot, static_cast<std::size_t>(start + chunk_ - slot.base), at_end);
    if (end) {
      slot.end = *end;
    } else {
      slot.last = true;
      // Past the last cut a failed read leaves nothing that parses as it would with the bytes after it.
      slot.end = slot.bytes.size();
      if (slot.read_error) {
        slot.end = slot.begin;
        for (std::size_t p = cut_(slot.bytes.view(), slot.begin + 1); p != npos; p = cut_(slot.bytes.view(), p + 1))
          slot.end = p;
      }
    }
    if (ctrl_z_ends_) {
      const std::string_view chunk = slot.bytes.view().substr(slot.begin, slot.end - slot.begin);
      if (const std::size_t stop = chunk.find(static_cast<char>(ctrl_z)); stop != npos) {
        slot.end = slot.begin + stop;
        slot.last = slot.ends_at_ctrl_z = true;
      }
    }
  }

 private:
  // The first cut at or after `from` in the bytes, reading on as needed;
  // none when the file ends or a read fails first.
  std::optional<std::size_t> find_cut(Slot& slot, std::size_t from, bool& at_end) const {
    std::size_t searched = from;  // every place before it is no cut
    for (;;) {
      if (slot.bytes.size() >= searched && slot.bytes.size() > 0) {
        const std::size_t p = cut_(slot.bytes.view(), searched);
        if (p != npos) return p;
        searched = std::max(from, slot.bytes.size());  // a CR at the end decides with the next byte
      }
      if (at_end || slot.read_error) return std::nullopt;
      if (slot.bytes.size() > from + longest_) throw NoCut{};
      read_more(slot, at_end);
    }
  }

  void read_more(Slot& slot, bool& at_end) const {
    slot.bytes.reserve_more(chunk_);
    const std::size_t size = slot.bytes.size();
    const Chunk got = source_.read_at(slot.base + size, slot.bytes.data() + size, chunk_);
    if (got.error != 0) slot.read_error = got.error;
    else if (got.size == 0) at_end = true;
    slot.bytes.resize(size + got.size);
  }

  const ByteSource& source_;
  std::uint64_t chunk_;
  std::size_t longest_;
  bool ctrl_z_ends_;
  CutRule cut_;
};

}  // namespace

void read_in_chunks(ByteSource& source, const RunOptions& options, bool ctrl_z_ends, CutRule cut, ChunkJob& job) {
  const unsigned threads = std::max(1u, options.threads);
  std::vector<Slot> slots(2 * std::size_t{threads} + 2);
  job.prepare(slots.size());
  const ChunkFetcher fetcher(source, options, ctrl_z_ends, cut);

  std::mutex mutex;
  std::condition_variable work_ready, chunk_parsed;
  // Chunk k lives in slot k % slots; none is read before the one `slots` before it was taken.
  std::uint64_t claimed = 0, taken = 0, last = UINT64_MAX;
  bool closing = false;

  const auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      work_ready.wait(lock, [&] { return closing || (claimed < taken + slots.size() && claimed <= last); });
      if (closing) return;
      const std::uint64_t k = claimed++;
      Slot& slot = slots[k % slots.size()];
      lock.unlock();
      try {
        fetcher.fetch(k, slot);
        job.parse(k % slots.size(), k, slot.bytes.view().substr(slot.begin, slot.end - slot.begin));
      } catch (...) {
        slot.parse_failure = std::current_exception();
      }
      lock.lock();
      slot.parsed = true;
      if (slot.last || slot.parse_failure) last = std::min(last, k);
      chunk_parsed.notify_one();  // only the taking thread waits for it
    }
  };
  std::vector<Thread> workers;
  const auto stop_workers = [&] {
    {
      const std::lock_guard lock(mutex);
      closing = true;
    }
    work_ready.notify_all();
    for (Thread& worker : workers) worker.join();
  };

  try {
    // As many workers as can start; none at all sends the run to one thread.
    try {
      workers.reserve(threads);
      for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work, worker_stack_size);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    if (workers.empty()) throw NoCut{};
    for (;;) {
      const std::size_t index = taken % slots.size();
      Slot& slot = slots[index];
      {
        std::unique_lock lock(mutex);
        chunk_parsed.wait(lock, [&] { return slot.parsed; });
      }
      if (slot.parse_failure) std::rethrow_exception(slot.parse_failure);
      const bool more = job.take(index) && !slot.ends_at_ctrl_z;
      if (more && slot.read_error) throw ReadFailure{*slot.read_error};
      if (!more || slot.last) break;
      {
        const std::lock_guard lock(mutex);
        slot.parsed = false;
        ++taken;
      }
      work_ready.notify_one();  // one more chunk may be read
    }
  } catch (...) {
    stop_workers();
    throw;
  }
  stop_workers();
}

}  // namespace common

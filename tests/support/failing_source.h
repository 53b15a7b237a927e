// A byte source that hands out its bytes, then fails: with an errno value, as
// a broken disk or a directory does, or by running out of memory.
#pragma once

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "byte_source.h"

class FailingSource final : public common::ByteSource {
 public:
  static constexpr int out_of_memory = -1;  // throws std::bad_alloc instead

  FailingSource(std::string bytes, int error) : bytes_(std::move(bytes)), error_(error) {}
  common::Chunk read(unsigned char* buffer, std::size_t capacity) override {
    if (bytes_.empty()) {
      if (error_ == out_of_memory) throw std::bad_alloc();
      return {0, error_};
    }
    const std::size_t size = std::min(capacity, bytes_.size());
    std::memcpy(buffer, bytes_.data(), size);
    bytes_.erase(0, size);
    return {size, 0};
  }

 private:
  std::string bytes_;
  int error_;
};

// SPDX-License-Identifier: MIT
#pragma once
// Where a writer's bytes go, in order: a file (rtl::File is a sink), a block
// in memory, whatever a caller hands the writers. The picture writers take a
// sink, so they write a file, a pipe or a test's memory alike.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rtl {

class ByteSink {
 public:
  // Takes the next `count` bytes; raises IoError as a file's write does.
  virtual void BlockWrite(const void* buffer, std::size_t count) = 0;

 protected:
  ByteSink() = default;
  ByteSink(const ByteSink&) = default;
  ByteSink& operator=(const ByteSink&) = default;
  ByteSink(ByteSink&&) = default;
  ByteSink& operator=(ByteSink&&) = default;
  ~ByteSink() = default;  // not owned through a sink
};

// Everything written, kept in memory.
class MemorySink final : public ByteSink {
 public:
  void BlockWrite(const void* buffer, std::size_t count) override {
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    bytes_.insert(bytes_.end(), p, p + count);
  }
  const std::vector<std::uint8_t>& Bytes() const noexcept { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace rtl

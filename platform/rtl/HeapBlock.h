#pragma once
// An untyped heap block of a computed byte size, released on every path.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace rtl {

class HeapBlock {
 public:
  HeapBlock() = default;
  // Takes `size` bytes, uninitialised; a size of 0 takes no memory at all.
  // Raises OutOfMemory when the heap cannot give them.
  explicit HeapBlock(std::size_t size);

  std::uint8_t* Data() noexcept { return data_.get(); }
  const std::uint8_t* Data() const noexcept { return data_.get(); }
  std::size_t Size() const noexcept { return size_; }

 private:
  struct Free {
    void operator()(std::uint8_t* p) const noexcept;
  };
  std::unique_ptr<std::uint8_t[], Free> data_;
  std::size_t size_ = 0;
};

}  // namespace rtl

// SPDX-License-Identifier: MIT
#pragma once
// An untyped heap block of a computed byte size, released on every path.

#include <cstddef>
#include <cstdint>

namespace rtl {

// Gives back to the system the pages wholly inside the `bytes` bytes at
// `from`, memory its owner is done with (any block of the heap's): they
// may read as anything after. Whole units of 64 KiB only, which are whole
// pages on every system the converter runs on.
void ForgetPagesWithin(std::uint8_t* from, std::size_t bytes) noexcept;

class HeapBlock {
 public:
  // Blocks of this size and larger are mapped on their own and given back
  // whole when released; smaller ones come from malloc.
  static constexpr std::size_t kMappedBytes = std::size_t{1} << 20;

  // From now on, each thread keeps the last few large blocks it releases
  // and hands them out again for blocks that fit them, instead of mapping
  // fresh zeroed pages for every picture. For a batch, whose files take
  // blocks of the same sizes one after another; the window gives its memory
  // back instead.
  static void KeepReleasedBlocks() noexcept;

  // When a large block's fresh pages are made: all at once as it is taken,
  // or each as it is first written (for a block that threads fill, which
  // then share the making).
  enum class Pages { kAtOnce, kAsWritten };

  HeapBlock() = default;
  // Takes `size` bytes, uninitialised; a size of 0 takes no memory at all.
  // Raises OutOfMemory when the heap cannot give them.
  explicit HeapBlock(std::size_t size, Pages pages = Pages::kAtOnce);
  HeapBlock(HeapBlock&& other) noexcept;
  HeapBlock& operator=(HeapBlock&& other) noexcept;
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  ~HeapBlock();

  std::uint8_t* Data() noexcept { return data_; }
  const std::uint8_t* Data() const noexcept { return data_; }
  std::size_t Size() const noexcept { return size_; }
  // The bytes from `offset` on, `bytes` of them, are done with: the pages
  // wholly inside them are given back to the system (on a mapped block;
  // nothing happens on a small one). They may read as anything after.
  void Forget(std::size_t offset, std::size_t bytes) noexcept;

 private:
  void Release() noexcept;

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // bytes mapped for a large block; 0 for one from malloc
};

}  // namespace rtl

// SPDX-License-Identifier: MIT
#include "rtl/HeapBlock.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <utility>

#include "rtl/Errors.h"
#include "rtl/System.h"

namespace rtl {
namespace {

std::atomic<bool> keepReleased{false};

// Large blocks a thread has released, kept for its next pictures. A fixed
// list: keeping a block happens on release, which must not fail.
class KeptBlocks {
 public:
  ~KeptBlocks() {
    for (std::size_t i = 0; i < count_; ++i) sys::UnmapFresh(kept_[i].data, kept_[i].size);
  }
  // The smallest kept block of at least `size` bytes and at most twice
  // that, or null.
  std::uint8_t* Take(std::size_t size, std::size_t& mapped) noexcept {
    std::size_t best = count_;
    for (std::size_t i = 0; i < count_; ++i)
      if (kept_[i].size >= size && kept_[i].size / 2 <= size && (best == count_ || kept_[i].size < kept_[best].size))
        best = i;
    if (best == count_) return nullptr;
    const Kept k = kept_[best];
    Remove(best);
    mapped = k.size;
    return k.data;
  }
  // Keeps the block, giving back the oldest one kept when there are enough.
  void Keep(std::uint8_t* data, std::size_t size) noexcept {
    if (count_ == kMaxKept) {
      sys::UnmapFresh(kept_[0].data, kept_[0].size);
      Remove(0);
    }
    kept_[count_++] = {data, size};
  }

 private:
  // A conversion holds three blocks at once: the file, the picture, the output.
  static constexpr std::size_t kMaxKept = 3;
  struct Kept {
    std::uint8_t* data;
    std::size_t size;
  };
  void Remove(std::size_t i) noexcept {
    std::copy(kept_.begin() + static_cast<std::ptrdiff_t>(i) + 1, kept_.begin() + static_cast<std::ptrdiff_t>(count_),
              kept_.begin() + static_cast<std::ptrdiff_t>(i));
    --count_;
  }
  std::array<Kept, kMaxKept> kept_{};  // oldest first
  std::size_t count_ = 0;
};

thread_local KeptBlocks kept;

}  // namespace

void HeapBlock::KeepReleasedBlocks() noexcept { keepReleased = true; }

HeapBlock::HeapBlock(std::size_t size, Pages pages) : size_(size) {
  if (size == 0) return;
#ifdef PIX_HEAP_LIMIT
  // The fuzz build: pictures too large to hold end as they would on a small
  // machine, so that every claimed size can be tried.
  if (size > std::size_t{PIX_HEAP_LIMIT}) throw OutOfMemory();
#endif
  if (size < kMappedBytes) {
    data_ = static_cast<std::uint8_t*>(std::malloc(size));
    if (data_ == nullptr) throw OutOfMemory();
    return;
  }
  // A picture's block is mapped on its own and given back whole when
  // released: from malloc, blocks of changing sizes stay in the heap after
  // they are freed, and the program grows with every large conversion. Every
  // byte of it is written, so its pages are made at once rather than one
  // fault at a time, unless the threads that fill it are to make them.
  // Huge pages are not asked for: with the page cache full
  // of pictures the kernel compacts memory to make each one, which cost
  // seconds where the conversion takes a fraction of one.
  if (keepReleased) {
    data_ = kept.Take(size, mapped_);
    if (data_ != nullptr) return;
  }
  void* area = sys::MapFresh(size, pages == Pages::kAtOnce);
  if (area == nullptr) throw OutOfMemory();
  data_ = static_cast<std::uint8_t*>(area);
  mapped_ = size;
}

HeapBlock::HeapBlock(HeapBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

HeapBlock::~HeapBlock() { Release(); }

void ForgetPagesWithin(std::uint8_t* from, std::size_t bytes) noexcept {
  constexpr std::uintptr_t kUnit = std::uintptr_t{1} << 16;
  const auto start = reinterpret_cast<std::uintptr_t>(from);
  if (bytes > UINTPTR_MAX - start) return;
  const std::uintptr_t first = (start + kUnit - 1) / kUnit * kUnit, last = (start + bytes) / kUnit * kUnit;
  if (first < last) sys::ForgetPages(from + (first - start), last - first);
}

void HeapBlock::Forget(std::size_t offset, std::size_t bytes) noexcept {
  if (mapped_ == 0 || offset >= size_) return;
  ForgetPagesWithin(data_ + offset, std::min(bytes, size_ - offset));
}

void HeapBlock::Release() noexcept {
  if (mapped_ > 0 && keepReleased)
    kept.Keep(data_, mapped_);
  else if (mapped_ > 0)
    sys::UnmapFresh(data_, mapped_);
  else
    std::free(data_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

}  // namespace rtl

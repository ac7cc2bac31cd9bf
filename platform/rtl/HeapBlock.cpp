#include "platform/rtl/HeapBlock.h"

#include <sys/mman.h>

#include <cstdlib>
#include <utility>

#include "platform/rtl/Errors.h"

namespace rtl {

HeapBlock::HeapBlock(std::size_t size) : size_(size) {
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
  // fault at a time. Huge pages are not asked for: with the page cache full
  // of pictures the kernel compacts memory to make each one, which cost
  // seconds where the conversion takes a fraction of one.
  void* area = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (area == MAP_FAILED) throw OutOfMemory();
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

void HeapBlock::Release() noexcept {
  if (mapped_ > 0)
    ::munmap(data_, mapped_);
  else
    std::free(data_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

}  // namespace rtl

#include "platform/rtl/HeapBlock.h"

#include <sys/mman.h>

#include <cstdlib>
#include <utility>

#include "platform/rtl/Errors.h"

namespace rtl {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

HeapBlock::HeapBlock(std::size_t size) : size_(size) {
  if (size == 0) return;
#ifdef PIX_HEAP_LIMIT
  // The fuzz build: pictures too large to hold end as they would on a small
  // machine, so that every claimed size can be tried.
  if (size > std::size_t{PIX_HEAP_LIMIT}) throw OutOfMemory();
#endif
  if (size < kHugePage) {
    data_ = static_cast<std::uint8_t*>(std::malloc(size));
    if (data_ == nullptr) throw OutOfMemory();
    return;
  }
  // A picture's block is mapped on its own and given back whole when
  // released: from malloc, blocks of changing sizes stay in the heap after
  // they are freed and the program grows with every large conversion. It is
  // touched once from end to end, so it is aligned for huge pages, which cut
  // the page faults of fresh memory that otherwise cost more than the
  // conversion itself.
  const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  if (rounded < size || rounded + kHugePage < rounded) throw OutOfMemory();
  void* area = ::mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) throw OutOfMemory();
  // Keep the aligned part of the mapping, give back the rest.
  auto* start = static_cast<std::uint8_t*>(area);
  const std::size_t lead = (kHugePage - reinterpret_cast<std::uintptr_t>(start) % kHugePage) % kHugePage;
  if (lead > 0) ::munmap(start, lead);
  if (kHugePage - lead > 0) ::munmap(start + lead + rounded, kHugePage - lead);
  data_ = start + lead;
  mapped_ = rounded;
  ::madvise(data_, rounded, MADV_HUGEPAGE);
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

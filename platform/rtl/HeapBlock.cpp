#include "platform/rtl/HeapBlock.h"

#include <sys/mman.h>

#include <cstdlib>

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
  if (size >= kHugePage) {
    // A picture's block is touched once from end to end: huge pages cut the
    // page faults of fresh memory, which otherwise cost more than the
    // conversion itself.
    const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    data_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kHugePage, rounded)));
    if (data_) ::madvise(data_.get(), rounded, MADV_HUGEPAGE);
  } else {
    data_.reset(static_cast<std::uint8_t*>(std::malloc(size)));
  }
  if (!data_) throw OutOfMemory();
}

void HeapBlock::Free::operator()(std::uint8_t* p) const noexcept { std::free(p); }

}  // namespace rtl

#include "platform/rtl/HeapBlock.h"

#include <cstdlib>

#include "platform/rtl/Errors.h"

namespace rtl {

HeapBlock::HeapBlock(std::size_t size) : size_(size) {
  if (size == 0) return;
  data_.reset(static_cast<std::uint8_t*>(std::malloc(size)));
  if (!data_) throw OutOfMemory();
}

void HeapBlock::Free::operator()(std::uint8_t* p) const noexcept { std::free(p); }

}  // namespace rtl

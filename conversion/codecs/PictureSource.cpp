// SPDX-License-Identifier: MIT
#include "conversion/codecs/PictureSource.h"

#include <algorithm>
#include <cstring>

#include "rtl/File.h"

namespace conversion::codecs {

std::size_t PictureSource::Read(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept {
  if (fault_ || offset >= size_) return 0;
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  if (file_ == nullptr) {
    std::memcpy(to, data_ + offset, n);
    return n;
  }
  try {
    file_->ReadAt(static_cast<std::int64_t>(offset), to, n);
    return n;
  } catch (...) {
    fault_ = std::current_exception();
    return 0;
  }
}

void PictureSource::RaiseFault() const {
  if (fault_) std::rethrow_exception(fault_);
}

const std::uint8_t* PictureSource::Whole(rtl::HeapBlock& held) {
  if (file_ == nullptr) return data_;
  held = rtl::HeapBlock(static_cast<std::size_t>(size_));
  file_->ReadAt(0, held.Data(), held.Size());
  return held.Data();
}

}  // namespace conversion::codecs

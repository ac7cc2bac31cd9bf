// SPDX-License-Identifier: MIT
#include "conversion/codecs/PictureSource.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "rtl/Errors.h"

#include "rtl/File.h"

namespace conversion::codecs {
namespace {

// The most a stream may hold, as a file the converter opens, and the bytes
// of its start kept to be read again.
constexpr std::uint64_t kLargestStream = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kKeptHead = std::size_t{64} << 10;

}  // namespace

PictureSource::PictureSource(rtl::File& stream, Streamed) noexcept
    : file_(&stream), size_(kLargestStream), streamed_(true) {}

// Here read_ is the stream's position, and head_ is a gap-free copy of the bytes from 0. It may
// throw, as Read catches.
std::size_t PictureSource::ReadStream(std::uint64_t offset, std::uint8_t* to, std::size_t count) {
  std::size_t got = 0;
  // What was read before comes from the kept start.
  if (offset < read_) {
    // With 65536 bytes kept and 70000 read, 100 bytes from 65500 raise a fault, though the first
    // 36 are still held.
    if (offset + count > head_.size() && read_ > head_.size())
      throw rtl::Error("The " + file_->Path() + " cannot be read back to byte " + std::to_string(offset));
    // With 1000 bytes read and all kept, 300 from 900 take 100 here and the other 200 from the
    // stream below.
    got = static_cast<std::size_t>(std::min<std::uint64_t>(count, head_.size() - offset));
    std::memcpy(to, head_.data() + offset, got);
    if (got == count || read_ > head_.size()) return got;
  }
  // What lies between is skipped.
  std::uint8_t skipped[4096];
  // Bytes passed over here do not enter head_.
  while (read_ < offset) {
    const std::size_t n =
        file_->ReadUpTo(skipped, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof skipped, offset - read_)));
    if (n == 0) return got;
    read_ += n;
  }
  const std::size_t n = file_->ReadUpTo(to + got, count - got);
  if (read_ < kKeptHead) {
    const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(n, kKeptHead - read_));
    // After a skip read_ is ahead of head_, and appending would file bytes under wrong offsets, so
    // head_ stops growing.
    if (head_.size() == read_) head_.insert(head_.end(), to + got, to + got + kept);
  }
  read_ += n;
  if (read_ > kLargestStream)
    throw rtl::Error("The " + file_->Path() + " holds more than " + std::to_string(kLargestStream) +
                     " bytes, more than the converter can open");
  return got + n;
}

std::size_t PictureSource::Read(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept {
  // A kept fault makes each later read return 0, so the first fault is the one raised. Returning
  // at size_ also keeps the subtraction below from wrapping.
  if (fault_ || offset >= size_) return 0;
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  if (file_ == nullptr) {
    std::memcpy(to, data_ + offset, n);
    return n;
  }
  try {
    if (streamed_) return ReadStream(offset, to, n);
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

// The file's bytes last only as long as `held`. A read fault here is thrown straight to the
// caller, not kept for RaiseFault.
const std::uint8_t* PictureSource::Whole(rtl::HeapBlock& held) {
  if (file_ == nullptr) return data_;
  held = rtl::HeapBlock(static_cast<std::size_t>(size_));
  file_->ReadAt(0, held.Data(), held.Size());
  return held.Data();
}

}  // namespace conversion::codecs

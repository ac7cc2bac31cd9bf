// SPDX-License-Identifier: MIT
#pragma once
// The bytes of a compressed picture, read where a decoder asks for them:
// from a block in memory, or from a file a piece at a time, so that a
// decoder that reads in order holds no copy of the file. The libraries call
// back for their reads from C, which no exception may cross: a file's read
// fault is kept, the library is told the data has ended, and the fault is
// raised in place of the library's refusal (RaiseFault).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "rtl/HeapBlock.h"

namespace rtl {
class File;
}

namespace conversion::codecs {

class PictureSource {
 public:
  PictureSource(const std::uint8_t* data, std::size_t size) noexcept : data_(data), size_(size) {}
  // `size` is the file's size when it was opened.
  PictureSource(rtl::File& file, std::uint64_t size) noexcept : file_(&file), size_(size) {}
  // A stream (a pipe) read in order, as a decoder that reads in order asks
  // (PNG, GIF, PNM): its first bytes are kept, to be read again, and a read
  // further ahead skips what lies between; a read back past the first
  // bytes is a fault. Its size is not known: Size() is the largest the
  // converter opens, and a stream that holds more is a fault at that point.
  struct Streamed {};
  PictureSource(rtl::File& stream, Streamed) noexcept;

  std::uint64_t Size() const noexcept { return size_; }
  // Copies up to `count` bytes from `offset` to `to`: fewer only at the
  // end, and none after a read fault, which is kept.
  std::size_t Read(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept;
  // Raises the read fault kept, if there is one.
  void RaiseFault() const;
  // The whole content in memory, for a library that reads only from
  // there: the block itself, or the file read into `held`.
  const std::uint8_t* Whole(rtl::HeapBlock& held);

 private:
  std::size_t ReadStream(std::uint64_t offset, std::uint8_t* to, std::size_t count);

  const std::uint8_t* data_ = nullptr;
  rtl::File* file_ = nullptr;
  std::uint64_t size_ = 0;
  std::exception_ptr fault_;
  bool streamed_ = false;
  std::uint64_t read_ = 0;          // a stream's bytes read so far
  std::vector<std::uint8_t> head_;  // and the first of them
};

}  // namespace conversion::codecs

// SPDX-License-Identifier: MIT
// What files do alike on every system.
#include "rtl/File.h"

#include <cstdint>
#include <memory>

#include "rtl/Errors.h"

namespace rtl {

void RaiseIoError(int err, const std::string& path, bool creating) {
  throw IoError(IoCodeForErrno(err, path, creating), err, IoDetailForErrno(err, path, creating));
}

// The source is left with -1, so its destructor skips the close and the descriptor keeps a single
// owner.
File::File(File&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The file held so far must be closed before fd_ is overwritten, or its descriptor would leak.
    if (fd_ >= 0) CloseQuietly(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) CloseQuietly(fd_);
}

void File::BlockRead(void* buffer, std::size_t count) {
  if (ReadUpTo(buffer, count) != count) throw IoError(kReadBeyondEnd);
}

void File::CopyFrom(File& source) {
  // ReadUpTo starts at the current position, so a source that was just written would otherwise
  // give nothing. Its position ends up at its end.
  source.Rewind();
  constexpr std::size_t kChunk = 1 << 20;
  const std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[kChunk]);
  while (const std::size_t n = source.ReadUpTo(chunk.get(), kChunk)) BlockWrite(chunk.get(), n);
}

}  // namespace rtl

// SPDX-License-Identifier: MIT
#pragma once
// The descriptor calls the POSIX files (FileUnix.cpp, ReplacingFileUnix.cpp)
// share: opens started again when a signal interrupts them, a descriptor
// closed on every path, and a folder's sync.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace rtl {

// openat(2) relative to `folder` (AT_FDCWD: the current folder), started
// again when a signal interrupts it; -1 with errno set on failure.
// Descriptors are never inherited by programs started later.
inline int OpenAt(int folder, const std::string& name, int flags, mode_t mode = 0666) {
  int fd;
  do fd = ::openat(folder, name.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Back to blocking transfers once an open, which must not wait, is done.
inline void ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// A descriptor closed on every path.
class Descriptor {
 public:
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const noexcept { return fd_; }  // -1 with errno set when the open failed
  int Release() noexcept { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Waits until the entries of the folder open as `fd` (-1 with errno set:
// its open failed) are on the disk, and raises the failure to write them,
// naming `folder`; a file system that cannot sync folders is taken as it is.
void SyncOpenFolder(int fd, const std::string& folder);

}  // namespace rtl

// SPDX-License-Identifier: MIT
// The calls of System.h on POSIX systems other than Linux: each the portable
// fallback its callers already take when Linux says no.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "rtl/System.h"

namespace rtl::sys {

int OpenUnnamed(int, unsigned) {
  errno = EOPNOTSUPP;
  return -1;
}

bool CanNameUnnamed() { return false; }

int NameUnnamed(int, int, const std::string&) {
  errno = EOPNOTSUPP;
  return -1;
}

int ReopenForReading(int) {
  errno = EOPNOTSUPP;
  return -1;
}

// A temporary file whose name is gone as soon as it is open.
int OpenInMemory() {
  const char* folder = std::getenv("TMPDIR");
  std::string path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/.pixolet-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return -1;
  ::unlink(path.c_str());
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

int SyncData(int fd) { return ::fsync(fd); }

void StartWriteBack(int) noexcept {}

int WaitWrittenBack(int fd) {
  const int rc = ::fsync(fd);
  if (rc != 0 && (errno == EINVAL || errno == ESPIPE || errno == ENOTSUP)) return 0;
  return rc;
}

// No call syncs one file system: sync() writes them all.
int SyncFileSystem(int) {
  ::sync();
  return 0;
}

int SetMark(int, const char*, const std::string&) {
  errno = ENOTSUP;
  return -1;
}

std::string MarkOf(int, const char*) { return {}; }

int RemoveMark(int, const char*) {
  errno = ENOTSUP;
  return -1;
}

int Reserve(int, std::int64_t) {
  errno = EOPNOTSUPP;
  return -1;
}

std::string ProcessNumberSpace() { return {}; }

std::string SystemRunId() { return {}; }

bool RandomBytes(void*, std::size_t) { return false; }

void* MapFresh(std::size_t size, bool) {
  void* area = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANON, -1, 0);
  return area == MAP_FAILED ? nullptr : area;
}

std::ptrdiff_t ReadHeldAt(int, void*, std::size_t, std::int64_t) {
  errno = EOPNOTSUPP;
  return -1;
}

void KeepFreedMemory(std::size_t, std::size_t) {}

}  // namespace rtl::sys

// SPDX-License-Identifier: MIT
// The operating-system calls of System.h on Linux.
#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/magic.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "rtl/System.h"

namespace rtl::sys {

// Thin wrappers over Linux system calls, holding no state between them; most failures reach the
// caller through errno, with some kernel refusals turned into EOPNOTSUPP. A file from OpenUnnamed
// stays nameless until NameUnnamed links it through /proc/self/fd, the same route ReopenForReading
// takes. StartWriteBack and WaitWrittenBack push and await a file's data pages, while SyncData and
// SyncFileSystem also cover the metadata needed to find them again.
int OpenUnnamed(int folderFd, unsigned mode) {
  int fd;
  do fd = ::openat(folderFd, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, static_cast<mode_t>(mode & 0777));
  while (fd < 0 && errno == EINTR);
  // Kernels and file systems without unnamed files say so in these ways.
  if (fd < 0 && (errno == EISDIR || errno == EINVAL)) errno = EOPNOTSUPP;
  return fd;
}

// Asked at every save: a process may lose /proc (a new mount namespace)
// while it runs.
bool CanNameUnnamed() { return ::access("/proc/self/fd", F_OK) == 0; }

int NameUnnamed(int fd, int folderFd, const std::string& entry) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  // The /proc entry is a symbolic link, so AT_SYMLINK_FOLLOW is what makes linkat link the open
  // file and not the entry itself. An existing name gives EEXIST, never a replacement.
  return ::linkat(AT_FDCWD, self.c_str(), folderFd, entry.c_str(), AT_SYMLINK_FOLLOW);
}

int ReopenForReading(int fd) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  int copy;
  // Opening through /proc makes a new open file description; dup would share the position and
  // access mode of `fd`.
  do copy = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  while (copy < 0 && errno == EINTR);
  return copy;
}

int OpenInMemory() { return ::memfd_create("pixolet-content", MFD_CLOEXEC); }

int SyncData(int fd) { return ::fdatasync(fd); }

void StartWriteBack(int fd) noexcept { ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

int WaitWrittenBack(int fd) {
  // WAIT_BEFORE comes first because a page already being written may have been dirtied again, and
  // WRITE alone would pass over it.
  constexpr unsigned kAll = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
  const int rc = ::sync_file_range(fd, 0, 0, kAll);
  if (rc != 0 && (errno == ESPIPE || errno == EINVAL)) return 0;
  return rc;
}

int SyncFileSystem(int fd) { return ::syncfs(fd); }

int SetMark(int fd, const char* name, const std::string& value) {
  return ::fsetxattr(fd, name, value.data(), value.size(), 0);
}

std::string MarkOf(int fd, const char* name) {
  char value[256];
  // A value over 256 bytes fails with ERANGE and so reads as no mark.
  const ssize_t n = ::fgetxattr(fd, name, value, sizeof value);
  return n > 0 ? std::string(value, static_cast<std::size_t>(n)) : std::string();
}

int RemoveMark(int fd, const char* name) { return ::fremovexattr(fd, name); }

int Reserve(int fd, std::int64_t length) {
  // fallocate refuses a length of zero with EINVAL.
  if (length <= 0) return 0;
  int rc;
  do rc = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length));
  while (rc != 0 && errno == EINTR);
  if (rc != 0 && errno == ENOSYS) errno = EOPNOTSUPP;
  return rc;
}

std::string ProcessNumberSpace() {
  char ns[64];
  const ssize_t n = ::readlink("/proc/self/ns/pid", ns, sizeof ns);
  // readlink adds no terminating zero, so the text's length must come from `n`.
  return n > 0 ? std::string(ns, static_cast<std::size_t>(n)) : std::string();
}

std::string SystemRunId() {
  char id[64];
  const int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t n = ::read(fd, id, sizeof id);
  ::close(fd);
  std::string run = n > 0 ? std::string(id, static_cast<std::size_t>(n)) : std::string();
  while (!run.empty() && (run.back() == '\n' || run.back() == ' ')) run.pop_back();
  return run;
}

bool RandomBytes(void* buffer, std::size_t count) {
  // A large request can be cut short by a signal; fewer bytes than `count` count as failure.
  return ::getrandom(buffer, count, 0) == static_cast<ssize_t>(count);
}

// MAP_POPULATE makes the pages in one call instead of one fault each.
void* MapFresh(std::size_t size, bool makePages) {
  const int populate = makePages ? MAP_POPULATE : 0;
  void* area = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
  return area == MAP_FAILED ? nullptr : area;
}

std::ptrdiff_t ReadHeldAt(int fd, void* to, std::size_t count, std::int64_t offset) {
  iovec part{to, count};
  const ssize_t n = ::preadv2(fd, &part, 1, static_cast<off_t>(offset), RWF_NOWAIT);
  // EAGAIN also returns here, leaving the caller to do the waiting read.
  if (n >= 0 || errno != EOPNOTSUPP) return n;
  // tmpfs cannot be asked, and holds its files in memory.
  struct statfs fs {};
  if (::fstatfs(fd, &fs) == 0 && (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC))
    return ::pread(fd, to, count, static_cast<off_t>(offset));
  // fstatfs may have changed errno since preadv2 set it.
  errno = EOPNOTSUPP;
  return -1;
}

void KeepFreedMemory(std::size_t mappedFrom, std::size_t keep) {
  // Setting either threshold also stops glibc from adjusting them by itself as blocks are freed.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(mappedFrom));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(keep));
}

}  // namespace rtl::sys

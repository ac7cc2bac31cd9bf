// SPDX-License-Identifier: MIT
// Files on POSIX systems.
#include "rtl/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>

#include "rtl/Errors.h"
#include "rtl/FileNames.h"
#include "rtl/PosixDescriptors.h"
#include "rtl/System.h"

namespace rtl {
namespace {

// Linux moves at most this many bytes in one read or write call.
constexpr std::size_t kMaxTransfer = 0x7ffff000;

bool ParentFolderExists(const std::string& path) {
  struct stat st {};
  return ::stat(FolderPart(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A write past the file-size limit must report "Disk full", not end the
// program with SIGXFSZ.
void IgnoreFileSizeSignal() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

// What a path that is not a regular file holds, for the message that refuses it.
const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

[[noreturn]] void RaiseNotAFile(const std::string& path, mode_t mode) {
  throw Error("The file " + FileNamePart(path) + " cannot be opened: it is " + KindOf(mode) + ", not a picture file");
}

}  // namespace

int IoCodeForErrno(int err, const std::string& path, bool creating) {
  switch (err) {
    case ENOENT:
      // Linux says ENOENT both for a missing file and for a missing folder.
      return creating || !ParentFolderExists(path) ? kInvalidFilename : kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kInvalidFilename;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    default:
      return kSystemError;
  }
}

const char* IoDetailForErrno(int err, const std::string& path, bool) {
  switch (err) {
    case ENOENT:
      return ParentFolderExists(path) ? "" : "No such folder";
    case EROFS:
      return "The file system is read-only";
    case EISDIR:
      return "It is a folder, not a file";
    default:
      return "";
  }
}

// Opening does not wait (a named pipe with no writer would block it for
// ever), and only a regular file is read: a pipe, a socket or a device has no
// size to read a picture by.
File File::OpenRead(const std::string& path) {
  const int fd = OpenAt(AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    struct stat st {};
    if (err == ENXIO && ::stat(path.c_str(), &st) == 0) RaiseNotAFile(path, st.st_mode);  // a socket
    RaiseIoError(err, path, false);
  }
  File file(fd, path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) RaiseIoError(errno, path, false);
  if (S_ISDIR(st.st_mode)) RaiseIoError(EISDIR, path, false);
  if (!S_ISREG(st.st_mode)) RaiseNotAFile(path, st.st_mode);
  ClearNonBlocking(fd);
  return file;
}

// A named pipe is written only when something reads it already: the open
// does not wait for a reader.
File File::Create(const std::string& path) {
  IgnoreFileSizeSignal();
  const int fd = OpenAt(AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    struct stat st {};
    if (err == ENXIO && ::stat(path.c_str(), &st) == 0)
      throw Error("The file " + FileNamePart(path) + " cannot be written: it is " + KindOf(st.st_mode) +
                  " that nothing reads from");
    RaiseIoError(err, path, true);
  }
  ClearNonBlocking(fd);
  return File(fd, path);
}

File File::FromDescriptor(int fd, std::string path) {
  IgnoreFileSizeSignal();
  return File(fd, std::move(path));
}

File File::CreateInMemory(const std::string& name) {
  const int fd = sys::OpenInMemory();
  if (fd < 0) RaiseIoError(errno, name, true);
  return File(fd, name);
}

File File::Standard(int fd, const std::string& name) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) RaiseIoError(errno, name, false);
  return File(copy, name);
}

void File::Sync() {
  while (sys::SyncData(fd_) != 0) {
    if (errno == EINTR) continue;
    // A pipe or a device has nothing to sync.
    if (errno == EINVAL || errno == EROFS) return;
    RaiseIoError(errno, path_, true);
  }
}

void File::StartWriteBack() noexcept { sys::StartWriteBack(fd_); }

void File::WaitWrittenBack() {
  while (sys::WaitWrittenBack(fd_) != 0) {
    if (errno == EINTR) continue;
    RaiseIoError(errno, path_, true);
  }
}

namespace {

void SyncFileSystem(int fd, const std::string& path) {
  while (sys::SyncFileSystem(fd) != 0) {
    if (errno == EINTR) continue;
    RaiseIoError(errno, path, true);
  }
}

}  // namespace

void SyncFileSystem(const File& file) { SyncFileSystem(file.Descriptor(), file.Path()); }

void SyncFileSystemOf(const std::string& folder) {
  const Descriptor dir(OpenAt(AT_FDCWD, folder, O_RDONLY | O_DIRECTORY));
  if (dir.Get() < 0) RaiseIoError(errno, folder + "/", true);
  SyncFileSystem(dir.Get(), folder + "/");
}

void SyncOpenFolder(int fd, const std::string& folder) {
  const Descriptor dir(fd);
  if (dir.Get() < 0) RaiseIoError(errno, folder + "/", true);
  while (::fsync(dir.Get()) != 0) {
    if (errno == EINTR) continue;
    // File systems that cannot sync a folder say so in these ways.
    if (errno == EINVAL || errno == EROFS || errno == EBADF) return;
    RaiseIoError(errno, folder + "/", true);
  }
}

void SyncFolder(const std::string& folder) { SyncOpenFolder(OpenAt(AT_FDCWD, folder, O_RDONLY | O_DIRECTORY), folder); }

std::int64_t File::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) RaiseIoError(errno, path_, false);
  return st.st_size;
}

std::size_t File::ReadUpTo(void* buffer, std::size_t count) {
  auto* p = static_cast<std::uint8_t*>(buffer);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd_, p + got, std::min(count - got, kMaxTransfer));
    if (n < 0) {
      if (errno == EINTR) continue;
      // Only standard input can be a folder here: a named file is refused as it opens.
      if (errno == EISDIR) throw IoError(kAccessDenied, EISDIR, "It is a folder, not a picture");
      RaiseIoError(errno, path_, false);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

void File::ReadAt(std::int64_t offset, void* buffer, std::size_t count) {
  auto* p = static_cast<std::uint8_t*>(buffer);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd_, p + got, std::min(count - got, kMaxTransfer),
                              static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseIoError(errno, path_, false);
    }
    if (n == 0) throw IoError(kReadBeyondEnd);
    got += static_cast<std::size_t>(n);
  }
}

void File::Rewind() {
  if (::lseek(fd_, 0, SEEK_SET) < 0) RaiseIoError(errno, path_, false);
}

void File::CloseQuietly(int fd) noexcept { ::close(fd); }

void File::BlockWrite(const void* buffer, std::size_t count) {
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  while (count > 0) {
    const ssize_t n = ::write(fd_, p, std::min(count, kMaxTransfer));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseIoError(errno, path_, true);
    }
    if (n == 0) throw IoError(kDiskFull);
    p += n;
    count -= static_cast<std::size_t>(n);
  }
}

void File::Reserve(std::int64_t length) {
  if (sys::Reserve(fd_, length) == 0) return;
  if (errno != EOPNOTSUPP && errno != EINVAL) RaiseIoError(errno, path_, true);
  // A file system that cannot set room aside: its free room must hold what
  // the file does not have already.
  struct stat st {};
  struct statvfs room {};
  if (::fstat(fd_, &st) != 0 || ::fstatvfs(fd_, &room) != 0) return;
  const std::int64_t held = static_cast<std::int64_t>(st.st_blocks) * 512;
  if (length <= held) return;
  const std::uint64_t unit = std::max<std::uint64_t>(room.f_frsize, 1);
  const auto needed = static_cast<std::uint64_t>(length - held);
  if ((needed + unit - 1) / unit > room.f_bavail) throw IoError(kDiskFull);
}

void File::Truncate(std::int64_t length) {
  while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
    if (errno == EINTR) continue;
    RaiseIoError(errno, path_, true);
  }
}

void File::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  // close() must not be retried on EINTR: the descriptor is gone either way.
  if (::close(fd) != 0 && errno != EINTR) RaiseIoError(errno, path_, true);
}

}  // namespace rtl

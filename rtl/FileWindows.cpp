// SPDX-License-Identifier: MIT
// Files on Windows: the system's handles, opened by UTF-16 names, each held
// by a descriptor of the C library so that File keeps one kind of
// descriptor on every system. Transfers go to the handle itself, so no
// descriptor's text mode ever touches the bytes. System error numbers here
// are GetLastError's.
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdint>

#include "rtl/Errors.h"
#include "rtl/File.h"
#include "rtl/FileNames.h"
#include "rtl/System.h"
#include "rtl/WindowsText.h"

namespace rtl {
namespace {

// ReadFile and WriteFile take a 32-bit count.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

int LastError() { return static_cast<int>(::GetLastError()); }

// A descriptor that holds `handle` from now on; the handle is closed when
// none can be made.
int Adopt(HANDLE handle, const std::string& path, bool creating) {
  const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    RaiseIoError(ERROR_TOO_MANY_OPEN_FILES, path, creating);
  }
  return fd;
}

// What a handle that is not a file on a disk holds, for the message that
// refuses it.
const char* KindOf(DWORD type) {
  if (type == FILE_TYPE_PIPE) return "a named pipe";
  if (type == FILE_TYPE_CHAR) return "a device";
  return "not a regular file";
}

bool OnDisk(HANDLE handle) { return ::GetFileType(handle) == FILE_TYPE_DISK; }

}  // namespace

int IoCodeForErrno(int err, const std::string&, bool creating) {
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
      return creating ? kInvalidFilename : kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return kInvalidFilename;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
      return kAccessDenied;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return kDiskFull;
    default:
      return kSystemError;
  }
}

const char* IoDetailForErrno(int err, const std::string&, bool) {
  switch (err) {
    case ERROR_PATH_NOT_FOUND:
      return "No such folder";
    case ERROR_WRITE_PROTECT:
      return "The disk is write-protected";
    default:
      return "";
  }
}

// Other programs may read, write, rename or remove the file while it is
// read, as they may on other systems. A folder cannot be opened as a file:
// Windows refuses it as a denied access, as the program does elsewhere.
File File::OpenRead(const std::string& path) {
  const HANDLE h =
      ::CreateFileW(win::SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseIoError(LastError(), path, false);
  File file(Adopt(h, path, false), path);
  if (const DWORD type = ::GetFileType(h); type != FILE_TYPE_DISK)
    throw Error("The file " + FileNamePart(path) + " cannot be opened: it is " + KindOf(type) + ", not a picture file");
  return file;
}

// Emptied once open rather than created anew, so that a hidden or system
// file is written as any other; a device or a pipe has nothing to empty.
File File::Create(const std::string& path) {
  const HANDLE h = ::CreateFileW(win::SystemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseIoError(LastError(), path, true);
  File file(Adopt(h, path, true), path);
  if (OnDisk(h) && !::SetEndOfFile(h)) RaiseIoError(LastError(), path, true);
  return file;
}

// The content files of replacing saves: opened so that they can be marked
// for removal through their handle, and written through to the disk as they
// are written. `mode` has no meaning here: the file takes its folder's
// access rights.
std::optional<File> File::CreateExclusive(const std::string& path, unsigned) {
  const HANDLE h = ::CreateFileW(win::SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const int err = LastError();
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return std::nullopt;
    RaiseIoError(err, path, true);
  }
  return File(Adopt(h, path, true), path);
}

File File::FromDescriptor(int fd, std::string path) { return File(fd, std::move(path)); }

// Opened for writing without emptying it, for a content written in place
// over the old one; a file not there yet is created.
File File::OpenToOverwrite(const std::string& path) {
  const HANDLE h = ::CreateFileW(win::SystemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseIoError(LastError(), path, true);
  return File::FromDescriptor(Adopt(h, path, true), path);
}

void File::Reserve(std::int64_t length) {
  const HANDLE h = HandleOf(fd_);
  LARGE_INTEGER size{};
  if (!OnDisk(h) || !::GetFileSizeEx(h, &size) || length <= size.QuadPart) return;
  // Setting the allocation below the file's size would cut it: only a
  // longer content asks for room.
  FILE_ALLOCATION_INFO room{};
  room.AllocationSize.QuadPart = length;
  if (!::SetFileInformationByHandle(h, FileAllocationInfo, &room, sizeof room)) {
    const int err = LastError();
    if (IoCodeForErrno(err, path_, true) == kDiskFull) RaiseIoError(err, path_, true);
  }
}

void File::Truncate(std::int64_t length) {
  const HANDLE h = HandleOf(fd_);
  LARGE_INTEGER at{};
  at.QuadPart = length;
  if (!::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(h)) RaiseIoError(LastError(), path_, true);
}

// A temporary file that the system removes when it is closed, and keeps in
// memory as long as it can.
File File::CreateInMemory(const std::string& name) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) RaiseIoError(LastError(), name, true);
  for (unsigned attempt = 0;; ++attempt) {
    std::uint64_t token = 0;
    sys::RandomBytes(&token, sizeof token);
    const std::wstring path = std::wstring(folder) + L"pixolet-" + std::to_wstring(token) + L".tmp";
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) return File(Adopt(h, name, true), name);
    const int err = LastError();
    if ((err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) || attempt > 100) RaiseIoError(err, name, true);
  }
}

File File::Standard(int fd, const std::string& name) {
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), HandleOf(fd), ::GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
    RaiseIoError(LastError(), name, false);
  return File(Adopt(copy, name, false), name);
}

// A pipe's flush would wait for its reader; only a file on a disk is
// flushed.
void File::Sync() {
  const HANDLE h = HandleOf(fd_);
  if (OnDisk(h) && !::FlushFileBuffers(h)) RaiseIoError(LastError(), path_, true);
}

void File::StartWriteBack() noexcept {}

void File::WaitWrittenBack() { Sync(); }

// Windows lets only administrators flush a whole volume: each content is
// flushed on its own (WaitWrittenBack), and every rename is written through.
void SyncFileSystem(const File&) {}
void SyncFileSystemOf(const std::string&) {}
void SyncFolder(const std::string&) {}

std::int64_t File::Size() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(HandleOf(fd_), &size)) RaiseIoError(LastError(), path_, false);
  return size.QuadPart;
}

// A pipe whose writer has closed it has ended.
std::size_t File::ReadUpTo(void* buffer, std::size_t count) {
  auto* p = static_cast<std::uint8_t*>(buffer);
  const HANDLE h = HandleOf(fd_);
  std::size_t got = 0;
  while (got < count) {
    DWORD n = 0;
    if (!::ReadFile(h, p + got, static_cast<DWORD>(std::min(count - got, kMaxTransfer)), &n, nullptr)) {
      const int err = LastError();
      if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) break;
      RaiseIoError(err, path_, false);
    }
    if (n == 0) break;
    got += n;
  }
  return got;
}

// A read at an offset moves a handle's position: it is put back after.
void File::ReadAt(std::int64_t offset, void* buffer, std::size_t count) {
  const HANDLE h = HandleOf(fd_);
  LARGE_INTEGER here{};
  const LARGE_INTEGER none{};
  if (!::SetFilePointerEx(h, none, &here, FILE_CURRENT)) RaiseIoError(LastError(), path_, false);
  auto* p = static_cast<std::uint8_t*>(buffer);
  std::size_t got = 0;
  while (got < count) {
    const auto at = static_cast<std::uint64_t>(offset) + got;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD n = 0;
    if (!::ReadFile(h, p + got, static_cast<DWORD>(std::min(count - got, kMaxTransfer)), &n, &where)) {
      const int err = LastError();
      if (err == ERROR_HANDLE_EOF) throw IoError(kReadBeyondEnd);
      RaiseIoError(err, path_, false);
    }
    if (n == 0) throw IoError(kReadBeyondEnd);
    got += n;
  }
  if (!::SetFilePointerEx(h, here, nullptr, FILE_BEGIN)) RaiseIoError(LastError(), path_, false);
}

void File::Rewind() {
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(HandleOf(fd_), start, nullptr, FILE_BEGIN)) RaiseIoError(LastError(), path_, false);
}

void File::CloseQuietly(int fd) noexcept { ::_close(fd); }

void File::BlockWrite(const void* buffer, std::size_t count) {
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  const HANDLE h = HandleOf(fd_);
  while (count > 0) {
    DWORD n = 0;
    if (!::WriteFile(h, p, static_cast<DWORD>(std::min(count, kMaxTransfer)), &n, nullptr))
      RaiseIoError(LastError(), path_, true);
    if (n == 0) throw IoError(kDiskFull);
    p += n;
    count -= n;
  }
}

void File::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::_close(fd) != 0) RaiseIoError(LastError(), path_, true);
}

}  // namespace rtl

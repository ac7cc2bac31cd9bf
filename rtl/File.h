// SPDX-License-Identifier: MIT
#pragma once
// Files with I/O checking: every failure raises IoError with the user's code
// and message, and the descriptor is closed on every path.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "rtl/ByteSink.h"

namespace rtl {

class File final : public ByteSink {
 public:
  // Opens an existing file for reading only, so read-only files open too.
  static File OpenRead(const std::string& path);
  // Creates a file for writing, emptying it when it exists.
  static File Create(const std::string& path);
#ifdef _WIN32
  // For Windows' replacing save, which works by name (the POSIX one opens
  // its files relative to the folder it looked up once, ReplacingFileUnix.cpp).
  // Opens a file for writing without emptying it, creating it where it is
  // not there yet, for a content written over the old one.
  static File OpenToOverwrite(const std::string& path);
  // Creates a file that must not exist yet; nullopt when it does.
  static std::optional<File> CreateExclusive(const std::string& path, unsigned mode);
#endif
  // Takes over the open descriptor `fd`, which messages call `path`.
  static File FromDescriptor(int fd, std::string path);
  // A file held in memory alone, for content that must wait before it is
  // written to its place; `name` is what messages call it.
  static File CreateInMemory(const std::string& name);
  // A second descriptor for standard input or output (0 or 1), which
  // messages call `name`.
  static File Standard(int fd, const std::string& name);

  File() = default;  // no file open

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  std::int64_t Size() const;
  // Reads exactly `count` bytes; a file that ends first gives code 100.
  void BlockRead(void* buffer, std::size_t count);
  // Reads up to `count` bytes, fewer only at the end; 0 at the end.
  std::size_t ReadUpTo(void* buffer, std::size_t count);
  // Reads exactly `count` bytes from `offset`, leaving the position as it
  // is; a file that ends first gives code 100.
  void ReadAt(std::int64_t offset, void* buffer, std::size_t count);
  // Writes the whole content of `source`, from its start, at the current
  // position.
  void CopyFrom(File& source);
  // Writes exactly `count` bytes; bytes that cannot be placed give code 101.
  void BlockWrite(const void* buffer, std::size_t count) override;
  // Makes sure that the first `length` bytes can be written without the
  // disk running out, leaving the size and the content as they are: Disk
  // full when they cannot, before anything is written.
  void Reserve(std::int64_t length);
  // Cuts or extends the file to `length` bytes.
  void Truncate(std::int64_t length);
  // Waits until the content written so far is on the disk.
  void Sync();
  // Starts writing the content to the disk without waiting for it, so that
  // a later sync of many files waits less.
  void StartWriteBack() noexcept;
  // Waits until what StartWriteBack started is written, and reports a
  // failure to write this file's content; nothing is flushed from the
  // disk's own cache (SyncFileSystem does that).
  void WaitWrittenBack();
  // Closes and reports a failure of the close itself; the destructor closes
  // quietly when a failure is already on its way.
  void Close();

  int Descriptor() const noexcept { return fd_; }
  const std::string& Path() const noexcept { return path_; }

 private:
  File(int fd, std::string path) noexcept : fd_(fd), path_(std::move(path)) {}
  // Back to the start, for reading the content again.
  void Rewind();
  // Closes a descriptor when a failure is already on its way.
  static void CloseQuietly(int fd) noexcept;
  int fd_ = -1;
  std::string path_;
};

// The user's I/O code for a system error number raised on `path`.
int IoCodeForErrno(int err, const std::string& path, bool creating);
// What the code's message leaves open about that error, for the command
// line's message ("The file system is read-only"); "" when nothing.
const char* IoDetailForErrno(int err, const std::string& path, bool creating);
// Raises the IoError for a system error number raised on `path`.
[[noreturn]] void RaiseIoError(int err, const std::string& path, bool creating);

// Waits until everything written to the file system that holds `file`
// (contents, names and the disk's own cache) is on the disk.
void SyncFileSystem(const File& file);
// The same for the file system that holds `folder`.
void SyncFileSystemOf(const std::string& folder);

// Waits until a folder's entries (a file renamed or linked into it) are on
// the disk, and raises the failure to write them; a file system that cannot
// sync folders is taken as it is.
void SyncFolder(const std::string& folder);

}  // namespace rtl

#pragma once
// Files with I/O checking: every failure raises IoError with the user's code
// and message, and the descriptor is closed on every path.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace rtl {

class File {
 public:
  // Opens an existing file for reading only, so read-only files open too.
  static File OpenRead(const std::string& path);
  // Creates a file for writing, emptying it when it exists.
  static File Create(const std::string& path);
  // Creates a file that must not exist yet; nullopt when it does.
  static std::optional<File> CreateExclusive(const std::string& path);

  File() = default;  // no file open

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  std::int64_t Size() const;
  // Reads exactly `count` bytes; a file that ends first gives code 100.
  void BlockRead(void* buffer, std::size_t count);
  // Writes exactly `count` bytes; bytes that cannot be placed give code 101.
  void BlockWrite(const void* buffer, std::size_t count);
  // Closes and reports a failure of the close itself; the destructor closes
  // quietly when a failure is already on its way.
  void Close();

  bool IsOpen() const noexcept { return fd_ >= 0; }
  const std::string& Path() const noexcept { return path_; }

 private:
  File(int fd, std::string path) noexcept : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

// The user's I/O code for a system error number raised on `path`.
int IoCodeForErrno(int err, const std::string& path, bool creating);

}  // namespace rtl

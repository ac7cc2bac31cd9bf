#pragma once
// The program's failures: every error travels as an exception derived from
// rtl::Error, whose Message() is what the error box shows.

#include <exception>
#include <string>

namespace rtl {

class Error : public std::exception {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The I/O codes shown to the user; codes below 100 are the conditions a call
// was refused for, 100 and 101 belong to the run-time layer itself.
enum IoCode : int {
  kFileNotFound = 2,
  kInvalidFilename = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kReadBeyondEnd = 100,
  kDiskFull = 101,
};

class IoError : public Error {
 public:
  explicit IoError(int code) : Error(MessageFor(code)), code_(code) {}
  int Code() const noexcept { return code_; }
  static std::string MessageFor(int code);

 private:
  int code_;
};

// A message as the program shows it, in the error box and on the command
// line: a full stop is added to a non-empty message whose last character
// comes after '.' in character order (in UTF-8, any character beyond ASCII
// does, as its last byte is above 0x7F).
std::string WithFullStop(std::string message);

class OutOfMemory : public Error {
 public:
  OutOfMemory() : Error("Out of memory") {}
};

}  // namespace rtl

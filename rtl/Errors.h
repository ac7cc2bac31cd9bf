// SPDX-License-Identifier: MIT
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
// kSystemError is a failure none of them names: its message is "I/O error N"
// with the system's error number N, which is kept apart from these codes
// (EIO is 5 and ENETUNREACH 101, but neither is a denied access or a full
// disk).
enum IoCode : int {
  kSystemError = -1,
  kFileNotFound = 2,
  kInvalidFilename = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kReadBeyondEnd = 100,
  kDiskFull = 101,
};

class IoError : public Error {
 public:
  // `code` is one of IoCode; `systemError` the errno the system gave, 0
  // when the failure is the program's own finding (a short read or write).
  explicit IoError(int code, int systemError = 0)
      : Error(MessageFor(code, systemError)), code_(code), systemError_(systemError) {}
  // `detail` says what the code's message leaves open ("The file system is
  // read-only" for a denied access), for the command line's message.
  IoError(int code, int systemError, const char* detail)
      : Error(MessageFor(code, systemError)), code_(code), systemError_(systemError), detail_(detail) {}
  int Code() const noexcept { return code_; }
  int SystemError() const noexcept { return systemError_; }
  const char* Detail() const noexcept { return detail_; }
  static std::string MessageFor(int code, int systemError);

 protected:
  IoError(int code, int systemError, std::string message)
      : Error(std::move(message)), code_(code), systemError_(systemError) {}

 private:
  int code_;
  int systemError_;
  const char* detail_ = "";
};

// The message for a reader who has no error box to look the number up in
// (the command line): an I/O error that no code names is followed by the
// system's own words for it, "I/O error 5 (Input/output error)"; one whose
// code's words leave the cause open is told by its detail instead.
std::string DetailedMessage(const Error& error);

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

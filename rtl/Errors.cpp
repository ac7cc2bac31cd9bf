// SPDX-License-Identifier: MIT
#include "rtl/Errors.h"

#include "rtl/System.h"

namespace rtl {

std::string WithFullStop(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::string IoError::MessageFor(int code, int systemError) {
  switch (code) {
    case kFileNotFound:
      return "File not found";
    case kInvalidFilename:
      return "Invalid filename";
    case kTooManyOpenFiles:
      return "Too many open files";
    case kAccessDenied:
      return "File access denied";
    case kReadBeyondEnd:
      return "Read beyond end of file";
    case kDiskFull:
      return "Disk full";
    default:
      // Shows the system's error number, not `code`, so different system failures stay
      // distinguishable.
      return "I/O error " + std::to_string(systemError);
  }
}

// A non-empty detail replaces the message entirely; otherwise only a kSystemError with a nonzero
// system number gets the system's text in brackets after it.
std::string DetailedMessage(const Error& error) {
  // The pointer form of the cast yields null for errors that aren't I/O errors, which then return
  // their plain message.
  const auto* io = dynamic_cast<const IoError*>(&error);
  if (io != nullptr && *io->Detail() != '\0') return io->Detail();
  if (io == nullptr || io->Code() != kSystemError || io->SystemError() == 0) return error.Message();
  return error.Message() + " (" + sys::ErrorText(io->SystemError()) + ")";
}

}  // namespace rtl

/*
 * Gives I/O codes their user-facing text and ends messages with a full stop.
 */
#include "platform/rtl/Errors.h"

namespace rtl {

std::string WithFullStop(std::string message) {
  // Compared unsigned, since a UTF-8 byte above 0x7F would be negative where char is signed and
  // get no stop.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::string IoError::MessageFor(int code) {
  switch (code) {
    case kFileNotFound: return "File not found";
    case kInvalidFilename: return "Invalid filename";
    case kTooManyOpenFiles: return "Too many open files";
    case kAccessDenied: return "File access denied";
    case kReadBeyondEnd: return "Read beyond end of file";
    case kDiskFull: return "Disk full";
    default: return "I/O error " + std::to_string(code);
  }
}

}  // namespace rtl

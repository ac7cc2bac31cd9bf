// SPDX-License-Identifier: MIT
#pragma once
// The picture loader's failures, with the loader's own messages. Each also
// carries the fault that refused the file: never shown, it lets a test tell
// one refusal from another where the user sees the same message.

#include "formats/BMPFault.h"
#include "rtl/Errors.h"

namespace formats {

// The file is not a BMP picture the loader can read.
class InvalidGraphic : public rtl::Error {
 public:
  explicit InvalidGraphic(BMPFault reason) : rtl::Error("Bitmap image is not valid"), reason_(reason) {}
  BMPFault Reason() const noexcept { return reason_; }

 private:
  BMPFault reason_;
};

// The pixel data ends before the picture is complete.
class StreamReadError : public rtl::Error {
 public:
  explicit StreamReadError(BMPFault reason) : rtl::Error("Stream read error"), reason_(reason) {}
  BMPFault Reason() const noexcept { return reason_; }

 private:
  BMPFault reason_;
};

}  // namespace formats

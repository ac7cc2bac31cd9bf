// SPDX-License-Identifier: MIT
#pragma once
// The picture loader's failures, with the loader's own messages. Each also
// carries the fault that refused the file: never shown, it lets a test tell
// one refusal from another where the user sees the same message.

#include "formats/BmpFault.h"
#include "rtl/Errors.h"

namespace formats {

// The file is not a BMP picture the loader can read.
class InvalidGraphic : public rtl::Error {
 public:
  explicit InvalidGraphic(BmpFault reason) : rtl::Error("Bitmap image is not valid"), reason_(reason) {}
  BmpFault Reason() const noexcept { return reason_; }

 private:
  BmpFault reason_;
};

// The pixel data ends before the picture is complete.
class StreamReadError : public rtl::Error {
 public:
  explicit StreamReadError(BmpFault reason) : rtl::Error("Stream read error"), reason_(reason) {}
  BmpFault Reason() const noexcept { return reason_; }

 private:
  BmpFault reason_;
};

}  // namespace formats

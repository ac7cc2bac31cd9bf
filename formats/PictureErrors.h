#pragma once
// The picture loader's failures, with the loader's own messages.

#include "platform/rtl/Errors.h"

namespace formats {

// The file is not a BMP picture the loader can read.
class InvalidGraphic : public rtl::Error {
 public:
  InvalidGraphic() : rtl::Error("Bitmap image is not valid") {}
};

// The pixel data ends before the picture is complete.
class StreamReadError : public rtl::Error {
 public:
  StreamReadError() : rtl::Error("Stream read error") {}
};

}  // namespace formats

// SPDX-License-Identifier: MIT
#pragma once
// The picture loader: decodes a picture file into a new bitmap, choosing the
// decoder by the file name's extension. It decodes the bytes the caller has
// already read, so the file is neither read again nor copied.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "widgets/Image.h"

namespace widgets {

// Raises the loader's errors ("Bitmap image is not valid", "Stream read
// error") for a file it cannot decode.
std::unique_ptr<TBitmap> LoadBitmap(const std::string& name, const std::uint8_t* data, std::size_t size);

}  // namespace widgets

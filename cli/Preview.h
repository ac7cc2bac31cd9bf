// SPDX-License-Identifier: MIT
#pragma once
// What the panel will show (--preview), and beside the picture with their
// difference (--compare): a picture's RAW output read back as RAW inputs
// are read, written as a PNG.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "conversion/RowSinks.h"
#include "formats/ColorValue.h"
#include "formats/PictureSize.h"
#include "formats/RAWLayout.h"

namespace cli {

// A sink that hands on every call to `inner`, noting the picture's size.
std::unique_ptr<conversion::RowSink> SizeNoted(std::unique_ptr<conversion::RowSink> inner, formats::PictureSize& size);
// A sink that keeps the picture as red, green and blue bytes in `rgb`
// (laid over the background where it has alpha).
std::unique_ptr<conversion::RowSink> RgbRowsInto(std::vector<std::uint8_t>& rgb);

// Writes the W x H RAW bytes `raw` of `layout` read back as a PNG at
// `path` (RGBA where the format has alpha).
void WritePreview(const std::string& path, formats::RAWLayout layout, formats::PictureSize size,
                  const std::vector<std::uint8_t>& raw);

// Writes the picture `rgb`, the RAW bytes read back (over `background`
// where they have alpha) and their difference side by side at `path`, 4
// pixels of grey between; each channel's difference scaled so that one
// level of the format shows as 128.
void WriteComparison(const std::string& path, formats::RAWLayout layout, formats::PictureSize size,
                     const std::vector<std::uint8_t>& raw, const std::vector<std::uint8_t>& rgb,
                     formats::ColorValue background);

}  // namespace cli

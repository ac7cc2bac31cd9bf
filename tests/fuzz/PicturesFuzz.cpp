// SPDX-License-Identifier: MIT
// libFuzzer target over the library decoders as the converter calls them:
// our size checks, the canvas and the canvas of RAW words, the EXIF turns,
// the GIF frame placement, the PNM scaling and the compositing. An input
// whose start names a type goes to that type's decoder; any other input
// goes, less its first byte, to the decoder that byte picks, so that every
// decoder sees every input.
// The fuzz build caps heap blocks and the libraries' memory alike, so a
// claimed size too large to hold ends in a refusal, never in a skip.
// Each input is decoded as colour values, as RAW words kept whole and as
// RAW words handed over row by row, which must agree; and what its header
// says is read as each type's.

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <variant>
#include <vector>

#include "conversion/PictureFacts.h"
#include "conversion/PictureTypes.h"
#include "conversion/codecs/LibraryPicture.h"
#include "formats/Rgb565.h"
#include "rtl/Errors.h"
#include "tests/conversion/WordRows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using conversion::PictureType;
  // The types a library decodes, from the table of types.
  static const std::vector<PictureType> kTypes = [] {
    std::vector<PictureType> types;
    for (const PictureType t : conversion::kPictureTypes)
      if (conversion::IsLibraryDecoded(t)) types.push_back(t);
    return types;
  }();
  for (const PictureType t : conversion::kPictureTypes) (void)conversion::FactsOf(t, data, size);
  auto type = conversion::TypeOfContent(data, size);
  if (!type || !conversion::IsLibraryDecoded(*type)) {
    if (size == 0) return 0;
    type = kTypes[data[0] % kTypes.size()];
    ++data;
    --size;
  }
  std::optional<formats::ColorSurface> colours;
  try {
    colours = conversion::codecs::DecodeLibraryPicture(*type, data, size, 0x00808080u).pixels;
    // Every pixel of a decoded picture is flattened: the top byte is clear.
    for (std::int32_t y = 0; y < colours->Height(); ++y)
      for (std::int32_t x = 0; x < colours->Width(); ++x)
        if ((colours->Pixel(x, y) >> 24) != 0) __builtin_trap();
  } catch (const rtl::Error&) {
  } catch (const std::bad_alloc&) {
  }
  // Decoded for a RAW save, the words are each pixel's (the canvas of
  // words may hold a picture the colour values could not, within the heap
  // limit, so only a picture both hold is compared).
  try {
    const auto forRAW = conversion::codecs::DecodeLibraryPictureAsWords(*type, data, size, 0x00808080u);
    if (const auto* words = std::get_if<formats::Surface565>(&forRAW.pixels); words != nullptr && colours) {
      if (words->Width() != colours->Width() || words->Height() != colours->Height()) __builtin_trap();
      for (std::int32_t y = 0; y < words->Height(); ++y)
        for (std::int32_t x = 0; x < words->Width(); ++x)
          if (words->Words(y)[x] != formats::EncodeRAW(colours->Pixel(x, y))) __builtin_trap();
    }
  } catch (const rtl::Error&) {
  } catch (const std::bad_alloc&) {
  }
  // Decoded row by row, the rows come top to bottom, each the pixels' words.
  try {
    std::int32_t next = 0;
    WordRows rows(
        0x00808080u,
        [&](std::int32_t y, const std::uint16_t* words, std::int32_t width) {
          if (y != next++) __builtin_trap();
          if (colours && (width != colours->Width() || y >= colours->Height())) __builtin_trap();
          for (std::int32_t x = 0; colours && x < width; ++x)
            if (words[x] != formats::EncodeRAW(colours->Pixel(x, y))) __builtin_trap();
        },
        colours.has_value());
    conversion::codecs::PictureSource in(data, size);
    const auto whole = conversion::codecs::DecodeLibraryPictureRows(*type, in, 0x00808080u, true, rows);
    if (!whole && colours && next != colours->Height()) __builtin_trap();
  } catch (const rtl::Error&) {
  } catch (const std::bad_alloc&) {
  }
  return 0;
}

// SPDX-License-Identifier: MIT
#include "conversion/codecs/Decoders.h"

#include "conversion/codecs/LibraryPicture.h"

namespace conversion::codecs {

namespace {

Decoded Decode(PictureType type, const std::uint8_t* data, std::size_t size, const DecodeFor& wanted) {
  switch (type) {
    case PictureType::kPNG: return DecodePNG(data, size, wanted);
    case PictureType::kJPEG: return DecodeJPEG(data, size, wanted);
    case PictureType::kGIF: return DecodeGIF(data, size, wanted);
    case PictureType::kWebP: return DecodeWebP(data, size, wanted);
    case PictureType::kTIFF: return DecodeTIFF(data, size, wanted);
    case PictureType::kPNM: return DecodePNM(data, size, wanted);
    case PictureType::kBMP:
    case PictureType::kRAW: break;
  }
  RefuseDecoding(TypeName(type), "not a type a library decodes");
}

// A picture decoded for a RAW save, whole: its words where the canvas kept
// them, its colour values otherwise.
LibraryDecodedForRaw WholeForRaw(Decoded& picture, formats::ColorValue background) {
  const formats::PictureSize checked = picture.canvas.Size();
  if (picture.canvas.HoldsWords()) return {checked, std::move(picture.canvas).Words()};
  return {checked, std::move(picture.canvas).Flatten(background, picture.alpha)};
}

}  // namespace

LibraryDecoded DecodeLibraryPicture(PictureType type, const std::uint8_t* data, std::size_t size,
                                    formats::ColorValue background) {
  Decoded picture = Decode(type, data, size, {});
  const formats::PictureSize checked = picture.canvas.Size();
  return {checked, std::move(picture.canvas).Flatten(background, picture.alpha)};
}

LibraryDecodedForRaw DecodeLibraryPictureForRaw(PictureType type, const std::uint8_t* data, std::size_t size,
                                                formats::ColorValue background) {
  Decoded picture = Decode(type, data, size, {.rawWords = true, .background = background});
  return WholeForRaw(picture, background);
}

std::optional<LibraryDecodedForRaw> DecodeLibraryPictureRows(PictureType type, const std::uint8_t* data,
                                                             std::size_t size, formats::ColorValue background,
                                                             const RawRowSink& rows) {
  Decoded picture = Decode(type, data, size, {.rawWords = true, .background = background, .rows = &rows});
  if (picture.canvas.HandsRowsOn()) {
    picture.canvas.FinishRows();
    return std::nullopt;
  }
  return WholeForRaw(picture, background);
}

}  // namespace conversion::codecs

// SPDX-License-Identifier: MIT
#include "conversion/codecs/Decoders.h"

#include "conversion/codecs/LibraryPicture.h"
#include "rtl/Errors.h"

namespace conversion::codecs {

namespace {

Decoded DecodeType(PictureType type, PictureSource& in, const DecodeFor& wanted) {
  switch (type) {
    case PictureType::kPNG:
      return DecodePNG(in, wanted);
    case PictureType::kJPEG:
      return DecodeJPEG(in, wanted);
    case PictureType::kGIF:
      return DecodeGIF(in, wanted);
    case PictureType::kWebP:
      return DecodeWebP(in, wanted);
    case PictureType::kTIFF:
      return DecodeTIFF(in, wanted);
    case PictureType::kPNM:
      return DecodePNM(in, wanted);
    case PictureType::kBMP:
    case PictureType::kRAW:
      break;
  }
  RefuseDecoding(TypeName(type), "not a type a library decodes");
}

// A file that could not be read is refused for that, not for the end of
// data the library was shown instead.
Decoded Decode(PictureType type, PictureSource& in, const DecodeFor& wanted) {
  try {
    return DecodeType(type, in, wanted);
  } catch (const rtl::Error&) {
    in.RaiseFault();
    throw;
  }
}

// A picture decoded for a RAW save, whole: its words where the canvas kept
// them, its colour values otherwise.
LibraryWordsOrColours WordsOrColours(Decoded& picture, formats::ColorValue background) {
  const formats::PictureSize checked = picture.canvas.Size();
  if (picture.canvas.HoldsWords()) return {checked, std::move(picture.canvas).Words()};
  return {checked, std::move(picture.canvas).Flatten(background, picture.alpha)};
}

}  // namespace

bool DecodesFromAStream(PictureType type) {
  return type == PictureType::kPNG || type == PictureType::kGIF || type == PictureType::kPNM;
}

LibraryDecoded DecodeLibraryPicture(PictureType type, const std::uint8_t* data, std::size_t size,
                                    formats::ColorValue background) {
  PictureSource in(data, size);
  Decoded picture = Decode(type, in, {});
  const formats::PictureSize checked = picture.canvas.Size();
  return {checked, std::move(picture.canvas).Flatten(background, picture.alpha)};
}

LibraryWordsOrColours DecodeLibraryPictureAsWords(PictureType type, const std::uint8_t* data, std::size_t size,
                                                  formats::ColorValue background) {
  PictureSource in(data, size);
  Decoded picture = Decode(type, in, {.rawWords = true, .background = background});
  return WordsOrColours(picture, background);
}

std::optional<LibraryWordsOrColours> DecodeLibraryPictureRows(PictureType type, PictureSource& in,
                                                              formats::ColorValue background, bool words,
                                                              RgbaRowSink& rows) {
  Decoded picture = Decode(type, in, {.rawWords = words, .background = background, .rows = &rows});
  if (picture.canvas.HandsRowsOn()) {
    picture.canvas.FinishRows();
    return std::nullopt;
  }
  return WordsOrColours(picture, background);
}

}  // namespace conversion::codecs

// SPDX-License-Identifier: MIT
#include "conversion/codecs/Decoders.h"

#include "conversion/codecs/LibraryPicture.h"
#include "rtl/Errors.h"

namespace conversion::codecs {

namespace {

// The library decoders: one row each.
struct DecoderRow {
  Decoded (*decode)(PictureSource& in, const DecodeFor& wanted);
  PictureType type;
  bool fromAStream;  // reads its file in order, once: standard input can be read as it decodes
};

constexpr DecoderRow kDecoders[] = {
    {DecodePNG, PictureType::kPNG, true},    {DecodeJPEG, PictureType::kJPEG, false},
    {DecodeGIF, PictureType::kGIF, true},    {DecodeWebP, PictureType::kWebP, false},
    {DecodeTIFF, PictureType::kTIFF, false}, {DecodePNM, PictureType::kPNM, true},
};

const DecoderRow* DecoderOf(PictureType type) {
  for (const DecoderRow& row : kDecoders)
    if (row.type == type) return &row;
  return nullptr;
}

Decoded DecodeType(PictureType type, PictureSource& in, const DecodeFor& wanted) {
  const DecoderRow* row = DecoderOf(type);
  if (row == nullptr) RefuseDecoding(TypeName(type), "not a type a library decodes");
  return row->decode(in, wanted);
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
LibraryWordsOrColours WordsOrColours(Decoded& picture, formats::ColorValue background, bool keepAlpha = false) {
  const formats::PictureSize checked = picture.canvas.Size();
  if (picture.canvas.HoldsWords()) return {checked, std::move(picture.canvas).Words()};
  if (keepAlpha) {
    formats::RowAlpha alpha{};
    formats::ColorSurface pixels = std::move(picture.canvas).WithAlpha(picture.alpha, alpha);
    return {checked, std::move(pixels), alpha};
  }
  return {checked, std::move(picture.canvas).Flatten(background, picture.alpha)};
}

}  // namespace

bool DecodesFromAStream(PictureType type) {
  const DecoderRow* row = DecoderOf(type);
  return row != nullptr && row->fromAStream;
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
                                                              RgbaRowSink& rows, bool keepAlpha) {
  Decoded picture = Decode(type, in, {.rawWords = words, .background = background, .rows = &rows});
  if (picture.canvas.HandsRowsOn()) {
    picture.canvas.FinishRows();
    return std::nullopt;
  }
  return WordsOrColours(picture, background, keepAlpha);
}

}  // namespace conversion::codecs

// SPDX-License-Identifier: MIT
#include "conversion/codecs/Decoders.h"

#include "conversion/codecs/LibraryPicture.h"

namespace conversion::codecs {

LibraryDecoded DecodeLibraryPicture(PictureType type, const std::uint8_t* data, std::size_t size,
                                    formats::ColorValue background) {
  Decoded (*decode)(const std::uint8_t*, std::size_t) = nullptr;
  switch (type) {
    case PictureType::kPNG: decode = DecodePNG; break;
    case PictureType::kJPEG: decode = DecodeJPEG; break;
    case PictureType::kGIF: decode = DecodeGIF; break;
    case PictureType::kWebP: decode = DecodeWebP; break;
    case PictureType::kTIFF: decode = DecodeTIFF; break;
    case PictureType::kPNM: decode = DecodePNM; break;
    case PictureType::kBMP:
    case PictureType::kRAW: break;
  }
  if (decode == nullptr) RefuseDecoding(TypeName(type), "not a type a library decodes");
  Decoded picture = decode(data, size);
  const formats::PictureSize checked = picture.canvas.Size();
  return {checked, std::move(picture.canvas).Flatten(background, picture.alpha)};
}

}  // namespace conversion::codecs

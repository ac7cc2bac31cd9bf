// SPDX-License-Identifier: MIT
#include "conversion/PictureTypes.h"

#include <array>
#include <cctype>
#include <cstring>

#include "rtl/Errors.h"
#include "rtl/FileNames.h"

namespace conversion {
namespace {

struct Extension {
  const char* text;  // upper case, without the dot
  PictureType type;
};

constexpr std::array kExtensions{
    Extension{"BMP", PictureType::kBMP},   Extension{"RAW", PictureType::kRAW},   Extension{"PNG", PictureType::kPNG},
    Extension{"JPG", PictureType::kJPEG},  Extension{"JPEG", PictureType::kJPEG}, Extension{"GIF", PictureType::kGIF},
    Extension{"WEBP", PictureType::kWebP}, Extension{"TIF", PictureType::kTIFF},  Extension{"TIFF", PictureType::kTIFF},
    Extension{"PBM", PictureType::kPNM},   Extension{"PGM", PictureType::kPNM},   Extension{"PPM", PictureType::kPNM},
    Extension{"PNM", PictureType::kPNM}};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::optional<PictureType> TypeOfExtension(const std::string& upper) {
  for (const Extension& e : kExtensions)
    if (upper == e.text) return e.type;
  return std::nullopt;
}

bool StartsWith(const std::uint8_t* data, std::size_t size, std::size_t at, const char* text) {
  const std::size_t n = std::strlen(text);
  return size >= at + n && std::memcmp(data + at, text, n) == 0;
}

}  // namespace

const char* TypeName(PictureType type) {
  switch (type) {
    case PictureType::kBMP:
      return "BMP";
    case PictureType::kRAW:
      return "RAW";
    case PictureType::kPNG:
      return "PNG";
    case PictureType::kJPEG:
      return "JPEG";
    case PictureType::kGIF:
      return "GIF";
    case PictureType::kWebP:
      return "WebP";
    case PictureType::kTIFF:
      return "TIFF";
    case PictureType::kPNM:
      return "PNM";
  }
  return "?";
}

std::optional<PictureType> TypeOfName(const std::string& path) {
  const std::string ext = rtl::FileExtension(path);
  if (ext.size() < 2) return std::nullopt;
  return TypeOfExtension(Upper(ext.substr(1)));
}

std::optional<PictureType> TypeNamed(const std::string& name) {
  if (name.find('.') != std::string::npos) return std::nullopt;
  return TypeOfExtension(Upper(name));
}

std::optional<PictureType> TypeOfContent(const std::uint8_t* data, std::size_t size) {
  if (StartsWith(data, size, 0, "BM")) return PictureType::kBMP;
  if (StartsWith(data, size, 0, "\x89PNG\r\n\x1a\n")) return PictureType::kPNG;
  if (StartsWith(data, size, 0, "\xFF\xD8\xFF")) return PictureType::kJPEG;
  if (StartsWith(data, size, 0, "GIF87a") || StartsWith(data, size, 0, "GIF89a")) return PictureType::kGIF;
  if (StartsWith(data, size, 0, "RIFF") && StartsWith(data, size, 8, "WEBP")) return PictureType::kWebP;
  // Classic TIFF and BigTIFF, in either byte order.
  if (size >= 4 && ((data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0) ||
                    (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43))))
    return PictureType::kTIFF;
  if (size >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6') return PictureType::kPNM;
  return std::nullopt;
}

namespace {

// Refuses content that is not `type`'s: `what` names the file and what
// named its type.
void CheckContent(const std::string& what, PictureType type, const std::uint8_t* data, std::size_t size) {
  if (type == PictureType::kRAW) return;
  const std::optional<PictureType> held = TypeOfContent(data, size);
  if (held == type) return;
  // A damaged BMP is the BMP reader's to describe; one holding another
  // type's picture is refused as every other type is.
  if (type == PictureType::kBMP && !held) return;
  std::string message = what;
  if (held) message += std::string(": it holds a ") + TypeName(*held) + " picture";
  throw rtl::Error(message);
}

}  // namespace

void CheckContentMatches(const std::string& path, PictureType type, const std::uint8_t* data, std::size_t size) {
  CheckContent("The file " + rtl::FileNamePart(path) + " is not a " + TypeName(type) + " picture, as its name says",
               type, data, size);
}

void CheckStreamContentMatches(const std::string& stream, PictureType type, const std::uint8_t* data,
                               std::size_t size) {
  CheckContent("The " + stream + " is not a " + TypeName(type) + " picture, as --from says", type, data, size);
}

std::string NameRefusal(const std::string& path) {
  return "The file " + rtl::FileNamePart(path) +
         " is not a picture the converter reads: its name must end in .bmp, .raw, .png, .jpg, .jpeg, .gif, .webp, "
         ".tif, .tiff, .pbm, .pgm, .ppm or .pnm";
}

void RefuseName(const std::string& path) { throw rtl::Error(NameRefusal(path)); }

}  // namespace conversion

// SPDX-License-Identifier: MIT
#pragma once
// The picture types the converter reads and writes, and the one rule that
// decides a file's type: its name's extension, in any letter case, checked
// against its content for the types whose files say what they are.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace conversion {

// The type codes. BMP 0 and RAW 1 are also the window's type list; the
// others are pictures that a library decodes.
enum class PictureType : int { kBMP = 0, kRAW = 1, kPNG, kJPEG, kGIF, kWebP, kTIFF, kPNM };

// Every type, in the enum's order.
inline constexpr PictureType kPictureTypes[] = {PictureType::kBMP,  PictureType::kRAW, PictureType::kPNG,
                                                PictureType::kJPEG, PictureType::kGIF, PictureType::kWebP,
                                                PictureType::kTIFF, PictureType::kPNM};

// What a picture of `type` is saved as: a RAW file as a BMP, every other
// picture as RAW.
constexpr PictureType TargetOf(PictureType type) {
  return type == PictureType::kRAW ? PictureType::kBMP : PictureType::kRAW;
}

// Whether `type`'s files are decoded by a library rather than by our own
// BMP and RAW readers.
constexpr bool IsLibraryDecoded(PictureType type) { return type != PictureType::kBMP && type != PictureType::kRAW; }

// "BMP", "RAW", "PNG", "JPEG", "GIF", "WebP", "TIFF" or "PNM".
const char* TypeName(PictureType type);
// Every type's name in lower case, as --from takes them: "bmp, raw, ... or
// pnm".
std::string TypeNames();

// The type a file name's extension names, in any letter case (.bmp, .raw,
// .png, .jpg/.jpeg, .gif, .webp, .tif/.tiff, .pbm/.pgm/.ppm/.pnm); nullopt
// for any other name.
std::optional<PictureType> TypeOfName(const std::string& path);

// The type named as `--from` and `--to` take it ("bmp", "png", "jpeg", ...,
// in any letter case); nullopt for anything else.
std::optional<PictureType> TypeNamed(const std::string& name);

// The type whose signature the bytes start with; nullopt when none does
// (a RAW file has no signature).
std::optional<PictureType> TypeOfContent(const std::uint8_t* data, std::size_t size);

// Refuses a file whose content is not the type its name says, naming what
// it holds instead where that is known (a BMP only when it holds another
// type's picture: the BMP reader describes a damaged one).
void CheckContentMatches(const std::string& path, PictureType type, const std::uint8_t* data, std::size_t size);
// The same for the start of a stream (standard input) whose type --from
// gave.
void CheckStreamContentMatches(const std::string& stream, PictureType type, const std::uint8_t* data, std::size_t size);

// The refusal of a file whose name gives no type, and its message.
[[noreturn]] void RefuseName(const std::string& path);
std::string NameRefusal(const std::string& path);

}  // namespace conversion

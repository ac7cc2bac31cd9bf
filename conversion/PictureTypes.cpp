// SPDX-License-Identifier: MIT
#include "conversion/PictureTypes.h"

#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "rtl/Errors.h"
#include "rtl/FileNames.h"
#include "rtl/Listing.h"

namespace conversion {
namespace {

// One table holds each picture type's name, file extensions and signature test, and every lookup
// here reads it. A name or a `--from` word is turned to upper case and matched against the
// extensions; content is matched by running the signature tests in row order. The two content
// checks compare the type a name or option gave with the type the bytes show, and throw an
// rtl::Error when they disagree. The table is constant and no other state is kept, so the
// functions can be called in any order.
bool StartsWith(const std::uint8_t* data, std::size_t size, std::size_t at, const char* text) {
  const std::size_t n = std::strlen(text);
  // The size test must come first, as it keeps memcmp inside the data: "WEBP" at 8 needs 12 bytes,
  // and a shorter file simply does not match.
  return size >= at + n && std::memcmp(data + at, text, n) == 0;
}

// What the converter knows of a type: one row each, in the enum's order
// (the extensions in the order the refusal of other names lists them).
struct TypeRow {
  PictureType type;
  const char* name;
  std::array<const char*, 4> extensions;                      // upper case, without the dot; the unused ones null
  bool (*holds)(const std::uint8_t* data, std::size_t size);  // its signature; null: it has none
};

// A signature with a zero byte cannot go through StartsWith, whose strlen would stop there, so the
// TIFF row compares its bytes one by one.
constexpr std::array kTypeRows{
    TypeRow{PictureType::kBMP,
            "BMP",
            {"BMP"},
            [](const std::uint8_t* d, std::size_t n) { return StartsWith(d, n, 0, "BM"); }},
    TypeRow{PictureType::kRAW, "RAW", {"RAW"}, nullptr},
    TypeRow{PictureType::kPNG,
            "PNG",
            {"PNG"},
            [](const std::uint8_t* d, std::size_t n) { return StartsWith(d, n, 0, "\x89PNG\r\n\x1a\n"); }},
    TypeRow{PictureType::kJPEG,
            "JPEG",
            {"JPG", "JPEG"},
            [](const std::uint8_t* d, std::size_t n) { return StartsWith(d, n, 0, "\xFF\xD8\xFF"); }},
    TypeRow{PictureType::kGIF,
            "GIF",
            {"GIF"},
            [](const std::uint8_t* d, std::size_t n) {
              return StartsWith(d, n, 0, "GIF87a") || StartsWith(d, n, 0, "GIF89a");
            }},
    TypeRow{PictureType::kWebP,
            "WebP",
            {"WEBP"},
            [](const std::uint8_t* d, std::size_t n) {
              // Bytes 4 to 7 hold the RIFF length, which differs from file to file, so they are
              // passed over.
              return StartsWith(d, n, 0, "RIFF") && StartsWith(d, n, 8, "WEBP");
            }},
    // Classic TIFF and BigTIFF, in either byte order.
    TypeRow{PictureType::kTIFF,
            "TIFF",
            {"TIF", "TIFF"},
            [](const std::uint8_t* d, std::size_t n) {
              return n >= 4 && ((d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0) ||
                                (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43)));
            }},
    TypeRow{PictureType::kPNM,
            "PNM",
            {"PBM", "PGM", "PPM", "PNM"},
            [](const std::uint8_t* d, std::size_t n) { return n >= 2 && d[0] == 'P' && d[1] >= '1' && d[1] <= '6'; }},
};

// TypeName uses the enum's value as an index into the table, so a row out of place would give a
// type another's name; checked while compiling, it stops the build instead.
constexpr bool InEnumOrder() {
  for (std::size_t i = 0; i < kTypeRows.size(); ++i)
    if (static_cast<std::size_t>(kTypeRows[i].type) != i || kPictureTypes[i] != kTypeRows[i].type) return false;
  return kTypeRows.size() == std::size(kPictureTypes);
}
static_assert(InEnumOrder(), "one row a type, in the enum's order");

// The cast to unsigned char is needed because toupper is undefined for a negative char, which a
// byte above 127 in a file name can be.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The comparison is exact, so the caller must pass upper case. Null slots are skipped because a
// std::string must not be compared with a null pointer.
std::optional<PictureType> TypeOfExtension(const std::string& upper) {
  for (const TypeRow& row : kTypeRows)
    for (const char* e : row.extensions)
      if (e != nullptr && upper == e) return row.type;
  return std::nullopt;
}

}  // namespace

const char* TypeName(PictureType type) {
  const auto i = static_cast<std::size_t>(type);
  return i < kTypeRows.size() ? kTypeRows[i].name : "?";
}

// TypeNamed searches the extensions, not these names, so each name listed here must also be among
// its row's extensions, as "WebP" is by "WEBP".
std::string TypeNames() {
  return rtl::Listed(
      kTypeRows, [](const TypeRow& row) { return Lower(row.name); }, " or ");
}

std::optional<PictureType> TypeOfName(const std::string& path) {
  const std::string ext = rtl::FileExtension(path);
  // An extension of fewer than two characters has nothing after its dot; ".png" goes on as "PNG".
  if (ext.size() < 2) return std::nullopt;
  return TypeOfExtension(Upper(ext.substr(1)));
}

// Any extension in the table will do: "jpg" gives kJPEG and "ppm" gives kPNM.
std::optional<PictureType> TypeNamed(const std::string& name) {
  if (name.find('.') != std::string::npos) return std::nullopt;
  return TypeOfExtension(Upper(name));
}

std::optional<PictureType> TypeOfContent(const std::uint8_t* data, std::size_t size) {
  for (const TypeRow& row : kTypeRows)
    if (row.holds != nullptr && row.holds(data, size)) return row.type;
  return std::nullopt;
}

namespace {

// Refuses content that is not `type`'s: `what` names the file and what
// named its type.
void CheckContent(const std::string& what, PictureType type, const std::uint8_t* data, std::size_t size) {
  // RAW pixels may happen to begin with another type's signature, such as "BM", so they are
  // accepted whatever they hold.
  if (type == PictureType::kRAW) return;
  const std::optional<PictureType> held = TypeOfContent(data, size);
  if (held == type) return;
  // A damaged BMP is the BMP reader's to describe; one holding another
  // type's picture is refused as every other type is.
  if (type == PictureType::kBMP && !held) return;
  std::string message = what;
  // A JPEG named a.png is refused with "The file a.png is not a PNG picture, as its name says: it
  // holds a JPEG picture"; unknown content ends the message before the colon.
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

// Built from the table, so a new row's extensions appear in the message by themselves.
std::string NameRefusal(const std::string& path) {
  std::vector<std::string> endings;
  for (const TypeRow& row : kTypeRows)
    for (const char* e : row.extensions)
      if (e != nullptr) endings.push_back(Lower(std::string(".") + e));
  return "The file " + rtl::FileNamePart(path) + " is not a picture the converter reads: its name must end in " +
         rtl::Listed(
             endings, [](const std::string& e) { return e; }, " or ");
}

void RefuseName(const std::string& path) { throw rtl::Error(NameRefusal(path)); }

}  // namespace conversion

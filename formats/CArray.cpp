// SPDX-License-Identifier: MIT
#include "formats/CArray.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <iterator>

#include "formats/RowStages.h"

namespace formats {
namespace {

// The cast to unsigned char matters: toupper is undefined for a negative value other than EOF,
// which a plain char beyond ASCII can be.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// The keywords of C99, C11, C23 and C++20 (and GNU C's typeof), and the
// names the header itself uses, which no array may take.
constexpr std::string_view kKeywords[] = {"alignas",
                                          "alignof",
                                          "and",
                                          "and_eq",
                                          "asm",
                                          "auto",
                                          "bitand",
                                          "bitor",
                                          "bool",
                                          "break",
                                          "case",
                                          "catch",
                                          "char",
                                          "char8_t",
                                          "char16_t",
                                          "char32_t",
                                          "class",
                                          "compl",
                                          "concept",
                                          "const",
                                          "consteval",
                                          "constexpr",
                                          "constinit",
                                          "const_cast",
                                          "continue",
                                          "co_await",
                                          "co_return",
                                          "co_yield",
                                          "decltype",
                                          "default",
                                          "delete",
                                          "do",
                                          "double",
                                          "dynamic_cast",
                                          "else",
                                          "enum",
                                          "explicit",
                                          "export",
                                          "extern",
                                          "false",
                                          "float",
                                          "for",
                                          "friend",
                                          "goto",
                                          "if",
                                          "inline",
                                          "int",
                                          "long",
                                          "mutable",
                                          "namespace",
                                          "new",
                                          "noexcept",
                                          "not",
                                          "not_eq",
                                          "nullptr",
                                          "operator",
                                          "or",
                                          "or_eq",
                                          "private",
                                          "protected",
                                          "public",
                                          "register",
                                          "reinterpret_cast",
                                          "requires",
                                          "restrict",
                                          "return",
                                          "short",
                                          "signed",
                                          "sizeof",
                                          "static",
                                          "static_assert",
                                          "static_cast",
                                          "struct",
                                          "switch",
                                          "template",
                                          "this",
                                          "thread_local",
                                          "throw",
                                          "true",
                                          "try",
                                          "typedef",
                                          "typeid",
                                          "typename",
                                          "union",
                                          "unsigned",
                                          "using",
                                          "virtual",
                                          "void",
                                          "volatile",
                                          "wchar_t",
                                          "while",
                                          "xor",
                                          "xor_eq",
                                          "typeof",
                                          "typeof_unqual",
                                          "main"};

// What <stdint.h> names: its types (int8_t, uint_least16_t, intptr_t, ...),
// and the macros made of a type's stem in capitals and a suffix (INT8_MAX,
// UINT16_C, SIZE_MAX, and C23's INT32_WIDTH, ...).
constexpr std::string_view kSizedStems[] = {"int", "uint", "int_least", "uint_least", "int_fast", "uint_fast"};
constexpr std::string_view kBits[] = {"8", "16", "32", "64"};
// These names carry no bit count. Their macros use the same stem in capitals (intptr_t,
// INTPTR_MAX), so both checks below read this table.
constexpr std::string_view kOtherTypeStems[] = {"intptr", "uintptr", "intmax", "uintmax"};
// Only the macro check reads these stems: their types, such as size_t and wchar_t, do not take
// their names from <stdint.h>.
constexpr std::string_view kOtherMacroStems[] = {"PTRDIFF", "SIG_ATOMIC", "SIZE", "WCHAR", "WINT"};
constexpr std::string_view kMacroSuffixes[] = {"_MIN", "_MAX", "_WIDTH", "_C"};

// Whether `upper`, in capitals, is the stem of <stdint.h>'s macros.
bool IsStdintMacroStem(std::string_view upper) {
  // Joins each stem with each bit count, so "uint_least" and "16" match UINT_LEAST16.
  for (const std::string_view sized : kSizedStems)
    for (const std::string_view bits : kBits)
      if (upper == Upper(std::string(sized) + std::string(bits))) return true;
  for (const std::string_view other : kOtherTypeStems)
    if (upper == Upper(other)) return true;
  return std::find(std::begin(kOtherMacroStems), std::end(kOtherMacroStems), upper) != std::end(kOtherMacroStems);
}

// Whether `name` is a type or a macro of <stdint.h>.
bool IsStdintName(std::string_view name) {
  for (const std::string_view sized : kSizedStems)
    for (const std::string_view bits : kBits)
      if (name == std::string(sized) + std::string(bits) + "_t") return true;
  for (const std::string_view other : kOtherTypeStems)
    if (name == std::string(other) + "_t") return true;
  // Cuts a known suffix off and looks the rest up as a stem: INT8_MAX leaves INT8. The size test
  // comes first so that the subtraction cannot wrap and the stem is never empty. The rest is not
  // put in capitals, so int8_max is no macro here.
  for (const std::string_view suffix : kMacroSuffixes)
    if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix &&
        IsStdintMacroStem(name.substr(0, name.size() - suffix.size())))
      return true;
  return false;
}

// Long enough for any file's stem that a header is named after.
constexpr std::size_t kMaxNameLength = 200;

// isalnum follows the current locale, which may count bytes beyond ASCII as letters. Both callers
// therefore deal with bytes from 0x80 up themselves.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

}  // namespace

// Refuses on the first rule broken. The test for an empty name has to lead, since name[0] and
// name.back() need a character. The last test is made on the name in capitals because the header
// adds its own suffixes to that: an array called "size" would define SIZE_WIDTH, so it is refused
// although "size" itself is no <stdint.h> name.
bool IsArrayName(std::string_view name) {
  // C++ reserves every name with two underscores together, and the macros
  // add one after the name.
  if (name.empty() || name.size() > kMaxNameLength || name[0] == '_' || name.back() == '_' ||
      name.find("__") != std::string_view::npos || std::isdigit(static_cast<unsigned char>(name[0])) != 0)
    return false;
  if (!std::all_of(name.begin(), name.end(),
                   [](char c) { return IsWordChar(c) && static_cast<unsigned char>(c) < 0x80; }))
    return false;
  // The comparison heeds case, as C does: "int" is refused, "Int" passes.
  if (std::find(std::begin(kKeywords), std::end(kKeywords), name) != std::end(kKeywords)) return false;
  // Neither the array nor the header's macros (NAME_WIDTH above all) may
  // be one of <stdint.h>'s, which the header includes.
  return !IsStdintName(name) && !IsStdintMacroStem(Upper(name));
}

// Maps the stem byte by byte, trims it, and adds the prefix only if the result fails IsArrayName.
// "2-up" becomes "2_up", which starts with a digit, and so ends as "image_2_up".
std::string ArrayNameFor(std::string_view stem) {
  const std::string_view prefix = "image_";
  std::string name;
  constexpr char kHex[] = "0123456789abcdef";
  bool inHex = false;  // within a run of bytes beyond ASCII, written as "x" and their hex digits
  // A byte can grow to two hex digits, so only the first (200 - 6) / 2 = 97 bytes are taken. This
  // keeps the name within its limit even with the prefix, but for the one character that the
  // resize below removes.
  for (const char c : stem.substr(0, (kMaxNameLength - prefix.size()) / 2)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      // Kept, so that names that differ only there stay apart (é-logo, logo).
      if (!inHex) name += 'x';
      // High half first: the byte 0xC3 gives "c3".
      name += kHex[byte >> 4];
      name += kHex[byte & 0xF];
      inHex = true;
      continue;
    }
    // An ASCII byte ends the run, so the next byte beyond ASCII starts with its own 'x'.
    inHex = false;
    const char kept = IsWordChar(c) ? c : '_';
    // In "a - b" the space, the dash and the second space all map to '_', but only the first is
    // added, giving "a_b".
    if (kept != '_' || (!name.empty() && name.back() != '_')) name += kept;  // no underscores together, none first
  }
  // 97 bytes beyond ASCII in one run give an 'x' and 194 digits, 195 characters in all. Cutting to
  // 194 leaves room for the six of the prefix.
  if (name.size() > kMaxNameLength - prefix.size()) name.resize(kMaxNameLength - prefix.size());
  while (!name.empty() && name.back() == '_') name.pop_back();
  // A stem such as "---" leaves nothing, and takes "image" without the underscore that may not
  // come last. Otherwise the prefix goes in front ("int" gives "image_int"); the name no longer
  // starts with an underscore, so the join makes no pair.
  if (!IsArrayName(name)) name.insert(0, name.empty() ? "image" : prefix);
  return name;
}

std::string MacroNameOf(std::string_view name) { return Upper(name); }

namespace {

// `value`'s last `digits` hex digits, in small letters (the arrays') or
// capitals (the comments', as --formats prints them).
std::string Hex(std::uint32_t value, unsigned digits, bool capitals = false) {
  const char* hex = capitals ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text(digits, '0');
  for (unsigned i = 0; i < digits; ++i) text[digits - 1 - i] = hex[(value >> (4 * i)) & 0xF];
  return text;
}

// The macros a firmware's drawing code sizes the bytes by: the format's
// name (_LAYOUT's twin, which headers made before it already carry), the
// bytes of a row (of a page row, in pages; of the colour plane's, in
// planes) and of the whole array.
std::string FormatMacros(const std::string& macro, const CPicture& p) {
  const PixelFormat& format = FormatOf(p.layout);
  const std::size_t stride = format.Stride(static_cast<std::size_t>(p.width));
  return "#define " + macro + "_WIDTH " + std::to_string(p.width) + "\n#define " + macro + "_HEIGHT " +
         std::to_string(p.height) + "\n#define " + macro + "_LAYOUT \"" + format.name + "\"\n#define " + macro +
         "_FORMAT \"" + format.name + "\"\n#define " + macro + "_STRIDE " + std::to_string(stride) + "\n#define " +
         macro + "_DATA_SIZE " + std::to_string(p.size) + "\n";
}

// What makes the Arduino attributes mean flash wherever the header is
// included: on AVR boards its PROGMEM (from <avr/pgmspace.h>, not always
// included before a header), u8g2's U8X8_PROGMEM as PROGMEM where u8g2's
// header has not named it; elsewhere (where data is in flash anyway, and
// on the build's host) nothing.
std::string AttributePrologue(const std::string& attribute) {
  if (attribute != "PROGMEM" && attribute != "U8X8_PROGMEM") return {};
  std::string text = "#if defined(__AVR__)\n#include <avr/pgmspace.h>\n#endif\n";
  if (attribute == "U8X8_PROGMEM")
    text += "#if !defined(U8X8_PROGMEM) && defined(__AVR__)\n#define U8X8_PROGMEM PROGMEM\n#endif\n";
  return text + "#ifndef " + attribute + "\n#define " + attribute + "\n#endif\n\n";
}

std::string Declarator(const std::string& type, const CPicture& p, std::size_t elements) {
  return "static const " + type + " " + p.name + "[" + std::to_string(elements) + "]" +
         (p.attribute.empty() ? "" : " " + p.attribute) + " = {\n";
}

std::string Opening(const CPicture& p, const std::string& what) {
  return "/* A " + std::to_string(p.width) + " x " + std::to_string(p.height) + " picture, " + FormatOf(p.layout).name +
         ": " + std::to_string(p.size) + " bytes, " + what + ". Made by pixolet-convert. */\n";
}

}  // namespace

std::string RedPixelComment(RAWLayout layout) {
  std::string bytes;
  for (const std::uint8_t b : RedPixelBytes(layout)) {
    if (!bytes.empty()) bytes += ' ';
    bytes += Hex(b, 2, true);
  }
  const char* what = FormatOf(layout).Indexed() ? "its palette entry and index" : "its bytes";
  return "/* One pure red pixel in " + std::string(FormatOf(layout).name) + ", " + what + ": " + bytes + ". */\n";
}

namespace {

// A header of the bytes as `elements` of `type`: what they are (`what`),
// the red pixel's bytes, its guard, the macros and the declarator.
CText Header(const CPicture& p, const std::string& what, const std::string& type, std::size_t elements) {
  const std::string macro = MacroNameOf(p.name);
  return {Opening(p, what) + RedPixelComment(p.layout) + "#ifndef " + macro + "_H\n#define " + macro +
              "_H\n\n#include <stdint.h>\n\n" + AttributePrologue(p.attribute) + FormatMacros(macro, p) + "\n" +
              Declarator(type, p, elements),
          "};\n\n#endif\n"};
}

}  // namespace

CText HeaderText(const CPicture& p) { return Header(p, "those of its RAW file", "uint8_t", p.size); }

CText WordsText(const CPicture& p) {
  const PixelFormat& format = FormatOf(p.layout);
  const unsigned bytes = format.bits / 8;
  CText text = Header(p,
                      "those of its RAW file as " + std::to_string(format.bits) +
                          "-bit words, each a pixel's value (its bytes in the file's order read as one number)",
                      bytes == 2 ? "uint16_t" : "uint32_t", p.size / bytes);
  text.wordBytes = bytes;
  text.bigEndian = format.bigEndian;
  return text;
}

CText XbmText(const CPicture& p) {
  return {AttributePrologue(p.attribute) + "#define " + p.name + "_width " + std::to_string(p.width) + "\n#define " +
              p.name + "_height " + std::to_string(p.height) + "\nstatic " + (p.attribute.empty() ? "" : "const ") +
              "unsigned char " + p.name + "_bits[]" + (p.attribute.empty() ? "" : " " + p.attribute) + " = {\n",
          "};\n"};
}

CArrayWriter::CArrayWriter(CText text, std::size_t size, rtl::ByteSink& out)
    : out_(out), shape_(std::move(text)), elements_(size / shape_.wordBytes) {
  text_ = shape_.before;
}

CArrayWriter::CArrayWriter(std::size_t size, std::int32_t width, std::int32_t height, RAWLayout layout,
                           const std::string& name, rtl::ByteSink& out)
    : CArrayWriter(HeaderText({size, width, height, layout, name, ""}), size, out) {}

void CArrayWriter::Element(std::uint32_t value) {
  // Lines of 16 bytes, 12 16-bit words or 8 32-bit words, written a block
  // of lines at a time.
  const std::size_t perLine = shape_.wordBytes == 1 ? 16 : shape_.wordBytes == 2 ? 12 : 8;
  if (at_ % perLine == 0) text_ += "   ";
  text_ += " 0x" + Hex(value, 2 * shape_.wordBytes) + ",";
  if (at_ % perLine == perLine - 1 || at_ + 1 == elements_) {
    text_ += '\n';
    WriteFullBlock();
  }
  ++at_;
}

void CArrayWriter::WriteFullBlock() {
  if (text_.size() < (1u << 20)) return;
  out_.BlockWrite(text_.data(), text_.size());
  text_.clear();
}

void CArrayWriter::Bytes(const std::uint8_t* raw, std::size_t count) {
  if (shape_.wordBytes == 1) {
    // Whole lines of 16 from a table of each byte's text: a byte at a time
    // took five times as long as the RAW file's conversion.
    static const std::array<std::array<char, 6>, 256> kByteText = [] {
      std::array<std::array<char, 6>, 256> t{};
      constexpr char kHex[] = "0123456789abcdef";
      for (std::size_t b = 0; b < 256; ++b) t[b] = {' ', '0', 'x', kHex[b >> 4], kHex[b & 0xF], ','};
      return t;
    }();
    constexpr std::size_t kPerLine = 16;
    std::size_t k = 0;
    while (k < count) {
      if (at_ % kPerLine == 0 && count - k >= kPerLine && elements_ - at_ >= kPerLine) {
        char line[3 + 6 * kPerLine + 1];
        std::fill_n(line, 3, ' ');
        for (std::size_t i = 0; i < kPerLine; ++i) std::memcpy(line + 3 + 6 * i, kByteText[raw[k + i]].data(), 6);
        line[sizeof line - 1] = '\n';
        text_.append(line, sizeof line);
        at_ += kPerLine;
        k += kPerLine;
        WriteFullBlock();
        continue;
      }
      Element(raw[k++]);
    }
    return;
  }
  for (std::size_t k = 0; k < count; ++k) {
    const unsigned at = pendingBytes_++;
    pending_ |= std::uint32_t{raw[k]} << (8 * (shape_.bigEndian ? shape_.wordBytes - 1 - at : at));
    if (pendingBytes_ == shape_.wordBytes) {
      Element(pending_);
      pending_ = 0;
      pendingBytes_ = 0;
    }
  }
}

void CArrayWriter::Finish() {
  text_ += shape_.after;
  out_.BlockWrite(text_.data(), text_.size());
  text_.clear();
}

void WriteCArray(const std::uint8_t* raw, std::size_t size, std::int32_t width, std::int32_t height, RAWLayout layout,
                 const std::string& name, rtl::ByteSink& out) {
  // The same `size` goes to the constructor and to Bytes, so the declared length and the values
  // written agree.
  CArrayWriter writer(size, width, height, layout, name, out);
  writer.Bytes(raw, size);
  writer.Finish();
}

}  // namespace formats

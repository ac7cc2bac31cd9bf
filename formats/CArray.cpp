// SPDX-License-Identifier: MIT
#include "formats/CArray.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace formats {
namespace {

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
constexpr std::string_view kOtherTypeStems[] = {"intptr", "uintptr", "intmax", "uintmax"};
constexpr std::string_view kOtherMacroStems[] = {"PTRDIFF", "SIG_ATOMIC", "SIZE", "WCHAR", "WINT"};
constexpr std::string_view kMacroSuffixes[] = {"_MIN", "_MAX", "_WIDTH", "_C"};

// Whether `upper`, in capitals, is the stem of <stdint.h>'s macros.
bool IsStdintMacroStem(std::string_view upper) {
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
  for (const std::string_view suffix : kMacroSuffixes)
    if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix &&
        IsStdintMacroStem(name.substr(0, name.size() - suffix.size())))
      return true;
  return false;
}

// Long enough for any file's stem that a header is named after.
constexpr std::size_t kMaxNameLength = 200;

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

}  // namespace

bool IsArrayName(std::string_view name) {
  // C++ reserves every name with two underscores together, and the macros
  // add one after the name.
  if (name.empty() || name.size() > kMaxNameLength || name[0] == '_' || name.back() == '_' ||
      name.find("__") != std::string_view::npos || std::isdigit(static_cast<unsigned char>(name[0])) != 0)
    return false;
  if (!std::all_of(name.begin(), name.end(),
                   [](char c) { return IsWordChar(c) && static_cast<unsigned char>(c) < 0x80; }))
    return false;
  if (std::find(std::begin(kKeywords), std::end(kKeywords), name) != std::end(kKeywords)) return false;
  // Neither the array nor the header's macros (NAME_WIDTH above all) may
  // be one of <stdint.h>'s, which the header includes.
  return !IsStdintName(name) && !IsStdintMacroStem(Upper(name));
}

std::string ArrayNameFor(std::string_view stem) {
  const std::string_view prefix = "image_";
  std::string name;
  constexpr char kHex[] = "0123456789abcdef";
  bool inHex = false;  // within a run of bytes beyond ASCII, written as "x" and their hex digits
  for (const char c : stem.substr(0, (kMaxNameLength - prefix.size()) / 2)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      // Kept, so that names that differ only there stay apart (é-logo, logo).
      if (!inHex) name += 'x';
      name += kHex[byte >> 4];
      name += kHex[byte & 0xF];
      inHex = true;
      continue;
    }
    inHex = false;
    const char kept = IsWordChar(c) ? c : '_';
    if (kept != '_' || (!name.empty() && name.back() != '_')) name += kept;  // no underscores together, none first
  }
  if (name.size() > kMaxNameLength - prefix.size()) name.resize(kMaxNameLength - prefix.size());
  while (!name.empty() && name.back() == '_') name.pop_back();
  if (!IsArrayName(name)) name.insert(0, name.empty() ? "image" : prefix);
  return name;
}

std::string MacroNameOf(std::string_view name) { return Upper(name); }

namespace {

// The macros a firmware's drawing code sizes the bytes by: the format's
// name (_LAYOUT's twin, which headers made before it already carry), the
// bytes of a row (of a page row, in pages) and of the whole array.
std::string FormatMacros(const std::string& macro, RAWLayout layout, std::int32_t width, std::size_t size) {
  const PixelFormat& format = FormatOf(layout);
  const std::size_t stride = format.Stride(static_cast<std::size_t>(width));
  return "#define " + macro + "_FORMAT \"" + format.name + "\"\n#define " + macro + "_STRIDE " +
         std::to_string(stride) + "\n#define " + macro + "_DATA_SIZE " + std::to_string(size) + "\n";
}

}  // namespace

CArrayWriter::CArrayWriter(std::size_t size, std::int32_t width, std::int32_t height, RAWLayout layout,
                           const std::string& name, rtl::ByteSink& out)
    : out_(out), size_(size) {
  const std::string macro = MacroNameOf(name);
  text_ = "/* A " + std::to_string(width) + " x " + std::to_string(height) + " picture, " + RAWLayoutName(layout) +
          ": " + std::to_string(size) +
          " bytes, those of its RAW file. Made by pixolet-convert. */\n"
          "#ifndef " +
          macro + "_H\n#define " + macro +
          "_H\n\n#include <stdint.h>\n\n"
          "#define " +
          macro + "_WIDTH " + std::to_string(width) + "\n#define " + macro + "_HEIGHT " + std::to_string(height) +
          "\n#define " + macro + "_LAYOUT \"" + RAWLayoutName(layout) + "\"\n" +
          FormatMacros(macro, layout, width, size) + "\nstatic const uint8_t " + name + "[" + std::to_string(size) +
          "] = {\n";
}

void CArrayWriter::Bytes(const std::uint8_t* raw, std::size_t count) {
  // The bytes in lines of 16, written a block of lines at a time.
  constexpr std::size_t kPerLine = 16;
  constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t k = 0; k < count; ++k, ++at_) {
    if (at_ % kPerLine == 0) text_ += "   ";
    const char hex[] = {' ', '0', 'x', kHex[raw[k] >> 4], kHex[raw[k] & 0xF], ','};
    text_.append(hex, sizeof hex);
    if (at_ % kPerLine == kPerLine - 1 || at_ + 1 == size_) {
      text_ += '\n';
      if (text_.size() >= (1u << 20)) {
        out_.BlockWrite(text_.data(), text_.size());
        text_.clear();
      }
    }
  }
}

void CArrayWriter::Finish() {
  text_ += "};\n\n#endif\n";
  out_.BlockWrite(text_.data(), text_.size());
  text_.clear();
}

void WriteCArray(const std::uint8_t* raw, std::size_t size, std::int32_t width, std::int32_t height, RAWLayout layout,
                 const std::string& name, rtl::ByteSink& out) {
  CArrayWriter writer(size, width, height, layout, name, out);
  writer.Bytes(raw, size);
  writer.Finish();
}

}  // namespace formats

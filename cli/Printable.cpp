// SPDX-License-Identifier: MIT
#include "cli/Printable.h"

#include <cstdio>

namespace cli {
namespace {

// On Windows a backslash separates names, and no name holds a control
// character: a backslash there stands for itself.
#ifdef _WIN32
constexpr bool kBackslashSeparates = true;
#else
constexpr bool kBackslashSeparates = false;
#endif

void Escape(std::string& out, unsigned char c) {
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02x", c);
  out += hex;
}

// The length of the well-formed UTF-8 sequence at `at` and the character it
// encodes; 0 when the bytes there are not one.
std::size_t Utf8At(std::string_view text, std::size_t at, char32_t& cp) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char c = byte(k);
    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return 0;
    cp = cp << 6 | (c & 0x3F);
  }
  return length;
}

// Characters that change how a terminal shows what follows them: the C1
// controls (CSI, U+009B, among them starts an escape sequence) and the
// bidirectional embeddings, overrides and isolates, which reorder the rest
// of the line.
bool Controls(char32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\t') {
      out += "\\t";
      continue;
    }
    if (c == '\r') {
      out += "\\r";
      continue;
    }
    if (c == '\\' && !kBackslashSeparates) {
      out += "\\\\";
      continue;
    }
    char32_t cp = 0;
    if (const std::size_t length = c >= 0x80 ? Utf8At(text, i, cp) : 0; length != 0) {
      for (std::size_t k = 0; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if (Controls(cp))
          Escape(out, b);
        else
          out += static_cast<char>(b);
      }
      i += length - 1;
      continue;
    }
    // C0 and DEL; and a byte outside any UTF-8 character from 0x80 to
    // 0x9F, which a terminal of 8-bit characters reads as a C1 control.
    if (c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f))
      Escape(out, c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

}  // namespace cli

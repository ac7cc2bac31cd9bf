// SPDX-License-Identifier: MIT
#pragma once
// libpng's error and warning hooks for the PNG reader and writer: an error's
// text is kept for the refusal and libpng jumps back to its caller's jump
// point; warnings are not printed.

#include <png.h>

#include <cstdio>
#include <cstring>

namespace conversion::codecs {

// The error pointer handed to libpng.
struct PngMessage {
  char text[256] = "damaged";
  bool overLimit = false;  // the header's size passed the user limits (a warning before the error)
};

[[noreturn]] inline void KeepPngError(png_structp png, png_const_charp message) {
  auto* kept = static_cast<PngMessage*>(png_get_error_ptr(png));
  std::snprintf(kept->text, sizeof kept->text, "%s", message);
  png_longjmp(png, 1);
}

inline void DropPngWarning(png_structp, png_const_charp) {}

// Drops warnings but the one that says the header's size passes the user
// limits: the error that follows it says only "Invalid IHDR data".
inline void NotePngLimitWarning(png_structp png, png_const_charp message) {
  if (std::strstr(message, "exceeds user limit") != nullptr)
    static_cast<PngMessage*>(png_get_error_ptr(png))->overLimit = true;
}

}  // namespace conversion::codecs

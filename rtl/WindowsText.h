// SPDX-License-Identifier: MIT
#pragma once
// Windows takes and gives names in UTF-16; the program holds them in UTF-8,
// as its command line and messages do. Windows only.

#include <string>

namespace rtl::win {

// UTF-8 to UTF-16; bytes that are not UTF-8 become U+FFFD.
std::wstring Wide(const std::string& text);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Narrow(const std::wstring& text);
std::string Narrow(const wchar_t* text);

// A path as the system's file calls take it: in UTF-16, and in the "\\?\"
// form where a full path is too long for the plain one (260 characters).
std::wstring SystemPath(const std::string& path);

}  // namespace rtl::win

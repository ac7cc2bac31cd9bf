// SPDX-License-Identifier: MIT
#include "rtl/WindowsText.h"

#include <windows.h>

#include <climits>
#include <cwchar>

#include "rtl/Errors.h"

namespace rtl::win {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  if (text.size() > INT_MAX) throw OutOfMemory();
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  if (text.size() > INT_MAX / 3) throw OutOfMemory();
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::string Narrow(const wchar_t* text) { return Narrow(std::wstring(text)); }

std::wstring SystemPath(const std::string& path) {
  std::wstring wide = Wide(path);
  // The long form is taken as it stands: only '\\' separates, and "." and
  // ".." are names. Shorter paths, and relative ones, are left to the system.
  constexpr std::size_t kPlainLimit = MAX_PATH - 12;  // a folder's name leaves room for an 8.3 name
  const bool full = wide.size() >= 3 && wide[1] == L':' && (wide[2] == L'\\' || wide[2] == L'/');
  if (wide.size() < kPlainLimit || !full) return wide;
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  if (wide.find(L"\\.\\") != std::wstring::npos || wide.find(L"\\..\\") != std::wstring::npos) return wide;
  return L"\\\\?\\" + wide;
}

}  // namespace rtl::win

// SPDX-License-Identifier: MIT
// The calls of System.h on Windows.
#include <windows.h>
// After windows.h, which they need.
#include <bcrypt.h>
#include <io.h>

#include <cerrno>

#include <string>

#include "rtl/System.h"
#include "rtl/WindowsText.h"

namespace rtl::sys {
namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

std::uint64_t Joined(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }

}  // namespace

std::string ErrorText(int err) {
  wchar_t* text = nullptr;
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(err), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) return "error " + std::to_string(err);
  std::string words = win::Narrow(std::wstring(text, n));
  ::LocalFree(text);
  // The system's texts end in a full stop and a line break.
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.' || words.back() == ' '))
    words.pop_back();
  return words;
}

// A folder is opened too, to be looked at.
std::optional<PathFacts> FactsOf(const std::string& path) {
  const HANDLE h =
      ::CreateFileW(win::SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool read = ::GetFileInformationByHandle(h, &info) != 0;
  ::CloseHandle(h);
  if (!read) return std::nullopt;
  return PathFacts{info.dwVolumeSerialNumber, Joined(info.nFileIndexHigh, info.nFileIndexLow),
                   (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

std::uint64_t DeviceOf(int fd) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(HandleOf(fd), &info) != 0 ? info.dwVolumeSerialNumber : 0;
}

bool IsTerminal(int fd) {
  DWORD mode = 0;
  return ::GetConsoleMode(HandleOf(fd), &mode) != 0;
}

// Windows cannot hold Ctrl+C back for later: the process ignores it
// meanwhile (Ctrl+Break still ends it, and the system then removes the
// contents not yet named).
InterruptsHeld::InterruptsHeld() : saved_{} { ::SetConsoleCtrlHandler(nullptr, TRUE); }
InterruptsHeld::~InterruptsHeld() { ::SetConsoleCtrlHandler(nullptr, FALSE); }

// Committed pages are zero and made as they are first touched.
void* MapFresh(std::size_t size, bool) {
  return ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void UnmapFresh(void* area, std::size_t) noexcept { ::VirtualFree(area, 0, MEM_RELEASE); }

void ForgetPages(void* area, std::size_t size) noexcept { ::VirtualAlloc(area, size, MEM_RESET, PAGE_READWRITE); }

std::ptrdiff_t ReadHeldAt(int, void*, std::size_t, std::int64_t) {
  errno = EOPNOTSUPP;
  return -1;
}

void KeepFreedMemory(std::size_t, std::size_t) {}

// The C library's table of descriptors, which hold the files' handles, has
// this many places and cannot grow.
std::size_t RaiseOpenFileLimit(std::size_t) { return 2048; }

bool RandomBytes(void* buffer, std::size_t count) {
  return count <= ULONG_MAX &&
         BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(count),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace rtl::sys

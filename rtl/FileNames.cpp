// SPDX-License-Identifier: MIT
#include "rtl/FileNames.h"

namespace rtl {
namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "/\\";

// The length of the drive ("C:") a path starts with, or 0.
std::size_t DriveLength(std::string_view path) {
  // The size is tested first so that path[1] exists. Only ASCII letters count: "1:x" has no drive.
  const bool letter = path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return letter && path[1] == ':' ? 2 : 0;
}
#else
constexpr std::string_view kSeparators = "/";

std::size_t DriveLength(std::string_view) { return 0; }
#endif

std::size_t LastSeparator(std::string_view path) { return path.find_last_of(kSeparators); }

std::size_t NameStart(std::string_view path) {
  const std::size_t separator = LastSeparator(path);
  // "dir/a.bmp" gives 4 and, on Windows, "C:a.bmp" gives 2. A path ending in a separator gives its
  // own length, so its name is empty.
  return separator == std::string_view::npos ? DriveLength(path) : separator + 1;
}

// Position of the extension's dot, or npos when the name part has none.
std::size_t ExtensionDot(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  // A dot in a folder's name is no extension: in "a.b/c" the dot is at 1 but the name starts at 4.
  // A leading dot does count, so ".bmp" is all extension.
  if (dot == std::string_view::npos || dot < NameStart(path)) return std::string_view::npos;
  return dot;
}

}  // namespace

std::string FileNamePart(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string FolderPart(std::string_view path) {
  const std::size_t drive = DriveLength(path);
  const std::size_t separator = LastSeparator(path);
  if (separator == std::string_view::npos) return std::string(path.substr(0, drive)) + ".";
  // The root folder keeps its separator: "/" and "C:\" are folders, "C:" is not.
  return std::string(path.substr(0, separator == drive ? separator + 1 : separator));
}

bool HasFolderPart(std::string_view path) {
  return LastSeparator(path) != std::string_view::npos || DriveLength(path) > 0;
}

std::string AsFolderName(std::string_view folder) {
  std::string shown(folder);
  // An empty folder also has a drive length equal to its size, 0, so it is excluded here and gets
  // a separator like other names.
  const bool drive = DriveLength(folder) == folder.size() && !folder.empty();
  if (!drive && (shown.empty() || kSeparators.find(shown.back()) == std::string_view::npos))
    shown += kSeparators.back();
  return shown;
}

// A folder that already ends in a separator gets no second one: "/" and "a" give "/a".
std::string JoinPath(std::string_view folder, std::string_view name) { return AsFolderName(folder) += name; }

std::string FileExtension(std::string_view path) {
  const std::size_t dot = ExtensionDot(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string ReplaceExtension(std::string_view path, std::string_view ext) {
  const std::size_t dot = ExtensionDot(path);
  // Only the last extension goes, and `ext` must bring its own dot: "a.tar.gz" with ".bmp" becomes
  // "a.tar.bmp".
  std::string result(path.substr(0, dot == std::string_view::npos ? path.size() : dot));
  result += ext;
  return result;
}

}  // namespace rtl

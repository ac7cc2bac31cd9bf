// SPDX-License-Identifier: MIT
#pragma once
// File-name routines on '/'-separated paths.

#include <string>
#include <string_view>

namespace rtl {

// The name part of a path: everything after the last '/'.
std::string FileNamePart(std::string_view path);

// The folder part of a path: everything before the last '/', "/" for a name
// in the root folder, "." for a name without any folder.
std::string FolderPart(std::string_view path);

// The extension: from the last dot of the name part on, dot included; empty
// when the name part has no dot.
std::string FileExtension(std::string_view path);

// The path with its extension replaced by `ext` (appended when it has none).
std::string ReplaceExtension(std::string_view path, std::string_view ext);

}  // namespace rtl

// SPDX-License-Identifier: MIT
#pragma once
// File-name routines. Names are separated by '/'; on Windows by '\' too,
// and a name may start with a drive ("C:").

#include <string>
#include <string_view>

namespace rtl {

// The name part of a path: everything after the last separator (and the
// drive).
std::string FileNamePart(std::string_view path);

// The folder part of a path: everything before the last separator, the
// root folder itself ("/", "C:\") for a name in it, "." for a name without
// any folder ("C:." for a name on a drive without a folder).
std::string FolderPart(std::string_view path);

// Whether the path names a folder, or a drive, before its name.
bool HasFolderPart(std::string_view path);

// A folder as messages show it: ending in a separator ('\' on Windows; a
// drive alone, "C:", is left as it is).
std::string AsFolderName(std::string_view folder);

// The path of `name` in `folder`.
std::string JoinPath(std::string_view folder, std::string_view name);

// The extension: from the last dot of the name part on, dot included; empty
// when the name part has no dot.
std::string FileExtension(std::string_view path);

// The path with its extension replaced by `ext` (appended when it has none).
std::string ReplaceExtension(std::string_view path, std::string_view ext);

}  // namespace rtl

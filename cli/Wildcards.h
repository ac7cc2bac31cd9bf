// SPDX-License-Identifier: MIT
#pragma once
// File arguments with wildcards, for Windows: cmd and PowerShell hand a
// program `*.bmp` as it was typed, and Windows programs expand it
// themselves. Each file argument holding `*` or `?` in its last part
// becomes the files of its folder whose names match it, in name order
// (letter case aside, as Windows compares names); one that matches nothing
// stays as it is, to be refused naming it. Option values (`-o`, `-d`, ...)
// are not expanded; after `--` every argument is a file.

#include <functional>
#include <string>
#include <vector>

namespace cli {

// The names of the files (not folders) in `folder` ("" for the current
// one), in any order.
using FolderLister = std::function<std::vector<std::string>(const std::string& folder)>;

// `args` (without the program's name) with their wildcards expanded.
std::vector<std::string> ExpandWildcards(const std::vector<std::string>& args, const FolderLister& list);

// Whether `name` matches `pattern` (`*` any run of characters, `?` any one
// character), letter case aside (ASCII letters).
bool MatchesWildcard(const std::string& pattern, const std::string& name);

}  // namespace cli

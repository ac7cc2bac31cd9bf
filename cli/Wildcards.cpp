// SPDX-License-Identifier: MIT
#include "cli/Wildcards.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

#include "cli/Options.h"

namespace cli {
namespace {

// Expands file arguments holding * or ? into the names they match, leaving options and their
// values as typed. ExpandWildcards walks the arguments in order, splits each file argument into
// folder and pattern, asks the caller's lister for that folder's names and keeps those
// MatchesWildcard accepts. Matching and sorting share one case folding, a byte at a time.
char Folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string FoldedName(const std::string& s) {
  std::string f = s;
  std::transform(f.begin(), f.end(), f.begin(), Folded);
  return f;
}

}  // namespace

bool MatchesWildcard(const std::string& pattern, const std::string& name) {
  // Greedy matching with one step back to the last '*': linear for the
  // patterns people type.
  std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Folded(pattern[p]) == Folded(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      // Lets the last '*' take one more character and retries from there: with "*ab" and "aab",
      // 'b' fails against the second 'a', so matching resumes at that 'a' and succeeds.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& args, const FolderLister& list) {
  std::vector<std::string> out;
  bool onlyFiles = false, value = false;
  for (const std::string& arg : args) {
    const bool option = !onlyFiles && arg.size() > 1 && arg[0] == '-';
    if (value || option || arg == "-") {
      value = option && std::find(std::begin(kOptionsWithValues), std::end(kOptionsWithValues), arg) !=
                            std::end(kOptionsWithValues);
      if (option && arg == "--") onlyFiles = true;
      out.push_back(arg);
      continue;
    }
    const std::size_t cut = arg.find_last_of("\\/:");
    const std::string folder = cut == std::string::npos ? std::string() : arg.substr(0, cut + 1);
    const std::string pattern = cut == std::string::npos ? arg : arg.substr(cut + 1);
    if (pattern.find_first_of("*?") == std::string::npos || folder.find_first_of("*?") != std::string::npos) {
      out.push_back(arg);
      continue;
    }
    std::vector<std::string> names;
    for (const std::string& name : list(folder))
      if (MatchesWildcard(pattern, name)) names.push_back(name);
    // A pattern that matches nothing is passed on as typed, not dropped.
    if (names.empty()) {
      out.push_back(arg);
      continue;
    }
    // Names equal but for case are ordered by their exact bytes, so the result does not depend on
    // the lister's order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      const std::string fa = FoldedName(a), fb = FoldedName(b);
      return fa != fb ? fa < fb : a < b;
    });
    for (const std::string& name : names) out.push_back(folder + name);
  }
  return out;
}

}  // namespace cli

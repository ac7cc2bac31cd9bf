// SPDX-License-Identifier: MIT
#include "cli/Depfile.h"

#include "cli/Options.h"
#include "rtl/Errors.h"
#include "rtl/ReplacingFile.h"

namespace cli {
namespace {

std::string Escaped(const std::string& name) {
  std::string text;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // Make has no way to name a file with a line break in it.
    if (c == '\n' || c == '\r')
      throw rtl::Error("The file " + name + " cannot be named in a Make rule: it holds a line break");
    if (c == ' ' || c == '#') {
      // The backslashes before it doubled, then its own.
      for (std::size_t k = i; k > 0 && name[k - 1] == '\\'; --k) text += '\\';
      text += '\\';
    }
    if (c == '$') text += '$';
    text += c;
  }
  return text;
}

}  // namespace

std::string DependencyRules(const std::vector<Outcome>& outcomes) {
  std::string rules;
  for (const Outcome& o : outcomes) {
    if (!o.error.empty() || o.output.empty() || o.output == kStandardStream || o.input == kStandardStream) continue;
    rules += Escaped(o.output) + ": " + Escaped(o.input) + "\n";
  }
  return rules;
}

void WriteDependencyRules(const std::string& path, const std::vector<Outcome>& outcomes) {
  const std::string rules = DependencyRules(outcomes);
  rtl::ReplacingFile file(path);
  file.Out().BlockWrite(rules.data(), rules.size());
  file.Commit();
}

}  // namespace cli

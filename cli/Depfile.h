// SPDX-License-Identifier: MIT
#pragma once
// The Make rules a build reads to convert a picture again when it changes
// (--depfile): each output written, and its input.

#include <string>
#include <vector>

#include "cli/Batch.h"

namespace cli {

// The rules, one a written output ("out.h: in.png"), the names escaped as
// Make reads them (a space, a '#' and a '\' before either as "\ ", "\#",
// '$' as "$$"). Standard streams are left out; a name with a line break
// raises rtl::Error.
std::string DependencyRules(const std::vector<Outcome>& outcomes);

// Writes them to `path` through the replacing save; raises rtl::Error.
void WriteDependencyRules(const std::string& path, const std::vector<Outcome>& outcomes);

}  // namespace cli

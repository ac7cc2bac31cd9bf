// SPDX-License-Identifier: MIT
#pragma once
// One header for a batch's C headers (--c-bundle): it includes each one
// written and holds a table of their pictures, so that firmware finds a
// picture by its name.

#include <string>
#include <vector>

#include "cli/Batch.h"

namespace cli {

// The bundle's array name, made from its file's name as a header's is.
std::string BundleNameFor(const std::string& path);

// The bundle's text for the headers among `outcomes` (those written, to
// files), included by their paths from the bundle's folder.
std::string BundleText(const std::string& path, const std::vector<Outcome>& outcomes);

// Writes it to `path` through the replacing save; raises rtl::Error, and
// where a picture's array takes one of the bundle's own names.
void WriteBundle(const std::string& path, const std::vector<Outcome>& outcomes);

}  // namespace cli

// SPDX-License-Identifier: MIT
#pragma once
// Deciding, before anything is read or written, what each input of a batch
// is and where its output goes, and refusing what must not be run.

#include <cstddef>
#include <vector>

#include "cli/Batch.h"
#include "cli/Options.h"
#include "conversion/PictureTypes.h"

namespace cli {

struct PlannedFile {
  Outcome outcome;                   // input and output; error set when refused
  conversion::PictureType type{};    // the input's type, when it has one
  conversion::PictureType target{};  // what it is written as
  std::string arrayName;             // for an output written as a C header
};

// Raises UsageError for a command line that cannot be run as given (a RAW
// input without -s, an -o whose extension names the other type, a missing
// folder). Refused, each on its own: an input with no type, a folder given
// as input, an output that is a folder, an output that is its own input (by
// any spelling or link), an output an earlier input already writes (by the
// file it names, not the spelling), and an output that is an input read in
// a later group of `groupSize` files.
std::vector<PlannedFile> PlanBatch(const Options& options, std::size_t groupSize);

}  // namespace cli

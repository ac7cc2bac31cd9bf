#pragma once
// Converting a list of files, each on its own, on several threads.

#include <string>
#include <vector>

#include "cli/Options.h"

namespace cli {

struct Outcome {
  std::string input;
  std::string output;  // where it was written, when it was
  std::string error;   // the message, with its full stop, when it failed
};

// Where the output of `input` goes under `options`.
std::string OutputPathFor(const std::string& input, const Options& options);

// Converts one file as the window would open and save it.
Outcome ConvertOne(const std::string& input, const Options& options);

// Every file, on options.jobs threads; `progress` is called after each one
// (from the thread that finished it) with the count done so far.
std::vector<Outcome> ConvertAll(const Options& options, void (*progress)(std::size_t done, std::size_t total));

}  // namespace cli

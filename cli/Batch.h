#pragma once
// Converting a list of files on several threads, each as the window would
// open and save it, their saves finished together.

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

// Every file of options.files, on options.jobs threads; `progress` is called
// after each one is converted (from the thread that converted it) with the
// count done so far. Every input is read before any output replaces a file
// (within each group of as many files as may be open at once), and a second
// input whose output is an earlier one's is refused.
std::vector<Outcome> ConvertAll(const Options& options, void (*progress)(std::size_t done, std::size_t total));

// How many outputs a batch holds open before finishing their saves: half
// the files the process may open, raising its own limit as far as allowed.
std::size_t SavesHeldOpen();

}  // namespace cli

// SPDX-License-Identifier: MIT
#pragma once
// Converting a list of files on several threads, each as the window would
// open and save it, their saves finished together.

#include <string>
#include <vector>

#include "cli/Options.h"

namespace cli {

struct Outcome {
  std::string input;
  std::string output;  // where it goes; kept only when it was written
  std::string error;   // the message, with its full stop, when it failed
  // The path the error is about when it is not the input's (the output, or
  // the input named as a folder).
  std::string about;
  // With an error: the output holds the new content, but it is not known
  // to be on the disk.
  bool written = false;
  // Without an error: what the converted file's user should know (a RAW
  // file longer than its size), printed unless -q.
  std::string warning;
  // The array's name, where the output is C text.
  std::string arrayName;
};

struct BatchResult {
  std::vector<Outcome> outcomes;  // in the order of the files
  unsigned threadsAsked = 0;      // the threads the batch meant to use
  unsigned threadsMade = 0;       // those the system let it start
};

// What an input of `type` is written as under `options`: a RAW input as a
// BMP, or as a PNG with --to png or an -o ending in .png; any other as RAW.
conversion::PictureType TargetFor(conversion::PictureType type, const Options& options);

// Where the output of an input of `type` goes under `options`.
std::string OutputPathFor(const std::string& input, conversion::PictureType type, const Options& options);

// Every file of options.files, on options.jobs threads; `progress` is called
// after each one is finished (under a lock, so counts never go backwards)
// with the count finished so far. Before anything is read or written each
// input's type and output are decided: a command line that cannot be run
// as given raises UsageError; an input whose output is the input itself, or
// an earlier input's output, is refused. Every input is read before any
// output touches a file, in place or not (within each group of as many
// files as may be open at once).
BatchResult ConvertAll(const Options& options, void (*progress)(std::size_t done, std::size_t total));

// How many outputs a batch holds open before finishing their saves: half
// the files the process may open, raising its own limit as far as allowed.
std::size_t SavesHeldOpen();

}  // namespace cli

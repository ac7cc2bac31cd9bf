#pragma once
// The command line of pixolet-convert.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli {

struct Options {
  std::optional<std::int32_t> width, height;  // -s WIDTHxHEIGHT, for RAW inputs
  std::string output;                         // -o: the one input's output file
  std::string folder;                         // -d: where the outputs go
  unsigned jobs = 0;                          // -j: threads; 0 for one per core
  bool quiet = false;                         // -q
  bool help = false, version = false;
  std::vector<std::string> files;
};

// Raised for a command line that cannot be run; its text says why.
struct UsageError {
  std::string what;
};

// Reads argv[1..]; raises UsageError.
Options ParseOptions(int argc, const char* const* argv);

extern const char* const kUsage;

}  // namespace cli

// pixolet-convert: the converter for scripts and build pipelines, without a
// window. Each file is converted as the window's open and save commands
// would convert it, with the same messages and the same replacing save.

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "cli/Batch.h"
#include "cli/Options.h"

namespace {

constexpr const char* kVersion = "pixolet-convert 1.0";

std::mutex progressLock;

// "[3/10]" on one line of a terminal, rewritten as files finish.
void ShowProgress(std::size_t done, std::size_t total) {
  const std::lock_guard<std::mutex> lock(progressLock);
  std::fprintf(stderr, "\r[%zu/%zu]", done, total);
  if (done == total) std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  cli::Options options;
  try {
    options = cli::ParseOptions(argc, argv);
  } catch (const cli::UsageError& e) {
    std::fprintf(stderr, "pixolet-convert: %s\n%s", e.what.c_str(), cli::kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(cli::kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::puts(kVersion);
    return 0;
  }
  const bool showProgress = !options.quiet && options.files.size() > 1 && ::isatty(STDERR_FILENO) == 1;
  const std::vector<cli::Outcome> outcomes = cli::ConvertAll(options, showProgress ? ShowProgress : nullptr);
  int status = 0;
  for (const cli::Outcome& o : outcomes) {
    if (!o.error.empty()) {
      std::fprintf(stderr, "%s: %s\n", o.input.c_str(), o.error.c_str());
      status = 1;
    } else if (!options.quiet) {
      std::printf("%s -> %s\n", o.input.c_str(), o.output.c_str());
    }
  }
  return status;
}

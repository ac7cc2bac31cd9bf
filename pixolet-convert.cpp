// pixolet-convert: the converter for scripts and build pipelines, without a
// window. Each file is converted as the window's open and save commands
// would convert it, with the same messages and the same replacing save.

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "cli/Batch.h"
#include "cli/Options.h"
#include "platform/rtl/HeapBlock.h"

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

// A batch takes and gives back blocks of the same few sizes for every file.
// Kept rather than returned to the system each time, they are not faulted
// in and zeroed again for the next file, and the threads do not stop one
// another to forget pages given back. The process holds no more than its
// largest conversion did.
void KeepBlocksForTheNextFile() {
  mallopt(M_MMAP_THRESHOLD, rtl::HeapBlock::kMappedBytes);  // larger blocks are mapped on their own in any case
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  rtl::HeapBlock::KeepReleasedBlocks();
}

}  // namespace

int main(int argc, char** argv) {
  KeepBlocksForTheNextFile();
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

// SPDX-License-Identifier: MIT
// pixolet-convert: the converter for scripts and build pipelines, without a
// window. Each file is converted as the window's open and save commands
// would convert it, with the same messages and the same replacing save.

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/Batch.h"
#include "cli/Bundle.h"
#include "cli/Depfile.h"
#include "cli/Inspect.h"
#include "cli/Options.h"
#include "cli/Presets.h"
#include "cli/Printable.h"
#include "formats/PictureSize.h"
#include "rtl/Errors.h"
#include "rtl/HeapBlock.h"
#include "rtl/System.h"

#ifdef _WIN32
#include <windows.h>

#include "cli/Wildcards.h"
#include "rtl/WindowsText.h"
#endif

namespace {

constexpr const char* kVersion = "pixolet-convert " PIX_VERSION;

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
  // Larger blocks are mapped on their own in any case.
  rtl::sys::KeepFreedMemory(rtl::HeapBlock::kMappedBytes, std::size_t{64} << 20);
  rtl::HeapBlock::KeepReleasedBlocks();
}

// A command line that cannot be run: one line naming what is wrong.
int UsageFailure(const cli::UsageError& e) {
  std::fprintf(stderr, "pixolet-convert: %s (see pixolet-convert --help)\n", cli::Printable(e.what).c_str());
  return 2;
}

// What was printed for the user is part of the result: standard output
// that cannot be written fails the run, and says so.
// (`earlier`: the error of a write before, which the flush does not say
// again.)
int WithOutputWritten(int status, int earlier = 0) {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  const int err = earlier != 0 ? earlier : errno;
  std::fprintf(stderr, "pixolet-convert: standard output cannot be written%s%s\n", err != 0 ? ": " : "",
               err != 0 ? rtl::sys::ErrorText(err).c_str() : "");
  return 1;
}

// Prints `text`, longer than the output's buffer may be, and finishes the
// output.
int PrintText(const std::string& text) {
  errno = 0;
  const int earlier = std::fputs(text.c_str(), stdout) < 0 ? errno : 0;
  return WithOutputWritten(0, earlier);
}

// --inspect: each file's report, in the files' order.
int Inspect(const cli::Options& options) {
  int status = 0;
  for (const std::string& path : options.files) {
    try {
      const std::string report = cli::InspectFile(path, options);
      std::fputs(report.c_str(), stdout);
    } catch (const rtl::Error& e) {
      std::fflush(stdout);
      std::fprintf(stderr, "%s: %s\n", cli::Printable(path).c_str(),
                   cli::Printable(rtl::WithFullStop(rtl::DetailedMessage(e))).c_str());
      status = 1;
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "%s: %s\n", cli::Printable(path).c_str(),
                   rtl::WithFullStop(rtl::OutOfMemory().Message()).c_str());
      status = 1;
    }
  }
  return WithOutputWritten(status);
}

int Run(int argc, char** argv) {
  KeepBlocksForTheNextFile();
  cli::Options options;
  try {
    options = cli::ParseOptions(argc, argv);
  } catch (const cli::UsageError& e) {
    return UsageFailure(e);
  }
  if (options.help) return PrintText(cli::Usage());
  if (options.formats) return PrintText(cli::FormatsTable());
  if (options.presets) return PrintText(cli::PresetsTable());
  if (options.inspect) return Inspect(options);
  if (options.version) {
    std::puts(kVersion);
    return WithOutputWritten(0);
  }
  if (options.maxPixels) formats::SetPixelLimit(*options.maxPixels);
  const bool showProgress = !options.quiet && options.files.size() > 1 && rtl::sys::IsTerminal(2);
  cli::BatchResult batch;
  try {
    batch = cli::ConvertAll(options, showProgress ? ShowProgress : nullptr);
  } catch (const cli::UsageError& e) {
    return UsageFailure(e);
  }
  if (batch.threadsMade < batch.threadsAsked)
    std::fprintf(stderr, "pixolet-convert: the system let only %u of %u threads start; converted on %u\n",
                 batch.threadsMade, batch.threadsAsked, batch.threadsMade);
  int status = 0;
  for (const cli::Outcome& o : batch.outcomes) {
    if (!o.error.empty()) {
      const std::string& about = o.about.empty() ? o.input : o.about;
      std::fprintf(stderr, "%s: %s\n", cli::Printable(about).c_str(), cli::Printable(o.error).c_str());
      status = 1;
    } else {
      if (!options.quiet && o.output != cli::kStandardStream)
        std::printf("%s -> %s\n", cli::Printable(o.input).c_str(), cli::Printable(o.output).c_str());
      // A warning is no error: -q, which promises errors alone, leaves it out.
      if (!options.quiet && !o.warning.empty())
        std::fprintf(stderr, "%s: %s\n", cli::Printable(o.input).c_str(),
                     cli::Printable(rtl::WithFullStop(o.warning)).c_str());
    }
  }
  // The files about the batch, after it: its bundle and its Make rules.
  const auto writeAbout = [&status, &batch](const std::optional<std::string>& path,
                                            void (*write)(const std::string&, const std::vector<cli::Outcome>&)) {
    if (!path) return;
    try {
      write(*path, batch.outcomes);
    } catch (const rtl::Error& e) {
      std::fprintf(stderr, "%s: %s\n", cli::Printable(*path).c_str(),
                   cli::Printable(rtl::WithFullStop(rtl::DetailedMessage(e))).c_str());
      status = 1;
    }
  };
  writeAbout(options.bundle, cli::WriteBundle);
  writeAbout(options.depfile, cli::WriteDependencyRules);
  return WithOutputWritten(status);
}

}  // namespace

#ifdef _WIN32
// Windows gives the command line in UTF-16; the converter reads it, and
// prints names and messages, in UTF-8, as a console shows it once told to.
// The files, not folders, in `folder` ("" for the current one).
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE h = ::FindFirstFileExW(rtl::win::Wide(folder + "*").c_str(), FindExInfoBasic, &found,
                                      FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(rtl::win::Narrow(found.cFileName));
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
  return names;
}

int wmain(int argc, wchar_t** wideArgs) {
  std::vector<std::string> given;
  for (int i = 1; i < argc; ++i) given.push_back(rtl::win::Narrow(wideArgs[i]));
  // cmd and PowerShell leave wildcards to the program.
  std::vector<std::string> args = cli::ExpandWildcards(given, FilesIn);
  args.insert(args.begin(), rtl::win::Narrow(wideArgs[0]));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The console keeps its code page after the program ends: it is put back.
  const UINT previous = ::GetConsoleOutputCP();
  ::SetConsoleOutputCP(CP_UTF8);
  const int status = Run(static_cast<int>(args.size()), argv.data());
  std::fflush(stdout);
  ::SetConsoleOutputCP(previous);
  return status;
}
#else
int main(int argc, char** argv) { return Run(argc, argv); }
#endif

// SPDX-License-Identifier: MIT
#include "cli/Plan.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "formats/CArray.h"
#include "rtl/Errors.h"
#include "rtl/FileNames.h"
#include "rtl/System.h"

namespace cli {
namespace {

using conversion::PictureType;

// The file a path names, for telling two spellings of one file apart from
// two files: an existing file by its device and number, a new one by its
// folder's and its name.
struct Identity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::string name;  // empty for an existing file
  auto operator<=>(const Identity&) const = default;
};

std::optional<Identity> ExistingFile(const std::string& path) {
  const auto facts = rtl::sys::FactsOf(path);
  if (!facts) return std::nullopt;
  return Identity{facts->device, facts->file, {}};
}

Identity IdentityOfOutput(const std::string& path) {
  if (const auto existing = ExistingFile(path)) return *existing;
  if (const auto folder = rtl::sys::FactsOf(rtl::FolderPart(path)))
    return {folder->device, folder->file, rtl::FileNamePart(path)};
  return {0, 0, path};  // in no folder there is: it fails on its own
}

// What is wrong with `folder` as a place to write to, or nullopt.
std::optional<std::string> FolderFault(const std::string& folder) {
  const auto facts = rtl::sys::FactsOf(folder);
  const std::string shown = rtl::AsFolderName(folder);
  if (!facts) return shown + ": no such folder";
  if (!facts->folder) return shown + ": not a folder";
  return std::nullopt;
}

bool IsFolder(const std::string& path) {
  const auto facts = rtl::sys::FactsOf(path);
  return facts && facts->folder;
}

void Refuse(Outcome& o, std::string message, std::string about = {}) {
  o.error = rtl::WithFullStop(std::move(message));
  o.about = std::move(about);
}

// Checks what only -o decides: the output's type and its folder.
void CheckOutputOption(const std::string& output, PictureType type, PictureType target, bool header) {
  if (output == kStandardStream) {
    if (rtl::sys::IsTerminal(1)) throw UsageError{"-o -: standard output is a terminal; send it to a file or a pipe"};
    return;
  }
  if (const auto named = conversion::TypeOfName(output); named && *named != target && !header)
    throw UsageError{"-o " + output + " names a " + conversion::TypeName(*named) + " file, but a " +
                     conversion::TypeName(type) + " input is written as " + conversion::TypeName(target)};
  if (IsFolder(output)) throw UsageError{"-o " + output + "/: a folder, not a file"};
  if (const auto fault = FolderFault(rtl::FolderPart(output))) throw UsageError{"-o " + output + ": " + *fault};
}

// Headers of one batch may be included together: each array name (and
// with it each include guard and macro, the name in capitals) is taken
// once, a later one made from a file's name gaining a number.
void GiveHeadersTheirOwnNames(std::vector<PlannedFile>& files) {
  std::map<std::string, std::size_t> taken;  // names in capitals, and the file that took each
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string& name = files[i].arrayName;
    if (name.empty() || !files[i].outcome.error.empty()) continue;
    std::string unique = name;
    for (unsigned n = 2; !formats::IsArrayName(unique) || taken.count(formats::MacroNameOf(unique)) != 0; ++n)
      unique = formats::ArrayNameFor(name.substr(0, 190) + "_" + std::to_string(n));
    taken.emplace(formats::MacroNameOf(unique), i);
    name = unique;
  }
}

}  // namespace

std::vector<PlannedFile> PlanBatch(const Options& options, std::size_t groupSize) {
  if (options.folder)
    if (const auto fault = FolderFault(*options.folder)) throw UsageError{"-d " + *fault};
  const bool header = WritesHeaders(options);
  if (header && options.arrayName && options.files.size() > 1)
    throw UsageError{"--name names the array of one header: give one input, or let each file's name give its own"};
  std::vector<PlannedFile> files(options.files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    Outcome& o = files[i].outcome;
    o.input = options.files[i];
    const bool standard = o.input == kStandardStream;
    const std::optional<PictureType> type = standard ? options.from : conversion::TypeOfName(o.input);
    if (!standard && IsFolder(o.input)) {
      Refuse(o, "a folder, not a file", rtl::AsFolderName(o.input));
      continue;
    }
    if (!type) {
      Refuse(o, conversion::NameRefusal(o.input));
      continue;
    }
    files[i].type = *type;
    files[i].target = TargetFor(*type, options);
    if (*type == PictureType::kRAW && !options.width && !options.sizeAuto)
      throw UsageError{"-s WIDTHxHEIGHT is needed for the RAW file " + o.input + ", which does not hold its size"};
    if (options.output) CheckOutputOption(*options.output, *type, files[i].target, header);
    o.output = OutputPathFor(o.input, *type, options);
    if (header) {
      const std::string& named = o.output != kStandardStream ? o.output : o.input;
      files[i].arrayName =
          options.arrayName
              ? *options.arrayName
              : formats::ArrayNameFor(named == kStandardStream ? "image"
                                                               : rtl::ReplaceExtension(rtl::FileNamePart(named), ""));
    }
    if (o.output != kStandardStream && IsFolder(o.output))
      Refuse(o, "a folder, not a file", rtl::AsFolderName(o.output));
  }

  if (header) GiveHeadersTheirOwnNames(files);

  // Inputs by the file they name, and the last group that reads each.
  std::map<Identity, std::size_t> lastReader;
  const auto inputFile = [](const Outcome& o) -> std::optional<Identity> {
    return o.input == kStandardStream ? std::nullopt : ExistingFile(o.input);
  };
  for (std::size_t i = 0; i < files.size(); ++i)
    if (files[i].outcome.error.empty())
      if (const auto id = inputFile(files[i].outcome)) lastReader[*id] = i;

  std::map<Identity, std::size_t> firstWriter;
  for (std::size_t i = 0; i < files.size(); ++i) {
    Outcome& o = files[i].outcome;
    if (!o.error.empty() || o.output == kStandardStream) continue;
    const Identity out = IdentityOfOutput(o.output);
    if (out.name.empty() && inputFile(o) == out) {
      Refuse(o, "The output " + o.output + " is this same file: it is not converted");
      continue;
    }
    if (const auto reader = lastReader.find(out);
        reader != lastReader.end() && reader->second / groupSize > i / groupSize) {
      Refuse(o, "The output " + o.output + " is also the input " + files[reader->second].outcome.input +
                    ", which this batch reads later: this file is not converted");
      continue;
    }
    const auto [first, added] = firstWriter.emplace(out, i);
    if (!added)
      Refuse(o, "The output " + o.output + " is also the output of " + files[first->second].outcome.input +
                    ": this file is not converted");
  }
  return files;
}

}  // namespace cli

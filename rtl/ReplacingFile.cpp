// SPDX-License-Identifier: MIT
// What the replacing save does alike on every system.
#include "rtl/ReplacingFile.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "rtl/FileNames.h"
#include "rtl/System.h"

namespace rtl {

std::string TemporaryName(const std::string& target) {
  std::uint64_t token = 0;
  if (!sys::RandomBytes(&token, sizeof token)) {
    // Unpredictable enough where the system's generator is not there.
    static std::atomic<std::uint64_t> counter{0};
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    token = now ^ (reinterpret_cast<std::uintptr_t>(&token) << 16) ^ (counter.fetch_add(1) * 0x9e3779b97f4a7c15);
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(token));
  std::string name = ".";
  name.append(FileNamePart(target)).append(".").append(hex).append(".part");
  return JoinPath(FolderPart(target), name);
}

void ReplacingFile::WriteInPlace() {
  inPlace_ = true;
  if (held_) {
    out_ = File::CreateInMemory(target_);
    return;
  }
  out_ = File::Create(target_);
}

void ReplacingFile::WriteHeldContent() {
  File target = File::Create(target_);
  target.CopyFrom(out_);
  target.Sync();
  target.Close();
  out_ = File();
}

bool ReplacingFile::PublishedInPlace() {
  if (!inPlace_) return false;
  if (held_)
    WriteHeldContent();
  else
    out_.Close();
  return true;
}

void ReplacingFile::Commit() {
  // The content is on the disk before it takes the target's place, so that a
  // crash leaves either the old file or the new one whole.
  out_.Sync();
  Publish();
  if (!inPlace_) SyncFolder(folder_);
}

}  // namespace rtl

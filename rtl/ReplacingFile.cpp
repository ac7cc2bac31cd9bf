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

std::string TemporaryEntry(const std::string& entry) {
  std::uint64_t token = 0;
  if (!sys::RandomBytes(&token, sizeof token)) {
    // Unpredictable enough where the system's generator is not there.
    static std::atomic<std::uint64_t> counter{0};
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    token = now ^ (reinterpret_cast<std::uintptr_t>(&token) << 16) ^ (counter.fetch_add(1) * 0x9e3779b97f4a7c15);
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(token));
  return std::string(".").append(entry).append(".").append(hex).append(".part");
}

std::string TemporaryName(const std::string& target) {
  return JoinPath(FolderPart(target), TemporaryEntry(FileNamePart(target)));
}

void ReplacingFile::WriteInPlace() {
  inPlace_ = true;
  overwrite_ = true;
  out_ = File::CreateInMemory(target_);
}

void ReplacingFile::WriteThroughName() {
  inPlace_ = true;
  out_ = held_ ? File::CreateInMemory(target_) : File::Create(target_);
}

// The old content is given up only for a new one that is whole, and for
// which the disk has room: a kill while it is written over leaves the new
// content's start over the old content.
void ReplacingFile::WriteHeldContent() {
  File target = OpenHeldTarget();
  const std::int64_t length = out_.Size();
  if (overwrite_) target.Reserve(length);
  target.CopyFrom(out_);
  if (overwrite_) target.Truncate(length);
  try {
    target.Sync();
    target.Close();
  } catch (const IoError& e) {
    throw NotKnownOnDisk(e);
  }
  out_ = File();
}

bool ReplacingFile::PublishedInPlace() {
  if (!inPlace_) return false;
  if (overwrite_ || held_) {
    WriteHeldContent();
    return true;
  }
  try {
    out_.Close();
  } catch (const IoError& e) {
    throw NotKnownOnDisk(e);
  }
  return true;
}

void ReplacingFile::Commit() {
  // The content is on the disk before it takes the target's place, so that a
  // crash leaves either the old file or the new one whole.
  out_.Sync();
  Publish();
  if (inPlace_) return;
  try {
    SyncTargetFolder();
  } catch (const IoError& e) {
    throw NotKnownOnDisk(e);
  }
}

}  // namespace rtl

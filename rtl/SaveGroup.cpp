// SPDX-License-Identifier: MIT
#include "rtl/SaveGroup.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "rtl/Errors.h"
#include "rtl/System.h"

namespace rtl {
namespace {

// While the contents take their names, a content briefly has a hidden name
// beside its target before the rename: an interrupt or a termination
// request waits until every name is given, so that it leaves no such file.
using SignalsHeld = sys::InterruptsHeld;

}  // namespace

void SaveGroup::Add(std::size_t id, std::unique_ptr<ReplacingFile> file) {
  file->Out().StartWriteBack();
  const std::uint64_t device = sys::DeviceOf(file->Out().Descriptor());
  const std::lock_guard<std::mutex> guard(lock_);
  entries_.push_back({id, std::move(file), device});
}

std::vector<SaveGroup::Failure> SaveGroup::Commit() {
  std::vector<Entry> entries;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    entries.swap(entries_);
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
  std::vector<Failure> failures;
  SyncContents(entries, failures);
  NameContents(entries, failures);
  SyncNames(entries, failures);
  std::sort(failures.begin(), failures.end(), [](const Failure& a, const Failure& b) { return a.id < b.id; });
  return failures;
}

void SaveGroup::SyncContents(std::vector<Entry>& entries, std::vector<Failure>& failures) {
  std::map<std::uint64_t, std::string> unsynced;  // a file system's failure to sync
  std::set<std::uint64_t> synced;
  for (Entry& e : entries) {
    if (synced.count(e.device) != 0 || unsynced.count(e.device) != 0) continue;
    try {
      SyncFileSystem(e.file->Out());
      synced.insert(e.device);
    } catch (const Error& error) {
      unsynced.emplace(e.device, DetailedMessage(error));
    }
  }
  for (Entry& e : entries) {
    if (const auto u = unsynced.find(e.device); u != unsynced.end()) {
      failures.push_back({e.id, u->second});
      e.file.reset();  // its content is removed; the target keeps what it had
    }
  }
}

void SaveGroup::NameContents(std::vector<Entry>& entries, std::vector<Failure>& failures) {
  const SignalsHeld held;
  for (Entry& e : entries) {
    if (!e.file) continue;
    try {
      e.file->Out().WaitWrittenBack();  // this file's own write error
      e.file->Publish();
    } catch (const NotKnownOnDisk& error) {
      failures.push_back({e.id, DetailedMessage(error.Cause()), true});
      e.file.reset();
    } catch (const Error& error) {
      failures.push_back({e.id, DetailedMessage(error)});
      e.file.reset();  // the target keeps what it had
    }
  }
}

void SaveGroup::SyncNames(std::vector<Entry>& entries, std::vector<Failure>& failures) {
  // One sync of each file system also writes what linking and renaming
  // changed in the contents' own records.
  std::map<std::uint64_t, std::string> folderOn;  // a folder renamed into, for each file system
  for (const Entry& e : entries)
    if (e.file && !e.file->InPlace()) folderOn.emplace(e.device, e.file->Folder());
  for (const auto& [device, folder] : folderOn) {
    try {
      SyncFileSystemOf(folder);
    } catch (const Error& error) {
      for (Entry& e : entries) {
        if (!e.file || e.file->InPlace() || e.device != device) continue;
        failures.push_back({e.id, DetailedMessage(error), true});
        e.file.reset();
      }
    }
  }
}

}  // namespace rtl

#include "platform/rtl/SaveGroup.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/rtl/Errors.h"

namespace rtl {
namespace {

// The file system a content is on.
dev_t DeviceOf(const File& file) {
  struct stat st {};
  return ::fstat(file.Descriptor(), &st) == 0 ? st.st_dev : 0;
}

}  // namespace

void SaveGroup::Add(std::size_t id, std::unique_ptr<ReplacingFile> file) {
  file->Out().StartWriteBack();
  const std::lock_guard<std::mutex> guard(lock_);
  entries_.push_back({id, std::move(file)});
}

std::vector<SaveGroup::Failure> SaveGroup::Commit() {
  std::vector<Entry> entries;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    entries.swap(entries_);
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
  std::vector<Failure> failures;
  std::vector<dev_t> devices(entries.size());
  const auto fail = [&](Entry& e, const std::string& message) {
    failures.push_back({e.id, message});
    e.file.reset();  // its content is removed; the target keeps what it had
  };

  // Every content, with what it needs on the file system, onto the disk.
  std::map<dev_t, std::string> unsynced;  // a file system's failure to sync
  std::set<dev_t> synced;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    devices[i] = DeviceOf(entries[i].file->Out());
    if (synced.count(devices[i]) != 0 || unsynced.count(devices[i]) != 0) continue;
    try {
      SyncFileSystem(entries[i].file->Out());
      synced.insert(devices[i]);
    } catch (const Error& e) {
      unsynced.emplace(devices[i], e.Message());
    }
  }
  // Then each in its target's place, unless its own content failed to reach
  // the disk.
  std::set<dev_t> renamed;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    if (const auto u = unsynced.find(devices[i]); u != unsynced.end()) {
      fail(e, u->second);
      continue;
    }
    try {
      e.file->Out().WaitWrittenBack();
      e.file->Publish();
      if (!e.file->InPlace()) renamed.insert(devices[i]);
    } catch (const Error& error) {
      fail(e, error.Message());
    }
  }
  // The new names onto the disk: one sync of each file system also writes
  // what linking and renaming changed in the contents' own records.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].file || entries[i].file->InPlace() || renamed.erase(devices[i]) == 0) continue;
    try {
      SyncFileSystemOf(entries[i].file->Folder());
    } catch (const Error& error) {
      for (std::size_t j = i; j < entries.size(); ++j)
        if (entries[j].file && devices[j] == devices[i] && !entries[j].file->InPlace()) fail(entries[j], error.Message());
    }
  }
  std::sort(failures.begin(), failures.end(), [](const Failure& a, const Failure& b) { return a.id < b.id; });
  return failures;
}

}  // namespace rtl

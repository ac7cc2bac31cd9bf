// SPDX-License-Identifier: MIT
#pragma once
// Many replacing saves finished together, for a batch: each content starts
// on its way to the disk as soon as it is written, the disk is waited for
// once for every file system instead of once for every file, then each
// content takes its target's place and the file systems are synced once
// more for the new names. The guarantee is a single save's: a crash leaves
// each target old or new and whole, and a file reported saved is on the
// disk.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rtl/ReplacingFile.h"

namespace rtl {

class SaveGroup {
 public:
  struct Failure {
    std::size_t id;
    std::string message;  // the error's message, as the save would raise it
    // The target already holds the new content, but the last sync failed:
    // it is not known to be on the disk. Otherwise the target is as it was.
    bool replaced = false;
  };

  // Takes a content whose writing is complete, under the caller's `id`.
  // Several threads may add at once.
  void Add(std::size_t id, std::unique_ptr<ReplacingFile> file);

  // Finishes every save added, replacing the targets in the order of their
  // ids (a later id wins a target named twice), and returns those that
  // failed, in the order of their ids. The group is empty afterwards.
  std::vector<Failure> Commit();

 private:
  struct Entry {
    std::size_t id;
    std::unique_ptr<ReplacingFile> file;
    std::uint64_t device = 0;  // the file system the content is on
  };
  // Every content, with what it needs on its file system, onto the disk;
  // a content that did not get there fails with its target as it was.
  void SyncContents(std::vector<Entry>& entries, std::vector<Failure>& failures);
  // Each content still on its way in its target's place.
  void NameContents(std::vector<Entry>& entries, std::vector<Failure>& failures);
  // The new names onto the disk; a failure here leaves the targets
  // replaced but not known to be on the disk.
  void SyncNames(std::vector<Entry>& entries, std::vector<Failure>& failures);

  std::mutex lock_;
  std::vector<Entry> entries_;
};

}  // namespace rtl

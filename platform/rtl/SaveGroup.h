#pragma once
// Many replacing saves finished together, for a batch: each content starts
// on its way to the disk as soon as it is written, the disk is waited for
// once for every file system instead of once for every file, then each
// content takes its target's place and the file systems are synced once
// more for the new names. The guarantee is a single save's: a crash leaves
// each target old or new and whole, and a file reported saved is on the
// disk.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/ReplacingFile.h"

namespace rtl {

class SaveGroup {
 public:
  struct Failure {
    std::size_t id;
    std::string message;  // the error's message, as the save would raise it
  };

  // Takes a content whose writing is complete, under the caller's `id`.
  // Several threads may add at once.
  void Add(std::size_t id, std::unique_ptr<ReplacingFile> file);

  // Finishes every save added, replacing the targets in the order of their
  // ids (a later id wins a target named twice), and returns those that
  // failed. The group is empty afterwards.
  std::vector<Failure> Commit();

 private:
  struct Entry {
    std::size_t id;
    std::unique_ptr<ReplacingFile> file;
  };
  std::mutex lock_;
  std::vector<Entry> entries_;
};

}  // namespace rtl

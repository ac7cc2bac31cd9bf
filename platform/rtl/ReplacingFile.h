#pragma once
// Saving without leaving a half-written file: the new content goes to a
// fresh file beside the target, which replaces the target only when the
// whole content is written. Until then, and on every failure, the target
// keeps its old content, or does not appear when it was new.

#include <string>

#include "platform/rtl/File.h"

namespace rtl {

class ReplacingFile {
 public:
  // Checks that the target may be written (raising the I/O error a direct
  // write would give) and creates the file the content goes to. A target that
  // exists but is not a regular file (a device, a pipe) is written directly.
  explicit ReplacingFile(const std::string& target);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  rtl::File& Out() { return out_; }
  // Closes the content and puts it in the target's place.
  void Commit();

 private:
  std::string target_;
  std::string temporary_;  // empty when writing the target directly
  rtl::File out_;
};

}  // namespace rtl

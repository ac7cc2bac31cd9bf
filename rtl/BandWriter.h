// SPDX-License-Identifier: MIT
#pragma once
// Writing a file's bands on a thread of their own: the caller fills the next
// band while the system takes the one before (the kernel's copy into the
// page cache costs as much as converting a band's pixels). A few buffers
// are reused, so memory stays flat.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "rtl/ByteSink.h"
#include "rtl/HeapBlock.h"

namespace rtl {

class BandWriter {
 public:
  // Bands of at most `bandBytes` bytes, for `out`, which the writer thread
  // alone writes until Finish returns. Without `ownThread`, or where no
  // thread is to be had, each band is written as it is handed over, from
  // one buffer.
  BandWriter(ByteSink& out, std::size_t bandBytes, bool ownThread = true);
  // Before Finish (a failure on its way): the bands not yet written are
  // dropped and the writer thread is stopped.
  ~BandWriter();
  BandWriter(const BandWriter&) = delete;
  BandWriter& operator=(const BandWriter&) = delete;

  // The buffer to fill with the next band (aligned for any word), once the
  // writer is done with it; raises the fault a write met, if one did.
  std::uint8_t* Next();
  // Hands over the first `bytes` bytes of the buffer Next gave.
  void Write(std::size_t bytes);
  // Waits until every band handed over is written, and raises the fault a
  // write met.
  void Finish();

 private:
  static constexpr std::size_t kBuffers = 3;
  void Run();
  void Stop() noexcept;

  ByteSink& out_;
  std::array<HeapBlock, kBuffers> buffers_;
  std::array<std::size_t, kBuffers> lengths_{};
  std::mutex lock_;
  std::condition_variable changed_;
  std::size_t handed_ = 0, written_ = 0;  // bands, guarded by lock_
  bool finishing_ = false, dropping_ = false;
  std::exception_ptr fault_;
  std::thread writer_;  // last: started once the rest is made
};

}  // namespace rtl

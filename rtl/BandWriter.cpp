// SPDX-License-Identifier: MIT
#include "rtl/BandWriter.h"

#include <system_error>

namespace rtl {

BandWriter::BandWriter(ByteSink& out, std::size_t bandBytes, bool ownThread) : out_(out) {
  buffers_[0] = HeapBlock(bandBytes);
  if (!ownThread) return;
  for (std::size_t i = 1; i < kBuffers; ++i) buffers_[i] = HeapBlock(bandBytes);
  try {
    // If this throws, writer_ stays unjoinable, which the other methods take as the sign to work
    // without a thread.
    writer_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread: Write writes each band itself.
  }
}

BandWriter::~BandWriter() { Stop(); }

void BandWriter::Stop() noexcept {
  // After Finish has joined the thread there is nothing left to stop, so the destructor returns
  // here.
  if (!writer_.joinable()) return;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    dropping_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

std::uint8_t* BandWriter::Next() {
  if (!writer_.joinable()) return buffers_[0].Data();
  std::unique_lock<std::mutex> held(lock_);
  // The difference counts bands still waiting or being written: with 5 handed and 3 written, 2 <
  // 3, so buffer 5 % 3 = 2 is free.
  changed_.wait(held, [this] { return fault_ != nullptr || handed_ - written_ < kBuffers; });
  if (fault_ != nullptr) std::rethrow_exception(fault_);
  return buffers_[handed_ % kBuffers].Data();
}

void BandWriter::Write(std::size_t bytes) {
  if (!writer_.joinable()) {
    out_.BlockWrite(buffers_[0].Data(), bytes);
    return;
  }
  {
    const std::lock_guard<std::mutex> guard(lock_);
    // The length is stored before the count rises, both under the lock, so Run never sees a band
    // without its size.
    lengths_[handed_ % kBuffers] = bytes;
    ++handed_;
  }
  changed_.notify_all();
}

void BandWriter::Finish() {
  if (!writer_.joinable()) return;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    finishing_ = true;
  }
  changed_.notify_all();
  writer_.join();
  // The join has ended the only other user of fault_, so it is read without the lock.
  if (fault_ != nullptr) std::rethrow_exception(fault_);
}

void BandWriter::Run() {
  for (;;) {
    std::size_t band = 0, bytes = 0;
    {
      std::unique_lock<std::mutex> held(lock_);
      changed_.wait(held, [this] { return dropping_ || finishing_ || written_ < handed_; });
      // Finishing alone doesn't end the loop while bands remain; dropping does, at once.
      if (dropping_ || written_ == handed_) return;  // dropped, or finished with every band written
      band = written_ % kBuffers;
      bytes = lengths_[band];
    }
    try {
      // Written outside the lock, so the caller can fill another buffer meanwhile; this one isn't
      // reused until written_ rises.
      out_.BlockWrite(buffers_[band].Data(), bytes);
    } catch (...) {
      {
        const std::lock_guard<std::mutex> guard(lock_);
        fault_ = std::current_exception();
      }
      changed_.notify_all();
      return;
    }
    {
      const std::lock_guard<std::mutex> guard(lock_);
      ++written_;
    }
    changed_.notify_all();
  }
}

}  // namespace rtl

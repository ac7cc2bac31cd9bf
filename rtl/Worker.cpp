// SPDX-License-Identifier: MIT
#include "rtl/Worker.h"

#include <system_error>
#include <utility>

namespace rtl {

// Hands tasks from one posting thread to one worker thread through two counts. Post fills task_
// and moves posted_ to given_; Run calls the task, then moves done_ to that same number, which
// Settle waits for. The release stores and acquire loads of these counts also carry task_ and
// fault_ across, so neither has a lock.
void Signal::Set(std::uint32_t value) {
  {
    // Storing under the mutex keeps the change from falling between a waiter's test and its sleep,
    // where the notify would be missed.
    const std::lock_guard<std::mutex> lock(mutex_);
    value_.store(value, std::memory_order_release);
  }
  changed_.notify_all();
}

std::uint32_t Signal::WaitForChange(std::uint32_t old) {
  for (int spins = 0; spins < 4000; ++spins) {
    const std::uint32_t now = Value();
    if (now != old) return now;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return value_.load(std::memory_order_acquire) != old; });
  return value_.load(std::memory_order_acquire);
}

Worker::Worker() {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to be had: the tasks run as they are given.
  }
}

Worker::~Worker() {
  if (!thread_.joinable()) return;
  Settle();
  stop_.store(true, std::memory_order_release);
  // stop_ is set before this wakes Run, which then returns instead of calling the old task_ again.
  posted_.Set(++given_);
  thread_.join();
}

void Worker::Run() {
  std::uint32_t seen = 0;
  for (;;) {
    seen = posted_.WaitForChange(seen);
    if (stop_.load(std::memory_order_acquire)) return;
    try {
      task_();
    } catch (...) {
      fault_ = std::current_exception();
    }
    done_.Set(seen);
  }
}

void Worker::Post(std::function<void()> task) {
  Wait();
  if (!thread_.joinable()) return task();
  task_ = std::move(task);
  posted_.Set(++given_);
}

void Worker::Settle() noexcept {
  for (std::uint32_t done = done_.Value(); done != given_;) done = done_.WaitForChange(done);
}

void Worker::Wait() {
  Settle();
  if (fault_) std::rethrow_exception(std::exchange(fault_, nullptr));
}

}  // namespace rtl

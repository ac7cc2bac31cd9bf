// SPDX-License-Identifier: MIT
#pragma once
// A thread kept for one stage of a conversion, given one task at a time: a
// band's stages take a few milliseconds each, and with threads started for
// each band a 4096² JPEG's diffusion took 102 ms where kept ones take 78.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace rtl {

// A count that one thread moves on and others wait to see move: a short
// wait is spun (the next band comes soon), a longer one sleeps. (A mutex
// and a condition variable: with std::atomic::wait the Windows build's
// threaded tests hung under wine.)
class Signal {
 public:
  std::uint32_t Value() const noexcept { return value_.load(std::memory_order_acquire); }
  // Sets the count and wakes every waiter.
  void Set(std::uint32_t value);
  // Waits until the count is no longer `old`, and returns it.
  std::uint32_t WaitForChange(std::uint32_t old);

 private:
  std::atomic<std::uint32_t> value_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
};

class Worker {
 public:
  // Starts the thread; where none is to be had, each task runs in Post.
  Worker();
  // Waits for the task given (its fault is dropped), then ends the thread.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Gives the thread `task`, once the one before is done (Wait).
  void Post(std::function<void()> task);
  // Waits for the task given, if any; a fault it raised is raised here.
  void Wait();
  // Waits for the task given, keeping its fault for Wait.
  void Settle() noexcept;

 private:
  void Run();

  std::function<void()> task_;
  std::exception_ptr fault_;
  Signal posted_, done_;
  std::uint32_t given_ = 0;  // tasks posted, on the posting thread
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace rtl

// SPDX-License-Identifier: MIT
#include "rtl/Worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

TEST(Worker, RunsEachTaskAfterTheOneBeforeAndRaisesItsFaultOnce) {
  std::vector<int> order;
  rtl::Worker worker;
  for (int i = 0; i < 100; ++i) worker.Post([&order, i] { order.push_back(i); });
  worker.Wait();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);

  worker.Post([] { throw std::runtime_error("disk full"); });
  EXPECT_THROW(worker.Wait(), std::runtime_error);
  worker.Wait();  // raised once: the worker goes on
  bool ran = false;
  worker.Post([&ran] { ran = true; });
  worker.Wait();
  EXPECT_TRUE(ran);
}

TEST(Worker, EndsOnlyOnceItsTaskIsDone) {
  // The task writes into what its owner frees after the worker goes: a
  // worker that ended first would leave it writing freed memory.
  auto* written = new int(0);
  {
    rtl::Worker worker;
    worker.Post([written] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      *written = 1;
    });
  }
  EXPECT_EQ(*written, 1);
  delete written;
}

}  // namespace

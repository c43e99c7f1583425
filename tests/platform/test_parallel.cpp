// The parallel shapes: order kept whatever the workers' timing, an end found by
// the producer, errors carried to the caller, early stops, and the serial queue.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/parallel.h"

namespace lumetra {
namespace {

// Producers that take uneven time, so later items are often done before earlier ones.
void UnevenPause(size_t index) {
  std::this_thread::sleep_for(std::chrono::microseconds((index * 7919) % 300));
}

TEST(Parallel, ItemsComeInOrderAndSlotsAreReused) {
  for (unsigned workers : {0u, 1u, 3u, 8u}) {
    std::vector<size_t> seen;
    std::atomic<int> fresh{0};
    ForEachInOrder<std::vector<size_t>>(
        500,
        [&](size_t i, std::vector<size_t>& slot) {
          UnevenPause(i);
          if (slot.capacity() == 0) ++fresh;  // a slot never used before
          slot.assign(3, i);
        },
        [&](size_t i, std::vector<size_t>& slot) {
          ASSERT_EQ(slot, std::vector<size_t>(3, i));
          seen.push_back(i);
        },
        workers);
    ASSERT_EQ(seen.size(), 500u) << workers;
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i);
    EXPECT_LE(fresh.load(), static_cast<int>(std::max(2 * workers, 1u))) << workers;
  }
}

// Runs of items: every item once, in order, across the runs' ends, whatever the
// count and the workers.
TEST(Parallel, RunsOfItemsComeOutOneByOneInOrder) {
  for (unsigned workers : {0u, 1u, 3u, 8u}) {
    for (size_t count : {0u, 1u, 15u, 16u, 17u, 100u, 333u}) {
      OrderedRuns<size_t> runs(
          [](size_t i, size_t& slot) {
            UnevenPause(i);
            slot = i;
          },
          count, workers);
      size_t seen = 0;
      while (size_t* item = runs.Next()) ASSERT_EQ(*item, seen++) << workers << " " << count;
      EXPECT_EQ(seen, count) << workers;
      EXPECT_EQ(runs.Next(), nullptr);
    }
  }
}

TEST(Parallel, TheProducerEndsAnUnboundedRun) {
  for (unsigned workers : {0u, 2u, 8u}) {
    OrderedPipeline<size_t> pipeline(
        [](size_t i, size_t& slot) {
          UnevenPause(i);
          slot = i;
          return i < 41;  // item 41 is the last
        },
        OrderedPipeline<size_t>::kUnbounded, workers);
    size_t count = 0;
    while (size_t* item = pipeline.Next()) ASSERT_EQ(*item, count++);
    EXPECT_EQ(count, 42u) << workers;
    EXPECT_EQ(pipeline.Next(), nullptr);
  }
}

TEST(Parallel, AnErrorComesOutAtItsItemsTurnAndEndsTheRun) {
  std::vector<size_t> seen;
  EXPECT_THROW(ForEachInOrder<size_t>(
                   100,
                   [](size_t i, size_t& slot) {
                     UnevenPause(i);
                     if (i == 37) throw std::runtime_error("item 37");
                     slot = i;
                   },
                   [&](size_t i, size_t&) { seen.push_back(i); }, 4),
               std::runtime_error);
  ASSERT_EQ(seen.size(), 37u);
  for (size_t i = 0; i < 37; ++i) EXPECT_EQ(seen[i], i);
}

TEST(Parallel, ParallelForRunsEveryTaskOnceSideBySideAndGivesTheFirstError) {
  for (unsigned workers : {0u, 1u, 4u}) {
    std::vector<std::atomic<int>> runs(300);
    ParallelFor(
        runs.size(), [&](size_t i) { UnevenPause(i), ++runs[i]; }, workers);
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << i;
  }
  // Three tasks on three workers each wait until all have started: they only
  // finish together when they run at the same time.
  std::atomic<int> started{0};
  std::atomic<bool> together{true};
  ParallelFor(
      3,
      [&](size_t) {
        ++started;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (started.load() < 3)
          if (std::chrono::steady_clock::now() > until) return together.store(false);
      },
      3);
  EXPECT_TRUE(together.load());
  try {
    ParallelFor(
        40,
        [](size_t i) {
          UnevenPause(40 - i);
          if (i == 9 || i == 5) throw std::runtime_error("task " + std::to_string(i));
        },
        4);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "task 5");
  }
}

TEST(Parallel, StoppingEarlyReleasesWorkersWaitingForSlots) {
  for (int run = 0; run < 20; ++run) {
    OrderedPipeline<int> pipeline([](size_t, int& slot) { return (slot = 1), true; },
                                  OrderedPipeline<int>::kUnbounded, 4, 2);
    ASSERT_NE(pipeline.Next(), nullptr);
  }  // each destructor returns: nothing hangs
}

TEST(Parallel, SerialQueueKeepsOrderReusesItemsAndReportsTheSinksError) {
  std::vector<std::string> written;
  {
    SerialQueue<std::string> queue([&](std::string& item) {
      UnevenPause(item.size());
      written.push_back(item);
    });
    for (int i = 0; i < 50; ++i) {
      std::string item = std::to_string(i);
      queue.Push(item);
    }
    queue.Drain();
    ASSERT_EQ(written.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(written[i], std::to_string(i));
  }
  SerialQueue<int> failing([](int& item) {
    if (item == 3) throw std::runtime_error("disk full");
  });
  bool thrown = false;
  try {
    for (int i = 0; i < 100; ++i) {
      int item = i;
      failing.Push(item);
    }
    failing.Drain();
  } catch (const std::runtime_error& e) {
    thrown = std::string(e.what()) == "disk full";
  }
  EXPECT_TRUE(thrown);
}

}  // namespace
}  // namespace lumetra

#include "platform/foundation/main_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "tests/support/temporary_directory.h"

namespace {

using platform::foundation::isMainThread;
using platform::foundation::MainQueue;
using plenda::testing::readFile;
using plenda::testing::TemporaryDirectory;
using plenda::testing::writeFile;

// Waits for every block posted before it.
void drain() {
  std::promise<void> done;
  ASSERT_TRUE(MainQueue::async([&] { done.set_value(); }));
  done.get_future().wait();
}

TEST(MainThread, IsTheProcessFirstThreadOnly) {
  EXPECT_TRUE(isMainThread());
  bool onOther = true;
  std::thread([&] { onOther = isMainThread(); }).join();
  EXPECT_FALSE(onOther);
}

TEST(MainQueue, RunsBlocksOneAtATimeInPostingOrderOnItsOwnThread) {
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::vector<bool> current;
  std::atomic<int> inside{0};
  bool overlapped = false;
  // Posted from several threads, each in its own order.
  std::vector<std::thread> posters;
  for (int poster = 0; poster < 4; ++poster) {
    posters.emplace_back([&, poster] {
      for (int i = 0; i < 50; ++i) {
        MainQueue::async([&, value = poster * 100 + i] {
          if (inside.fetch_add(1) != 0) overlapped = true;
          order.push_back(value);
          threads.push_back(std::this_thread::get_id());
          current.push_back(MainQueue::isCurrent());
          inside.fetch_sub(1);
        });
      }
    });
  }
  for (auto& poster : posters) poster.join();
  drain();

  ASSERT_EQ(order.size(), 200u);
  EXPECT_FALSE(overlapped);
  int last[4] = {-1, -1, -1, -1};
  for (const int value : order) {
    EXPECT_GT(value % 100, last[value / 100]) << "blocks of one poster ran out of order";
    last[value / 100] = value % 100;
  }
  for (const auto& id : threads) {
    EXPECT_EQ(id, threads.front());
    EXPECT_NE(id, std::this_thread::get_id());
  }
  for (const bool onQueue : current) EXPECT_TRUE(onQueue);
  EXPECT_FALSE(MainQueue::isCurrent());
}

TEST(MainQueue, RefusesAnEmptyBlock) { EXPECT_FALSE(MainQueue::async(nullptr)); }

// Released by an exit handler that runs before the queue's own one.
std::atomic<bool> exitStarted{false};

TEST(MainQueueDeathTest, BlocksStillQueuedAtExitRunBeforeTheProcessEnds) {
  drain();  // the queue already serves this process: the child must start its own
  TemporaryDirectory dir;
  const auto marker = dir / "ran";
  EXPECT_EXIT(
      {
        // The first block holds the queue until exit has begun, so the
        // second one is still waiting when exit() is called.
        MainQueue::async([] { exitStarted.wait(false); });
        MainQueue::async([&] { writeFile(marker, "ran"); });
        std::atexit([] {
          exitStarted = true;
          exitStarted.notify_all();
        });
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile(marker), "ran");
}

}  // namespace

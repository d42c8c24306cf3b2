#include "platform/widgetd/extension_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>

#include "tests/support/process.h"

namespace {

using platform::widgetd::ExtensionWorker;
using plenda::testing::waitUntil;

// Records what the worker runs; a reload can be held until released.
class Recorder {
 public:
  ExtensionWorker::Handlers handlers() {
    return {[this](const std::string& id) { note("reload " + id); },
            [this](const std::string& id) { note("draw " + id); }};
  }
  void note(const std::string& event) {
    std::unique_lock lock(mutex_);
    events_.push_back(event);
    if (event == "reload " + held_) {
      waiting_ = true;
      released_.wait(lock, [this] { return !waiting_; });
    }
  }
  void hold(const std::string& id) { held_ = id; }
  bool holding() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      waiting_ = false;
      held_.clear();
    }
    released_.notify_all();
  }
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::vector<std::string> events_;
  std::string held_;
  bool waiting_ = false;
};

TEST(ExtensionWorker, ReloadsAskedDuringABatchRunOnceInTheNext) {
  Recorder recorder;
  recorder.hold("w1");
  ExtensionWorker worker(recorder.handlers());
  std::atomic<int> done{0};
  worker.reload({"w1"}, [&](bool finished) { done += finished ? 1 : 100; });
  ASSERT_TRUE(waitUntil([&] { return recorder.holding(); }));
  for (int i = 0; i < 5; ++i)
    worker.reload({"w1", "w2"}, [&](bool finished) { done += finished ? 1 : 100; });
  worker.draw("w2");  // drawn by the reload anyway
  worker.draw("w3");
  recorder.release();
  ASSERT_TRUE(waitUntil([&] { return recorder.events().size() == 4; }));
  worker.stop();
  EXPECT_EQ(recorder.events(),
            (std::vector<std::string>{"reload w1", "reload w1", "reload w2", "draw w3"}));
  EXPECT_EQ(done, 6);
}

TEST(ExtensionWorker, RunsJobsFirstAndInOrder) {
  Recorder recorder;
  recorder.hold("w0");
  ExtensionWorker worker(recorder.handlers());
  worker.reload({"w0"});
  ASSERT_TRUE(waitUntil([&] { return recorder.holding(); }));
  worker.draw("w1");
  worker.reload({"w2"});
  worker.run([&] { recorder.note("job 1"); });
  worker.run([&] { recorder.note("job 2"); });
  recorder.release();
  ASSERT_TRUE(waitUntil([&] { return recorder.events().size() == 5; }));
  EXPECT_EQ(recorder.events(),
            (std::vector<std::string>{"reload w0", "job 1", "job 2", "reload w2", "draw w1"}));
}

TEST(ExtensionWorker, StoppingAbandonsWorkNotBegunAndTellsItsWaiters) {
  Recorder recorder;
  recorder.hold("w1");
  auto worker = std::make_unique<ExtensionWorker>(recorder.handlers());
  worker->reload({"w1"});
  ASSERT_TRUE(waitUntil([&] { return recorder.holding(); }));
  std::promise<bool> told;
  worker->reload({"w2"}, [&](bool finished) { told.set_value(finished); });
  bool jobRan = false;
  worker->run([&] { jobRan = true; });
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    recorder.release();
  });
  worker->stop();
  releaser.join();
  EXPECT_FALSE(told.get_future().get());
  EXPECT_FALSE(jobRan);
  bool late = true;
  worker->reload({"w3"}, [&](bool finished) { late = finished; });  // after stopping: told at once
  EXPECT_FALSE(late);
  EXPECT_EQ(recorder.events(), std::vector<std::string>{"reload w1"});
}

// Each client's jobs run in order, the clients in turn: one that queued many
// holds another's back by one job at most.
TEST(ExtensionWorker, ClientsJobsTakeTurns) {
  Recorder recorder;
  recorder.hold("w0");
  ExtensionWorker worker(recorder.handlers());
  worker.reload({"w0"});
  ASSERT_TRUE(waitUntil([&] { return recorder.holding(); }));
  for (const char* name : {"a1", "a2", "a3", "a4"})
    worker.run([&recorder, name] { recorder.note(name); }, 7);
  for (const char* name : {"b1", "b2"}) worker.run([&recorder, name] { recorder.note(name); }, 8);
  worker.run([&recorder] { recorder.note("own"); });
  recorder.release();
  ASSERT_TRUE(waitUntil([&] { return recorder.events().size() == 8; }));
  EXPECT_EQ(recorder.events(),
            (std::vector<std::string>{"reload w0", "a1", "b1", "own", "a2", "b2", "a3", "a4"}));
}

// Jobs that keep coming, or reloads that keep coming, put off a reload or a
// draw by a few turns, not for as long as they come.
TEST(ExtensionWorker, WorkThatWaitsGoesNextAfterAFewOthers) {
  constexpr auto kTurns = ExtensionWorker::kTurnsWaited;
  {
    Recorder recorder;
    recorder.hold("w0");
    ExtensionWorker worker(recorder.handlers());
    worker.reload({"w0"});
    ASSERT_TRUE(waitUntil([&] { return recorder.holding(); }));
    worker.reload({"w1"});
    worker.draw("w2");
    constexpr std::size_t kJobs = 3 * kTurns;
    for (std::size_t i = 0; i < kJobs; ++i)
      worker.run([&recorder, i] { recorder.note("job " + std::to_string(i)); }, 7);
    recorder.release();
    ASSERT_TRUE(waitUntil([&] { return recorder.events().size() == kJobs + 3; }));
    std::vector<std::string> expected{"reload w0"};
    for (std::size_t i = 0; i < kJobs; ++i) {
      expected.push_back("job " + std::to_string(i));
      if (i + 1 == kTurns) expected.insert(expected.end(), {"reload w1", "draw w2"});
    }
    EXPECT_EQ(recorder.events(), expected);
  }
  {
    // Each batch asks for the next, as a reload line every moment would.
    Recorder recorder;
    constexpr int kBatches = 5 * kTurns;
    std::atomic<int> batches{0};
    ExtensionWorker* self = nullptr;
    std::promise<void> started;
    auto ready = started.get_future().share();
    ExtensionWorker worker({[&](const std::string& id) {
                              ready.wait();
                              recorder.note("reload " + id);
                              if (++batches < kBatches) self->reload({"w1"});
                            },
                            [&](const std::string& id) { recorder.note("draw " + id); }});
    self = &worker;
    worker.reload({"w1"});
    worker.draw("w2");
    started.set_value();
    ASSERT_TRUE(waitUntil([&] { return recorder.events().size() == kBatches + 1; }));
    const auto events = recorder.events();
    const auto drawn = std::find(events.begin(), events.end(), "draw w2") - events.begin();
    EXPECT_LE(drawn, static_cast<std::ptrdiff_t>(kTurns) + 1);
  }
}

// A waiter no one waits for any more (its client was let go) goes as the
// next reload is asked for, however long the batch runs: waiters stay as
// many as those waiting, not as many as the reloads asked for.
TEST(ExtensionWorker, WaitersNoOneWantsGoAsReloadsComeIn) {
  Recorder recorder;
  recorder.hold("w1");
  ExtensionWorker worker(recorder.handlers());
  worker.reload({"w1"});
  ASSERT_TRUE(waitUntil([&] { return recorder.holding(); }));
  auto gone = std::make_shared<int>(0);
  auto waiting = std::make_shared<int>(0);
  std::atomic<int> toldGone{0};
  std::promise<bool> toldWaiting;
  worker.reload(
      {"w2"}, [waiting, &toldWaiting](bool done) { toldWaiting.set_value(done); },
      [] { return true; });
  for (int i = 0; i < 1000; ++i) {
    worker.reload(
        {"w2"}, [gone, &toldGone](bool) { ++toldGone; }, [] { return false; });
    worker.reload({"w3"});  // wants no answer: nothing kept
  }
  EXPECT_EQ(gone.use_count(), 1);  // only ours: every one of the 1000 went
  EXPECT_EQ(waiting.use_count(), 2);
  recorder.release();
  EXPECT_TRUE(toldWaiting.get_future().get());
  EXPECT_EQ(toldGone, 0);
  ASSERT_TRUE(waitUntil([&] { return recorder.events().size() == 3; }));
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"reload w1", "reload w2", "reload w3"}));
}

// An answer that fails as it is made (no memory, say) is told in one line
// like any other piece of work: the others waiting are still answered.
TEST(ExtensionWorker, AnAnswerThatFailsIsToldAndTheOthersAreStillAnswered) {
  Recorder recorder;
  std::mutex mutex;
  std::vector<std::string> told;
  auto handlers = recorder.handlers();
  handlers.failed = [&](const std::string& line) {
    std::lock_guard lock(mutex);
    told.push_back(line);
  };
  recorder.hold("w1");
  ExtensionWorker worker(handlers);
  worker.reload({"w1"});
  ASSERT_TRUE(waitUntil([&] { return recorder.holding(); }));
  std::promise<bool> answered;
  worker.reload({"w2"}, [](bool) { throw std::bad_alloc(); });
  worker.reload({"w2"}, [&answered](bool done) { answered.set_value(done); });
  recorder.release();
  EXPECT_TRUE(answered.get_future().get());
  worker.stop();
  std::lock_guard lock(mutex);
  EXPECT_EQ(told, (std::vector<std::string>{"an answer failed: std::bad_alloc"}));
}

// A piece of work that ends in an error nothing handles (no memory, say) is
// told in one line, and the worker goes on with the rest: the error never
// leaves its thread, where it would end the whole service.
TEST(ExtensionWorker, AnErrorOfOnePieceOfWorkIsToldAndTheRestGoesOn) {
  Recorder recorder;
  std::mutex mutex;
  std::vector<std::string> told;
  auto handlers = recorder.handlers();
  handlers.reload = [&recorder](const std::string& id) {
    recorder.note("reload " + id);
    if (id == "w1") throw std::runtime_error("no room");
  };
  handlers.failed = [&](const std::string& line) {
    std::lock_guard lock(mutex);
    told.push_back(line);
  };
  ExtensionWorker worker(handlers);
  worker.run([] { throw std::bad_alloc(); });
  worker.reload({"w1", "w2"});
  std::promise<void> ran;
  worker.run([&ran] { ran.set_value(); });
  ran.get_future().get();
  ASSERT_TRUE(waitUntil([&] { return recorder.events().size() == 2; }));
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"reload w1", "reload w2"}));
  std::lock_guard lock(mutex);
  EXPECT_EQ(told, (std::vector<std::string>{"a job failed: std::bad_alloc",
                                            "the reload of w1 failed: no room"}));
}

}  // namespace

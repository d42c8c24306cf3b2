#include "platform/foundation/main_queue.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::foundation {
namespace {

// How long process exit waits for blocks that are still queued or running.
constexpr auto kExitGrace = std::chrono::seconds(3);

struct QueueState {
  std::mutex mutex;
  std::condition_variable wake;  // the worker waits here for blocks
  std::condition_variable idle;  // exit waits here for the queue to empty
  std::deque<std::function<void()>> blocks;
  bool running = false;          // the worker is inside a block
  pid_t owner = 0;               // the process whose worker serves the queue (0: none yet)
  std::thread::id worker;
};

// Never destroyed: the worker thread may still be waiting on it while static
// objects are destroyed at exit.
QueueState& state() {
  static QueueState* const queue = new QueueState();
  return *queue;
}

void serve(QueueState& queue) {
  ::pthread_setname_np(::pthread_self(), "main-queue");
  std::unique_lock lock(queue.mutex);
  for (;;) {
    queue.wake.wait(lock, [&] { return !queue.blocks.empty(); });
    auto block = std::move(queue.blocks.front());
    queue.blocks.pop_front();
    queue.running = true;
    lock.unlock();
    block();
    block = nullptr;  // what the block captured goes before the next one runs
    lock.lock();
    queue.running = false;
    if (queue.blocks.empty()) queue.idle.notify_all();
  }
}

bool onWorker(QueueState& queue) {
  std::lock_guard lock(queue.mutex);
  return queue.owner == ::getpid() && queue.worker == std::this_thread::get_id();
}

// Lets the blocks posted before exit run; the worker itself cannot wait for
// them (a block that calls exit()).
void finishAtExit() {
  auto& queue = state();
  if (onWorker(queue)) return;
  std::unique_lock lock(queue.mutex);
  queue.idle.wait_for(lock, kExitGrace, [&] { return queue.blocks.empty() && !queue.running; });
}

// A child of fork() has no worker: it starts its own with its first block and
// does not run the blocks its parent posted (the parent runs them).
void lockBeforeFork() { state().mutex.lock(); }
void unlockInParent() { state().mutex.unlock(); }
void resetInChild() {
  auto& queue = state();
  queue.blocks.clear();
  queue.running = false;
  queue.owner = 0;
  queue.worker = {};
  queue.mutex.unlock();
}

// Starts the worker with every signal blocked, so that the host's signals
// keep going to the host's own threads. Called with the mutex held.
bool startWorker(QueueState& queue) {
  static const bool registered = [] {
    std::atexit(finishAtExit);
    ::pthread_atfork(lockBeforeFork, unlockInParent, resetInChild);
    return true;
  }();
  (void)registered;
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  bool started = false;
  try {
    std::thread worker(serve, std::ref(queue));
    queue.worker = worker.get_id();
    worker.detach();
    started = true;
  } catch (...) {
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (started) queue.owner = ::getpid();
  return started;
}

}  // namespace

bool isMainThread() { return ::gettid() == ::getpid(); }

bool MainQueue::async(std::function<void()> block) noexcept {
  if (!block) return false;
  try {
    auto& queue = state();
    {
      std::lock_guard lock(queue.mutex);
      if (queue.owner != ::getpid() && !startWorker(queue)) return false;
      queue.blocks.push_back(std::move(block));
    }
    queue.wake.notify_one();
    return true;
  } catch (...) {
    return false;
  }
}

bool MainQueue::isCurrent() noexcept {
  try {
    return onWorker(state());
  } catch (...) {
    return false;
  }
}

}  // namespace platform::foundation

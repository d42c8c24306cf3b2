#include "platform/widgetd/extension_worker.h"

#include <algorithm>

namespace platform::widgetd {

ExtensionWorker::ExtensionWorker(Handlers handlers) : handlers_(std::move(handlers)) {
  thread_ = std::thread([this] { loop(); });
}

ExtensionWorker::~ExtensionWorker() {
  stop();
}

void ExtensionWorker::run(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void ExtensionWorker::reload(const std::vector<std::string>& widgets, Done done, Wanted wanted) {
  std::vector<Waiter> unwanted;
  {
    std::unique_lock lock(mutex_);
    if (stopping_) {
      lock.unlock();
      if (done) done(false);
      return;
    }
    reloads_.insert(widgets.begin(), widgets.end());
    // Those no one waits for any more go now rather than with the batch, so
    // that what waits stays as many as those waiting.
    const auto gone = std::stable_partition(
        reloadWaiters_.begin(), reloadWaiters_.end(),
        [](const Waiter& waiter) { return !waiter.wanted || waiter.wanted(); });
    std::move(gone, reloadWaiters_.end(), std::back_inserter(unwanted));
    reloadWaiters_.erase(gone, reloadWaiters_.end());
    if (done) reloadWaiters_.push_back({std::move(done), std::move(wanted)});
  }
  wake_.notify_one();
  // Dropped untold, and outside the lock: what they held goes with them.
  unwanted.clear();
}

void ExtensionWorker::draw(const std::string& widget) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    draws_.insert(widget);
  }
  wake_.notify_one();
}

void ExtensionWorker::stop() {
  std::vector<Waiter> abandoned;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
    reloads_.clear();
    draws_.clear();
    abandoned.swap(reloadWaiters_);
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  for (auto& waiter : abandoned) waiter.done(false);
}

void ExtensionWorker::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] {
      return stopping_ || !jobs_.empty() || !reloads_.empty() || !reloadWaiters_.empty() ||
             !draws_.empty();
    });
    if (stopping_) return;
    if (!jobs_.empty()) {
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    } else if (!reloads_.empty() || !reloadWaiters_.empty()) {
      auto widgets = std::move(reloads_);
      auto waiters = std::move(reloadWaiters_);
      reloads_.clear();
      reloadWaiters_.clear();
      for (const auto& widget : widgets) draws_.erase(widget);  // a new timeline draws them anyway
      lock.unlock();
      for (const auto& widget : widgets) handlers_.reload(widget);
      lock.lock();
      const bool finished = !stopping_;  // a stop cut the batch short
      lock.unlock();
      for (auto& waiter : waiters) waiter.done(finished);
      lock.lock();
    } else {
      const auto widget = *draws_.begin();
      draws_.erase(draws_.begin());
      lock.unlock();
      handlers_.draw(widget);
      lock.lock();
    }
  }
}

}  // namespace platform::widgetd

/*
 * A single thread drains three kinds of waiting work, all of it kept under one mutex. Callers add
 * to the queues and wake the thread; loop() lets nextLocked() choose a kind, takes that work out
 * under the lock, and releases the lock while handlers, jobs and answers run, so these may call
 * back in. Once stopping_ is set nothing more is accepted, and stop() joins the thread before it
 * answers the waiters it took.
 */
#include "platform/widgetd/extension_worker.h"

#include <algorithm>

namespace platform::widgetd {

ExtensionWorker::ExtensionWorker(Handlers handlers) : handlers_(std::move(handlers)) {
  // Started in the body, when every member that loop() uses has been constructed.
  thread_ = std::thread([this] { loop(); });
}

ExtensionWorker::~ExtensionWorker() {
  stop();
}

void ExtensionWorker::run(std::function<void()> job, std::int64_t client) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    auto& queue = jobs_[client];
    // A client stands in turns_ once for as long as it has jobs, so only the first job of an empty
    // queue adds it. Adding it for each job would give busy clients extra turns and leave turns
    // without a job.
    if (queue.empty()) turns_.push_back(client);
    queue.push_back(std::move(job));
  }
  wake_.notify_one();
}

void ExtensionWorker::reload(const std::vector<std::string>& widgets, Done done, Wanted wanted) {
  std::vector<Waiter> unwanted;
  {
    std::unique_lock lock(mutex_);
    if (stopping_) {
      // The answer may call this worker again, and the mutex cannot be locked twice by one thread.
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
    // The wanted checks above ran under the lock, so a wanted function must not call this worker.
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

// Must not be called from a job, handler or answer on the worker's own thread, which cannot join
// itself. A later call finds the queues empty and the thread already joined.
void ExtensionWorker::stop() {
  std::vector<Waiter> abandoned;
  decltype(jobs_) dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(jobs_);
    turns_.clear();
    reloads_.clear();
    draws_.clear();
    abandoned.swap(reloadWaiters_);
  }
  wake_.notify_one();
  // A batch already running holds its own waiters and answers them before the join returns;
  // abandoned has only those no batch had taken.
  if (thread_.joinable()) thread_.join();
  // Outside the lock, as everywhere: what a job holds (its answer) goes
  // with it and may be told as it goes.
  dropped.clear();
  for (auto& waiter : abandoned) attempt("an answer", [&] { waiter.done(false); });
}

ExtensionWorker::Work ExtensionWorker::nextLocked() {
  const bool jobs = !turns_.empty();
  // A reload of no widgets still has a waiter to answer, so waiters alone count as work.
  const bool reloads = !reloads_.empty() || !reloadWaiters_.empty();
  const bool draws = !draws_.empty();
  Work next = Work::draw;
  // With all three kinds always waiting and both counts at 0, two jobs run first and the counts
  // reach 2 and 2. Reloads go next (0 and 3), then a draw (1 and 0), then a job (2 and 1), then
  // reloads again.
  if (reloads && reloadsPassedOver_ >= kTurnsWaited) {
    next = Work::reloads;
  } else if (draws && drawsPassedOver_ >= kTurnsWaited) {
    next = Work::draw;
  } else if (jobs) {
    next = Work::job;
  } else if (reloads) {
    next = Work::reloads;
  }
  // A count grows only while its kind waits and is passed over; being chosen, or having nothing to
  // do, sets it back to 0.
  reloadsPassedOver_ = reloads && next != Work::reloads ? reloadsPassedOver_ + 1 : 0;
  drawsPassedOver_ = draws && next != Work::draw ? drawsPassedOver_ + 1 : 0;
  return next;
}

void ExtensionWorker::attempt(const std::string& what, const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& error) {
    if (handlers_.failed) handlers_.failed(what + " failed: " + error.what());
  }
}

void ExtensionWorker::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] {
      return stopping_ || !turns_.empty() || !reloads_.empty() || !reloadWaiters_.empty() ||
             !draws_.empty();
    });
    if (stopping_) return;
    switch (nextLocked()) {
      case Work::job: {
        const auto client = turns_.front();
        turns_.pop_front();
        const auto queue = jobs_.find(client);
        auto job = std::move(queue->second.front());
        queue->second.pop_front();
        // Its next job waits for the other clients' turns.
        if (queue->second.empty()) {
          // A client without jobs leaves no entry behind; its next run() makes a new queue and a
          // new turn.
          jobs_.erase(queue);
        } else {
          turns_.push_back(client);
        }
        lock.unlock();
        attempt("a job", job);
        job = nullptr;  // what it held goes before the next turn
        lock.lock();
        break;
      }
      case Work::reloads: {
        auto widgets = std::move(reloads_);
        auto waiters = std::move(reloadWaiters_);
        // A moved-from container may still hold something, so both are cleared; what arrives
        // during the batch then starts the next one.
        reloads_.clear();
        reloadWaiters_.clear();
        for (const auto& widget : widgets)
          draws_.erase(widget);  // a new timeline draws them anyway
        lock.unlock();
        for (const auto& widget : widgets)
          attempt("the reload of " + widget, [&] { handlers_.reload(widget); });
        // stopping_ is shared with stop(), so it is read under the lock, which is released again
        // for the answers.
        lock.lock();
        const bool finished = !stopping_;  // a stop cut the batch short
        lock.unlock();
        for (auto& waiter : waiters) attempt("an answer", [&] { waiter.done(finished); });
        waiters.clear();
        lock.lock();
        break;
      }
      case Work::draw: {
        // Copied, because the erase destroys the string in the set. Several requests to draw one
        // widget have already become one entry.
        const auto widget = *draws_.begin();
        draws_.erase(draws_.begin());
        lock.unlock();
        attempt("the drawing of " + widget, [&] { handlers_.draw(widget); });
        lock.lock();
        break;
      }
    }
  }
}

}  // namespace platform::widgetd

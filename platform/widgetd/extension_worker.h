#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform::widgetd {

// The one line of work of an extension: everything that runs one of its
// processes goes through it, so at most one runs at a time. Jobs run first,
// in order; then the widgets waiting for a new timeline, as one batch (a
// reload asked for while a batch runs joins the next one, however many
// arrive); then the widgets waiting for their next entry to be drawn.
class ExtensionWorker {
 public:
  // Called with true once the work it waited for is done, or with false when
  // the worker stops before or during it.
  using Done = std::function<void(bool done)>;
  // Whether anyone still waits to be told (asked from the worker's callers'
  // threads); a waiter no longer wanted is dropped.
  using Wanted = std::function<bool()>;
  struct Handlers {
    std::function<void(const std::string& widget)> reload;
    std::function<void(const std::string& widget)> draw;
  };

  explicit ExtensionWorker(Handlers handlers);
  ~ExtensionWorker();  // stops
  ExtensionWorker(const ExtensionWorker&) = delete;
  ExtensionWorker& operator=(const ExtensionWorker&) = delete;

  void run(std::function<void()> job);
  // A `done` is kept until the batch ends, unless `wanted` says, by the next
  // reload asked for, that no one waits for it any more.
  void reload(const std::vector<std::string>& widgets, Done done = {}, Wanted wanted = {});
  void draw(const std::string& widget);
  // Drops the work not begun (its Done gets false), waits for the work that
  // runs, and ends the thread.
  void stop();

 private:
  struct Waiter {
    Done done;
    Wanted wanted;
  };
  void loop();

  Handlers handlers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::set<std::string> reloads_;
  std::vector<Waiter> reloadWaiters_;
  std::set<std::string> draws_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace platform::widgetd

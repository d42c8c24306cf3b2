#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform::widgetd {

// The one line of work of an extension: everything that runs one of its
// processes goes through it, so at most one runs at a time. Jobs run first,
// each client's in order and the clients in turn; then the widgets waiting
// for a new timeline, as one batch (a reload asked for while a batch runs
// joins the next one, however many arrive); then the widgets waiting for
// their next entry to be drawn. Work that waits while others keep coming
// first is not put off for good: once it has let a few others go ahead, it
// goes next.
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
    // Told, in one line, of a piece of work that ended in an error none of
    // the above handles (no memory, say); the worker then goes on.
    std::function<void(const std::string& line)> failed = {};
  };

  // How many times work waiting lets other work go ahead of it.
  static constexpr std::size_t kTurnsWaited = 2;

  explicit ExtensionWorker(Handlers handlers);
  ~ExtensionWorker();  // stops
  ExtensionWorker(const ExtensionWorker&) = delete;
  ExtensionWorker& operator=(const ExtensionWorker&) = delete;

  // `client`: whose job it is (a peer process; 0 for the service's own).
  void run(std::function<void()> job, std::int64_t client = 0);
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
  enum class Work { job, reloads, draw };
  void loop();
  // What runs next, of what waits (some must).
  Work nextLocked();
  // Runs one piece of work: an error it ends in is told, not let out of the
  // thread, where it would end the whole service.
  void attempt(const std::string& what, const std::function<void()>& work);

  Handlers handlers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Each client's jobs, and the clients with jobs in the order of their turns.
  std::map<std::int64_t, std::deque<std::function<void()>>> jobs_;
  std::deque<std::int64_t> turns_;
  std::set<std::string> reloads_;
  std::vector<Waiter> reloadWaiters_;
  std::set<std::string> draws_;
  // How many times other work went ahead while each waited.
  std::size_t reloadsPassedOver_ = 0;
  std::size_t drawsPassedOver_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace platform::widgetd

#pragma once

#include <functional>

namespace platform::foundation {

// Whether the calling thread is the main thread: the process's first thread,
// the one whose thread id is the process id.
bool isMainThread();

// The process-wide serial main queue. Blocks run one at a time, in the order
// they were posted, on the queue's own thread, which starts with the first
// block. It does not borrow the process's first thread: a host whose main
// thread is busy in an event loop of its own (a JavaScript engine, say) still
// gets its blocks run.
//
// At normal process exit (return from main, or exit()), the blocks already
// posted still run before the process goes, so a request made just before
// exit is not lost; a block that has not finished after a few seconds no
// longer holds the exit up.
class MainQueue {
 public:
  // Posts a block and returns at once. False when the queue cannot take it
  // (out of memory, or its thread cannot be started); the block is then
  // dropped and nothing else changes. A block must not throw.
  static bool async(std::function<void()> block) noexcept;

  // Whether the calling thread is the queue's own thread.
  static bool isCurrent() noexcept;
};

}  // namespace platform::foundation
